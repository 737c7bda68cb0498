#include "Program.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <glib-unix.h>
#include <glib.h>
#include <iostream>
#include <unistd.h>
#include <memory>
#include <optional>
#include <sstream>
#include <sys/stat.h>

#include "CommandLine.h"
#include "ConfigurationFile.h"
#include "DeadlineTimer.h"
#include "ExitCodes.h"
#include "Files.h"
#include "MovieFolder.h"
#include "MovieFolderData.h"
#include "MovieText.h"
#include "MpdSongSource.h"
#include "MprisSongSource.h"
#include "OffscreenOutput.h"
#include "PlaybackOptions.h"
#include "PluginBundle.h"
#include "PluginConnection.h"
#include "ProgramPaths.h"
#include "ReadingProgressLine.h"
#include "Reporter.h"
#include "ScriptedSongSource.h"
#include "SettingsByHand.h"
#include "SettingsMemory.h"
#include "SongScript.h"
#include "VisualSession.h"
#include "WindowOutput.h"
#include "WholeFile.h"
#include "WindowService.h"
#include "ZoetropicaContract.h"

namespace zt::host {
namespace {

// How long the visualizer stays up after a song list's last event.
constexpr std::chrono::microseconds kAfterLastSong{1'000'000};
constexpr double kDemoSnapshotSeconds = 2;
// A song list is a few lines a song: anything near this is not one.
constexpr size_t kMaxSongFileBytes = 4u << 20;

std::chrono::microseconds Micros(double seconds) {
    return std::chrono::microseconds(std::llround(seconds * 1e6));
}

// The demo searches by browse, so each song plays the movies that name it; in
// a window it is watched, offscreen it leaves snapshots.
Expected<void> ApplyDemoDefaults(Options& options, bool windowed, std::ostream& out) {
    if (!options.demo) return {};
    std::filesystem::path demo = FindProgramPaths().demoFolder;
    std::error_code ec;
    if (!std::filesystem::is_directory(demo / "movies", ec))
        return Failure{"the demo folder " + demo.string() +
                           " is missing; build it with the build's demo target "
                           "(cmake --build BUILD --target demo)",
                       kExitNoMovieFolder};
    if (!options.movies) options.movies = demo / "movies";
    if (!options.songs) options.songs = demo / "songs.txt";
    if (!options.searchMethod) options.searchMethod = kSearchMethodBrowse;
    if (windowed) {
        out << "zoetropica: the demo plays " << options.movies->string() << " to the songs of "
            << options.songs->string() << " in a window\n";
        return {};
    }
    if (!options.snapshotEverySeconds) options.snapshotEverySeconds = kDemoSnapshotSeconds;
    if (!options.outDir) {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern =
            std::string(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp") + "/zoetropica-demo-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            return Failure{"cannot make a folder for the demo's snapshots: " +
                           std::string(std::strerror(errno))};
        options.outDir = pattern;
    }
    out << "zoetropica: the demo plays " << options.movies->string() << " to the songs of "
        << options.songs->string() << "\n";
    return {};
}

Expected<std::vector<SongEvent>> ReadSongs(const std::filesystem::path& file) {
    std::string text;
    if (std::optional<std::string> problem = ReadWholeFile(file.string(), kMaxSongFileBytes, text))
        return Failure{"cannot read the song file " + file.string() + ": " + *problem,
                       kExitBadSongs};
    SongScript script = ParseSongScript(text);
    if (script.error)
        return Failure{"bad song file " + file.string() + ", line " +
                           std::to_string(script.error->line) + ": " + script.error->message,
                       kExitBadSongs};
    return std::move(script.events);
}

// Said after every problem with a movie folder: how a person picks another.
constexpr std::string_view kChooseAnotherFolder =
    "choose another folder with the o key or the right-click menu in the window, or with --movies "
    "DIR";

// Whether a movie folder path is a folder, or what is wrong with it. A stored
// folder that is missing was there once: it "no longer exists".
Expected<void> FolderIsThere(const std::string& path, bool stored) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) return {};
        return Failure{path + " is not a folder"};
    }
    switch (errno) {
    case ENOENT:
        return Failure{path + (stored ? " no longer exists" : " does not exist")};
    case ENAMETOOLONG:
        return Failure{path.substr(0, 60) + "... (" + std::to_string(path.size()) +
                       " bytes) is longer than the system allows"};
    default:
        return Failure{path + " cannot be reached: " + std::strerror(errno)};
    }
}

Expected<void> CheckMovieFolder(const std::filesystem::path& folder) {
    if (Expected<void> there = FolderIsThere(folder.string(), false); !there)
        return Failure{"the movie folder " + there.error() + "; " +
                           std::string(kChooseAnotherFolder),
                       kExitNoMovieFolder};
    return {};
}

