// What a person confirms in the plug-in's settings window is kept: OK writes the
// window's choices into the configuration file, Cancel writes nothing, and the
// next start makes them again through the window without showing it. The real
// bundle in this process, on the display-less model and on GTK (under Xvfb).
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <sstream>

#include "ConfigurationFile.h"
#include "OffscreenOutput.h"
#include "PluginBundle.h"
#include "PluginConnection.h"
#include "ScratchFolder.h"
#include "SettingsBackend.h"
#include "SettingsByHand.h"
#include "SettingsMemory.h"
#include "VisualSession.h"
#include "WindowService.h"
#include "ZoetropicaContract.h"

namespace zt::host {
namespace {

namespace fs = std::filesystem;
using namespace zt::windows;

// One start of the program, in this process: the bundle loaded and shown
// offscreen, its named data in memory.
struct Start {
    // Everything the reporter says lands here; the tests expect it empty after a good OK, or look
    // in it for a reported problem.
    std::ostringstream said;
    Reporter reporter{said};
    // Optionals, so that when loading fails the later members stay empty and the destructor knows
    // what to undo.
    std::optional<PluginBundle> bundle;
    std::optional<PluginConnection> connection;
    std::unique_ptr<OffscreenOutput> output;
    std::optional<VisualSession> session;

    // Order matters: load the bundle, connect and register it, initialise its visual side, make a
    // 96 by 54 offscreen output, then show a session on it; a failed load records a test failure
    // and leaves everything after it empty.
    Start() {
        Expected<PluginBundle> loaded = PluginBundle::Load(ZT_BUNDLE_FOLDER);
        if (!loaded) {
            ADD_FAILURE() << loaded.error();
            return;
        }
        bundle.emplace(loaded.value());
        // Every named-data lookup is answered with nullopt, so the plug-in finds no data of its
        // own on disk.
        connection.emplace(bundle->entry(), bundle->objectPath(), reporter,
                           [](std::string_view) { return std::nullopt; });
        EXPECT_TRUE(connection->Register());
        EXPECT_TRUE(connection->InitialiseVisual());
        auto made = OffscreenOutput::Make(96, 54, std::nullopt, reporter);
        EXPECT_TRUE(made);
        output = std::move(made.value());
        session.emplace(*connection, *output, 10, reporter, nullptr);
        session->Show();
    }
    // Undone in reverse: the session is hidden and destroyed before the connection is cleaned up.
    ~Start() {
        if (session) session->Hide();
        session.reset();
        if (connection) connection->CleanUp();
    }

