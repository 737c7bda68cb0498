// Playback that follows the song, through the real bundle as a host drives it:
// the settings are made in the settings window ('cnfg', clicks, OK), songs come
// as 'vply', frames as 'vrnd', and what the port shows says which movie plays
// and from where.
//
// Two movies of 20 s: "overture" is one solid teal; "anthem" steps through ten
// colours, two seconds each, and its text track says "Anthem" from 10.0 s
// (its sixth colour). The search is or on the title alone, so the song
// "Overture" lists the first movie and the song "Anthem" the second. A second
// folder holds the same two, the anthem without a text track but with a
// chapter "Anthem" from 10.0 s.
#include "PrivateWorkFolder.h"
#include "TestHost.h"

#include "Files.h"
#include "MovieText.h"
#include "QuickDraw.h"
#include "WindowService.h"
#include "ZoetropicaContract.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using zt::test::TestHost;

// The anthem movie's colours in time order; the overture's teal after them.
constexpr UInt32 kColours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF,
                               0x00FFFF, 0xFFFFFF, 0x000000, 0x808080, 0xFF8000};
constexpr int kColourCount = int(std::size(kColours));
constexpr UInt32 kTeal = 0x008080;
constexpr int kOverture = -1; // what ShownColour answers for the overture movie
constexpr int kNothing = -2;  // the port's own background
constexpr UInt32 kBackground = 0x00123456;
constexpr int kAnthemMatchColour = 5; // the colour at 10.0 s, where "Anthem" is found

const fs::path& WorkFolder() {
    return zt::test::PrivateWorkFolder("zt-follow");
}

void MakeMovie(const std::string& arguments, const fs::path& path) {
    std::string command = std::string("'") + ZT_MOVIEMAKER + "' " + arguments + " '" +
                          path.string() + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("the movie maker failed");
}

std::string ColourList() {
    std::string colours;
    for (UInt32 c : kColours) {
        char one[16];
        std::snprintf(one, sizeof one, "%s0x%06X", colours.empty() ? "" : ",", unsigned(c));
        colours += one;
    }
    return colours;
}

void MakeOverture(const fs::path& folder) {
    char teal[16];
    std::snprintf(teal, sizeof teal, "0x%06X", unsigned(kTeal));
    MakeMovie(std::string("--color ") + teal + " --duration 20 --rate 10 --sample 0:1:Overture",
              folder / "overture.mp4");
}

// The folder whose anthem says "Anthem" in a subtitle sample from 10.0 s.
std::string SubtitleFolder() {
    static const std::string folder = [] {
        fs::path movies = WorkFolder() / "subtitles";
        fs::create_directories(movies);
        MakeOverture(movies);
        MakeMovie("--color " + ColourList() +
                      " --duration 20 --rate 10 --sample 0:1:Intro --sample 10:10.4:Anthem",
                  movies / "anthem.mp4");
        return movies.string();
    }();
    return folder;
}

// The folder whose anthem has a chapter "Anthem" from 10.0 s and no text track.
std::string ChapterFolder() {
    static const std::string folder =
        [] {
            fs::path movies = WorkFolder() / "chapters";
            fs::create_directories(movies);
            MakeOverture(movies);
            fs::path plain = WorkFolder() / "anthem-plain.mp4";
            MakeMovie("--color " + ColourList() + " --duration 20 --rate 10", plain);
            fs::path chapters = WorkFolder() / "chapters.txt";
            std::ofstream(chapters)
                << ";FFMETADATA1\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=10000\ntitle=Intro\n"
                   "[CHAPTER]\nTIMEBASE=1/1000\nSTART=10000\nEND=20000\ntitle=Anthem\n";
            std::string command = "ffmpeg -nostdin -loglevel error -y -i '" + plain.string() +
                                  "' -i '" + chapters.string() +
                                  "' -map 0 -map_chapters 1 -c copy '" +
                                  (movies / "anthem.mp4").string() + "'";
            if (std::system(command.c_str()) != 0)
                throw std::runtime_error("ffmpeg failed: " + command);
            return movies.string();
        }();
    return folder;
}

int CountConsoleLines(const std::string& line) {
    std::ifstream in(WorkFolder() / "console.log");
    int count = 0;
    for (std::string l; std::getline(in, l);)
        count += l == line;
    return count;
}