// The plug-in shows its notice when its stored folder gives no movies; this
// says why on the console when the reason is the folder itself: a reference
// the catalog no longer knows, a folder that is gone, or a path too long.
void ReportStoredFolderProblem(PluginConnection& connection, Reporter& reporter) {
    NamedDataStore* store = connection.namedData();
    std::optional<std::span<const uint8_t>> stored =
        store ? store->Get(kMoviesFolderDataName) : std::nullopt;
    FSRef ref{};
    if (!stored || stored->size() != sizeof ref.hidden)
        return; // nothing stored: the notice says it all
    std::memcpy(ref.hidden, stored->data(), sizeof ref.hidden);

    std::vector<UInt8> path(4096);
    OSStatus status;
    while ((status = FSRefMakePath(&ref, path.data(), UInt32(path.size()))) == pathTooLongErr &&
           path.size() < (size_t(1) << 24))
        path.resize(path.size() * 4);
    if (status != noErr) {
        reporter.Error("the stored movie folder is a reference that leads nowhere (status " +
                       std::to_string(status) + ": the folder is not in this user's catalog); " +
                       std::string(kChooseAnotherFolder));
        return;
    }
    FSIterator iterator = nullptr;
    if (FSOpenIterator(&ref, kFSIterateFlat, &iterator) == noErr) {
        FSCloseIterator(iterator);
        return; // a folder the plug-in can read
    }
    std::string text(reinterpret_cast<const char*>(path.data()));
    Expected<void> there = FolderIsThere(text, true);
    reporter.Error("the stored movie folder " + (there ? text + " cannot be read" : there.error()) +
                   "; " + std::string(kChooseAnotherFolder));
}

// Stores the folder as the plug-in's movie folder, as its settings window would.
// A folder that cannot be referred to stops the run; one that cannot be kept
// for later runs is still used for this one.
Expected<void> StoreMovieFolder(PluginConnection& connection, const std::filesystem::path& folder,
                                Reporter& reporter) {
    Expected<std::vector<uint8_t>> data = MovieFolderData(folder);
    if (!data) return data.failure();
    Expected<void> kept = connection.namedData()->Set(kMoviesFolderDataName, data.value());
    if (!kept) reporter.Error("cannot keep the movie folder for later runs: " + kept.error());
    return {};
}

// The size the plug-in accepts: the asked-for size within its registered limits.
void FitSizeToPlugin(Options& options, const PlayerRegisterVisualPluginMessage& limits,
                     Reporter& reporter) {
    int width = std::clamp(options.width, int(limits.minWidth), int(limits.maxWidth));
    int height = std::clamp(options.height, int(limits.minHeight), int(limits.maxHeight));
    if (width != options.width || height != options.height) {
        reporter.Note("the plug-in takes sizes from " + std::to_string(limits.minWidth) + "x" +
                      std::to_string(limits.minHeight) + " to " + std::to_string(limits.maxWidth) +
                      "x" + std::to_string(limits.maxHeight) + "; using " + std::to_string(width) +
                      "x" + std::to_string(height));
        options.width = width;
        options.height = height;
    }
}

// Where songs come from: the script, else an MPD server, else the MPRIS player
// that plays when there is a session bus, else nowhere (the notice or silent
// movies keep running on idle messages).
std::unique_ptr<SongSource> MakeSongSource(const Options& options, std::vector<SongEvent> events,
                                           Reporter& reporter) {
    if (options.songs) return std::make_unique<ScriptedSongSource>(std::move(events));
    if (options.mpd) {
        Expected<MpdAddress> address = ParseMpdAddress(*options.mpd); // checked on the command line
        if (address) {
            reporter.Note("following the MPD server at " + address.value().Text());
            return std::make_unique<MpdSongSource>(address.value(), reporter);
        }
    }
    if (options.player || SessionBusReachable()) {
        reporter.Note(options.player ? "following the MPRIS player " + *options.player
                                     : std::string("following the MPRIS player that plays"));
        return std::make_unique<MprisSongSource>(reporter, options.player);
    }
    reporter.Note("no song list, no --mpd and no session bus: no song will play");
    return nullptr;
}

// Snapshots of the window's frames at a steady interval, named as offscreen.
class WindowSnapshots {
  public:
    WindowSnapshots(const WindowOutput& window, std::filesystem::path folder,
                    std::chrono::microseconds every, Reporter& reporter)
        : window_(window), folder_(std::move(folder)), every_(every), reporter_(reporter),
          timer_([this] { Take(); }), start_(MonotonicNow()) {
        timer_.ArmAt(start_ + every_);
    }
    int count() const { return count_; }
    bool healthy() const { return healthy_; }

