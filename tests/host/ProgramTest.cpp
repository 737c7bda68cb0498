// The real zoetropica program, run as a person runs it, on a generated movie
// folder and song scripts: exit codes and messages for what goes wrong, and
// snapshots, stored settings, movie pixels and the plug-in's log when it works.
#include <gtest/gtest.h>

#include <cairo.h>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <iostream>
#include <optional>
#include <sstream>
#include <thread>

#include "Picture.h"
#include "ScratchFolder.h"

extern char** environ;

namespace zt::host {
namespace {

using test::ReadBytes;
using test::ScratchFolder;
using test::WriteBytes;
namespace fs = std::filesystem;

std::string ReadText(const fs::path& file) {
    std::vector<uint8_t> bytes = ReadBytes(file);
    return std::string(bytes.begin(), bytes.end());
}

void WriteText(const fs::path& file, const std::string& text) {
    WriteBytes(file, std::vector<uint8_t>(text.begin(), text.end()));
}

struct Outcome {
    int exitCode = -1;
    std::string out;
    std::string err;
    std::string log; // the plug-in's console log
};

// One person's machine: private XDG folders, the plug-in's log in a file, and
// a movie folder of two short movies (one red, one pattern) made once per run.
class Program : public testing::Test {
  protected:
    static inline ScratchFolder* shared = nullptr;
    ScratchFolder home;

    static void SetUpTestSuite() {
        shared = new ScratchFolder;
        fs::create_directories(*shared / "movies");
        fs::create_directories(*shared / "red");
        MakeMovie("--color red --size 96x54 --duration 3 --sample 0:3:Jazz",
                  *shared / "red/red.mp4");
        MakeMovie("--color blue --size 96x54 --duration 3 --sample 0:3:Rock",
                  *shared / "movies/blue.mp4");
        MakeMovie("--pattern --size 96x54 --duration 3 --sample 0:3:Folk",
                  *shared / "movies/pattern.mp4");
        WriteText(*shared / "movies/notes.txt", "not a movie\n");
    }
    static void TearDownTestSuite() {
        delete shared;
        shared = nullptr;
    }
    static void MakeMovie(const std::string& arguments, const fs::path& output) {
        std::string command = std::string(ZT_MOVIEMAKER_PATH) + " " + arguments + " '" +
                              output.string() + "' >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    static fs::path Movies() { return *shared / "movies"; }
    static fs::path RedMovies() { return *shared / "red"; }

    fs::path Songs(const std::string& script) {
        fs::path file = home / "songs.txt";
        WriteText(file, script);
        return file;
    }

    // Runs the program with the arguments; interrupts it (SIGINT) once
    // interruptWhen holds (asked every 20 ms while it runs), kills it after a
    // minute.
    Outcome Run(std::vector<std::string> args, std::function<bool()> interruptWhen = nullptr,
                bool keepDisplay = false) {
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) {
            std::string entry = *e;
            // No display and no session bus: the machine of a server or a CI
            // runner, where the program draws offscreen and follows no player.
            bool dropped = false;
            for (const char* prefix : {"XDG_", "ZOETROPICA_", "TMPDIR=", "HOME=", "DISPLAY=",
                                       "WAYLAND_DISPLAY=", "DBUS_SESSION_BUS_ADDRESS="})
                dropped = dropped || entry.rfind(prefix, 0) == 0;
            if (keepDisplay && entry.rfind("DISPLAY=", 0) == 0) dropped = false;
            if (!dropped) env.push_back(entry);
        }
        env.push_back("TMPDIR=" + home.path().string());
        env.push_back("HOME=" + home.path().string()); // a person's home without a videos folder
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"}) {
            fs::create_directories(home / name);
            env.push_back(std::string(name) + "=" + (home / name).string());
        }
        env.push_back("ZOETROPICA_CONSOLE=" + (home / "console.log").string());
        // A bare test display has no accessibility bus for GTK to look for.
        if (keepDisplay) env.push_back("NO_AT_BRIDGE=1");

        args.insert(args.begin(), ZT_PROGRAM_PATH);
        std::vector<char*> argv, envp;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        std::string outFile = (home / "stdout").string(), errFile = (home / "stderr").string();
        posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        pid_t pid = 0;
        Outcome outcome;
        int spawned =
            posix_spawn(&pid, ZT_PROGRAM_PATH, &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            ADD_FAILURE() << "cannot run " << ZT_PROGRAM_PATH;
            return outcome;
        }
        int status = 0;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (interruptWhen && interruptWhen()) {
                kill(pid, SIGINT);
                interruptWhen = nullptr;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                ADD_FAILURE() << "the program did not end within a minute";
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        outcome.out = ReadText(outFile);
        outcome.err = ReadText(errFile);
        outcome.log = ReadText(home / "console.log");
        return outcome;
    }