bool WaitForConsoleLine(const std::string& line, int count) {
    for (auto end = std::chrono::steady_clock::now() + 20s; std::chrono::steady_clock::now() < end;
         std::this_thread::sleep_for(5ms))
        if (CountConsoleLines(line) >= count) return true;
    return false;
}

bool IsAnthem(int colour) {
    return colour >= 0;
}

// The plug-in shown on a 64x48 port with the two movies, for one case.
class Visualizer {
  public:
    explicit Visualizer(const std::string& folder = SubtitleFolder()) {
        zt::windows::ChooseBackend(true); // the settings window's model: no display needed
        // Chapters are searched only when the program asks for them.
        zt::movies::SetTextOptions(
            {zt::movies::kTextFromTracks | zt::movies::kTextFromChapters, false});
        Rect bounds{0, 0, 48, 64};
        port = NewPortOnPixels(reinterpret_cast<Ptr>(pixels.data()), 64 * 4, &bounds);
        EXPECT_EQ(host.CallEntry(FourCC("init")), noErr);
        EXPECT_EQ(host.InitVisual(), noErr);
        host.StoreMoviesFolder(folder);
        VisualPluginMessageInfo show{};
        show.showWindowMessage.port = port;
        show.showWindowMessage.drawRect = bounds;
        EXPECT_EQ(host.Send(FourCC("show"), &show), noErr);
        // The first list is in use before anything else happens: no build is
        // ever cancelled here (ASan misreads the stack of a thread that reuses
        // a cancelled thread's stack).
        EXPECT_TRUE(WaitForConsoleLine("Builded Play List Num 2", 1));
    }
    ~Visualizer() {
        host.Send(FourCC("hide"));
        host.Send(FourCC("clr "));
        DisposePortOnPixels(port);
    }
    Visualizer(const Visualizer&) = delete;
    Visualizer& operator=(const Visualizer&) = delete;

    // The settings window as a person uses it: search by or on the title
    // alone, and the two boxes of how playback follows the song.
    void Configure(bool changeWithSong, bool startAtMatch) {
        int lists = CountConsoleLines("Builded Play List Num 2");
        ASSERT_EQ(host.Send(FourCC("cnfg")), noErr);
        WindowRef window = zt::windows::FindWindowNamed(kSettingsWindowName);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(zt::windows::PickPopUpItem(window, kSearchControlNumber, kSearchMethodOr));
        for (SInt32 id : {kGenreControlNumber, kArtistControlNumber, kAlbumControlNumber})
            ASSERT_TRUE(zt::windows::ClickControl(window, id)); // on by default: off now
        if (changeWithSong) {
            ASSERT_TRUE(zt::windows::ClickControl(window, kChangeWithSongControlNumber));
        }
        if (startAtMatch) {
            ASSERT_TRUE(zt::windows::ClickControl(window, kStartAtMatchControlNumber));
        }
        ASSERT_TRUE(zt::windows::ClickControl(window, kOKControlNumber));
        // OK builds a list for the current song (none yet): both movies.
        ASSERT_TRUE(WaitForConsoleLine("Builded Play List Num 2", lists + 1));
    }

    // A new song; returns once its list of one movie is the list in use,
    // before any frame has seen it.
    void PlaySong(const std::string& title) {
        int lists = CountConsoleLines("Builded Play List Num 1");
        ITTrackInfo track{};
        track.name[0] = UInt8(title.size());
        std::memcpy(track.name + 1, title.data(), title.size());
        VisualPluginMessageInfo info{};
        info.playMessage.trackInfo = &track;
        ASSERT_EQ(host.Send(FourCC("vply"), &info), noErr);
        ASSERT_TRUE(WaitForConsoleLine("Builded Play List Num 1", lists + 1));
    }

    void Frame() {
        VisualPluginMessageInfo frame{};
        ASSERT_EQ(host.Send(FourCC("vrnd"), &frame), noErr);
    }

    // The colour at the port's centre: its index in kColours, kOverture or kNothing.
    int ShownColour() const {
        UInt32 p = pixels[24 * 64 + 32] & 0xFFFFFF;
        if (p == kBackground) return kNothing;
        auto distance = [p](UInt32 c) {
            int d = 0;
            for (int shift : {0, 8, 16})
                d += std::abs(int((p >> shift) & 0xFF) - int((c >> shift) & 0xFF));
            return d;
        };
        int best = kOverture;
        int bestDistance = distance(kTeal);
        for (int i = 0; i < kColourCount; ++i)
            if (distance(kColours[i]) < bestDistance)
                best = i, bestDistance = distance(kColours[i]);
        return best;
    }