  private:
    void Take() {
        MonotonicTime now = MonotonicNow();
        char name[64];
        std::snprintf(name, sizeof name, "snapshot-%04d-at-%.3fs.png", count_ + 1,
                      double((now - start_).count()) / 1e6);
        if (Expected<void> written = window_.Snapshot(folder_ / name); !written) {
            reporter_.Error("cannot write a snapshot: " + written.error());
            healthy_ = false;
            return;
        }
        ++count_;
        timer_.ArmAt(now + every_);
    }

    const WindowOutput& window_;
    std::filesystem::path folder_;
    std::chrono::microseconds every_;
    Reporter& reporter_;
    DeadlineTimer timer_;
    MonotonicTime start_;
    int count_ = 0;
    bool healthy_ = true;
};

// The main loop's run: until the duration, the end of the song list, or a signal.
struct Run {
    GMainLoop* loop = g_main_loop_new(nullptr, false);
    int signal = 0;
    ~Run() { g_main_loop_unref(loop); }

    static gboolean OnSignal(gpointer data, int number) {
        auto* run = static_cast<Run*>(data);
        run->signal = number;
        g_main_loop_quit(run->loop);
        return G_SOURCE_CONTINUE;
    }
};

// Gets to know the movies of the folder the plug-in will show, a frame's time
// at a time between turns of the main loop, which keeps the window alive: the
// plug-in's own opening at 'show' then reads no movie file it has met, so a
// folder seen for the first time never freezes the window for longer than a
// frame. A line tells how far it is (in the window; on `stream` once a second
// and at the end, when it takes a second or more).
void LearnMoviesBeforeShowing(PluginConnection& connection, WindowOutput* window,
                              std::ostream* stream, double fps) {
    std::optional<std::span<const uint8_t>> stored =
        connection.namedData()->Get(kMoviesFolderDataName);
    FSRef folder{};
    if (!stored || stored->size() != sizeof folder.hidden) return;
    std::copy(stored->begin(), stored->end(), folder.hidden);
    movies::FolderLearner learner(folder);
    auto frame = std::chrono::microseconds(std::llround(1e6 / fps));
    MonotonicTime lastLine = MonotonicNow();
    bool said = false;
    while (!learner.Step(frame)) {
        std::string line = "Opening movies: " + std::to_string(learner.done()) + " of " +
                           std::to_string(learner.total());
        if (window != nullptr) window->SetStatusLine(line);
        if (stream != nullptr && MonotonicNow() - lastLine >= std::chrono::seconds(1)) {
            *stream << "zoetropica: " << line << '\n' << std::flush;
            lastLine = MonotonicNow();
            said = true;
        }
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
    }
    if (window != nullptr) window->SetStatusLine(std::nullopt);
    if (stream != nullptr && said)
        *stream << "zoetropica: Opening movies: done, " << learner.total() << '\n' << std::flush;
}

gboolean OnSigint(gpointer data) {
    return Run::OnSignal(data, SIGINT);
}
gboolean OnSigterm(gpointer data) {
    return Run::OnSignal(data, SIGTERM);
}

