// Visuals off and on, a thousand times: the real program's parts (the built
// bundle, the connection, a showing on the GLib main loop, offscreen frames)
// show a folder of small movies, play a few frames, change the song, hide,
// change the song again while hidden, and start over. It reports the process's
// resident memory before the first cycle, after a warm-up (allocator arenas,
// FFmpeg's and the font library's one-time set-up) and at the end; the growth
// after the warm-up is the figure that matters (goal: under 1 MiB), and
// end/warm RSS its ratio. ZT_SOAK_CYCLES sets the count (default 1000).
#include <benchmark/benchmark.h>
#include <glib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unistd.h>

#include "Files.h"
#include "OffscreenOutput.h"
#include "PluginBundle.h"
#include "PluginConnection.h"
#include "Reporter.h"
#include "VisualSession.h"
#include "ZoetropicaContract.h"

namespace {

namespace fs = std::filesystem;
using namespace zt::host;

const fs::path kCache = ZT_SOAK_BENCH_CACHE;
constexpr int kWarmUpCycles = 50;

// Resident memory now, in KiB, from /proc/self/status.
double ResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr);
    return 0;
}

// Three one-second movies whose subtitles name two genres, made once.
fs::path SoakMovies() {
    fs::path folder = kCache / "movies";
    if (fs::exists(folder / "c.mp4")) return folder;
    fs::create_directories(folder);
    const char* movies[][2] = {{"a.mp4", "--color red --sample 0:1:Jazz"},
                               {"b.mp4", "--pattern --sample 0:1:Rock"},
                               {"c.mp4", "--color blue --sample 0:1:Jazz"}};
    for (const auto& [name, arguments] : movies) {
        std::string command = std::string("'") + ZT_MOVIEMAKER + "' --size 64x48 --duration 1 " +
                              arguments + " '" + (folder / name).string() + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
    }
    return folder;
}

// Runs the main loop for a while: the showing's frames come from it.
void RunLoopFor(std::chrono::milliseconds time) {
    auto end = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < end) {
        g_main_context_iteration(nullptr, false);
        g_usleep(500);
    }
}

void ShowHideCycles(benchmark::State& state) {
    fs::create_directories(kCache / "state");
    setenv("XDG_STATE_HOME", (kCache / "state").c_str(), 1);
    setenv("XDG_CACHE_HOME", (kCache / "cache").c_str(), 1);
    setenv("ZOETROPICA_CONSOLE", (kCache / "console.log").c_str(), 1);
    const char* count = std::getenv("ZT_SOAK_CYCLES");
    int cycles = count != nullptr ? std::max(kWarmUpCycles + 1, std::atoi(count)) : 1000;
    std::string movies = SoakMovies().string();

    std::ostringstream said;
    Reporter reporter(said);
    Expected<PluginBundle> bundle = PluginBundle::Load(ZT_BUNDLE_DIR);
    if (!bundle) {
        state.SkipWithError(bundle.error().c_str());
        return;
    }
    PluginConnection connection(bundle->entry(), bundle->objectPath(), reporter,
                                [](std::string_view) { return std::nullopt; });
    if (!connection.Register() || !connection.InitialiseVisual()) {
        state.SkipWithError("the plug-in does not start");
        return;
    }
    FSRef ref{};
    FSPathMakeRef(reinterpret_cast<const UInt8*>(movies.c_str()), &ref, nullptr);
    connection.namedData()->Set(kMoviesFolderDataName,
                                std::span<const uint8_t>(ref.hidden, sizeof ref.hidden));
    auto output = OffscreenOutput::Make(160, 90, std::nullopt, reporter);
    const Song songs[] = {{"Jazz", "Miles", "Blue", "So What"},
                          {"Rock", "Loud", "Thunder", "Anthem"}};

    double before = 0, warm = 0, end = 0, seconds = 0, frames = 0;
    for (auto _ : state) {
        VisualSession session(connection, *output.value(), 240, reporter, nullptr);
        before = ResidentKiB();
        auto start = std::chrono::steady_clock::now();
        session.SongPlays(songs[0]);
        for (int cycle = 0; cycle < cycles; ++cycle) {
            if (cycle == kWarmUpCycles) warm = ResidentKiB();
            session.Show();
            RunLoopFor(std::chrono::milliseconds(8));
            session.SongChanges(songs[(cycle + 1) % 2]);
            RunLoopFor(std::chrono::milliseconds(4));
            session.Hide();
            session.SongChanges(songs[cycle % 2]);
        }
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        session.SongStops();
        frames = double(session.framesDrawn());
        end = ResidentKiB();
    }
    connection.CleanUp();
    state.counters["cycles"] = cycles;
    state.counters["rss_before_KiB"] = before;
    state.counters["rss_warm_KiB"] = warm;
    state.counters["rss_end_KiB"] = end;
    state.counters["growth_after_warmup_KiB"] = end - warm;
    state.counters["x_rss_end_over_warm"] = warm > 0 ? end / warm : 0;
    state.counters["ms_per_cycle"] = seconds * 1e3 / cycles;
    state.counters["frames_per_cycle"] = frames / cycles;
    if (reporter.misuseCount() != 0) state.SkipWithError(("plug-in misuse: " + said.str()).c_str());
}
BENCHMARK(ShowHideCycles)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
