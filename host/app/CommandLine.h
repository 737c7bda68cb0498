// The command line of zoetropica: options, their checks, and the help text.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Expected.h"

#include "PlaybackOptions.h"

namespace zt::host {

struct Options {
    std::optional<std::filesystem::path> movies; // stored as the movie folder before showing
    int width = 640;
    int height = 360;
    double fps = 30;
    std::optional<double> durationSeconds;       // none: until the song list ends
    std::optional<double> snapshotEverySeconds;  // none with --out: every second
    std::optional<std::filesystem::path> outDir; // snapshots go here
    std::optional<std::filesystem::path> songs;  // the scripted song list
    std::optional<std::filesystem::path> plugin; // a shared object or a bundle folder
    // Play-list criteria, applied through the plug-in's settings window after
    // the show (the plug-in keeps none between runs); none: the plug-in's own.
    std::optional<int> searchMethod;                   // 1 browse, 2 or, 3 and, 4 none
    std::optional<int> playMode;                       // 1 random, 2 in order
    std::optional<std::array<bool, 4>> match;          // genre, artist, album, title
    std::optional<std::filesystem::path> chooseFolder; // picked in the settings window
    // How playback follows the song, also set in the settings window: the
    // program's defaults are on (the plug-in's own are off).
    bool changeWithSong = true; // a new song's movie at once
    bool startAtMatch = true;   // from where the song is found
    // Where a movie's searchable text comes from (zt::movies::TextSource bits),
    // handed to the movie service before the bundle loads; none: every source.
    std::optional<unsigned> textSources;
    // The song's title and artist over the frame at a song change; none: on in
    // the window, off offscreen.
    std::optional<bool> title;
    // How movies are shown, handed to the platform before the bundle loads:
    // shape kept, a short dissolve between movies, the graphics hardware when
    // there is one.
    movies::PlaybackOptions playback{movies::PictureFit::fit, 0.5, true};
    // Where the frames go: a window when a display can be opened, unless offscreen.
    bool offscreen = false;
    bool fullscreen = false;
    std::optional<int> monitor;
    // Where the songs come from: the script, an MPD server, or MPRIS players.
    std::optional<std::string> mpd;    // HOST[:PORT]
    std::optional<std::string> player; // an MPRIS player's name
    bool demo = false;
    bool noConfig = false; // the configuration file is neither read nor written
    bool help = false;
    bool version = false;
};

// One option as given: its long name ("--search"), its value ("yes" for a flag
// given alone) and, from the configuration file, its line (0 elsewhere).
struct Choice {
    std::string name;
    std::string value;
    int line = 0;
};

// Sets the option's field from its value, or says what is wrong with the value.
using OptionSetter = std::function<Expected<void>(Options&, const std::string&)>;

struct OptionSpec {
    bool takesValue;      // false: a flag, "yes" when given alone
    bool commandLineOnly; // not a key of the configuration file (--help, --demo, ...)
    OptionSetter set;
};

// The option of that long name ("--fps"), or nullptr.
const OptionSpec* FindOption(std::string_view name);
// The keys the configuration file may hold: every option's long name without
// "--", but the command-line-only ones; sorted.
std::vector<std::string> ConfigurationKeys();

// A bad command line or option value: the program says so and exits kExitUsage.
inline Failure Usage(std::string message) {
    return Failure{std::move(message), kExitUsage};
}

// args: the arguments after the program's name. Options take their value as the
// next argument or after '=' (--fps=25); a flag takes one only after '='. The
// choices in order, or the first unknown option or missing value.
Expected<std::vector<Choice>> ReadCommandLine(std::span<const std::string> args);
// Sets the choice into the options, or says why its value is not taken.
Expected<void> ApplyChoice(Options& options, const Choice& choice);
// True when two options choose the same thing in different ways (--songs and
// --mpd, --offscreen and --fullscreen): given in one place both are an error,
// given in two the one that counts more replaces the other.
bool ChoicesConflict(std::string_view a, std::string_view b);
// The problem of options that do not go together, once all are applied.
Expected<void> CheckChoicesTogether(const Options& options);

// The options, or the usage error to print (then exit 2).
struct ParsedCommandLine {
    Options options;
    std::vector<Choice> choices; // as given, when there is no error
    Expected<void> checked;      // fails with the usage error
};

// The command line read, applied in order and checked.
ParsedCommandLine ParseCommandLine(std::span<const std::string> args);

std::string HelpText();

// True when any play-list setting is to be made through the settings window
// (always, as the program's defaults differ from the plug-in's).
bool SetsCriteria(const Options& options);

} // namespace zt::host