int Play(Options options, bool windowed, std::vector<SongEvent> events, std::ostream& out,
         std::ostream& err, Reporter& reporter) {
    // The movie service's choices come before the bundle, which opens movies.
    movies::SetTextOptions(
        movies::TextOptions{options.textSources.value_or(movies::kTextFromAll), true});
    movies::SetPlaybackOptions(options.playback);
    std::filesystem::path pluginPath = options.plugin ? *options.plugin : FindProgramPaths().bundle;
    Expected<PluginBundle> bundle = PluginBundle::Load(pluginPath);
    if (!bundle) {
        reporter.Error(bundle.error());
        return bundle.exitCode();
    }
    // The demo keeps its settings for its own run: the movie folder a person
    // chose stays theirs.
    NamedDataLocation location = [demo = options.demo](std::string_view name) {
        return demo ? std::nullopt : std::optional(NamedDataFileFor(name));
    };
    PluginConnection connection(bundle->entry(), bundle->objectPath(), reporter, location);
    for (Expected<void> (PluginConnection::*step)() :
         {&PluginConnection::Register, &PluginConnection::InitialiseVisual}) {
        if (Expected<void> done = (connection.*step)(); !done) {
            reporter.Error(done.error() + " (" + bundle->objectPath().string() + ")");
            return done.exitCode();
        }
    }
    FitSizeToPlugin(options, connection.registration(), reporter);
    // A first run, with no folder stored and none given, plays the person's own videos.
    NamedDataStore* stored = connection.namedData();
    if (!options.movies && !options.demo && stored != nullptr &&
        !stored->Get(kMoviesFolderDataName)) {
        if (std::optional<std::filesystem::path> videos = UsersVideosFolder()) {
            reporter.Note("no movie folder chosen yet: playing " + videos->string() +
                          " (o or the right-click menu opens the settings to choose another)");
            options.movies = videos;
        }
    }
    if (options.movies) {
        if (Expected<void> stored = StoreMovieFolder(connection, *options.movies, reporter);
            !stored) {
            reporter.Error(stored.error());
            return stored.exitCode();
        }
    } else {
        ReportStoredFolderProblem(connection, reporter);
    }

    // The frames go to a window when the program has one, else to memory.
    std::unique_ptr<VisualOutput> output;
    WindowOutput* window = nullptr;
    OffscreenOutput* offscreen = nullptr;
    if (windowed) {
        auto made =
            WindowOutput::Make(options.width, options.height,
                               WindowLimits::FromRegistration(connection.registration()),
                               WindowOptions{options.fullscreen, options.monitor}, reporter);
        if (!made) {
            reporter.Error(made.error());
            return kExitFailed;
        }
        window = made.value().get();
        output = std::move(made.value());
    } else {
        std::optional<SnapshotPlan> plan;
        if (options.outDir)
            plan = SnapshotPlan{*options.outDir, Micros(options.snapshotEverySeconds.value_or(1))};
        auto made = OffscreenOutput::Make(options.width, options.height, plan, reporter);
        if (!made) {
            reporter.Error(made.error());
            return kExitFailed;
        }
        offscreen = made.value().get();
        output = std::move(made.value());
    }

    Run run;
    guint sigint = g_unix_signal_add(SIGINT, OnSigint, &run);
    guint sigterm = g_unix_signal_add(SIGTERM, OnSigterm, &run);
    DeadlineTimer end([&run] { g_main_loop_quit(run.loop); });
    // The song's title over the frames: in the window unless refused, offscreen when asked.
    std::optional<SongTitleOverlay> titleOverlay;
    if (options.title.value_or(windowed)) titleOverlay.emplace();
    VisualSession session(connection, *output, options.fps, reporter, &out);
    if (titleOverlay) session.SetTitleOverlay(&*titleOverlay);
    std::optional<WindowSnapshots> windowSnapshots;
    if (window) {
        window->SetSettingsRequestHandler([&session] { session.Configure(); });
        window->SetQuitRequestHandler([&run] { g_main_loop_quit(run.loop); });
        // Off: 'hide', no frames and no frame timer; on: 'show' again.
        window->SetVisualsRequestHandler([&session](bool on) {
            if (on)
                session.Show();
            else
                session.Hide();
        });
        if (options.outDir)
            windowSnapshots.emplace(*window, *options.outDir,
                                    Micros(options.snapshotEverySeconds.value_or(1)), reporter);
    }
    std::unique_ptr<SongSource> songs = MakeSongSource(options, std::move(events), reporter);
    bool terminal = isatty(STDERR_FILENO) != 0 && &err == &std::cerr;
    ReadingProgressLine progressLine(ReadingProgressLine::Sinks{
        window ? std::function([window](const std::optional<std::string>& line) {
            window->SetStatusLine(line);
        })
               : nullptr,
        window == nullptr || terminal ? &err : nullptr, terminal});

    LearnMoviesBeforeShowing(connection, window, window == nullptr || terminal ? &err : nullptr,
                             options.fps);
    session.Show();
    MonotonicTime shown = MonotonicNow();
    if (SetsCriteria(options)) {
        if (Expected<void> set = SetCriteriaByHand(session, options); !set)
            reporter.Error(set.error());
    }
    // From here on an OK is the person's: what it confirms is kept for the next run.
    std::optional<SettingsMemory> memory;
    if (!options.noConfig && !options.demo)
        memory.emplace(ConfigurationFilePath(), reporter, [&session] { return session.shown(); });
    if (options.durationSeconds) end.ArmAt(shown + Micros(*options.durationSeconds));
    if (songs) {
        songs->Start(session, [&] {
            if (!options.durationSeconds) end.ArmAt(MonotonicNow() + kAfterLastSong);
        });
    }
    if (!options.durationSeconds && !options.songs)
        reporter.Note(window ? "running until the window closes (q, Escape) or Ctrl-C"
                             : "running until interrupted (Ctrl-C)");
    g_main_loop_run(run.loop);

    songs.reset();
    memory.reset();
    session.Hide();
    g_source_remove(sigint);
    g_source_remove(sigterm);
    connection.CleanUp();

    int snapshots = offscreen         ? offscreen->snapshotCount()
                    : windowSnapshots ? windowSnapshots->count()
                                      : 0;
    if (options.outDir)
        out << "zoetropica: " << snapshots << " snapshots in " << options.outDir->string() << "\n";
    if (!output->healthy() || (windowSnapshots && !windowSnapshots->healthy())) return kExitFailed;
    return run.signal != 0 ? 128 + run.signal : kExitDone;
}