    // Runs the program on the song script (its file added to the arguments)
    // so that every song's play list is built before the next song comes: on
    // a busy machine a build can take longer than the script gives it, and the
    // plug-in then cancels it, so a run where that happened is done again with
    // the script's times doubled (twice at most). The last run's outcome; its
    // log and standard error hold the earlier runs' lines too (only the first
    // run reads the movies' text: the later ones find it cached).
    Outcome RunSongs(const std::string& script, std::vector<std::string> args) {
        args.push_back("--songs");
        args.push_back((home / "songs.txt").string());
        Outcome outcome;
        std::string errors;
        for (double scale : {1.0, 2.0, 4.0}) {
            std::error_code ec;
            uintmax_t logBefore = fs::file_size(home / "console.log", ec);
            Songs(ScaledScript(script, scale));
            outcome = Run(args);
            errors += outcome.err;
            outcome.err = errors;
            if (outcome.exitCode != 0 ||
                EveryListBuilt(outcome.log.substr(ec ? 0 : logBefore), SongsIn(script)))
                return outcome;
            std::cout << "a build was cancelled (the machine is busy): running the songs again, "
                         "slower\n";
        }
        ADD_FAILURE() << "in every run a song came before the last one's list was built: "
                      << outcome.log;
        return outcome;
    }

    // The script with every event's time multiplied by scale.
    static std::string ScaledScript(const std::string& script, double scale) {
        std::istringstream lines(script);
        std::ostringstream scaled;
        for (std::string line; std::getline(lines, line);) {
            std::istringstream words(line);
            double at = 0;
            std::string rest;
            if (words >> at && std::getline(words, rest))
                scaled << at * scale << rest << '\n';
            else
                scaled << line << '\n';
        }
        return scaled.str();
    }

    // The script's songs: its play and change events.
    static int SongsIn(const std::string& script) {
        std::istringstream lines(script);
        int songs = 0;
        for (std::string line; std::getline(lines, line);) {
            std::istringstream words(line);
            double at = 0;
            std::string event;
            songs += words >> at >> event && (event == "play" || event == "change");
        }
        return songs;
    }

