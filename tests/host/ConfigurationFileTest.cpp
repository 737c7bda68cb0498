// The configuration file: what it reads (and which lines it reports), how the
// command line counts more, and how choices are written back without touching
// the rest of a person's file.
#include "ConfigurationFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "ScratchFolder.h"

namespace zt::host {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Formats each problem as "line: message", one per line, to print when a case fails.
std::string Problems(const Configuration& configuration) {
    std::string text;
    for (const auto& problem : configuration.problems)
        text += std::to_string(problem.line) + ": " + problem.message + "\n";
    return text;
}

// Formats each choice as "line name=value"; name already carries the leading --, as the tables
// show.
std::string Choices(const Configuration& configuration) {
    std::string text;
    for (const Choice& choice : configuration.choices)
        text += std::to_string(choice.line) + " " + choice.name + "=" + choice.value + "\n";
    return text;
}

// One text for ParseConfiguration, the choices it should yield and the lines it should report.
struct ReadCase {
    const char* what;
    std::string text;
    const char* choices;       // "LINE --name=value" lines
    std::vector<int> problems; // their line numbers (0: the whole file)
};

TEST(ConfigurationFile, ReadsKeysAndReportsEachBadLineByNumber) {
    // The rows show the rules. Keys may come before any group, with spaces around the key and =,
    // and the last of a repeated key wins at its own line. CRLF ends lines, and \s reads as a
    // space. The header of another group is reported while that group's keys are dropped
    // unreported, and the s suffix keeps the NUL byte inside the string.
    const ReadCase cases[] = {
        {"keys in the group",
         "# mine\n[zoetropica]\nsearch=or\n  match = genre,artist\n",
         "3 --search=or\n4 --match=genre,artist\n",
         {}},
        {"keys before any group",
         "fullscreen=yes\nsize=1280x720\n",
         "1 --fullscreen=yes\n2 --size=1280x720\n",
         {}},
        {"a bad line among good ones",
         "search=or\nthis is not a setting\nplay=order\n",
         "1 --search=or\n3 --play=order\n",
         {2}},
        {"an unknown key and a command-line-only one",
         "colour=red\nhelp=yes\nfps=25\n",
         "3 --fps=25\n",
         {1, 2}},
        {"another group's keys are left out",
         "[zoetropica]\nfps=25\n[other]\nfps=10\n",
         "2 --fps=25\n",
         {3}},
        {"a key given twice counts at its last line", "fps=25\nfps=12\n", "2 --fps=12\n", {}},
        {"Windows line ends and escapes",
         "[zoetropica]\r\nmovies=/home/me/My\\sFilms\r\n",
         "2 --movies=/home/me/My Films\n",
         {}},
        {"a NUL byte and a broken group",
         "[zoe\nfps=2\0 5\nplay=random\n"s,
         "3 --play=random\n",
         {1, 2}},
        {"an empty file", "", "", {}},
        {"the key the key-file reader keeps for itself",
         "fps=25\nEncoding=latin1\nplay=order\n",
         "1 --fps=25\n3 --play=order\n",
         {2}},
        {"the same in the first group, another one",
         "[other]\n\tEncoding =ISO-8859-1\n[zoetropica]\nfps=25\n",
         "4 --fps=25\n",
         {1}},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.what);
        // ParseConfiguration reads text only; reading from disk is ReadConfiguration's part,
        // tested next.
        Configuration configuration = ParseConfiguration(c.text);
        EXPECT_EQ(Choices(configuration), c.choices);
        // Only the line numbers are compared, so messages can be reworded.
        std::vector<int> lines;
        for (const auto& problem : configuration.problems)
            lines.push_back(problem.line);
        EXPECT_EQ(lines, c.problems) << Problems(configuration);
    }
}

TEST(ConfigurationFile, AMissingFileIsEmptyAndAnUnreadableOneIsOneProblem) {
    test::ScratchFolder folder;
    // A path that does not exist is no error: it gives no choices and no problems.
    Configuration missing = ReadConfiguration(folder / "none.conf");
    EXPECT_TRUE(missing.choices.empty());
    EXPECT_TRUE(missing.problems.empty());
    Configuration aFolder = ReadConfiguration(folder.path());
    ASSERT_EQ(aFolder.problems.size(), 1u);
    EXPECT_EQ(aFolder.problems[0].line, 0);
    EXPECT_NE(aFolder.problems[0].message.find("folder"), std::string::npos);
}

