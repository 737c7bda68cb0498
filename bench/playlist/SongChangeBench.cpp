// Song changes under load: a folder of movies with text tracks, a browse build
// per song, and 1000 starts posted 1 ms apart, as a person skipping through a
// play list would. Reports how long the last song's list takes to be published
// after its start, and checks that it is the last song's list. Each console
// line is timed as it arrives (a thread follows the log file), so the figure
// does not depend on when the benchmark happens to look.
//   song_change_bench [MOVIES] [STARTS] [all|tracks]
// all (the default): every text source on and the text read in the background,
// as the program runs; tracks: the movies' own text tracks only, read at the
// first search, as the plug-in alone.
#include "Fixtures.h"
#include "InProcessHost.h"
#include "MovieLibrary.h"
#include "MovieText.h"
#include "PlayList.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <atomic>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace zt::test;
using Clock = std::chrono::steady_clock;

static double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Follows the console log file from its current end, stamping each complete
// line with the time it was seen (read every 50 us).
class ConsoleTail {
  public:
    struct Line {
        std::string text;
        Clock::time_point arrived;
    };
    explicit ConsoleTail(const char* path) : fd_(::open(path, O_RDONLY | O_CLOEXEC)) {
        if (fd_ >= 0) ::lseek(fd_, 0, SEEK_END);
        thread_ = std::thread([this] { Follow(); });
    }
    ~ConsoleTail() {
        stop_ = true;
        thread_.join();
        if (fd_ >= 0) ::close(fd_);
    }
    std::vector<Line> Lines() {
        std::lock_guard lock(mutex_);
        return lines_;
    }

  private:
    void Follow() {
        std::string partial;
        char buffer[65536];
        while (!stop_) {
            ssize_t got = fd_ >= 0 ? ::read(fd_, buffer, sizeof buffer) : 0;
            if (got <= 0) {
                std::this_thread::sleep_for(std::chrono::microseconds(50));
                continue;
            }
            auto now = Clock::now();
            partial.append(buffer, size_t(got));
            size_t end;
            std::lock_guard lock(mutex_);
            while ((end = partial.find('\n')) != std::string::npos) {
                lines_.push_back({partial.substr(0, end), now});
                partial.erase(0, end + 1);
            }
        }
    }
    int fd_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<Line> lines_;
    std::thread thread_;
};

static bool IsPublication(const std::string& line) {
    return line.rfind("Builded Play List Num", 0) == 0;
}

int main(int argc, char** argv) {
    int movies = argc > 1 ? std::atoi(argv[1]) : 1000;
    int starts = argc > 2 ? std::atoi(argv[2]) : 1000;
    bool allSources = argc <= 3 || std::string(argv[3]) != "tracks";
    zt::movies::SetTextOptions(allSources ? zt::movies::TextOptions{zt::movies::kTextFromAll, true}
                                          : zt::movies::TextOptions{});
    std::printf("text: %s\n", allSources ? "every source, read in the background"
                                         : "own text tracks, read at the first search");

    std::printf("making %d movies...\n", movies);
    std::string folder = MakeEmptyFolder();
    std::vector<std::string> samples;
    for (int i = 0; i < 200; ++i)
        samples.push_back("sample " + std::to_string(i) + " words");
    samples[150] = "Jazz at night";
    MakeTextMovie(folder + "/original.mp4", samples);
    for (int i = 1; i < movies; ++i)
        std::filesystem::copy_file(folder + "/original.mp4",
                                   folder + "/m" + std::to_string(i) + ".mp4");

    InProcessHost host;
    host.StoreMoviesFolder(folder);
    BuildPlayMovieListParam browse = gBuildPlayMovListParamToCntrl;
    browse.searchMethod = kSearchMethodBrowse;
    SetSong(host.data().trackInfo, "Jazz", "", "", "");
    auto loadStart = Clock::now();
    InitZoetropica(&host.data(), &host.data().movieFolderRef, &browse);
    std::printf("set-up: %.1f ms for %u movies\n", Ms(Clock::now() - loadStart),
                unsigned(gAllMovieStore.StoredNumber));
    auto firstBuild = Clock::now();
    host.WaitForConsoleLine("Builded Play List Num " + std::to_string(movies), 1, 600000);
    std::printf("first build (text loaded from the files): %.1f ms\n",
                Ms(Clock::now() - firstBuild));

    // Alternate between a song every movie matches and one none does.
    ConsoleTail tail(std::getenv("ZOETROPICA_CONSOLE"));
    auto postStart = Clock::now();
    for (int i = 0; i < starts; ++i) {
        SetSong(host.data().trackInfo, i % 2 == 0 ? "Nothing" : "Jazz", "", "", "");
        SendStartToCntrlPlayMovieList(&host.data().trackInfo);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    auto lastPosted = Clock::now();
    SetSong(host.data().trackInfo, "Nothing", "", "", "");
    SendStartToCntrlPlayMovieList(&host.data().trackInfo);
    // Done when the last line is a publication and no line came after it for
    // 300 ms: every start taken was followed by its list. The figure is that
    // line's arrival, not the time this loop noticed it.
    Clock::time_point done;
    for (;;) {
        auto lines = tail.Lines();
        if (!lines.empty() && IsPublication(lines.back().text) &&
            Clock::now() - lines.back().arrived > std::chrono::milliseconds(300)) {
            done = lines.back().arrived;
            break;
        }
        if (Ms(Clock::now() - lastPosted) > 60000) {
            std::printf("FAILED: the last song's list was not published within 60 s\n");
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    auto lines = tail.Lines();
    int published = 0, builds = 0;
    for (auto& line : lines) {
        published += IsPublication(line.text);
        builds += line.text == "START_BUILD_MOVIE_PLAY_LIST";
    }
    std::printf(
        "%d starts posted 1 ms apart in %.1f ms; lists published: %d (builds started: %d)\n",
        starts, Ms(lastPosted - postStart), published, builds);
    std::printf("last start to its list published: %.1f ms (one build over %d movies)\n",
                Ms(done - lastPosted), movies);
    std::string expected = "Builded Play List Num " + std::to_string(movies);
    if (lines.back().text != expected) {
        std::printf("FAILED: the last list is \"%s\", not the last song's (%s)\n",
                    lines.back().text.c_str(), expected.c_str());
        return 1;
    }
    CleanUpZoetropica(&host.data(), &host.data().movieFolderRef);
    return 0;
}