    // Asks the session to configure, which must succeed and leave the settings window shown;
    // callers close it again with OK or Cancel.
    WindowRef OpenSettings() {
        EXPECT_EQ(session->Configure(), noErr);
        WindowRef window = FindWindowNamed(kSettingsWindowName);
        EXPECT_TRUE(IsWindowShown(window));
        return window;
    }
};

// The values of the eight settings controls, compared as a whole so one check covers the entire
// window.
struct Shown {
    SInt32 genre, artist, album, title, search, play, changeWithSong, startAtMatch;
    bool operator==(const Shown&) const = default;
};
// Lets gtest print both sides when two Shown values differ.
std::ostream& operator<<(std::ostream& out, const Shown& s) {
    return out << s.genre << s.artist << s.album << s.title << " search " << s.search << " play "
               << s.play << " follow " << s.changeWithSong << s.startAtMatch;
}
Shown WhatTheWindowShows(WindowRef window) {
    return {ControlValue(window, kGenreControlNumber),
            ControlValue(window, kArtistControlNumber),
            ControlValue(window, kAlbumControlNumber),
            ControlValue(window, kTitleControlNumber),
            ControlValue(window, kSearchControlNumber),
            ControlValue(window, kPlayControlNumber),
            ControlValue(window, kChangeWithSongControlNumber),
            ControlValue(window, kStartAtMatchControlNumber)};
}

// Counts the settings window's appearances on screen (GTK only).
struct MapCounter {
    int maps = 0;
    std::vector<std::pair<GtkWidget*, gulong>> connections;
    // Only GTK has real windows to watch; only the top-level windows that exist when the counter
    // is made get a "map" handler, and each map adds one to maps.
    MapCounter() {
        if (zt::test::RequestedBackend() != Backend::Gtk) return;
        GList* tops = gtk_window_list_toplevels();
        for (GList* top = tops; top != nullptr; top = top->next)
            connections.emplace_back(GTK_WIDGET(top->data),
                                     g_signal_connect_swapped(top->data, "map",
                                                              G_CALLBACK(+[](int* n) { ++*n; }),
                                                              &maps));
        g_list_free(tops);
    }
    // The handlers point at maps, so they are removed before the counter goes away.
    ~MapCounter() {
        for (auto [widget, id] : connections)
            g_signal_handler_disconnect(widget, id);
    }
};

class SettingsMemoryTest : public testing::Test {
  protected:
    void SetUp() override {
        if (!zt::test::HaveRequestedBackend())
            GTEST_SKIP() << "GTK asked for, but no display can be opened";
    }
    test::ScratchFolder folder;
    // Neither folder above the file exists at first, so keeping the settings has to create them.
    fs::path file = folder / "config/zoetropica/zoetropica.conf";
};

TEST_F(SettingsMemoryTest, OKKeepsWhatTheWindowShowsAndTheNextStartMakesItUnseen) {
    Shown confirmed{};
    {
        Start first;
        SettingsMemory memory(file, first.reporter, [&] { return first.session->shown(); });
        WindowRef window = first.OpenSettings();
        PickPopUpItem(window, kSearchControlNumber, kSearchMethodAnd);
        // A change followed by Cancel must leave no configuration file behind.
        ClickControl(window, kCancelControlNumber);
        EXPECT_FALSE(fs::exists(file)) << "Cancel keeps nothing";

        window = first.OpenSettings();
        ClickControl(window, kGenreControlNumber);
        ClickControl(window, kAlbumControlNumber);
        PickPopUpItem(window, kSearchControlNumber, kSearchMethodOr);
        PickPopUpItem(window, kPlayControlNumber, kPlayModeInOrder);
        ClickControl(window, kChangeWithSongControlNumber);
        // Taken just before OK; the next start must show exactly these values without anyone
        // touching its window.
        confirmed = WhatTheWindowShows(window);
        ClickControl(window, kOKControlNumber);
        EXPECT_EQ(first.said.str(), "");
    }
    ASSERT_TRUE(fs::exists(file));
    Configuration kept = ReadConfiguration(file);
    EXPECT_TRUE(kept.problems.empty());
    std::string choices;
    for (const Choice& choice : kept.choices)
        choices += choice.name + "=" + choice.value + " ";
    // Clicking Genre and Album leaves artist and title as the match; the choices come back from
    // the file in this order, each followed by a blank.
    EXPECT_EQ(choices, "--search=or --play=order --match=artist,title --change-with-song=on "
                       "--start-at-match=off ");

    // The next start: the plug-in begins from its own defaults, and the kept
    // choices are made in its window, which no one sees.
    Start next;
    // No command-line choices, so the options come from the kept file alone.
    ParsedCommandLine options = CombineChoices(kept, {});
    ASSERT_TRUE(options.checked);
    {
        // The counter lives only around setting the criteria, so only a showing caused by that
        // call is counted.
        MapCounter counter;
        EXPECT_TRUE(SetCriteriaByHand(*next.session, options.options));
        EXPECT_EQ(counter.maps, 0) << "the window came on screen";
    }
    WindowRef window = FindWindowNamed(kSettingsWindowName);
    EXPECT_FALSE(IsWindowShown(window));
    window = next.OpenSettings();
    EXPECT_EQ(WhatTheWindowShows(window), confirmed)
        << "the plug-in's criteria, as its window shows them";
    ClickControl(window, kCancelControlNumber);
}

TEST_F(SettingsMemoryTest, AFileThatCannotBeWrittenIsReportedAndTheChoicesStillCount) {
    // A plain file is put where the folder config/zoetropica should go, so making that folder
    // fails.
    fs::create_directories(folder / "config");
    test::WriteBytes(folder / "config/zoetropica",
                     {uint8_t('x')}); // a file where the folder should be
    Start start;
    SettingsMemory memory(file, start.reporter, [&] { return start.session->shown(); });
    WindowRef window = start.OpenSettings();
    PickPopUpItem(window, kSearchControlNumber, kSearchMethodBrowse);
    ClickControl(window, kOKControlNumber);
    // The report must name the folder that could not be made; the whole report is printed if it is
    // missing.
    EXPECT_NE(start.said.str().find(
                  "cannot remember the settings for the next run: cannot make the folder " +
                  (folder / "config/zoetropica").string()),
              std::string::npos)
        << start.said.str();
    // Reopening the window shows Browse still chosen, proving OK applied the choice even though
    // keeping it failed.
    window = start.OpenSettings();
    EXPECT_EQ(ControlValue(window, kSearchControlNumber), SInt32(kSearchMethodBrowse))
        << "applied all the same";
    ClickControl(window, kCancelControlNumber);
}

} // namespace
} // namespace zt::host
