// The settings window as a person uses it: the controls show the shared
// criteria, clicks edit a working copy, OK applies it (reloading the library
// for a newly chosen folder), Cancel and the title bar's close drop it.
#include <filesystem>
#include <fstream>

#include "Fixtures.h"
#include "MovieStore.h"
#include "SettingsDialog.h"
#include "SettingsFixture.h"
#include "ZoetropicaContract.h"

namespace {

using namespace zt::test;
using namespace zt::windows;

// The six criteria the window edits, taken out of BuildPlayMovieListParam so that a whole set can
// be checked with one EXPECT_EQ and printed readably when the check fails.
struct Flags {
    Boolean genre, artist, album, title;
    UInt32 search, play;
};

// Copies only the four field switches, the search method and the play mode. The now-playing genre
// and the follow-the-song settings are left out, so tests of those read SharedCriteria() directly.
Flags FlagsOf(const BuildPlayMovieListParam& p) {
    return {p.isEnableGenre, p.isEnableArtist, p.isEnableAlbum,
            p.isEnableTitle, p.searchMethod,   p.playMode};
}

bool operator==(const Flags& a, const Flags& b) {
    return a.genre == b.genre && a.artist == b.artist && a.album == b.album && a.title == b.title &&
           a.search == b.search && a.play == b.play;
}

// Boolean is an unsigned char type, so without int() it would stream as a raw character. With
// int(), {0,1,1,0,...} prints as "{0110 search … play …}".
std::ostream& operator<<(std::ostream& out, const Flags& f) {
    return out << "{" << int(f.genre) << int(f.artist) << int(f.album) << int(f.title) << " search "
               << f.search << " play " << f.play << "}";
}

// The plug-in's own starting criteria: all four fields on, no search method, random play. A test
// compares against this to show that an edit was not applied.
const Flags kDefaults = {1, 1, 1, 1, kSearchMethodNone, kPlayModeRandom};

// Returning eventNotHandledErr passes the hit on down the handler chain, so counting does not stop
// the click from having its effect.
OSStatus CountHit(EventHandlerCallRef, EventRef, void* userData) {
    ++*static_cast<int*>(userData);
    return eventNotHandledErr; // the plug-in's handler still sees the hit
}

using SettingsWindow = SettingsWindowTest;

// The first Open makes the window, so its event target exists before the counter is installed. The
// second Open must then load the new shared values into the controls without producing any hit.
TEST_F(SettingsWindow, OpeningShowsTheSharedCriteriaAndSettingThemIsNoHit) {
    Open();
    int hits = 0;
    EventTypeSpec controlHit = {kEventClassControl, kEventControlHit};
    EventHandlerRef counter = nullptr;
    ASSERT_EQ(InstallEventHandler(GetWindowEventTarget(window), NewEventHandlerUPP(CountHit), 1,
                                  &controlHit, &hits, &counter),
              noErr);
    // The switches are set as 0,1,0,1; kSearchMethodAnd must show as item 3 of its pop-up and
    // kPlayModeInOrder as item 2 of its pop-up.
    SetSharedFlags(0, 1, 0, 1, kSearchMethodAnd, kPlayModeInOrder);
    Open();
    const std::pair<SInt32, SInt32> expected[] = {{kGenreId, 0}, {kArtistId, 1}, {kAlbumId, 0},
                                                  {kTitleId, 1}, {kSearchId, 3}, {kPlayId, 2}};
    for (auto [id, value] : expected)
        EXPECT_EQ(ControlValue(window, id), value) << "control " << id;
    EXPECT_EQ(hits, 0) << "values the program sets must not be hits";

    // Genre shows 0 here, so the click turns it to 1 and counts one hit.
    Click(kGenreId);
    EXPECT_EQ(hits, 1);
    EXPECT_EQ(ControlValue(window, kGenreId), 1);
    // Cancel is itself a control hit, which makes the count 2, and it also hides the window.
    Click(kCancelId);
    EXPECT_EQ(hits, 2);
    EXPECT_FALSE(IsWindowShown(window));
    // The window can outlive this test within the process (see the nib test's skip), so the
    // counter that points at the local hits must not stay installed.
    RemoveEventHandler(counter);
}

// The trace is: genre 1→0, title 1→0, search item 2 → kSearchMethodOr, play item 2 →
// kPlayModeInOrder. After OK the result is {0,1,1,0,Or,InOrder}.
TEST_F(SettingsWindow, ClicksEditAWorkingCopyThatOKApplies) {
    ShowVisualizer(MakeCopiesFolder(2), 2);
    SetSong(data().trackInfo, "Jazz", "Miles", "Blue", "So What");
    // The count is taken first, so the wait below needs one more build start than before, not just
    // any start.
    int starts = host->CountConsoleLines("START_BUILD_MOVIE_PLAY_LIST");
    Open();
    Click(kGenreId);
    Click(kTitleId);
    Pick(kSearchId, 2);
    Pick(kPlayId, 2);
    Pick(kPlayId, 2); // picking the item shown is a hit too, and changes nothing
    EXPECT_EQ(FlagsOf(SharedCriteria()), kDefaults) << "only OK applies the edit";

    Click(kOKId);
    EXPECT_FALSE(IsWindowShown(window));
    EXPECT_EQ(FlagsOf(SharedCriteria()), (Flags{0, 1, 1, 0, kSearchMethodOr, kPlayModeInOrder}));
    EXPECT_TRUE(host->WaitForConsoleLine("START_BUILD_MOVIE_PLAY_LIST", starts + 1));
    // genreOfNowTrack is a Pascal string: a length byte followed by the characters. OK copies the
    // genre of the song set above into it.
    BuildPlayMovieListParam shared = SharedCriteria();
    EXPECT_EQ(
        std::string(reinterpret_cast<char*>(shared.genreOfNowTrack + 1), shared.genreOfNowTrack[0]),
        "Jazz");
}

// OK with nothing edited still restarts the list. Both counts are taken before Open, so each wait
// needs a fresh line.
TEST_F(SettingsWindow, OKAtOnceKeepsTheCriteriaAndRestartsTheList) {
    ShowVisualizer(MakeCopiesFolder(2), 2);
    SetSharedFlags(1, 0, 1, 0, kSearchMethodBrowse, kPlayModeInOrder);
    int starts = host->CountConsoleLines("START_BUILD_MOVIE_PLAY_LIST");
    int builds = host->CountConsoleLines("Builded Play List Num 2");
    Open();
    Click(kOKId);
    EXPECT_EQ(FlagsOf(SharedCriteria()),
              (Flags{1, 0, 1, 0, kSearchMethodBrowse, kPlayModeInOrder}));
    EXPECT_TRUE(host->WaitForConsoleLine("START_BUILD_MOVIE_PLAY_LIST", starts + 1));
    EXPECT_TRUE(host->WaitForConsoleLine("Builded Play List Num 2", builds + 1));
}

// The two boxes of how playback follows the song: off in the plug-in's own
// defaults, shown from the shared criteria, applied by OK only.
TEST_F(SettingsWindow, TheFollowTheSongBoxesEditTheirSettings) {
    // Both boxes start off in the plug-in's own defaults.
    ShowVisualizer(MakeCopiesFolder(1), 1);
    Open();
    EXPECT_EQ(ControlValue(window, kChangeWithSongControlNumber), 0);
    EXPECT_EQ(ControlValue(window, kStartAtMatchControlNumber), 0);
    Click(kChangeWithSongControlNumber);
    Click(kStartAtMatchControlNumber);
    EXPECT_EQ(SharedCriteria().isChangeWithSong, 0) << "only OK applies the edit";
    Click(kOKId);
    EXPECT_EQ(SharedCriteria().isChangeWithSong, 1);
    EXPECT_EQ(SharedCriteria().isStartAtMatch, 1);

    // The reopened window shows the value applied by OK. Unchecking start-at-match and then
    // pressing Cancel must leave the applied value as it was.
    Open();
    EXPECT_EQ(ControlValue(window, kChangeWithSongControlNumber), 1);
    Click(kStartAtMatchControlNumber);
    Click(kCancelId);
    EXPECT_EQ(SharedCriteria().isStartAtMatch, 1) << "Cancel drops the edit";
    Open();
    EXPECT_EQ(ControlValue(window, kStartAtMatchControlNumber), 1);
    Click(kCancelId);
}

// Ways of ending an edit without OK: each leaves the shared criteria, and the
// next edit starts from them again.
TEST_F(SettingsWindow, CancelAndClosingDropTheEdit) {
    ShowVisualizer(MakeCopiesFolder(1), 1);
    // Captureless lambdas convert to plain function pointers. Each lambda expects its way of
    // ending to report success.
    const std::pair<const char*, void (*)(WindowRef)> endings[] = {
        {"Cancel", [](WindowRef w) { EXPECT_TRUE(ClickControl(w, kCancelId)); }},
        {"close", [](WindowRef w) { EXPECT_TRUE(CloseWindow(w)); }},
    };
    for (auto [name, end] : endings) {
        // Labels any failure with the ending that was used.
        SCOPED_TRACE(name);
        Open();
        // Genre is turned off and search item 1 is picked. Neither change may reach the shared
        // criteria, and neither may stay in the working copy for the next OK.
        Click(kGenreId);
        Pick(kSearchId, 1);
        end(window);
        EXPECT_FALSE(IsWindowShown(window));
        EXPECT_EQ(FlagsOf(SharedCriteria()), kDefaults);

        Open();
        EXPECT_EQ(ControlValue(window, kGenreId), 1) << "the controls show the shared criteria";
        EXPECT_EQ(ControlValue(window, kSearchId), int(kSearchMethodNone));
        // OK applies whatever the working copy holds. Getting kDefaults back shows that the
        // earlier edit was dropped, not merely hidden.
        Click(kOKId);
        EXPECT_EQ(FlagsOf(SharedCriteria()), kDefaults) << "the dropped change came back";
    }
}

// The second Open reloads the controls from the shared criteria but leaves the working copy alone.
// The controls therefore show genre 1 and random play, yet OK applies genre 0 and in-order play.
TEST_F(SettingsWindow, ASecondOpeningResetsTheControlsButKeepsTheWorkingCopy) {
    ShowVisualizer(MakeCopiesFolder(1), 1);
    Open();
    Click(kGenreId);
    Pick(kPlayId, 2);
    Open();
    EXPECT_EQ(ControlValue(window, kGenreId), 1);
    EXPECT_EQ(ControlValue(window, kPlayId), int(kPlayModeRandom));
    Click(kOKId);
    EXPECT_EQ(FlagsOf(SharedCriteria()), (Flags{0, 1, 1, 1, kSearchMethodNone, kPlayModeInOrder}));
}

// ChooseFolder(std::nullopt) stands for a chooser the user cancels. Neither that nor a failing
// chooser replaces the folder already chosen, so OK stores the 3-movie folder and loads it.
TEST_F(SettingsWindow, AChosenFolderSurvivesACancelledSecondChooser) {
    std::string first = MakeCopiesFolder(1);
    std::string chosen = MakeCopiesFolder(3);
    ShowVisualizer(first, 1);
    Open();
    ChooseFolder(chosen);
    ChooseFolder(std::nullopt);
    ChooseFolder("/no/such/folder"); // a chooser that fails takes nothing either
    Click(kOKId);
    EXPECT_EQ(host->Stored(kMoviesFolderDataName), FolderRefBytes(chosen));
    EXPECT_TRUE(host->WaitForConsoleLine("Builded Play List Num 3"));
    EXPECT_EQ(gAllMovieStore.StoredNumber, 3u);
}

// The window shows the folder in use when it opens, the folder a chooser took
// while the edit is open, and the folder in use again after a Cancel.
TEST_F(SettingsWindow, ShowsTheFolderInUseAndTheOneChosen) {
    // With no visualizer shown, there is no folder in use and the window shows the placeholder
    // text.
    Open();
    EXPECT_EQ(ControlText(window, kFolderInUseControlNumber), "No folder chosen yet");
    Click(kCancelId);

    std::string first = MakeCopiesFolder(1);
    std::string chosen = MakeCopiesFolder(3);
    ShowVisualizer(first, 1);
    Open();
    EXPECT_EQ(ControlText(window, kFolderInUseControlNumber), first);
    ChooseFolder(chosen);
    EXPECT_EQ(ControlText(window, kFolderInUseControlNumber), chosen);
    ChooseFolder(std::nullopt);
    EXPECT_EQ(ControlText(window, kFolderInUseControlNumber), chosen)
        << "a cancelled chooser changes nothing";
    Click(kCancelId);
    Open();
    EXPECT_EQ(ControlText(window, kFolderInUseControlNumber), first);
    Click(kCancelId);
}

// Cancel after choosing a folder stores nothing and reloads nothing: the stored folder and the
// 1-movie library stay.
TEST_F(SettingsWindow, CancelDropsAChosenFolderForGood) {
    std::string first = MakeCopiesFolder(1);
    ShowVisualizer(first, 1);
    Open();
    ChooseFolder(MakeCopiesFolder(3));
    Click(kCancelId);
    EXPECT_EQ(host->Stored(kMoviesFolderDataName), FolderRefBytes(first));
    EXPECT_EQ(gAllMovieStore.StoredNumber, 1u);

    // The later OK, with no new folder chosen, must not start another library set-up, so the INIT
    // line count is taken before it.
    int inits = host->CountConsoleLines("INIT_BUILD_MOVIE_PLAY_LIST");
    Open();
    Click(kOKId);
    EXPECT_EQ(host->CountConsoleLines("INIT_BUILD_MOVIE_PLAY_LIST"), inits) << "no reload";
    EXPECT_EQ(host->Stored(kMoviesFolderDataName), FolderRefBytes(first));
    EXPECT_EQ(gAllMovieStore.StoredNumber, 1u);
}

// Host requests seen while OK reloads: each with the number of movies loaded then.
struct RequestLog {
    ITAppProcPtr forward = nullptr;
    std::vector<std::pair<OSType, UInt32>> requests;
    std::vector<UInt8> stored;
};
// RecordingAppProc is a plain function that receives only the host's cookie, so the log it writes
// to lives at namespace scope.
RequestLog gRequestLog;

// Records each request and then forwards it, so the plug-in still gets the host's own answers.
OSStatus RecordingAppProc(void* appCookie, OSType message, PlayerMessageInfo* messageInfo) {
    gRequestLog.requests.emplace_back(message, gAllMovieStore.StoredNumber);
    // The bytes of the set-named-data request are copied here so that the test can compare them
    // after the call has returned.
    if (message == FourCC("snpr")) {
        auto* bytes = static_cast<const UInt8*>(messageInfo->u.setPluginNamedDataMessage.dataPtr);
        gRequestLog.stored.assign(bytes, bytes + messageInfo->u.setPluginNamedDataMessage.dataSize);
    }
    return gRequestLog.forward(appCookie, message, messageInfo);
}

TEST_F(SettingsWindow, AConfirmedFolderIsStoredBeforeTheOldLibraryIsFreedAndReadBack) {
    ShowVisualizer(MakeCopiesFolder(1), 1);
    std::string chosen = MakeCopiesFolder(3);
    gRequestLog = RequestLog{data().appProc, {}, {}};
    data().appProc = RecordingAppProc;
    Open();
    ChooseFolder(chosen);
    Pick(kSearchId, int(kSearchMethodAnd));
    Click(kOKId);
    data().appProc = gRequestLog.forward;

    const std::vector<std::pair<OSType, UInt32>> expected = {
        {FourCC("snpr"), 1}, // stored while the old library is still loaded
        {FourCC("gnpr"), 0}, // read back by the set-up that follows
    };
    // Exactly these two requests occur, in this order: storing happens while one movie is still
    // loaded, and the read-back happens after the old library is freed.
    EXPECT_EQ(gRequestLog.requests, expected);
    EXPECT_EQ(gRequestLog.stored, FolderRefBytes(chosen));
    EXPECT_TRUE(host->WaitForConsoleLine("Builded Play List Num 3"));
    EXPECT_EQ(gAllMovieStore.StoredNumber, 3u);
    EXPECT_EQ(SharedCriteria().searchMethod, kSearchMethodAnd) << "set-up applies the edit";
}

// With no visualizer shown, OK hides the window but applies nothing: the criteria, the stored
// folder and the library set-up all stay untouched.
TEST_F(SettingsWindow, OKWhileTheVisualizerIsHiddenDropsTheEdit) {
    Open();
    Click(kArtistId);
    ChooseFolder(MakeCopiesFolder(1));
    Click(kOKId);
    EXPECT_FALSE(IsWindowShown(window));
    EXPECT_EQ(FlagsOf(SharedCriteria()), kDefaults);
    EXPECT_FALSE(host->Stored(kMoviesFolderDataName));
    EXPECT_EQ(host->CountConsoleLines("INIT_BUILD_MOVIE_PLAY_LIST"), 0);
}

TEST_F(SettingsWindow, TheHandlerFollowsANewInstance) {
    Open();
    Click(kGenreId);
    Click(kCancelId);
    // 'clr ' and a new 'init': the first record is freed (ASan sees any later use).
    host.reset();
    // The new host creates a new instance record. The following ShowVisualizer and Open must bind
    // the window's handler to that record, because the first one has been freed.
    host = std::make_unique<InProcessHost>();
    std::string chosen = MakeCopiesFolder(2);
    ShowVisualizer(MakeCopiesFolder(1), 1);
    Open();
    ChooseFolder(chosen);
    Click(kOKId);
    EXPECT_EQ(host->Stored(kMoviesFolderDataName), FolderRefBytes(chosen));
    EXPECT_TRUE(host->WaitForConsoleLine("Builded Play List Num 2"));
}

// Forgetting the instance hides the window. Clicks are still delivered to it afterwards but change
// nothing, until Open binds it again.
TEST_F(SettingsWindow, AForgottenInstanceGetsNoClicks) {
    Open();
    ForgetSettingsDialogInstance(&data());
    EXPECT_FALSE(IsWindowShown(window));
    EXPECT_TRUE(ClickControl(window, kGenreId));
    EXPECT_TRUE(ClickControl(window, kOKId));
    EXPECT_EQ(FlagsOf(SharedCriteria()), kDefaults);
    Open(); // the next configure binds the window again
    EXPECT_EQ(ControlValue(window, kGenreId), 1);
    Click(kCancelId);
    EXPECT_FALSE(IsWindowShown(window));
}

// A failed load can only be seen before the window exists, so a process that has already made it
// skips this test.
TEST_F(SettingsWindow, AMissingNibIsAnErrorAndALaterOpeningTriesAgain) {
    if (FindWindowNamed("PluginSettings") != nullptr)
        GTEST_SKIP() << "the window was made earlier in this process";
    // The broken bundle has only the real Info.plist and no nib, so the window cannot be loaded
    // from it.
    std::filesystem::path broken = MakeEmptyFolder();
    std::filesystem::copy_file(std::filesystem::path(ZT_BUNDLE_DIR) / "Info.plist",
                               broken / "Info.plist");
    RegisterBundleFolder(broken); // the newest registration is found first
    EXPECT_NE(OpenSettingsDialog(&data()), noErr);
    EXPECT_EQ(FindWindowNamed("PluginSettings"), nullptr);

    // Once the real bundle is registered again, Open succeeds: the earlier failure was not
    // remembered.
    RegisterBundleFolder(ZT_BUNDLE_DIR);
    Open();
    Click(kCancelId);
}

} // namespace
