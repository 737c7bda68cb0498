// Frames as the host sees them, through the plug-in's handler:
//   PlayingFrames/full_hd_30fps_into_720p: a 1920x1080 H.264 movie (30 fps)
//     played into a 1280x720 port for 10 s, 'vrnd' sent at 30 frames per
//     second on a monotonic deadline. Reports the time the host's thread spends
//     per call (median, p90, max; goal: median at most 1 ms) against a memcpy
//     of one frame of the port ("x_memcpy"); how late each shown frame is, the
//     clock's movie time after the call against the time the frame was due
//     (goal: never more than one frame); frames shown, skipped and dropped (by
//     the decoder, too late to show); the movie clock's drift from real time
//     (goal: within one frame); and the process CPU time of the whole playback
//     (all threads) against FFmpeg alone decoding, with the same threads
//     ("threads"), and scaling the same frames to the port's size
//     ("x_ffmpeg_cpu" as fast as FFmpeg goes; "x_ffmpeg_realtime_cpu" with
//     FFmpeg in step with the movie's clock, as a player must be: goal at
//     most 1.1), and against FFmpeg alone doing on
//     every frame the cheaper work of a decoder that is behind
//     ("x_ffmpeg_cheaper_cpu": no deblocking, fast bilinear scaling).
//   PlayingFrames/uhd_h264_60fps_into_1080p and /uhd_hevc_30fps_into_1080p: the
//     same for 3840x2160 movies into a 1920x1080 port for 5 s, frames sent at
//     the movie's rate (goals: dropped share under 10% at 60 fps, none at 30,
//     no frame more than one late but the dropped ones, "x_ffmpeg_cpu" at most 1.1).
//   ShowingAThousandMovies: 'show' with a stored folder of 1000 small movies
//     until the first 'vrnd' that puts movie pixels on screen (goal under
//     0.5 s), against FFmpeg's own open and close of the same 1000 files
//     ("x_ffmpeg_open").
//   ShowingTenThousandMovies/known: 'show' of a folder of 10,000 tiny movies
//     met before (unchanged since) until the first movie pixels are on screen
//     (goal 0.1 s), against FFmpeg's own open and close of the same files
//     ("x_ffmpeg_open"). /first_time: the same with nothing remembered, so every
//     movie is opened with FFmpeg (goal "x_ffmpeg_open" at most 1.1).
#include "BenchMovies.h"
#include "FFmpegYardstick.h"
#include "MoviePlayback.h"
#include "PlugInHost.h"

#include "KnownMovies.h"
#include "Movies.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <thread>
#include <vector>