// The options of the command line over those of the configuration file (when
// it is read), its problems reported line by line; or the usage error.
Expected<Options> GatherOptions(std::span<const std::string> args, Reporter& reporter) {
    Expected<std::vector<Choice>> commandLine = ReadCommandLine(args);
    if (!commandLine) return commandLine.failure();
    Options alone;
    for (const Choice& choice : commandLine.value())
        if (Expected<void> applied = ApplyChoice(alone, choice); !applied) return applied.failure();
    // The demo and a run that asks for none keep to the program's own defaults.
    Configuration configuration;
    std::filesystem::path file = ConfigurationFilePath();
    bool readsFile = !alone.noConfig && !alone.demo && !alone.help && !alone.version;
    if (readsFile) configuration = ReadConfiguration(file);
    ParsedCommandLine parsed = CombineChoices(configuration, commandLine.value());
    for (const ConfigurationProblem& problem : configuration.problems)
        reporter.Error(file.string() +
                       (problem.line > 0 ? ", line " + std::to_string(problem.line) : "") + ": " +
                       problem.message +
                       (problem.line > 0 ? "; the line is left out" : "; the file is left out"));
    if (!parsed.checked) {
        bool fileCounts = std::any_of(parsed.choices.begin(), parsed.choices.end(),
                                      [](const Choice& choice) { return choice.line > 0; });
        return Usage(parsed.checked.error() +
                     (fileCounts ? " (with the choices of " + file.string() + ")" : ""));
    }
    return parsed.options;
}

} // namespace

int RunProgram(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    Reporter reporter(err);
    Expected<Options> gathered = GatherOptions(args, reporter);
    if (!gathered) {
        err << "zoetropica: " << gathered.error() << "\nTry 'zoetropica --help' for more.\n";
        return gathered.exitCode();
    }
    Options options = std::move(gathered.value());
    if (options.help) {
        out << HelpText();
        return kExitDone;
    }
    if (options.version) {
        out << "zoetropica " << ZT_VERSION << "\n";
        return kExitDone;
    }

    // A window when a display can be opened and none was refused; the settings
    // window then is a real one too, else the toolbox's display-less model.
    bool windowed = !options.offscreen && windows::ChooseBackend() == windows::Backend::Gtk;
    if (options.offscreen) windows::ChooseBackend(true);
    if (!windowed && (options.fullscreen || options.monitor)) {
        reporter.Error(
            "no display can be opened for the window that --fullscreen or --monitor asks for");
        return kExitFailed;
    }
    if (!windowed && !options.offscreen && !options.outDir && !options.demo)
        reporter.Note("no display: drawing offscreen");
    if (Expected<void> demo = ApplyDemoDefaults(options, windowed, out); !demo) {
        reporter.Error(demo.error());
        return demo.exitCode();
    }
    // The program's own default, for real folders: a song plays the movies
    // whose text names any of its genre, artist, album or title.
    if (!options.searchMethod) options.searchMethod = kSearchMethodOr;
    std::vector<SongEvent> events;
    if (options.songs) {
        Expected<std::vector<SongEvent>> read = ReadSongs(*options.songs);
        if (!read) {
            reporter.Error(read.error());
            return read.exitCode();
        }
        events = std::move(read.value());
    }
    for (const auto& folder : {options.movies, options.chooseFolder}) {
        if (!folder) continue;
        if (Expected<void> there = CheckMovieFolder(*folder); !there) {
            reporter.Error(there.error());
            return there.exitCode();
        }
    }
    if (options.outDir) {
        std::error_code ec;
        std::filesystem::create_directories(*options.outDir, ec);
        if (ec || !std::filesystem::is_directory(*options.outDir)) {
            reporter.Error("cannot make the snapshot folder " + options.outDir->string() +
                           (ec ? ": " + ec.message() : ""));
            return kExitFailed;
        }
        out << "zoetropica: snapshots go to " << options.outDir->string() << "\n";
    }
    return Play(std::move(options), windowed, std::move(events), out, err, reporter);
}

} // namespace zt::host