    // Whether a run's log shows the builds of the last songs (one a song,
    // the last ones started) each finished and published before the next
    // build or the stop. An earlier build (the one the settings window's OK
    // starts just before the first song) may have been cancelled.
    static bool EveryListBuilt(const std::string& log, int songs) {
        std::istringstream lines(log);
        std::vector<char> steps; // s: a build started, b: built and published, t: stopped
        for (std::string line; std::getline(lines, line);) {
            if (line == "START_BUILD_MOVIE_PLAY_LIST")
                steps.push_back('s');
            else if (line == "STOP_BUILD_MOVIE_PLAY_LIST")
                steps.push_back('t');
            else if (line.rfind("Builded Play List Num ", 0) == 0)
                steps.push_back('b');
        }
        int checked = 0;
        for (size_t i = steps.size(); i-- > 0 && checked < songs;) {
            if (steps[i] != 's') continue;
            if (i + 1 == steps.size() || steps[i + 1] != 'b') return false; // cancelled
            ++checked;
        }
        return checked == songs;
    }
};

struct FailureCase {
    const char* what;
    std::function<std::vector<std::string>(const fs::path& home)> args;
    int exitCode;
    const char* says; // on standard error
};

TEST_F(Program, FailsClearlyWithItsExitCodes) {
    const FailureCase cases[] = {
        {"a missing folder",
         [](const fs::path& h) {
             return std::vector<std::string>{"--movies", (h / "gone").string()};
         },
         3, "the movie folder"},
        {"a file for a folder",
         [](const fs::path& h) {
             WriteText(h / "file", "x");
             return std::vector<std::string>{"--movies", (h / "file").string()};
         },
         3, "is not a folder"},
        {"no such plug-in",
         [](const fs::path& h) {
             return std::vector<std::string>{"--plugin", (h / "none.so").string()};
         },
         4, "cannot load the plug-in"},
        {"a plug-in that is not a library",
         [](const fs::path& h) {
             WriteText(h / "garbage.so", std::string(2000, 'g'));
             return std::vector<std::string>{"--plugin", (h / "garbage.so").string()};
         },
         4, "cannot load the plug-in"},
        {"a bundle folder without a plug-in",
         [](const fs::path& h) {
             fs::create_directories(h / "Empty.bundle");
             return std::vector<std::string>{"--plugin", (h / "Empty.bundle").string()};
         },
         4, "holds no plug-in"},
        {"a library without the entry point",
         [](const fs::path&) {
             return std::vector<std::string>{"--plugin", ZT_PLATFORM_LIBRARY};
         },
         4, "does not export iTunesPluginMainMachO"},
        {"a malformed song file",
         [](const fs::path& h) {
             WriteText(h / "bad.txt", "0 play a | b | c | d\n# fine\n5 dance\n");
             return std::vector<std::string>{"--songs", (h / "bad.txt").string()};
         },
         5, "line 3: unknown event \"dance\""},
        {"a missing song file",
         [](const fs::path& h) {
             return std::vector<std::string>{"--songs", (h / "none.txt").string()};
         },
         5, "cannot read the song file"},
        {"a song file that never ends",
         [](const fs::path&) {
             return std::vector<std::string>{"--songs", "/dev/zero"};
         },
         5, "holds more than"},
        {"a song file that is a folder",
         [](const fs::path& h) {
             return std::vector<std::string>{"--songs", h.string()};
         },
         5, "is a folder"},
        {"a folder path longer than the system allows",
         [](const fs::path& h) {
             return std::vector<std::string>{"--movies", (h / std::string(5000, 'm')).string()};
         },
         3, "is longer than the system allows; choose another folder"},
        {"an unknown option",
         [](const fs::path&) {
             return std::vector<std::string>{"--colour", "red"};
         },
         2, "unknown option --colour"},
        {"a bad size",
         [](const fs::path&) {
             return std::vector<std::string>{"--size", "big"};
         },
         2, "--size wants"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        Outcome outcome = Run(c.args(home.path()));
        EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.err;
        EXPECT_NE(outcome.err.find(c.says), std::string::npos) << outcome.err;
        EXPECT_EQ(outcome.err.rfind("zoetropica: ", 0), 0u) << outcome.err;
    }
}

TEST_F(Program, HelpAndVersionGoToStandardOutput) {
    Outcome help = Run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.out.rfind("Usage: zoetropica", 0), 0u);
    EXPECT_TRUE(help.err.empty());
    Outcome version = Run({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out.rfind("zoetropica ", 0), 0u);
}

using zt::test::LoadPng;
using zt::test::Picture;

std::vector<fs::path> Snapshots(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder))
        files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// A snapshot's time after the visualizer was shown, in seconds, from its name
// ("snapshot-0006-at-2.503s.png").
double SnapshotTime(const fs::path& shot) {
    std::string name = shot.filename().string();
    size_t at = name.find("-at-");
    return at == std::string::npos ? -1 : std::atof(name.c_str() + at + 4);
}

// The time after the visualizer was shown, in seconds, at which the program
// told of a song event on standard output ("   1.60s  change  Rock | ..."):
// the first line naming it.
std::optional<double> NarratedAt(const std::string& out, const std::string& event) {
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        double seconds = 0;
        std::string unit, said;
        if (words >> seconds >> unit >> said && unit == "s" && said == event) return seconds;
    }
    return std::nullopt;
}

TEST_F(Program, PlaysASongListOffscreenAndWritesSnapshots) {
    fs::path songs = Songs("0 play Jazz | Miles | Blue | So What\n"
                           "0.6 change Rock | Loud | Thunder | Anthem\n"
                           "0.9 pause\n1.0 resume\n1.2 stop\n");
    fs::path out = home / "shots";
    Outcome outcome =
        Run({"--movies", Movies().string(), "--songs", songs.string(), "--size", "160x90", "--fps",
             "20", "--out", out.string(), "--snapshot-every", "0.5"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(outcome.err.find("misuse"), std::string::npos) << outcome.err;
    EXPECT_NE(outcome.out.find("snapshots go to " + out.string()), std::string::npos)
        << outcome.out;
    EXPECT_NE(outcome.out.find("change  Rock | Loud | Thunder | Anthem"), std::string::npos)
        << outcome.out;

    // Shown at 0, snapshots every half second until 1 s after the last event, and one at the end.
    std::vector<fs::path> shots = Snapshots(out);
    ASSERT_GE(shots.size(), 5u);
    EXPECT_NE(outcome.out.find(std::to_string(shots.size()) + " snapshots in " + out.string()),
              std::string::npos)
        << outcome.out;
    for (const fs::path& shot : shots) {
        EXPECT_EQ(shot.extension(), ".png");
        Picture picture = LoadPng(shot);
        EXPECT_EQ(picture.width, 160) << shot;
        EXPECT_EQ(picture.height, 90) << shot;
    }
    EXPECT_TRUE(fs::exists(home / "XDG_CONFIG_HOME/zoetropica/Zoetropica.named-data"));
}

// Playback: the movie's own pixels fill the visualizer, and the plug-in builds a
// play list for each song. The stored folder is used again by a run without --movies.
TEST_F(Program, MoviesPlayInTheSnapshotsAndTheStoredFolderIsUsedAgain) {
    fs::path songs = Songs("0 play Jazz | Miles | Blue | So What\n0.8 stop\n");
    // Stretched, the 16:9 red movie covers the whole visualizer (which is taller than 16:9).
    Outcome first = Run({"--movies", RedMovies().string(), "--songs", songs.string(), "--size",
                         "96x54", "--fps", "20", "--out", (home / "first").string(),
                         "--snapshot-every", "0.5", "--fit", "stretch"});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    std::vector<fs::path> shots = Snapshots(home / "first");
    ASSERT_FALSE(shots.empty());
    EXPECT_GT(LoadPng(shots.back()).ShareNear(0xff0000), 0.9) << shots.back();
    EXPECT_NE(first.log.find("START_BUILD_MOVIE_PLAY_LIST"), std::string::npos) << first.log;
    EXPECT_NE(first.log.find("COMPLETE_BUILD_MOVIE_PLAY_LIST"), std::string::npos) << first.log;

    Outcome again = Run({"--duration", "1", "--size", "96x54", "--fps", "20", "--out",
                         (home / "again").string(), "--fit", "stretch"});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    shots = Snapshots(home / "again");
    ASSERT_FALSE(shots.empty());
    EXPECT_GT(LoadPng(shots.back()).ShareNear(0xff0000), 0.9)
        << "the folder stored by the first run";
}

// The song's title over the movie at a song change: offscreen only when asked.
// The snapshot just after the change is kept for a person to look at.
TEST_F(Program, TheTitleShowsOverTheMovieAtASongChangeWhenAsked) {
    fs::path songs = Songs("0 play Jazz | Miles | Blue | So What\n"
                           "1.6 change Rock | The Loud Ones | Thunder Road | Anthem\n"
                           "3.2 stop\n");
    const struct {
        const char* title;
        bool expectCaption;
    } cases[] = {{"on", true}, {"off", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        fs::path out = home / (std::string("title-") + c.title);
        Outcome outcome =
            Run({"--movies", RedMovies().string(), "--songs", songs.string(), "--size", "320x180",
                 "--title", c.title, "--out", out.string(), "--snapshot-every", "0.5"});
        ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
        // The first snapshot with the new song's caption fully shown: from the
        // end of its fade-in (0.3 s after the change) until the stop, by the
        // times the program gives them (a busy machine takes snapshots late).
        std::optional<double> change = NarratedAt(outcome.out, "change"),
                              stop = NarratedAt(outcome.out, "stop");
        ASSERT_TRUE(change && stop) << outcome.out;
        std::vector<fs::path> shots = Snapshots(out);
        auto shown = std::find_if(shots.begin(), shots.end(), [&](const fs::path& shot) {
            double at = SnapshotTime(shot);
            return at >= *change + 0.31 && at < *stop - 0.01;
        });
        ASSERT_NE(shown, shots.end()) << "no snapshot while the caption showed: " << outcome.out;
        const fs::path& afterChange = *shown;
        Picture picture = LoadPng(afterChange);
        // The caption's panel darkens a corner of the red movie, no more.
        EXPECT_EQ(picture.ShareNear(0xff0000) < 0.98, c.expectCaption) << afterChange;
        EXPECT_GT(picture.ShareNear(0xff0000), 0.8) << "the caption covers only a corner";
        EXPECT_EQ(picture.ShareNear(0xffffff) > 0, c.expectCaption) << "white text";
        if (c.expectCaption) {
            fs::create_directories(ZT_SCREENSHOT_DIR);
            fs::copy_file(afterChange, fs::path(ZT_SCREENSHOT_DIR) / "title-at-song-change.png",
                          fs::copy_options::overwrite_existing);
        }
        // After the stop the caption is gone, and nothing of it stays on the movie.
        EXPECT_GT(LoadPng(shots.back()).ShareNear(0xff0000), 0.99) << shots.back();
    }
}

// The program keeps a movie's shape by default: the 16:9 red movie in the
// visualizer (96 x 64: taller than 16:9) leaves black bars above and below;
// --fit stretch fills it as the classic plug-in did, --fit fill crops.
TEST_F(Program, MoviesKeepTheirShapeUnlessAskedToStretch) {
    struct Case {
        std::vector<std::string> fit;
        double red; // share of the picture, within 0.03
        double black;
    };
    const Case cases[] = {
        {{}, 54.0 / 64, 10.0 / 64},
        {{"--fit", "fit"}, 54.0 / 64, 10.0 / 64},
        {{"--fit", "stretch"}, 1, 0},
        {{"--fit", "fill"}, 1, 0},
    };
    fs::path songs = Songs("0 play Jazz | Miles | Blue | So What\n0.8 stop\n");
    int run = 0;
    for (const Case& c : cases) {
        fs::path out = home / ("fit-" + std::to_string(run++));
        std::vector<std::string> args{
            "--movies", RedMovies().string(), "--songs",          songs.string(), "--size", "96x54",
            "--out",    out.string(),         "--snapshot-every", "0.5"};
        args.insert(args.end(), c.fit.begin(), c.fit.end());
        Outcome outcome = Run(args);
        ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
        std::vector<fs::path> shots = Snapshots(out);
        ASSERT_FALSE(shots.empty());
        auto picture = LoadPng(shots.back());
        EXPECT_NEAR(picture.ShareNear(0xff0000), c.red, 0.03) << testing::PrintToString(c.fit);
        EXPECT_NEAR(picture.ShareNear(0x000000), c.black, 0.03) << testing::PrintToString(c.fit);
    }
}

// The play-list sizes the plug-in logged, in order.
std::vector<int> ListSizes(const std::string& log) {
    std::vector<int> sizes;
    const std::string label = "Builded Play List Num ";
    for (size_t at = log.find(label); at != std::string::npos; at = log.find(label, at + 1))
        sizes.push_back(std::atoi(log.c_str() + at + label.size()));
    return sizes;
}

// Criteria from the command line reach the plug-in through its settings window
// (the display-less one here): browse plays each song's own movie, and a song
// named nowhere falls back to every movie.
TEST_F(Program, SearchesByBrowseWhenAskedOnTheCommandLine) {
    const std::string songs = "0 play Rock | Loud | Thunder | Anthem\n"
                              "0.5 change Folk | Quiet | Meadow | Lullaby\n"
                              "1.0 change Polka | Nobody | Nowhere | Nothing\n"
                              "1.5 stop\n";
    Outcome browse = RunSongs(songs, {"--movies", Movies().string(), "--size", "96x54", "--search",
                                      "browse", "--play", "order", "--match", "genre"});
    ASSERT_EQ(browse.exitCode, 0) << browse.err;
    std::vector<int> sizes = ListSizes(browse.log);
    ASSERT_GE(sizes.size(), 3u) << browse.log;
    EXPECT_EQ(std::vector<int>(sizes.end() - 3, sizes.end()), (std::vector<int>{1, 1, 2}))
        << browse.log;

    Outcome classic = RunSongs(songs, {"--movies", Movies().string(), "--size", "96x54", "--search",
                                       "none", "--text-from", "tracks"});
    ASSERT_EQ(classic.exitCode, 0) << classic.err;
    // The log file is appended to: the second run's lines follow the first's.
    for (int size : ListSizes(classic.log.substr(browse.log.size())))
        EXPECT_EQ(size, 2) << "the classic choice: every list is all movies";

    // With no choice given, the program searches by or over all four fields.
    Outcome byDefault = RunSongs(songs, {"--movies", Movies().string(), "--size", "96x54"});
    ASSERT_EQ(byDefault.exitCode, 0) << byDefault.err;
    sizes = ListSizes(byDefault.log.substr(classic.log.size()));
    ASSERT_GE(sizes.size(), 3u) << byDefault.log;
    EXPECT_EQ(std::vector<int>(sizes.end() - 3, sizes.end()), (std::vector<int>{1, 1, 2}))
        << byDefault.log;
}

// A folder shaped like a real collection: music videos named "Artist - Title"
// or with subtitle and lyrics files beside them, a cover picture and a lone
// subtitle file. Each song gets the movies whose text names it; the progress
// of reading the text shows on standard error and ends.
TEST_F(Program, ARealFolderMatchesByNamesAndFilesBesideTheMoviesWithProgress) {
    fs::path folder = home / "collection";
    fs::create_directories(folder);
    MakeMovie("--color blue --size 96x54 --duration 3",
              folder / "The_Loud_Ones - Thunder Road.mp4");
    MakeMovie("--color green --size 96x54 --duration 3", folder / "clip1.mkv");
    MakeMovie("--color yellow --size 96x54 --duration 3", folder / "clip2.mp4");
    WriteText(folder / "clip1.en.srt", "1\n00:00:00,500 --> 00:00:02,000\nA quiet meadow song\n\n");
    WriteText(folder / "clip2.lrc", "[ar:Nobody]\n[00:01.00]la la la\n");
    WriteText(folder / "lonely.srt", "1\n00:00:00,500 --> 00:00:02,000\nThunder and Meadow\n\n");
    std::string cover = "ffmpeg -nostdin -v error -f lavfi -i color=c=red:s=16x16 -frames:v 1 '" +
                        (folder / "cover.png").string() + "'";
    ASSERT_EQ(std::system(cover.c_str()), 0);
    const std::string songs = "0 play Rock | The Loud Ones | Anthems | Thunder Road\n"
                              "0.6 change Folk | Quiet | Meadow | Lullaby\n"
                              "1.2 change Polka | Nobody | Nowhere | Nothing\n"
                              "1.8 change Blues | Someone | Else | Entirely\n"
                              "2.4 stop\n";
    Outcome outcome =
        RunSongs(songs, {"--movies", folder.string(), "--size", "96x54", "--play", "order"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    std::vector<int> sizes = ListSizes(outcome.log);
    ASSERT_GE(sizes.size(), 4u) << outcome.log;
    // Three movies (not the picture, not the lone subtitle file); each named song
    // finds its one movie, the last falls back to all three.
    EXPECT_EQ(std::vector<int>(sizes.end() - 4, sizes.end()), (std::vector<int>{1, 1, 1, 3}))
        << outcome.log;
    EXPECT_NE(outcome.err.find("Reading subtitles: "), std::string::npos) << outcome.err;
    EXPECT_NE(outcome.err.find("Reading subtitles: done, 3 movies"), std::string::npos)
        << outcome.err;

    // The classic choice finds none of that text: every list is all three movies.
    Outcome classic =
        RunSongs(songs, {"--movies", folder.string(), "--size", "96x54", "--text-from", "tracks"});
    ASSERT_EQ(classic.exitCode, 0) << classic.err;
    for (int size : ListSizes(classic.log.substr(outcome.log.size())))
        EXPECT_EQ(size, 3) << classic.log;
}

// The configuration file's choices count unless the command line says otherwise
// or --no-config leaves the file out; a line the program cannot take is
// reported with its number and the run goes on.
TEST_F(Program, TheConfigurationFileCountsUnlessTheCommandLineSaysOtherwise) {
    const std::string songs = "0 play Rock | Loud | Thunder | Anthem\n"
                              "0.5 change Folk | Quiet | Meadow | Lullaby\n"
                              "1.0 change Polka | Nobody | Nowhere | Nothing\n"
                              "1.5 stop\n";
    fs::path file = home / "XDG_CONFIG_HOME/zoetropica/zoetropica.conf";
    fs::create_directories(file.parent_path());
    WriteText(file, "[zoetropica]\nsearch=none\nplay=order\nthis line means nothing\nsize=96x54\n"
                    "fps=fast\n");
    struct RunCase {
        const char* what;
        std::vector<std::string> extra;
        std::vector<int> lastSizes; // the last three play lists
        bool readsFile;
    } cases[] = {
        {"the file's none", {}, {2, 2, 2}, true},
        {"the command line's browse", {"--search", "browse"}, {1, 1, 2}, true},
        {"--no-config: the program's own or", {"--no-config"}, {1, 1, 2}, false},
    };
    size_t logSeen = 0;
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args{
            "--movies", Movies().string(), "--out", (home / c.what).string(), "--snapshot-every",
            "5"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        Outcome outcome = RunSongs(songs, args);
        ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
        std::vector<int> sizes = ListSizes(outcome.log.substr(logSeen));
        logSeen = outcome.log.size();
        ASSERT_GE(sizes.size(), 3u) << outcome.log;
        EXPECT_EQ(std::vector<int>(sizes.end() - 3, sizes.end()), c.lastSizes) << outcome.log;
        bool reported =
            outcome.err.find(file.string() + ", line 4: not a key=value line") !=
                std::string::npos &&
            outcome.err.find(file.string() + ", line 6: --fps wants") != std::string::npos;
        EXPECT_EQ(reported, c.readsFile) << outcome.err;
        std::vector<fs::path> shots = Snapshots(home / c.what);
        ASSERT_FALSE(shots.empty());
        EXPECT_EQ(LoadPng(shots.front()).width, c.readsFile ? 96 : 640)
            << "size=96x54 from the file";
    }
}

// With no folder stored and none given, the first run plays the person's
// videos folder (the one their user-dirs.dirs names, else ~/Videos) and keeps
// it; without one it shows the notice.
TEST_F(Program, AFirstRunPlaysTheVideosFolder) {
    struct FirstRun {
        const char* what;
        const char* videos;   // made with a red movie in it; nullptr: none
        const char* userDirs; // user-dirs.dirs, or nullptr
        bool red;
    } cases[] = {
        {"~/Videos", "Videos", nullptr, true},
        {"the folder user-dirs.dirs names", "Films", "XDG_VIDEOS_DIR=\"$HOME/Films\"\n", true},
        {"no videos folder", nullptr, nullptr, false},
        {"user-dirs.dirs naming the home folder", nullptr, "XDG_VIDEOS_DIR=\"$HOME/\"\n", false},
    };
    for (const FirstRun& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ec;
        for (const char* name : {"Videos", "Films", "XDG_CONFIG_HOME"})
            fs::remove_all(home / name, ec);
        if (c.videos) {
            fs::create_directories(home / c.videos);
            fs::copy_file(RedMovies() / "red.mp4", home / c.videos / "red.mp4");
        }
        if (c.userDirs) {
            fs::create_directories(home / "XDG_CONFIG_HOME");
            WriteText(home / "XDG_CONFIG_HOME/user-dirs.dirs", c.userDirs);
        }
        fs::path out = home / (std::string("shots-") + (c.videos ? c.videos : "none"));
        fs::remove_all(out, ec);
        Outcome outcome = Run({"--duration", "1", "--size", "480x270", "--out", out.string()});
        ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
        std::vector<fs::path> shots = Snapshots(out);
        ASSERT_FALSE(shots.empty());
        Picture last = LoadPng(shots.back());
        if (c.red) {
            EXPECT_GT(last.ShareNear(0xff0000), 0.9) << shots.back();
            EXPECT_NE(outcome.err.find("no movie folder chosen yet: playing " +
                                       (home / c.videos).string()),
                      std::string::npos)
                << outcome.err;
            EXPECT_TRUE(fs::exists(home / "XDG_CONFIG_HOME/zoetropica/Zoetropica.named-data"))
                << "it is kept";
        } else {
            EXPECT_GT(last.ShareNear(0xffffff), 0.5) << "the notice: " << shots.back();
            EXPECT_EQ(outcome.err.find("no movie folder chosen yet"), std::string::npos)
                << outcome.err;
            // For a person to read: the notice as a first run shows it.
            fs::create_directories(ZT_SCREENSHOT_DIR);
            fs::copy_file(shots.back(), fs::path(ZT_SCREENSHOT_DIR) / "notice.png",
                          fs::copy_options::overwrite_existing);
        }
    }
}

// A folder picked in the settings window replaces the stored one: it plays at
// once and is what the next run finds.
TEST_F(Program, AFolderChosenInTheSettingsWindowIsPlayedAndKept) {
    fs::path songs = Songs("0 play Jazz | Miles | Blue | So What\n0.8 stop\n");
    Outcome chosen =
        Run({"--movies", Movies().string(), "--choose-folder", RedMovies().string(), "--songs",
             songs.string(), "--size", "96x54", "--out", (home / "chosen").string(),
             "--snapshot-every", "0.5", "--fit", "stretch"});
    ASSERT_EQ(chosen.exitCode, 0) << chosen.err;
    std::vector<fs::path> shots = Snapshots(home / "chosen");
    ASSERT_FALSE(shots.empty());
    EXPECT_GT(LoadPng(shots.back()).ShareNear(0xff0000), 0.9) << shots.back();

    Outcome again = Run({"--duration", "1", "--size", "96x54", "--out", (home / "again").string(),
                         "--fit", "stretch"});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    shots = Snapshots(home / "again");
    ASSERT_FALSE(shots.empty());
    EXPECT_GT(LoadPng(shots.back()).ShareNear(0xff0000), 0.9) << "the chosen folder was stored";

    Outcome missing = Run(
        {"--choose-folder", (home / "nowhere").string(), "--duration", "0.5", "--size", "96x54"});
    EXPECT_EQ(missing.exitCode, 3) << missing.err;
}

// With a display the program opens its window, and the criteria and folder go
// through the real settings window and folder chooser.
TEST_F(Program, PlaysInAWindowAndSetsItsChoicesInTheRealSettingsWindow) {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display (the test run uses Xvfb)";
    fs::path songs = Songs("0 play Jazz | Miles | Blue | So What\n1.2 stop\n");
    Outcome outcome = Run({"--movies", Movies().string(), "--choose-folder", RedMovies().string(),
                           "--search", "browse", "--songs", songs.string(), "--size", "160x90",
                           "--out", (home / "window").string(), "--snapshot-every", "0.5"},
                          nullptr, true);
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(outcome.err.find("offscreen"), std::string::npos) << outcome.err;
    std::vector<int> sizes = ListSizes(outcome.log);
    ASSERT_FALSE(sizes.empty()) << outcome.log;
    EXPECT_EQ(sizes.back(), 1) << "browse over the chosen folder of one movie: " << outcome.log;
    std::vector<fs::path> shots = Snapshots(home / "window");
    ASSERT_FALSE(shots.empty()) << outcome.out;
    EXPECT_GT(LoadPng(shots.back()).ShareNear(0xff0000), 0.9) << shots.back();
}

TEST_F(Program, ADamagedSettingsFileIsReportedAndTheRunGoesOn) {
    fs::path settings = home / "XDG_CONFIG_HOME/zoetropica/Zoetropica.named-data";
    fs::create_directories(settings.parent_path());
    WriteText(settings, "this is not what the host wrote");
    Outcome outcome = Run({"--movies", Movies().string(), "--duration", "0.3", "--size", "96x54"});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_NE(outcome.err.find("is damaged"), std::string::npos) << outcome.err;
    EXPECT_TRUE(fs::exists(settings.string() + ".damaged"));
    EXPECT_GT(ReadBytes(settings).size(), 80u) << "the folder was stored afresh";
}

TEST_F(Program, ASettingsFileThatIsAFolderIsSetAsideAndTheRunGoesOn) {
    fs::path settings = home / "XDG_CONFIG_HOME/zoetropica/Zoetropica.named-data";
    fs::create_directories(settings);
    Outcome outcome = Run({"--movies", Movies().string(), "--duration", "0.3", "--size", "96x54"});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_NE(outcome.err.find("is damaged"), std::string::npos) << outcome.err;
    EXPECT_TRUE(fs::is_directory(settings.string() + ".damaged"));
    EXPECT_TRUE(fs::is_regular_file(settings)) << "the folder was stored afresh";
}

// A stored folder that is gone, or a stored reference the catalog no longer
// knows, still shows the notice, and the console says why and what to do, once.
TEST_F(Program, AStoredFolderThatLeadsNowhereIsSaidOnTheConsole) {
    fs::path folder = home / "mine";
    fs::create_directories(folder);
    fs::copy_file(RedMovies() / "red.mp4", folder / "red.mp4");
    ASSERT_EQ(Run({"--movies", folder.string(), "--duration", "0.2", "--size", "96x54"}).exitCode,
              0);
    const std::string kHow = "choose another folder with the o key or the right-click menu in the "
                             "window, or with --movies DIR";

    Outcome fine = Run({"--duration", "0.2", "--size", "96x54"});
    EXPECT_EQ(fine.err.find("stored movie folder"), std::string::npos) << fine.err;

    fs::remove_all(folder);
    Outcome gone = Run({"--duration", "0.2", "--size", "96x54"});
    EXPECT_EQ(gone.exitCode, 0) << gone.err;
    std::string line = "zoetropica: error: the stored movie folder " + folder.string() +
                       " no longer exists; " + kHow;
    ASSERT_NE(gone.err.find(line), std::string::npos) << gone.err;
    EXPECT_EQ(gone.err.find(line, gone.err.find(line) + 1), std::string::npos)
        << "said once: " << gone.err;

    fs::remove_all(home / "XDG_STATE_HOME"); // the catalog of references with it
    Outcome nowhere = Run({"--duration", "0.2", "--size", "96x54"});
    EXPECT_EQ(nowhere.exitCode, 0) << nowhere.err;
    EXPECT_NE(nowhere.err.find("the stored movie folder is a reference that leads nowhere"),
              std::string::npos)
        << nowhere.err;
    EXPECT_NE(nowhere.err.find(kHow), std::string::npos) << nowhere.err;
}

// The movie folder removed while its movies play: the playing movie ends, the
// rest can no longer be read and are passed over, and the notice follows
// instead of a picture frozen on the last frame.
TEST_F(Program, AFolderRemovedWhilePlayingEndsInTheNotice) {
    fs::path folder = home / "going";
    fs::create_directories(folder);
    MakeMovie("--color red --size 96x54 --duration 1", folder / "a.mp4");
    fs::copy_file(folder / "a.mp4", folder / "b.mp4");
    // The snapshots as they come: the folder is removed once one shows the
    // movie playing, and the program is interrupted once a later one shows the
    // notice (a busy machine takes longer to get there; the duration is only a
    // bound).
    fs::path shotsFolder = home / "shots";
    size_t looked = 0; // snapshots read in full so far
    std::optional<fs::path> red, notice;
    auto look = [&] {
        std::error_code ec;
        if (!fs::is_directory(shotsFolder, ec)) return false;
        std::vector<fs::path> shots = Snapshots(shotsFolder);
        for (; looked < shots.size() && !notice; ++looked) {
            Picture picture = LoadPng(shots[looked]);
            if (picture.pixels.empty()) break; // still being written
            if (!red && picture.ShareNear(0xff0000) > 0.5) {
                red = shots[looked];
                fs::remove_all(folder);
            } else if (red && picture.ShareNear(0xffffff) > 0.6) {
                notice = shots[looked];
            }
        }
        return notice.has_value();
    };
    Outcome outcome = Run({"--movies", folder.string(), "--duration", "40", "--size", "96x54",
                           "--out", shotsFolder.string(), "--snapshot-every", "0.5", "--play",
                           "order", "--search", "none"},
                          look);
    EXPECT_EQ(outcome.exitCode, 128 + SIGINT) << outcome.err;
    ASSERT_TRUE(red) << "red while the folder is there: " << outcome.out;
    ASSERT_TRUE(notice) << "the notice once it is gone: " << outcome.out;
    std::vector<fs::path> shots = Snapshots(shotsFolder);
    ASSERT_GT(shots.size(), looked) << "a snapshot at the end: " << outcome.out;
    EXPECT_GT(LoadPng(shots.back()).ShareNear(0xffffff), 0.6) << "the notice at the end";
}

TEST_F(Program, TheDemoPlaysItsFolderAndKeepsNoSettings) {
    Outcome outcome = Run({"--demo", "--duration", "1", "--size", "96x54"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_NE(outcome.out.find("the demo plays"), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.find("play    Cosmic Jazz"), std::string::npos) << outcome.out;
    std::vector<fs::path> made;
    for (const auto& entry : fs::directory_iterator(home.path()))
        if (entry.path().filename().string().rfind("zoetropica-demo-", 0) == 0)
            made.push_back(entry.path());
    ASSERT_EQ(made.size(), 1u) << "a new snapshot folder in TMPDIR";
    EXPECT_NE(outcome.out.find("snapshots in " + made[0].string()), std::string::npos)
        << outcome.out;
    EXPECT_FALSE(Snapshots(made[0]).empty());
    EXPECT_FALSE(fs::exists(home / "XDG_CONFIG_HOME/zoetropica")) << "the demo stores nothing";
}

TEST_F(Program, LoadsABundleFolder) {
    Outcome outcome = Run({"--plugin", ZT_BUNDLE_FOLDER, "--duration", "0.3", "--size", "96x54"});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
}

TEST_F(Program, AnInterruptHidesTheVisualizerBeforeItEnds) {
    // Interrupted once it shows the visualizer and says it runs until then.
    Outcome outcome = Run({"--movies", Movies().string(), "--size", "96x54"}, [this] {
        return ReadText(home / "stderr").find("running until interrupted") != std::string::npos;
    });
    EXPECT_EQ(outcome.exitCode, 128 + SIGINT) << outcome.err;
    EXPECT_NE(outcome.err.find("running until interrupted"), std::string::npos) << outcome.err;
    EXPECT_NE(outcome.log.find("CLEANUP_BUILD_MOVIE_PLAY_LIST"), std::string::npos)
        << "the control thread ended at 'hide': " << outcome.log;
}

} // namespace
} // namespace zt::host
