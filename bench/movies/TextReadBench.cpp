// Reading the text of a folder of a few large movies (three 720p movies of a
// minute, about 1 MB a second, with a subtitle line every two seconds and a
// subtitle file beside each), as the background reader does when a folder is
// first shown (no cache: every source read from the files), against reading
// the same bytes of the movie files with read(2), as cat does ("x_cat"):
//   FolderText/mp4: MP4 indexes its text samples, so only they are read.
//   FolderText/mkv: Matroska spreads them through the file, which is read whole.
// Cold: each file's pages are dropped from the page cache (posix_fadvise
// DONTNEED) before both the text read and the cat; warm: they stay.
#include "MovieRecords.h"
#include "MovieText.h"
#include "Movies.h"
#include "Files.h"
#include "TextLoading.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kFiles = 3;

void Run(const std::string& command) {
    if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
}

// The folder for one container, made once in the build tree.
fs::path Folder(const std::string& extension) {
    fs::path base = ZT_BENCH_FOLDER;
    fs::path folder = base / ("large-" + extension);
    if (fs::exists(folder)) return folder;
    fs::create_directories(base);
    fs::path srt = base / "lines.srt";
    {
        std::ofstream out(srt);
        for (int i = 0; i < 30; ++i)
            out << i + 1 << "\n00:00:" << (i * 2 < 10 ? "0" : "") << i * 2
                << ",000 --> 00:00:" << (i * 2 + 1 < 10 ? "0" : "") << i * 2 + 1 << ",500\nLine "
                << i << " of the song\n\n";
    }
    fs::path partial = base / ("partial-" + extension);
    fs::remove_all(partial);
    fs::create_directories(partial);
    fs::path original = partial / ("original." + extension);
    Run("ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=s=1280x720:r=25:d=60 -i '" +
        srt.string() + "' -map 0 -map 1 -c:v mpeg4 -b:v 8M -c:s " +
        (extension == "mp4" ? "mov_text" : "srt") + " '" + original.string() + "'");
    for (int i = 0; i < kFiles; ++i) {
        fs::copy_file(original, partial / ("concert" + std::to_string(i) + "." + extension));
        fs::copy_file(srt, partial / ("concert" + std::to_string(i) + ".en.srt"));
    }
    fs::remove(original);
    fs::rename(partial, folder);
    return folder;
}

std::vector<std::string> Movies(const fs::path& folder) {
    std::vector<std::string> paths;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() != ".srt") paths.push_back(entry.path().string());
    return paths;
}

void DropFromPageCache(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

size_t Cat(const std::string& path) {
    static std::vector<char> buffer(1 << 17);
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    size_t total = 0;
    ssize_t got;
    while (fd >= 0 && (got = ::read(fd, buffer.data(), buffer.size())) > 0)
        total += size_t(got);
    if (fd >= 0) ::close(fd);
    return total;
}

// The text slots of a movie opened with every source on.
std::vector<int> SlotsOf(const std::string& path) {
    FSRef ref{};
    FSSpec spec{};
    FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr);
    FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, &spec, nullptr);
    SInt16 refNum = 0;
    Movie movie = nullptr;
    if (OpenMovieFile(&spec, &refNum, fsRdPerm) == noErr) {
        NewMovieFromFile(&movie, refNum, nullptr, nullptr, newMovieActive, nullptr);
        CloseMovieFile(refNum);
    }
    std::vector<int> slots = movie != nullptr ? movie->textStreams : std::vector<int>{};
    DisposeMovie(movie);
    return slots;
}

void FolderText(benchmark::State& state, const std::string& extension, bool cold) {
    fs::path base = ZT_BENCH_FOLDER;
    fs::create_directories(base / "state");
    setenv("XDG_STATE_HOME", (base / "state").c_str(), 1);
    zt::movies::SetTextOptions(zt::movies::TextOptions{zt::movies::kTextFromAll, false});
    std::vector<std::string> paths = Movies(Folder(extension));
    std::vector<std::vector<int>> slots;
    for (const std::string& path : paths)
        slots.push_back(SlotsOf(path));
    double text = 0, cat = 0, bytes = 0;
    size_t samples = 0;
    for (auto _ : state) {
        if (cold)
            for (const std::string& path : paths)
                DropFromPageCache(path);
        auto start = Clock::now();
        samples = 0;
        for (size_t i = 0; i < paths.size(); ++i) {
            auto tracks = zt::movies::ReadTextTracksFromFile(paths[i], slots[i]);
            if (!tracks)
                state.SkipWithError("a movie's text could not be read");
            else
                for (const auto& track : *tracks)
                    samples += track.samples.size();
        }
        double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        text += seconds;
        state.SetIterationTime(seconds);
        if (cold)
            for (const std::string& path : paths)
                DropFromPageCache(path);
        start = Clock::now();
        bytes = 0;
        for (const std::string& path : paths)
            bytes += double(Cat(path));
        cat += std::chrono::duration<double>(Clock::now() - start).count();
    }
    zt::movies::SetTextOptions(zt::movies::TextOptions{});
    state.counters["MB"] = bytes / 1e6;
    state.counters["samples"] = double(samples);
    state.counters["s_text"] = text / double(state.iterations());
    state.counters["s_cat"] = cat / double(state.iterations());
    state.counters["x_cat"] = text / cat;
}

BENCHMARK_CAPTURE(FolderText, mp4_cold, std::string("mp4"), true)->UseManualTime()->Iterations(3);
BENCHMARK_CAPTURE(FolderText, mkv_cold, std::string("mkv"), true)->UseManualTime()->Iterations(3);
BENCHMARK_CAPTURE(FolderText, mp4_warm, std::string("mp4"), false)->UseManualTime()->Iterations(5);
BENCHMARK_CAPTURE(FolderText, mkv_warm, std::string("mkv"), false)->UseManualTime()->Iterations(5);

} // namespace

BENCHMARK_MAIN();