// problems and error default to none and false, so most rows give only the first four fields.
struct CombineCase {
    const char* what;
    const char* file;
    std::vector<std::string> commandLine;
    std::function<void(const Options&)> check;
    std::vector<int> problems = {};
    bool error = false;
};

// The options of the file's text under the command line, and the file's problems.
ParsedCommandLine Combine(const std::string& file, const std::vector<std::string>& args,
                          Configuration& configuration) {
    // Fills the caller's configuration so the test can still check the file's problems after
    // combining.
    configuration = ParseConfiguration(file);
    // Every table command line is valid; should one fail to read, the failure is recorded and an
    // empty list is used so the case still runs.
    Expected<std::vector<Choice>> commandLine = ReadCommandLine(args);
    EXPECT_TRUE(commandLine);
    // For the same key the command line wins over the file, as the rows below check.
    return CombineChoices(configuration, commandLine ? commandLine.value() : std::vector<Choice>{});
}

TEST(ConfigurationFile, TheCommandLineCountsMoreThanTheFile) {
    // Each row pairs a file and a command line with a check on the combined options.
    const CombineCase cases[] = {
        {"the file alone",
         "search=or\nmatch=genre,artist\nfullscreen=yes\n",
         {},
         [](const Options& o) {
             // or is search method 2.
             EXPECT_EQ(o.searchMethod, 2);
             // genre,artist sets the first two fields.
             EXPECT_EQ(o.match, (std::array<bool, 4>{true, true, false, false}));
             EXPECT_TRUE(o.fullscreen);
         }},
        {"the command line replaces a key",
         "search=or\nfps=12\n",
         {"--search", "and"},
         [](const Options& o) {
             // and, from the command line, is 3, while the file's fps=12 still applies.
             EXPECT_EQ(o.searchMethod, 3);
             EXPECT_DOUBLE_EQ(o.fps, 12);
         }},
        {"a flag turned off on the command line",
         "fullscreen=yes\n",
         {"--fullscreen=no"},
         [](const Options& o) { EXPECT_FALSE(o.fullscreen); }},
        {"--songs replaces the file's player",
         "mpd=localhost\n",
         {"--songs", "s.txt"},
         [](const Options& o) {
             // --songs and --mpd exclude each other, so giving one on the command line drops the
             // file's other.
             EXPECT_FALSE(o.mpd);
             EXPECT_EQ(o.songs, "s.txt");
         }},
        {"--offscreen replaces the file's window choices",
         "fullscreen=yes\nmonitor=1\n",
         {"--offscreen"},
         [](const Options& o) {
             // --offscreen drops the file's fullscreen and monitor, which may not go with it.
             EXPECT_TRUE(o.offscreen);
             EXPECT_FALSE(o.fullscreen);
             EXPECT_FALSE(o.monitor);
         }},
        {"a later line of the file replaces an earlier conflicting one",
         "player=vlc\nmpd=localhost\n",
         {},
         [](const Options& o) {
             // Within the file, a later key that conflicts with an earlier one replaces it, so mpd
             // drops player.
             EXPECT_FALSE(o.player);
             EXPECT_EQ(o.mpd, "localhost");
         }},
        {"a value the option refuses is a problem at its line",
         "fps=fast\nsize=320x180\n",
         {},
         [](const Options& o) {
             // The refused fps=fast leaves the default 30 and is reported at its line, while size
             // on the next line still applies.
             EXPECT_DOUBLE_EQ(o.fps, 30);
             EXPECT_EQ(o.width, 320);
         },
         {1}},
        {"options that still do not go together",
         "snapshot-every=2\n",
         {},
         [](const Options&) {},
         {},
         true},
    };
    for (const CombineCase& c : cases) {
        SCOPED_TRACE(c.what);
        Configuration configuration;
        ParsedCommandLine parsed = Combine(c.file, c.commandLine, configuration);
        // error marks options that fail their combined checks, as --snapshot-every without --out
        // does; the file itself then reports no problems.
        EXPECT_EQ(!parsed.checked, c.error) << (parsed.checked ? "" : parsed.checked.error());
        std::vector<int> lines;
        for (const auto& problem : configuration.problems)
            lines.push_back(problem.line);
        EXPECT_EQ(lines, c.problems) << Problems(configuration);
        // The check runs only when the combined options passed.
        if (parsed.checked) c.check(parsed.options);
    }
}

struct WriteCase {
    const char* what;
    const char* before;
    const char* after;
};