namespace {

using zt::bench::PlugInHost;
using zt::bench::Screen;
using Clock = std::chrono::steady_clock;

// The port the folder benchmarks show into.
constexpr int kWidth = 1280, kHeight = 720;
// Movie pixels have a zero pad byte; this background does not.
constexpr UInt32 kBackground = 0xFF123456;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// The value below which the given share of the samples lie.
double Quantile(std::vector<double> samples, double share) {
    if (samples.empty()) return 0;
    size_t at = std::min(samples.size() - 1, size_t(share * double(samples.size())));
    std::nth_element(samples.begin(), samples.begin() + ptrdiff_t(at), samples.end());
    return samples[at];
}

double Max(const std::vector<double>& samples) {
    return samples.empty() ? 0 : *std::max_element(samples.begin(), samples.end());
}

// CPU time of the calling thread, in milliseconds.
double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Median time of copying one frame of a port's size with memcpy.
double MemcpyFrameMs(int width, int height) {
    std::vector<UInt32> from(size_t(width) * height, 0x00404040), to(from.size());
    std::vector<double> samples;
    for (int i = 0; i < 60; ++i) {
        auto start = Clock::now();
        std::memcpy(to.data(), from.data(), from.size() * sizeof(UInt32));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
        samples.push_back(Ms(Clock::now() - start));
    }
    return Quantile(samples, 0.5);
}

// A movie played through the handler into a port, frames sent at the movie's rate.
struct PlayCase {
    zt::bench::BenchMovie (*movie)();
    int framesPerSecond;
    int width, height; // the port
    int seconds;
};

zt::bench::BenchMovie FullHd() {
    return {zt::bench::FullHdMovieFolder(), zt::bench::FullHdMoviePath()};
}

void PlayingFrames(benchmark::State& state, PlayCase play) {
    zt::bench::UseBenchFolders();
    const zt::bench::BenchMovie bench = play.movie();
    PlugInHost host;
    host.StoreMoviesFolder(bench.folder);
    Screen screen(play.width, play.height);
    const auto period = std::chrono::nanoseconds(1'000'000'000 / play.framesPerSecond);
    const double periodMs = 1000.0 / play.framesPerSecond;
    const int frames = play.framesPerSecond * play.seconds;

    std::vector<double> callMs, callCpuMs, lateMs, driftMs;
    double playCpu = 0, ffmpegCpu = 0, ffmpegRealTimeCpu = 0, ffmpegCheaperCpu = 0, memcpyMs = 0;
    int shown = 0, due = 0, dropped = 0, threads = 0;
    for (auto _ : state) {
        // Yardsticks first, while no movie plays.
        memcpyMs = MemcpyFrameMs(play.width, play.height);
        zt::bench::DecodeFigures alone =
            zt::bench::DecodeAndScale(bench.path, play.seconds, play.width, play.height);
        ffmpegCpu += alone.cpuSeconds;
        threads = alone.threads;
        ffmpegRealTimeCpu +=
            zt::bench::DecodeAndScale(bench.path, play.seconds, play.width, play.height,
                                      zt::bench::Work::full, zt::bench::Pace::realTime)
                .cpuSeconds;
        ffmpegCheaperCpu += zt::bench::DecodeAndScale(bench.path, play.seconds, play.width,
                                                      play.height, zt::bench::Work::cheaper)
                                .cpuSeconds;

        double cpuStart = zt::bench::ProcessCpuSeconds();
        if (host.Show(screen.port(), screen.bounds()) != noErr || gCurMovie == nullptr) {
            state.SkipWithError("the movie did not start");
            return;
        }
        Movie movie = *gCurMovie;
        TimeValue lastShown = -1;
        std::optional<Clock::time_point> clockStart;
        auto start = Clock::now();
        for (int i = 0; i < frames; ++i) {
            std::this_thread::sleep_until(start + i * period);
            auto before = Clock::now();
            double cpuBefore = ThreadCpuMs();
            host.Send(FourCC("vrnd"));
            callCpuMs.push_back(ThreadCpuMs() - cpuBefore);
            callMs.push_back(Ms(Clock::now() - before));
            // When the clock started running (it waits for the first pictures).
            if (TimeValue now = GetMovieTime(movie, nullptr); !clockStart && now > 0)
                clockStart = Clock::now() - std::chrono::milliseconds(now);
            TimeValue frameTime = GetMovieShownFrameTime(movie);
            if (frameTime >= 0 && frameTime != lastShown) {
                lateMs.push_back(double(GetMovieTime(movie, nullptr) - frameTime));
                lastShown = frameTime;
                ++shown;
            }
        }
        // The movie's clock against real time since it started running: a clock
        // that slowed for a slow decoder falls behind.
        if (clockStart)
            driftMs.push_back(double(GetMovieTime(movie, nullptr)) -
                              Ms(Clock::now() - *clockStart));
        dropped += GetMovieDroppedFrameCount(movie);
        due += std::min(alone.frames,
                        int(GetMovieTime(movie, nullptr)) * play.framesPerSecond / 1000 + 1);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        host.Hide();
        playCpu += zt::bench::ProcessCpuSeconds() - cpuStart;
    }
    double iterations = double(state.iterations());
    state.counters["call_ms_median"] = Quantile(callMs, 0.5);
    state.counters["call_ms_p90"] = Quantile(callMs, 0.9);
    state.counters["call_ms_max"] = Max(callMs);
    // CPU time of the slowest call: far below its wall time, the thread was off the CPU.
    state.counters["call_cpu_ms_max"] = Max(callCpuMs);
    state.counters["x_memcpy"] = Quantile(callMs, 0.5) / memcpyMs;
    state.counters["late_ms_median"] = Quantile(lateMs, 0.5);
    state.counters["late_ms_p90"] = Quantile(lateMs, 0.9);
    state.counters["late_ms_max"] = Max(lateMs);
    // Both times are whole milliseconds: a frame one period late may read a millisecond more.
    state.counters["late_over_1_frame"] = double(
        std::count_if(lateMs.begin(), lateMs.end(), [&](double l) { return l > periodMs + 1; }));
    state.counters["clock_drift_ms"] = Quantile(driftMs, 0.5);
    state.counters["frames_shown"] = shown / iterations;
    state.counters["frames_skipped"] = (due - shown) / iterations;
    state.counters["frames_dropped"] = dropped / iterations;
    state.counters["dropped_share"] = due > 0 ? double(dropped) / due : 0;
    state.counters["cpu_s"] = playCpu / iterations;
    state.counters["ffmpeg_cpu_s"] = ffmpegCpu / iterations;
    // The cores FFmpeg alone needs to keep up with the movie: above the
    // machine's cores, no player can decode every frame in time. It tells a
    // machine slowed by its neighbours (a virtual machine's host) from a
    // slower player.
    state.counters["ffmpeg_cores_needed"] = ffmpegCpu / iterations / play.seconds;
    state.counters["x_ffmpeg_cpu"] = playCpu / ffmpegCpu;
    // Against FFmpeg alone in step with the movie's clock, sleeping between
    // frames as playback must.
    state.counters["x_ffmpeg_realtime_cpu"] = playCpu / ffmpegRealTimeCpu;
    // Against FFmpeg alone doing the cheaper work of a decoder that is behind, on every frame.
    state.counters["x_ffmpeg_cheaper_cpu"] = playCpu / ffmpegCheaperCpu;
    state.counters["threads"] = threads;
}
BENCHMARK_CAPTURE(PlayingFrames, full_hd_30fps_into_720p, PlayCase{FullHd, 30, 1280, 720, 10})
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(PlayingFrames, uhd_h264_60fps_into_1080p,
                  PlayCase{zt::bench::UhdH264At60, 60, 1920, 1080, 5})
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(PlayingFrames, uhd_hevc_30fps_into_1080p,
                  PlayCase{zt::bench::UhdHevcAt30, 30, 1920, 1080, 5})
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

// Sends 'show', then frames as soon as one can be drawn, to see the first movie
// pixels the moment they are there: seconds from the 'show'; nullopt when none
// came within a minute.
std::optional<double> SecondsToFirstPixels(PlugInHost& host, Screen& screen) {
    screen.Fill(kBackground);
    auto start = Clock::now();
    host.Show(screen.port(), screen.bounds());
    while ((screen.Centre() >> 24) != 0 && Clock::now() - start < std::chrono::seconds(60)) {
        host.Send(FourCC("vrnd"));
        if ((screen.Centre() >> 24) != 0)
            std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    if ((screen.Centre() >> 24) != 0) return std::nullopt;
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Shows a folder of movies until the first movie pixels are on screen, once an
// iteration, against FFmpeg's own open and close of the same files. Before
// each showing, the movie service may forget what opening the movies found out.
void ShowingFolder(benchmark::State& state, const std::string& folder, bool forgetKnown) {
    std::vector<std::string> paths;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        paths.push_back(entry.path().string());
    PlugInHost host;
    host.StoreMoviesFolder(folder);
    Screen screen(kWidth, kHeight);
    // Warm up: the page cache, the catalog, FFmpeg's one-time set-up, and
    // what opening the movies found out.
    host.Show(screen.port(), screen.bounds());
    host.Hide();
    zt::bench::OpenAndClose(paths);

    double shows = 0, opens = 0;
    for (auto _ : state) {
        if (forgetKnown) zt::movies::ForgetKnownMovies();
        std::optional<double> seconds = SecondsToFirstPixels(host, screen);
        if (!seconds) state.SkipWithError("no movie reached the screen");
        state.SetIterationTime(seconds.value_or(0));
        shows += seconds.value_or(0);
        host.Hide();
        opens += zt::bench::OpenAndClose(paths);
    }
    state.counters["movies"] = double(paths.size());
    state.counters["s_to_first_frame"] = shows / double(state.iterations());
    state.counters["s_ffmpeg_open"] = opens / double(state.iterations());
    state.counters["x_ffmpeg_open"] = shows / opens;
}

void ShowingAThousandMovies(benchmark::State& state) {
    zt::bench::UseBenchFolders();
    ShowingFolder(state, zt::bench::ThousandMoviesFolder(), false);
}
BENCHMARK(ShowingAThousandMovies)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void ShowingTenThousandMovies(benchmark::State& state, bool known) {
    zt::bench::UseBenchFolders();
    ShowingFolder(state, zt::bench::TenThousandMoviesFolder(), !known);
}
BENCHMARK_CAPTURE(ShowingTenThousandMovies, known, true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(ShowingTenThousandMovies, first_time, false)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace

BENCHMARK_MAIN();
