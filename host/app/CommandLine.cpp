/*
 * Turns command-line arguments and configuration-file entries into Options through one table,
 * built on first use, that maps each long option name to whether it takes a value, whether only
 * the command line may give it, and a setter that checks the value and stores it. ReadCommandLine
 * only splits the arguments into name and value Choices. ApplyChoice then runs the matching
 * setter, and CheckChoicesTogether rejects combinations that no single setter can see.
 * ParseCommandLine runs these three steps in that order and stops at the first failure, keeping it
 * in checked. FindOption, ConfigurationKeys and ChoicesConflict expose the same table, so
 * configuration-file choices go through the same checks as the command line.
 */
#include "CommandLine.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <map>
#include <sstream>

#include "MovieText.h"
#include "MpdAddress.h"
#include "ZoetropicaContract.h"

namespace zt::host {
namespace {

// The largest visualizer side the toolbox's 16-bit rectangles can describe.
constexpr int kMaxSide = 32767;

// from_chars ignores the locale and accepts no leading spaces or '+'. The end check rejects
// trailing text, so "1.5s" fails. An empty string fails, and "inf" or "nan" parse but are refused
// by isfinite.
std::optional<double> Number(std::string_view text) {
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Base 10 only. A value that does not fit in int gives result_out_of_range and is refused.
// Negative numbers such as "-3" pass, so each caller checks its own range.
std::optional<int> WholeNumber(std::string_view text) {
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

using Setter = OptionSetter;

// Accepts any finite number above 0 and at most 1e6. For example "0" and "-1" fail and "0.25"
// passes. The result goes into an optional, so an option never given stays empty rather than 0.
Expected<void> Seconds(std::optional<double>& into, const std::string& option,
                       const std::string& value) {
    std::optional<double> seconds = Number(value);
    if (!seconds || *seconds <= 0 || *seconds > 1e6)
        return Usage(option + " wants a number of seconds above 0, not \"" + value + "\"");
    into = seconds;
    return {};
}

// Only the exact lowercase words are accepted. "ON", "yes" or "1" are refused, unlike the wider
// word list that Flag accepts.
Expected<void> OnOff(bool& into, const std::string& option, const std::string& value) {
    if (value == "on")
        into = true;
    else if (value == "off")
        into = false;
    else
        return Usage(option + " wants on or off, not \"" + value + "\"");
    return {};
}

// A yes/no option: given alone on the command line it means yes; as a value
// (in the configuration file, or --name=no) yes/no, true/false, on/off or 1/0.
Setter Flag(bool Options::*field, std::string option) {
    // The field pointer and the option name are captured by value, so the setter stays valid after
    // the FlagOption list it was made from is gone. ReadCommandLine passes "yes" for a bare flag,
    // and "--offscreen=off" reaches this setter with "off".
    return [field, option](Options& o, const std::string& v) -> Expected<void> {
        // One word table is shared by every flag's setter. Only these eight exact words are known.
        static const std::map<std::string, bool, std::less<>> words{
            {"yes", true}, {"true", true},   {"on", true},   {"1", true},
            {"no", false}, {"false", false}, {"off", false}, {"0", false}};
        auto word = words.find(v);
        if (word == words.end()) return Usage(option + " wants yes or no, not \"" + v + "\"");
        o.*field = word->second;
        return {};
    };
}

// Every option by its long name. An option with takesValue false is a flag:
// alone it means yes. Options the configuration file may hold are every one
// but those marked commandLineOnly.
const std::map<std::string, OptionSpec, std::less<>>& OptionTable() {
    // Built once, on the first call, by a static initialiser. Every lookup below reads this same
    // map, whose keys include the leading "--".
    static const std::map<std::string, OptionSpec, std::less<>> options = [] {
        std::map<std::string, OptionSpec, std::less<>> table;
        // Each option in this list takes a value and may also appear in the configuration file,
        // which the OptionSpec{true, false, ...} built for each one records.
        for (auto& [name, setter] : std::initializer_list<std::pair<std::string, Setter>>{
        {"--movies", [](Options& o, const std::string& v) -> Expected<void> {
             if (v.empty()) return Usage("--movies wants a folder");
             o.movies = v;
             return {};
         }},
        {"--size", [](Options& o, const std::string& v) -> Expected<void> {
             // Splits at the first 'x': "640x360" gives 640 and 360. "640x" and "x360" fail on the
             // empty side. "1x2x3" fails because "2x3" has trailing text.
             size_t x = v.find('x');
             std::optional<int> w = x == std::string::npos ? std::nullopt : WholeNumber(v.substr(0, x));
             std::optional<int> h = x == std::string::npos ? std::nullopt : WholeNumber(v.substr(x + 1));
             // Each side must be 1 to kMaxSide. Because WholeNumber refuses anything that does not
             // fit in int, a huge value fails here instead of wrapping.
             if (!w || !h || *w < 1 || *h < 1 || *w > kMaxSide || *h > kMaxSide)
                 return Usage("--size wants WIDTHxHEIGHT, each 1 to 32767, not \"" + v + "\"");
             o.width = *w;
             o.height = *h;
             return {};
         }},
        {"--fps", [](Options& o, const std::string& v) -> Expected<void> {
             // Frames per second must be above 0 and at most 240. Fractions such as 29.97 pass.
             std::optional<double> fps = Number(v);
             if (!fps || *fps <= 0 || *fps > 240)
                 return Usage("--fps wants frames per second above 0, at most 240, not \"" + v + "\"");
             o.fps = *fps;
             return {};
         }},
        {"--duration", [](Options& o, const std::string& v) {
             return Seconds(o.durationSeconds, "--duration", v);
         }},
        {"--snapshot-every", [](Options& o, const std::string& v) {
             return Seconds(o.snapshotEverySeconds, "--snapshot-every", v);
         }},
        {"--out", [](Options& o, const std::string& v) -> Expected<void> {
             if (v.empty()) return Usage("--out wants a folder");
             o.outDir = v;
             return {};
         }},
        {"--songs", [](Options& o, const std::string& v) -> Expected<void> {
             if (v.empty()) return Usage("--songs wants a file");
             o.songs = v;
             return {};
         }},
        {"--search", [](Options& o, const std::string& v) -> Expected<void> {
             // Maps each word to the contract's search constant. Any other spelling, including a
             // different case, is refused.
             static const std::map<std::string, int, std::less<>> methods{
                 {"browse", kSearchMethodBrowse}, {"or", kSearchMethodOr}, {"and", kSearchMethodAnd}, {"none", kSearchMethodNone}};
             auto method = methods.find(v);
             if (method == methods.end())
                 return Usage("--search wants browse, or, and or none, not \"" + v + "\"");
             o.searchMethod = method->second;
             return {};
         }},
        {"--play", [](Options& o, const std::string& v) -> Expected<void> {
             // "order" and "in-order" choose the same mode.
             if (v == "random") o.playMode = kPlayModeRandom;
             else if (v == "order" || v == "in-order") o.playMode = kPlayModeInOrder;
             else return Usage("--play wants random or order, not \"" + v + "\"");
             return {};
         }},
        {"--match", [](Options& o, const std::string& v) -> Expected<void> {
             // The comma-separated names set the matching slots of a four-slot array in the order
             // genre, artist, album, title. "none" is taken only as the whole value and leaves all
             // four off. An empty value yields no name, so any stays false. An empty piece, as in
             // "genre,,title", is not a field and is refused.
             static const char* const fields[] = {"genre", "artist", "album", "title"};
             std::array<bool, 4> on{};
             std::istringstream names(v);
             std::string name;
             bool any = false;
             while (std::getline(names, name, ',')) {
                 auto field = std::find(std::begin(fields), std::end(fields), name);
                 if (field == std::end(fields) && !(name == "none" && v == "none"))
                     return Usage("--match wants a comma-separated list of genre, artist, album and "
                            "title (or none), not \"" + v + "\"");
                 // The slot is the name's index in fields, so "album" sets on[2]. A repeated name
                 // just sets the same slot again.
                 if (field != std::end(fields)) on[size_t(field - std::begin(fields))] = true;
                 any = true;
             }
             if (!any) return Usage("--match wants genre, artist, album, title, or none");
             o.match = on;
             return {};
         }},
        {"--text-from", [](Options& o, const std::string& v) -> Expected<void> {
             // The named sources are ORed together, so "tracks,files" chooses both, and "all" ORs
             // in kTextFromAll. An empty value yields no name and leaves chosen at 0, which is
             // refused below.
             static const std::pair<const char*, unsigned> sources[] = {
                 {"tracks", movies::kTextFromTracks}, {"files", movies::kTextFromFiles},
                 {"tags", movies::kTextFromTags},     {"chapters", movies::kTextFromChapters},
                 {"names", movies::kTextFromNames},   {"all", movies::kTextFromAll}};
             unsigned chosen = 0;
             std::istringstream names(v);
             std::string name;
             while (std::getline(names, name, ',')) {
                 auto source = std::find_if(std::begin(sources), std::end(sources),
                                            [&](const auto& s) { return name == s.first; });
                 if (source == std::end(sources))
                     return Usage("--text-from wants a comma-separated list of tracks, files, tags, chapters "
                            "and names (or all), not \"" + v + "\"");
                 chosen |= source->second;
             }
             if (chosen == 0) return Usage("--text-from wants tracks, files, tags, chapters, names or all");
             o.textSources = chosen;
             return {};
         }},
        {"--choose-folder", [](Options& o, const std::string& v) -> Expected<void> {
             if (v.empty()) return Usage("--choose-folder wants a folder");
             o.chooseFolder = v;
             return {};
         }},
        {"--change-with-song", [](Options& o, const std::string& v) {
             return OnOff(o.changeWithSong, "--change-with-song", v);
         }},
        {"--start-at-match", [](Options& o, const std::string& v) {
             return OnOff(o.startAtMatch, "--start-at-match", v);
         }},
        {"--title", [](Options& o, const std::string& v) {
             // OnOff writes into a local first, so o.title is assigned only when the value is on
             // or off.
             bool on = false;
             Expected<void> set = OnOff(on, "--title", v);
             if (set) o.title = on;
             return set;
         }},
        {"--fit", [](Options& o, const std::string& v) -> Expected<void> {
             static const std::map<std::string, movies::PictureFit, std::less<>> fits{
                 {"fit", movies::PictureFit::fit}, {"fill", movies::PictureFit::fill},
                 {"stretch", movies::PictureFit::stretch}};
             auto fit = fits.find(v);
             if (fit == fits.end()) return Usage("--fit wants fit, fill or stretch, not \"" + v + "\"");
             o.playback.fit = fit->second;
             return {};
         }},
        {"--transition", [](Options& o, const std::string& v) -> Expected<void> {
             // Unlike Seconds, 0 is allowed here. The range is 0 to 10 inclusive.
             std::optional<double> seconds = Number(v);
             if (!seconds || *seconds < 0 || *seconds > 10)
                 return Usage("--transition wants seconds from 0 to 10, not \"" + v + "\"");
             o.playback.transitionSeconds = *seconds;
             return {};
         }},
        {"--hardware-decoding", [](Options& o, const std::string& v) {
             return OnOff(o.playback.hardwareDecoding, "--hardware-decoding", v);
         }},
        {"--monitor", [](Options& o, const std::string& v) -> Expected<void> {
             // Only 0 to 63 are accepted. The optional itself is stored, so giving 0 still counts
             // as a monitor that was chosen.
             std::optional<int> n = WholeNumber(v);
             if (!n || *n < 0 || *n > 63) return Usage("--monitor wants a monitor number from 0, not \"" + v + "\"");
             o.monitor = n;
             return {};
         }},
        {"--mpd", [](Options& o, const std::string& v) -> Expected<void> {
             // The address is parsed only to reject bad text early. The original text v is kept,
             // not the parsed MpdAddress.
             Expected<MpdAddress> address = ParseMpdAddress(v);
             if (!address) return Usage("--mpd wants HOST[:PORT]: " + address.error());
             o.mpd = v;
             return {};
         }},
        {"--player", [](Options& o, const std::string& v) -> Expected<void> {
             if (v.empty()) return Usage("--player wants a player's name");
             o.player = v;
             return {};
         }},
        {"--plugin", [](Options& o, const std::string& v) -> Expected<void> {
             if (v.empty()) return Usage("--plugin wants a path");
             o.plugin = v;
             return {};
         }},
             })
            table.emplace(name, OptionSpec{true, false, std::move(setter)});
        // A flag may also be given as --name=VALUE. When commandLineOnly is set, ConfigurationKeys
        // leaves the flag out, so the configuration file cannot hold it.
        struct FlagOption {
            const char* name;
            bool Options::*field;
            bool commandLineOnly;
        };
        // Each flag is added with takesValue false, which makes ReadCommandLine supply "yes" when
        // the flag stands alone.
        for (const FlagOption& flag : {FlagOption{"--offscreen", &Options::offscreen, false},
                                       FlagOption{"--fullscreen", &Options::fullscreen, false},
                                       FlagOption{"--demo", &Options::demo, true},
                                       FlagOption{"--no-config", &Options::noConfig, true},
                                       FlagOption{"--help", &Options::help, true},
                                       FlagOption{"--version", &Options::version, true}})
            table.emplace(flag.name,
                          OptionSpec{false, flag.commandLineOnly, Flag(flag.field, flag.name)});
        return table;
    }();
    return options;
}

} // namespace

// Reads the arguments in order without applying them. "-h" becomes "--help". An argument starting
// with "--" and holding '=' is split at the first '=', so "--size=640x360" gives name "--size" and
// value "640x360". A value option given without '=' takes the next argument whatever it is, so
// "--movies --fullscreen" makes "--fullscreen" the folder.
Expected<std::vector<Choice>> ReadCommandLine(std::span<const std::string> args) {
    std::vector<Choice> choices;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        std::string name = arg == "-h" ? "--help" : arg;
        std::optional<std::string> value;
        if (size_t equals = arg.find('='); arg.rfind("--", 0) == 0 && equals != std::string::npos) {
            name = arg.substr(0, equals);
            value = arg.substr(equals + 1);
        }
        auto option = OptionTable().find(name);
        if (option == OptionTable().end()) {
            // Anything starting with '-' and longer than one character is an unknown option. A
            // lone "-" or a plain word is an unexpected argument.
            if (arg.rfind("-", 0) == 0 && arg.size() > 1) return Usage("unknown option " + arg);
            return Usage("unexpected argument \"" + arg + "\"");
        }
        // A bare flag means yes. A flag written with '=' keeps its own value for the Flag setter
        // to check.
        if (!value && !option->second.takesValue) value = "yes";
        if (!value) {
            // A value option as the last argument has nothing left to take, so reading stops with
            // a usage error.
            if (i + 1 >= args.size()) return Usage(name + " needs a value");
            value = args[++i];
        }
        choices.push_back(Choice{std::move(name), std::move(*value), 0});
    }
    return choices;
}

// The pointer refers into the static table, so it stays valid for the rest of the program. An
// unknown name gives null.
const OptionSpec* FindOption(std::string_view name) {
    auto option = OptionTable().find(name);
    return option == OptionTable().end() ? nullptr : &option->second;
}

// Names lose their leading "--" and come out in the map's sorted order. The six value-less flags
// marked commandLineOnly are the only options left out.
std::vector<std::string> ConfigurationKeys() {
    std::vector<std::string> keys;
    for (const auto& [name, spec] : OptionTable())
        if (!spec.commandLineOnly) keys.push_back(name.substr(2));
    return keys;
}

// Choices from the configuration file pass through the same setter as the command line, so the
// same value rules and messages apply.
Expected<void> ApplyChoice(Options& options, const Choice& choice) {
    const OptionSpec* option = FindOption(choice.name);
    if (option == nullptr) return Usage("unknown option " + choice.name);
    return option->set(options, choice.value);
}

// Two names conflict when any group holds both. "--offscreen" is in two groups, so it conflicts
// with both "--fullscreen" and "--monitor", while those two do not conflict with each other. A
// name never conflicts with itself.
bool ChoicesConflict(std::string_view a, std::string_view b) {
    // Each group chooses one thing: a later choice of the group replaces an
    // earlier one from another source.
    static const std::vector<std::vector<std::string_view>> groups{{"--songs", "--mpd", "--player"},
                                                                   {"--offscreen", "--fullscreen"},
                                                                   {"--offscreen", "--monitor"}};
    if (a == b) return false;
    return std::any_of(groups.begin(), groups.end(), [&](const auto& group) {
        return std::find(group.begin(), group.end(), a) != group.end() &&
               std::find(group.begin(), group.end(), b) != group.end();
    });
}

// These are the rules that span several options. Snapshots need an output folder unless the run is
// a demo. At most one song source may be given. Offscreen excludes full screen and any chosen
// monitor, including monitor 0.
Expected<void> CheckChoicesTogether(const Options& o) {
    if (o.snapshotEverySeconds && !o.outDir && !o.demo)
        return Usage("--snapshot-every needs --out DIR, the folder for the snapshots");
    if (int(o.songs.has_value()) + int(o.mpd.has_value()) + int(o.player.has_value()) > 1)
        return Usage("--songs, --mpd and --player each choose where songs come from: give one");
    if (o.offscreen && (o.fullscreen || o.monitor))
        return Usage("--fullscreen and --monitor are for the window, not --offscreen");
    return {};
}

// Stops at the first failing step and keeps its failure in checked. The choices are stored only
// once every setter has passed, and they are stored even when CheckChoicesTogether then fails.
ParsedCommandLine ParseCommandLine(std::span<const std::string> args) {
    ParsedCommandLine parsed;
    Expected<std::vector<Choice>> choices = ReadCommandLine(args);
    if (!choices) {
        parsed.checked = choices.failure();
        return parsed;
    }
    for (const Choice& choice : choices.value()) {
        // The assignment is the test: the Expected is stored first, then converted to bool, so the
        // failing choice's message is what remains in checked.
        if (!(parsed.checked = ApplyChoice(parsed.options, choice))) return parsed;
    }
    parsed.checked = CheckChoicesTogether(parsed.options);
    parsed.choices = std::move(choices.value());
    return parsed;
}

// Returned as a raw string literal, exactly as written, with no formatting applied.
std::string HelpText() {
    return R"(Usage: zoetropica [OPTIONS]

Plays the Zoetropica visual plug-in beside your music: while a song plays it
plays movies from a folder, picking those whose text (subtitles, subtitle and
lyrics files beside them, tags, chapter titles, file names) names the song's
genre, artist, album or title. It shows them in a window (or offscreen, with
PNG snapshots) and follows the music player that is playing.

Movies and choices:
  --movies DIR            store DIR as the plug-in's movie folder, then show it
                          (a first run without one plays ~/Videos, or the
                          XDG_VIDEOS_DIR of user-dirs.dirs, when it exists)
  --choose-folder DIR     pick DIR in the plug-in's settings window once shown
  --search METHOD         how a song picks movies: browse (narrow down genre,
                          artist, album, title), or (the default), and, none
                          (every movie)
  --play MODE             random or order
  --match FIELDS          the fields or/and search for, comma-separated from
                          genre,artist,album,title (default all four; or none)
  --text-from SOURCES     where a movie's text comes from, comma-separated:
                          tracks (its own text tracks), files (Clip.srt,
                          Clip.en.ass, .ssa, .vtt, .lrc beside Clip.mp4), tags,
                          chapters, names (the file name); default all. Text
                          is read in the background from the start, with a
                          progress line, and kept in ~/.cache/zoetropica/
  --change-with-song on|off
                          on (the default): a new song's movies replace the
                          playing movie at once when it is not among them;
                          off: the playing movie plays to its end first
  --start-at-match on|off
                          on (the default): a movie chosen for a song starts
                          where the song was found in its subtitles or
                          chapters; off: at its beginning
The plug-in keeps no choices between runs but the folder: --search, --play,
--match, --change-with-song, --start-at-match and --choose-folder are made in
its settings window, as you would (without showing it). For the plug-in's
classic behaviour give --search none --text-from tracks --change-with-song off
--start-at-match off --title off.

Songs (the first that applies):
  --songs FILE            a scripted song list (see below)
  --mpd HOST[:PORT]       follow an MPD server (port 6600 by default)
  --player NAME           follow only this MPRIS player (e.g. vlc)
  (default)               follow the MPRIS player that is playing, when there
                          is a session bus; otherwise no song plays
A player's genre or artist may hold several names ("Electronic;Ambient", or a
list): the first one is used.

Output:
  --size WxH              the visualizer's size in pixels (default 640x360)
  --fps N                 frames per second (default 30)
  --offscreen             draw into memory, even when a display is present
                          (the default without a display)
  --title on|off          show the song's title and artist over the movie for
                          a few seconds when the song changes (default: on
                          in the window, off offscreen)
  --fit MODE              how a movie fills the visualizer: fit (its shape
                          kept, black bars; the default), fill (its shape
                          kept, the overflow cut off) or stretch (the classic
                          plug-in's way, shape not kept)
  --transition SECONDS    dissolve from one movie to the next over SECONDS
                          (default 0.5; 0 cuts, as the classic plug-in does)
  --hardware-decoding on|off
                          decode on the graphics hardware (VA-API) when there
                          is one (default on; without one, software decoding)
  --fullscreen            start the window full screen
  --monitor N             put the window on monitor N (from 0)
  --out DIR               write PNG snapshots of the visualizer into DIR
  --snapshot-every SECONDS
                          time between snapshots (default 1; needs --out)
  --duration SECONDS      how long to run (default: until the song list ends,
                          otherwise until the window closes or Ctrl-C)

Other:
  --plugin PATH           the plug-in to load: its shared object, or its
                          bundle folder (default: the built or installed one)
  --demo                  play the demo movie folder with the demo song list,
                          searching by browse; offscreen it writes snapshots to
                          a new folder (or --out DIR); it keeps no settings
  --no-config             neither read nor write the configuration file
  -h, --help              this text
  --version               the program's version

In the window: o opens the settings, f, F11 or a double-click toggles full
screen, v turns the visuals off and on (so does minimising the window), q or
Escape quits; the right button opens a menu.

The song list has one event a line; '#' starts a comment:
  SECONDS EVENT [GENRE | ARTIST | ALBUM | TITLE]
EVENT is play, change, pause, resume or stop; play and change name the song:
  0   play    Jazz | Miles Ahead | Blue Night | So What
  12  change  Rock | The Loud Ones | Thunder Road | Anthem
  20  pause
  22  resume
  30  stop

Configuration file: $XDG_CONFIG_HOME/zoetropica/zoetropica.conf (default
~/.config/zoetropica/zoetropica.conf) holds any option but --help, --version,
--demo and --no-config by its long name, one a line under [zoetropica]:
  [zoetropica]
  search=or
  match=genre,artist
  size=1280x720
  fullscreen=yes
The command line counts more than the file; a line the program cannot take is
reported with its number and left out. What you confirm with OK in the
plug-in's settings window (search, play, match and its other boxes) is written
there, so the next run makes the same choices. The demo neither reads nor
writes it.

The plug-in's stored settings live in $XDG_CONFIG_HOME/zoetropica/ (default
~/.config/zoetropica/). Its log goes to standard error, or to the file named
by ZOETROPICA_CONSOLE.

Exit codes: 0 done; 1 the plug-in failed or output could not be written;
2 a bad command line; 3 the movie folder is missing or not a folder; 4 the
bundle will not load or does not register; 5 the song file cannot be read or
is malformed.
)";
}

// True when any of these options holds a value or is on. Because OnOff writes a plain bool, an
// explicit off for --change-with-song or --start-at-match counts the same as not giving it.
bool SetsCriteria(const Options& options) {
    // The plug-in's own defaults leave both follow-the-song settings off.
    return options.searchMethod || options.playMode || options.match || options.chooseFolder ||
           options.changeWithSong || options.startAtMatch;
}

} // namespace zt::host