TEST(ConfigurationFile, WritingChoicesKeepsEveryOtherLine) {
    // The same two entries are written into each before-text.
    const std::vector<ConfigurationEntry> entries{{"search", "or"}, {"match", "genre,title"}};
    // An existing key is replaced on its own line, and a repeated key is written once. New keys
    // follow the last key of our group, or of the keys before any group, ahead of later comments,
    // bad lines or another group. A new file gets two comment lines and a [zoetropica] header.
    // Lines not rewritten keep every byte, trailing space included.
    const WriteCase cases[] = {
        {"a new file", "",
         "# zoetropica's choices: any command-line option by its long name, key=value.\n"
         "# The command line counts more. See "
         "zoetropica(1).\n[zoetropica]\nsearch=or\nmatch=genre,title\n"},
        {"keys replaced in place, comments and other keys kept",
         "# my choices\n[zoetropica]\nmatch=album\nfps=25 \n# the end\n",
         "# my choices\n[zoetropica]\nmatch=genre,title\nfps=25 \nsearch=or\n# the end\n"},
        {"keys before any group, a bad line kept as it was", "size=1280x720\nnonsense\n",
         "size=1280x720\nsearch=or\nmatch=genre,title\nnonsense\n"},
        {"another group stays after ours", "[other]\nsearch=x\n",
         "search=or\nmatch=genre,title\n[other]\nsearch=x\n"},
        {"a key given twice is written once", "search=and\nsearch=browse\nmatch=none",
         "search=or\nmatch=genre,title\n"},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.what);
        // SetConfigurationEntries works on text alone; saving to disk is tested below.
        std::string written = SetConfigurationEntries(c.before, entries);
        EXPECT_EQ(written, c.after);
        // Reading the written text back must give the entries' meaning: search or (2) and match
        // genre,title.
        Configuration back = ParseConfiguration(written);
        ParsedCommandLine parsed = CombineChoices(back, {});
        EXPECT_EQ(parsed.options.searchMethod, 2);
        EXPECT_EQ(parsed.options.match, (std::array<bool, 4>{true, false, false, true}));
    }
}

TEST(ConfigurationFile, SavingMakesTheFolderAndSaysWhyItCannot) {
    test::ScratchFolder folder;
    // Neither config nor zoetropica exists yet in the scratch folder.
    fs::path file = folder / "config/zoetropica/zoetropica.conf";
    const std::vector<ConfigurationEntry> entries{{"play", "order"}};
    // Saving must create both missing folders.
    ASSERT_TRUE(SaveConfigurationEntries(file, entries));
    EXPECT_EQ(ReadConfiguration(file).choices.size(), 1u);
    // The saved file may be read and written by its owner only.
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    // The file must be the only entry left in the folder, so any temporary file used while writing
    // has been removed.
    for (const auto& entry : fs::directory_iterator(file.parent_path()))
        EXPECT_EQ(entry.path(), file) << "no temporary file is left";

    // A file where the folder should be: nothing can be made, and the reason says where.
    std::ofstream(folder / "blocked") << "x";
    // blocked is a regular file, so no folder can be made under it, and the error must name that
    // path.
    Expected<void> saved =
        SaveConfigurationEntries(folder / "blocked/zoetropica/zoetropica.conf", entries);
    ASSERT_FALSE(saved);
    EXPECT_NE(saved.error().find((folder / "blocked").string()), std::string::npos)
        << saved.error();
}

TEST(ConfigurationFile, TheManualListsEveryKey) {
    // The manual source named by ZT_MAN_PAGE is read whole into one string.
    std::ifstream in(ZT_MAN_PAGE);
    std::stringstream text;
    text << in.rdbuf();
    std::string manual = text.str();
    size_t section = manual.find(".SH CONFIGURATION FILE");
    ASSERT_NE(section, std::string::npos);
    // The section runs to the next .SH heading; when none follows, find gives npos and substr
    // takes the rest of the file.
    std::string keys = manual.substr(section, manual.find(".SH", section + 1) - section);
    // Each key from ConfigurationKeys must appear in the section.
    for (std::string key : ConfigurationKeys()) {
        std::string roff;
        // roff writes a hyphen as \-, so each key is escaped the same way before searching.
        for (char c : key)
            roff += c == '-' ? std::string("\\-") : std::string(1, c);
        // A key counts as listed when a .BR line names it followed by a space.
        EXPECT_NE(keys.find(".BR " + roff + " "), std::string::npos)
            << key << " is not in the manual's list";
    }
}

} // namespace
} // namespace zt::host