    // Frames until a movie is on screen (seconds, on a busy machine); its colour.
    int WarmUp() {
        for (auto end = std::chrono::steady_clock::now() + 30s;
             ShownColour() == kNothing && std::chrono::steady_clock::now() < end;) {
            Frame();
            std::this_thread::sleep_for(10ms);
        }
        return ShownColour();
    }

    // One frame after a published list, a pause long enough for any movie
    // started in that frame to have its first pictures, then a second frame:
    // the second shows a movie started by the first, but one started only by
    // the second would not have a picture yet.
    int ColourAfterTheNextFrame() {
        Frame();
        std::this_thread::sleep_for(1s);
        Frame();
        return ShownColour();
    }

  private:
    TestHost host;
    std::vector<UInt32> pixels = std::vector<UInt32>(64 * 48, kBackground);
    CGrafPtr port = nullptr;
};

// A published list that lacks the playing movie replaces it at the next frame,
// only with the setting on; a movie in the new list plays on. (One process per
// case: each shows the bundle from a fresh load.)
struct SwitchCase {
    const char* name;
    bool changeWithSong;
    bool songListsThePlayingMovie;
    bool expectSwitch;
};
void PrintTo(const SwitchCase& c, std::ostream* os) {
    *os << c.name;
}

class ANewList : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(ANewList, ReplacesAMovieItLacksAtTheNextFrameOnlyWhenSetTo) {
    const SwitchCase& c = GetParam();
    Visualizer visualizer;
    visualizer.Configure(c.changeWithSong, false);
    int before = visualizer.WarmUp();
    ASSERT_NE(before, kNothing) << "no movie reached the screen";
    bool anthemPlays = IsAnthem(before);
    visualizer.PlaySong(anthemPlays == c.songListsThePlayingMovie ? "Anthem" : "Overture");
    int after = visualizer.ColourAfterTheNextFrame();
    EXPECT_EQ(IsAnthem(after), anthemPlays != c.expectSwitch)
        << "before " << before << ", after " << after;
    if (!c.expectSwitch && anthemPlays) {
        EXPECT_GE(after, before) << "it played on, not from its start";
    }
}

INSTANTIATE_TEST_SUITE_P(
    FollowSong, ANewList,
    ::testing::Values(SwitchCase{"OnAndThePlayingMovieIsNotInIt", true, false, true},
                      SwitchCase{"OnAndThePlayingMovieIsInIt", true, true, false},
                      SwitchCase{"OffAndThePlayingMovieIsNotInIt", false, false, false}),
    [](const ::testing::TestParamInfo<SwitchCase>& info) { return std::string(info.param.name); });

// A movie chosen for a song starts where the song was found in its text (the
// subtitle sample, or the chapter, at 10.0 s) with the setting on, at its
// beginning without.
struct StartCase {
    const char* name;
    std::string (*folder)();
    bool startAtMatch;
    int expectedFirstColour;
};
void PrintTo(const StartCase& c, std::ostream* os) {
    *os << c.name;
}

class AChosenMovie : public ::testing::TestWithParam<StartCase> {};

TEST_P(AChosenMovie, StartsAtTheFoundTimeOnlyWhenSetTo) {
    const StartCase& c = GetParam();
    Visualizer visualizer(c.folder());
    visualizer.Configure(true, c.startAtMatch);
    ASSERT_NE(visualizer.WarmUp(), kNothing);
    visualizer.PlaySong("Overture"); // the overture plays now, whichever played first
    ASSERT_EQ(visualizer.ColourAfterTheNextFrame(), kOverture);
    visualizer.PlaySong("Anthem");
    EXPECT_EQ(visualizer.ColourAfterTheNextFrame(), c.expectedFirstColour);
}

INSTANTIATE_TEST_SUITE_P(
    FollowSong, AChosenMovie,
    ::testing::Values(StartCase{"AtTheSubtitleSample", SubtitleFolder, true, kAnthemMatchColour},
                      StartCase{"AtTheChaptersStart", ChapterFolder, true, kAnthemMatchColour},
                      StartCase{"AtTheBeginningWhenOff", SubtitleFolder, false, 0}),
    [](const ::testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

} // namespace
