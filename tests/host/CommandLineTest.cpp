// The command line: values in both spellings, and a clear message for every
// usage error.
#include "CommandLine.h"
#include "MovieText.h"

#include <gtest/gtest.h>

namespace zt::host {
namespace {

// Takes the arguments by value so each test can pass a braced list; the first element is already
// an option, with no program name before it.
ParsedCommandLine Parse(std::vector<std::string> args) {
    return ParseCommandLine(args);
}

// Each follow-the-song switch takes on or off, either as the next argument or after =. A switch
// that is not given keeps its default.
TEST(CommandLine, FollowTheSongSwitchesTakeOnOrOff) {
    const struct {
        std::vector<std::string> args;
        bool changeWithSong, startAtMatch;
        // title is optional: no value means --title was not given.
        std::optional<bool> title;
    } cases[] = {
        {{"--change-with-song", "off"}, false, true, std::nullopt},
        {{"--start-at-match=off", "--change-with-song=on"}, true, false, std::nullopt},
        {{"--title", "on"}, true, true, true},
        {{"--title=off", "--change-with-song", "off", "--start-at-match", "off"},
         false,
         false,
         false},
    };
    // checked holds either success or an error message; the message is printed when a case fails
    // to parse.
    for (const auto& c : cases) {
        ParsedCommandLine parsed = Parse(c.args);
        ASSERT_TRUE(parsed.checked) << parsed.checked.error();
        EXPECT_EQ(parsed.options.changeWithSong, c.changeWithSong)
            << testing::PrintToString(c.args);
        EXPECT_EQ(parsed.options.startAtMatch, c.startAtMatch) << testing::PrintToString(c.args);
        EXPECT_EQ(parsed.options.title, c.title) << testing::PrintToString(c.args);
    }
}

TEST(CommandLine, ReadsEveryOption) {
    // Mixes the spaced and the = spellings across the value options.
    ParsedCommandLine parsed =
        Parse({"--movies", "/m", "--size=320x180", "--fps", "12.5", "--duration", "3",
               "--snapshot-every=0.5", "--out", "shots", "--songs", "s.txt", "--plugin", "p.so"});
    ASSERT_TRUE(parsed.checked) << parsed.checked.error();
    const Options& o = parsed.options;
    EXPECT_EQ(o.movies, "/m");
    EXPECT_EQ(o.width, 320);
    EXPECT_EQ(o.height, 180);
    EXPECT_DOUBLE_EQ(o.fps, 12.5);
    EXPECT_EQ(o.durationSeconds, 3.0);
    EXPECT_EQ(o.snapshotEverySeconds, 0.5);
    EXPECT_EQ(o.outDir, "shots");
    EXPECT_EQ(o.songs, "s.txt");
    EXPECT_EQ(o.plugin, "p.so");
    // demo stays false when none of --demo, -h or --version is given.
    EXPECT_FALSE(o.demo);

    // A second line covering the options that pick search, play order, match fields, folder,
    // window and music player.
    ParsedCommandLine choices =
        Parse({"--search", "browse", "--play=order", "--match", "genre,title", "--choose-folder",
               "/f", "--fullscreen", "--monitor", "1", "--mpd", "localhost:6601"});
    ASSERT_TRUE(choices.checked) << choices.checked.error();
    // The numbers stored for the choices: browse is 1 and none is 4, while the file tests show or
    // is 2 and and is 3; for play, random is 1 and order is 2.
    EXPECT_EQ(choices.options.searchMethod, 1);
    EXPECT_EQ(choices.options.playMode, 2);
    // match holds one flag per field: genre sets the first and title the fourth, and the file
    // tests show artist sets the second.
    EXPECT_EQ(choices.options.match, (std::array<bool, 4>{true, false, false, true}));
    EXPECT_EQ(choices.options.chooseFolder, "/f");
    EXPECT_TRUE(choices.options.fullscreen);
    EXPECT_EQ(choices.options.monitor, 1);
    EXPECT_EQ(choices.options.mpd, "localhost:6601");
    EXPECT_TRUE(SetsCriteria(choices.options));
    // none clears every field.
    EXPECT_EQ(Parse({"--match", "none"}).options.match, (std::array<bool, 4>{}));
    EXPECT_EQ(Parse({"--search", "none"}).options.searchMethod, 4);
    EXPECT_EQ(Parse({"--play", "random"}).options.playMode, 1);
    using namespace zt::movies;
    EXPECT_EQ(Parse({"--text-from", "tracks"}).options.textSources, unsigned(kTextFromTracks));
    // A list sets the OR of its sources' flags, so a repeated name adds nothing.
    EXPECT_EQ(Parse({"--text-from=files,names,files"}).options.textSources,
              unsigned(kTextFromFiles | kTextFromNames));
    EXPECT_EQ(Parse({"--text-from", "tags,chapters"}).options.textSources,
              unsigned(kTextFromTags | kTextFromChapters));
    EXPECT_EQ(Parse({"--text-from", "all"}).options.textSources, kTextFromAll);
    // Without --text-from no source is set.
    EXPECT_FALSE(Parse({}).options.textSources);
    EXPECT_TRUE(Parse({"--offscreen", "--player", "vlc"}).options.offscreen);

    // An empty command line gives every default.
    Options defaults = Parse({}).options;
    // The program's follow-the-song defaults differ from the plug-in's own.
    EXPECT_TRUE(defaults.changeWithSong);
    EXPECT_TRUE(defaults.startAtMatch);
    EXPECT_FALSE(defaults.title) << "none: on in the window, off offscreen";
    // The defaults already count as setting criteria, while turning both follow-the-song switches
    // off does not.
    EXPECT_TRUE(SetsCriteria(defaults));
    EXPECT_FALSE(
        SetsCriteria(Parse({"--change-with-song", "off", "--start-at-match=off"}).options));
    EXPECT_FALSE(defaults.offscreen);
    // The default size is 640 × 360.
    EXPECT_EQ(defaults.width, 640);
    EXPECT_EQ(defaults.height, 360);
    // By default there is no duration.
    EXPECT_FALSE(defaults.durationSeconds);
    // Any of --demo, -h and --version sets demo, and the three together still parse.
    EXPECT_TRUE(Parse({"--demo", "-h", "--version"}).options.demo);

    // How movies are shown: the program's defaults, and the classic way back.
    EXPECT_EQ(defaults.playback.fit, movies::PictureFit::fit);
    EXPECT_DOUBLE_EQ(defaults.playback.transitionSeconds, 0.5);
    EXPECT_TRUE(defaults.playback.hardwareDecoding);
    // The classic way back: stretched pictures, no transition and decoding off the hardware.
    Options classic =
        Parse({"--fit", "stretch", "--transition=0", "--hardware-decoding", "off"}).options;
    EXPECT_EQ(classic.playback.fit, movies::PictureFit::stretch);
    EXPECT_EQ(classic.playback.transitionSeconds, 0);
    EXPECT_FALSE(classic.playback.hardwareDecoding);
    // fill is the third fit, and --transition takes fractional seconds.
    EXPECT_EQ(Parse({"--fit", "fill", "--transition", "1.25"}).options.playback.fit,
              movies::PictureFit::fill);
    EXPECT_DOUBLE_EQ(Parse({"--transition", "1.25"}).options.playback.transitionSeconds, 1.25);
    EXPECT_TRUE(Parse({"--no-config"}).options.noConfig);
    // A later spelling of the same flag wins, so --fullscreen followed by --fullscreen=no leaves
    // it off.
    EXPECT_FALSE(Parse({"--fullscreen", "--fullscreen=no"}).options.fullscreen);
}

// One bad command line and a piece of the message it must produce.
struct UsageCase {
    std::vector<std::string> args;
    const char* says;
};
// gtest uses this to print a parameter, so a failing case shows its arguments.
void PrintTo(const UsageCase& c, std::ostream* os) {
    *os << testing::PrintToString(c.args);
}

class UsageErrors : public testing::TestWithParam<UsageCase> {};

// The message need only contain says, so the wording around it may change.
TEST_P(UsageErrors, AreReported) {
    ParsedCommandLine parsed = Parse(GetParam().args);
    ASSERT_FALSE(parsed.checked);
    EXPECT_NE(parsed.checked.error().find(GetParam().says), std::string::npos)
        << parsed.checked.error();
}

// Each UsageCase runs as its own test. They cover a missing value and a value of the wrong form or
// range, such as --size needing two positive numbers that are not too large, --transition from 0
// to 10 s and --monitor from 0 up. They also cover none mixed into a --match list, an empty list,
// options that exclude each other, and --snapshot-every without --out.
INSTANTIATE_TEST_SUITE_P(
    Table, UsageErrors,
    testing::Values(UsageCase{{"--bogus"}, "unknown option --bogus"},
                    UsageCase{{"stray"}, "unexpected argument \"stray\""},
                    UsageCase{{"--fps"}, "--fps needs a value"},
                    UsageCase{{"--fps", "0"}, "--fps wants"},
                    UsageCase{{"--fps", "fast"}, "--fps wants"},
                    UsageCase{{"--size", "640"}, "--size wants WIDTHxHEIGHT"},
                    UsageCase{{"--size", "0x10"}, "--size wants"},
                    UsageCase{{"--size", "40000x10"}, "--size wants"},
                    UsageCase{{"--size", "10x-3"}, "--size wants"},
                    UsageCase{{"--duration", "-1"}, "--duration wants"},
                    UsageCase{{"--duration=inf"}, "--duration wants"},
                    UsageCase{{"--movies="}, "--movies wants a folder"},
                    UsageCase{{"--snapshot-every", "2"}, "needs --out"},
                    UsageCase{{"--search", "fuzzy"}, "--search wants browse, or, and or none"},
                    UsageCase{{"--play", "shuffle"}, "--play wants random or order"},
                    UsageCase{{"--match", "genre,mood"}, "--match wants"},
                    UsageCase{{"--match", "genre,none"}, "--match wants"},
                    UsageCase{{"--match", ","}, "--match wants"},
                    UsageCase{{"--text-from", "tracks,lyrics"}, "--text-from wants"},
                    UsageCase{{"--text-from", ","}, "--text-from wants"},
                    UsageCase{{"--monitor", "-1"}, "--monitor wants"},
                    UsageCase{{"--change-with-song", "yes"}, "--change-with-song wants on or off"},
                    UsageCase{{"--start-at-match", ""}, "--start-at-match wants on or off"},
                    UsageCase{{"--title"}, "--title needs a value"},
                    UsageCase{{"--fit", "zoom"}, "--fit wants fit, fill or stretch"},
                    UsageCase{{"--transition", "-0.5"}, "--transition wants seconds from 0 to 10"},
                    UsageCase{{"--transition", "11"}, "--transition wants"},
                    UsageCase{{"--hardware-decoding", "yes"},
                              "--hardware-decoding wants on or off"},
                    UsageCase{{"--songs", "s", "--mpd", "h"}, "give one"},
                    UsageCase{{"--mpd", "h", "--player", "vlc"}, "give one"},
                    UsageCase{{"--offscreen", "--fullscreen"}, "not --offscreen"},
                    UsageCase{{"--fullscreen=maybe"}, "--fullscreen wants yes or no"}));

// The help text must contain each option name plus a few phrases: the player wording, an example
// line, the configuration file's name and the exit code heading.
TEST(CommandLine, HelpNamesEveryOptionAndTheExitCodes) {
    std::string help = HelpText();
    for (const char* option : {"--movies",
                               "--size",
                               "--fps",
                               "--duration",
                               "--snapshot-every",
                               "--out",
                               "--songs",
                               "--plugin",
                               "--demo",
                               "--help",
                               "--version",
                               "--search",
                               "--play",
                               "--match",
                               "--choose-folder",
                               "--offscreen",
                               "--fullscreen",
                               "--monitor",
                               "--mpd",
                               "--player",
                               "the first one",
                               "--change-with-song",
                               "--start-at-match",
                               "--title",
                               "--text-from",
                               "--search none --text-from tracks",
                               "--fit",
                               "--transition",
                               "--hardware-decoding",
                               "--no-config",
                               "zoetropica.conf",
                               "Exit codes"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
}

} // namespace
} // namespace zt::host
