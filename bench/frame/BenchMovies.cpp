/*
 * Makes the benchmark movies once into a cache folder whose path the build supplies as
 * ZT_FRAME_BENCH_CACHE, and returns their folders and paths. Each maker hands MakeOnce a lambda
 * that fills a temporary folder by running ffmpeg or the movie maker through the shell. Run throws
 * when a command fails, so the rename never happens, the real name stays absent and the next run
 * tries again. Later calls find the finished folder and return at once without running anything.
 * UseBenchFolders points environment variables at folders under the same cache.
 */
#include "BenchMovies.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>

namespace zt::bench {

namespace fs = std::filesystem;

namespace {

const fs::path kCache = ZT_FRAME_BENCH_CACHE;

void Run(const std::string& command) {
    // std::system returns non-zero both when the shell cannot run and when the command exits with
    // a non-zero status, so either one throws.
    if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
}

// Makes `folder` by filling a temporary folder and renaming it, so an
// interrupted run never leaves a half-made folder behind under the real name.
template <typename Fill> std::string MakeOnce(const fs::path& folder, Fill fill) {
    if (fs::exists(folder)) return folder.string();
    // The process id in the name keeps two runs from filling the same temporary folder.
    fs::path partial = folder.string() + ".partial-" + std::to_string(getpid());
    fs::create_directories(partial);
    std::fprintf(stderr, "making %s (once)...\n", folder.c_str());
    // If fill throws, the exception leaves here before the rename, so no folder appears under the
    // real name.
    fill(partial);
    fs::rename(partial, folder);
    return folder.string();
}

} // namespace

void UseBenchFolders() {
    fs::create_directories(kCache / "state");
    fs::create_directories(kCache / "cache");
    // The third argument, 1, replaces any value already set in the environment.
    setenv("XDG_STATE_HOME", (kCache / "state").c_str(), 1);
    setenv("XDG_CACHE_HOME", (kCache / "cache").c_str(), 1);
    setenv("ZOETROPICA_CONSOLE", (kCache / "console.log").c_str(), 1);
}

std::string FullHdMovieFolder() {
    return MakeOnce(kCache / "full-hd", [](const fs::path& partial) {
        Run("ffmpeg -nostdin -hide_banner -loglevel error -f lavfi -i "
            "testsrc2=size=1920x1080:rate=30 -t 12 "
            "-c:v libx264 -preset veryfast -pix_fmt yuv420p -y '" +
            (partial / "testsrc2-1080p30.mp4").string() + "'");
    });
}

BenchMovie UhdH264At60() {
    std::string folder = MakeOnce(kCache / "uhd-h264-60", [](const fs::path& partial) {
        Run("ffmpeg -nostdin -hide_banner -loglevel error -f lavfi -i "
            "testsrc2=size=3840x2160:rate=60 -t 6 "
            "-c:v libx264 -preset veryfast -g 60 -pix_fmt yuv420p -y '" +
            (partial / "testsrc2-2160p60.mp4").string() + "'");
    });
    // The file name must match the one the lambda gave ffmpeg, since the path is rebuilt here and
    // not read from the folder.
    return {folder, folder + "/testsrc2-2160p60.mp4"};
}

BenchMovie UhdHevcAt30() {
    std::string folder = MakeOnce(kCache / "uhd-hevc-30", [](const fs::path& partial) {
        Run("ffmpeg -nostdin -hide_banner -loglevel error -f lavfi -i "
            "testsrc2=size=3840x2160:rate=30 -t 6 "
            "-c:v libx265 -preset ultrafast -x265-params log-level=error -g 30 -pix_fmt yuv420p "
            "-tag:v hvc1 -y '" +
            (partial / "testsrc2-2160p30-hevc.mp4").string() + "'");
    });
    return {folder, folder + "/testsrc2-2160p30-hevc.mp4"};
}

std::string FullHdMoviePath() {
    return FullHdMovieFolder() + "/testsrc2-1080p30.mp4";
}

std::string ThousandMoviesFolder() {
    return MakeOnce(kCache / "thousand", [](const fs::path& partial) {
        // The single source movie is written beside the temporary folder, not inside it, so the
        // copies are the only files in the finished folder; it is removed once copied.
        fs::path original = partial.string() + ".mp4";
        Run(std::string("'") + ZT_MOVIEMAKER +
            "' --pattern --size 320x240 --rate 30 --duration 4 '" + original.string() +
            "' >/dev/null");
        for (int i = 0; i < 1000; ++i) {
            char name[32];
            // %04d gives movie0000.mp4 to movie0999.mp4, which fits the 32-byte buffer; the
            // ten-thousand folder uses %05d for movie00000 to movie09999.
            std::snprintf(name, sizeof name, "movie%04d.mp4", i);
            fs::copy_file(original, partial / name);
        }
        fs::remove(original);
    });
}

std::string TenThousandMoviesFolder() {
    return MakeOnce(kCache / "ten-thousand", [](const fs::path& partial) {
        fs::path original = partial.string() + ".mp4";
        Run(std::string("'") + ZT_MOVIEMAKER + "' --pattern --size 32x24 --rate 10 --duration 1 '" +
            original.string() + "' >/dev/null");
        for (int i = 0; i < 10000; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "movie%05d.mp4", i);
            fs::copy_file(original, partial / name);
        }
        fs::remove(original);
    });
}

} // namespace zt::bench
