/*
 * Reads, merges and rewrites the program's key=value configuration file. ScanLines sorts each line
 * more strictly than GLib's key-file reader does. ParseConfiguration turns the lines that reader
 * would refuse into comments, hands the text to it, and collects the last value of each
 * [zoetropica] key as a Choice with its line number; it reports problems instead of failing.
 * CombineChoices applies the file's choices first and the command line's after them, dropping file
 * choices that conflict with later ones. SetConfigurationEntries and SaveConfigurationEntries
 * rewrite an existing file and keep every line they do not replace.
 */
#include "ConfigurationFile.h"

#include <glib.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

namespace zt::host {
namespace {

constexpr const char* kGroup = "zoetropica";
// A configuration file is a few hundred bytes; anything far larger is not one.
constexpr std::uintmax_t kMaxFileSize = 1 << 20;

enum class LineKind { Blank, Comment, Group, Key, Bad };

struct ScannedLine {
    LineKind kind;
    // A view into the scanned text, so a ScannedLine is only usable while that text lives.
    std::string_view text; // without the line end
    std::string name;      // a group's or a key's name
    // Only set on Key lines; every other kind keeps false.
    bool inOurGroup;       // a key of [zoetropica], or before any group
};

// Strips only spaces and tabs, e.g. "  a b\t" gives "a b"; an all-blank line gives an empty view.
std::string_view Trim(std::string_view text) {
    size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string_view::npos) return {};
    size_t end = text.find_last_not_of(" \t");
    return text.substr(begin, end - begin + 1);
}

// ASCII letters, digits, '-' and '_' only, so a locale key such as "Name[de]" or a header like "[a
// b]" is sorted as Bad.
bool IsPlainName(std::string_view name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '-' || c == '_';
    });
}

// Sorts each line the way GLib's key-file reader does, but narrower: a key is
// a plain name, so every line the reader is handed afterwards is one it takes.
std::vector<ScannedLine> ScanLines(std::string_view text) {
    std::vector<ScannedLine> lines;
    bool inOurGroup = true; // keys before any group are ours
    size_t start = 0;
    // A final '\n' ends the loop without an extra empty line: "a=1\n" scans as one line, "a=1\n\n"
    // as two, the second Blank.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        std::string_view line =
            text.substr(start, end == std::string_view::npos ? end : end - start);
        start = end == std::string_view::npos ? text.size() : end + 1;
        // Accepts CRLF files; the '\r' would otherwise end up in the last value.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        std::string_view trimmed = Trim(line);
        // Starts as Bad; only the branches below make it something else.
        ScannedLine scanned{LineKind::Bad, line, {}, false};
        if (line.find('\0') != std::string_view::npos) {
            // a NUL byte: no reader takes the line
        } else if (trimmed.empty()) {
            scanned.kind = LineKind::Blank;
        } else if (trimmed.front() == '#') {
            scanned.kind = LineKind::Comment;
        } else if (trimmed.front() == '[' && trimmed.back() == ']' && trimmed.size() > 2 &&
                   IsPlainName(trimmed.substr(1, trimmed.size() - 2))) {
            scanned.kind = LineKind::Group;
            scanned.name = trimmed.substr(1, trimmed.size() - 2);
            // Each header switches the state, so keys after "[other]" are not ours until a later
            // "[zoetropica]".
            inOurGroup = scanned.name == kGroup;
        } else if (size_t equals = trimmed.find('=');
                   equals != std::string_view::npos &&
                   IsPlainName(Trim(trimmed.substr(0, equals)))) {
            scanned.kind = LineKind::Key;
            scanned.name = Trim(trimmed.substr(0, equals));
            scanned.inOurGroup = inOurGroup;
        }
        lines.push_back(std::move(scanned));
    }
    return lines;
}

struct KeyFileDeleter {
    void operator()(GKeyFile* file) const { g_key_file_free(file); }
};
using KeyFile = std::unique_ptr<GKeyFile, KeyFileDeleter>;

// Backslash is doubled first so the reader's unescaping returns the original. Only a leading space
// becomes \s, because the key-file reader drops leading whitespace from values: " a\tb" is written
// as "\sa\tb".
std::string Escaped(std::string_view value) {
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        char c = value[i];
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else if (c == ' ' && i == 0)
            out += "\\s";
        else
            out += c;
    }
    return out;
}

// A key the file may hold: an option that is not for the command line only.
bool IsFileKey(const std::string& key) {
    const OptionSpec* option = FindOption("--" + key);
    return option != nullptr && !option->commandLineOnly;
}

// The folder case gets its own message, and the size limit is checked before the file is opened.
// Binary mode keeps '\r' for ScanLines to strip.
Expected<void> ReadWholeFile(const std::filesystem::path& file, std::string& text) {
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec)) return Failure{"it is a folder"};
    std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec) return Failure{ec.message()};
    if (size > kMaxFileSize) return Failure{"it is larger than a configuration file can be"};
    std::ifstream in(file, std::ios::binary);
    if (!in) return Failure{"it cannot be opened"};
    std::stringstream contents;
    contents << in.rdbuf();
    text = contents.str();
    return {};
}

} // namespace

// XDG_CONFIG_HOME counts only when it is absolute: "/x" gives /x/zoetropica/zoetropica.conf, and
// "x" or unset gives ~/.config/zoetropica/zoetropica.conf.
std::filesystem::path ConfigurationFilePath() {
    std::filesystem::path config;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && xdg[0] == '/')
        config = xdg;
    else
        config = std::filesystem::path(g_get_home_dir()) / ".config";
    return config / "zoetropica" / "zoetropica.conf";
}

// Never fails. Problems carry 1-based line numbers of the given text, or 0 for the whole file.
Configuration ParseConfiguration(std::string_view text) {
    Configuration configuration;
    std::vector<ScannedLine> lines = ScanLines(text);

    // What the key-file reader gets: the same lines, those it would refuse as
    // comments, and the group header in front when the keys come first.
    std::string cleaned;
    auto firstUsed = std::find_if(lines.begin(), lines.end(), [](const ScannedLine& line) {
        return line.kind == LineKind::Key || line.kind == LineKind::Group;
    });
    // The key-file reader refuses a key before any group, so a header is put in front. Line
    // numbers still come from the scanned index, so the extra line does not shift them.
    if (firstUsed != lines.end() && firstUsed->kind == LineKind::Key) {
        cleaned = std::string("[") + kGroup + "]\n";
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        const ScannedLine& line = lines[i];
        int number = int(i) + 1;
        if (line.kind == LineKind::Bad) {
            configuration.problems.push_back(
                {number, "not a key=value line, a [group] or a # comment"});
            // An empty comment keeps the reader from refusing the whole file over one line.
            cleaned += "#\n";
            continue;
        }
        if (line.kind == LineKind::Key && !(line.inOurGroup && IsFileKey(line.name))) {
            // Never read (reported below when it is ours); hidden from the reader,
            // which refuses a whole file for some keys ("Encoding=latin1").
            cleaned += "#\n";
            continue;
        }
        // The header of an unknown group stays. Its keys were already hidden, so only the header
        // reaches the reader.
        if (line.kind == LineKind::Group && line.name != kGroup)
            configuration.problems.push_back(
                {number, "unknown group [" + line.name + "]; its keys are left out"});
        cleaned.append(line.text);
        cleaned += '\n';
    }

    KeyFile file(g_key_file_new());
    GError* error = nullptr;
    if (!g_key_file_load_from_data(file.get(), cleaned.data(), cleaned.size(), G_KEY_FILE_NONE,
                                   &error)) {
        configuration.problems.push_back({0, std::string("cannot be read: ") + error->message});
        g_error_free(error);
        return configuration;
    }

    // Each key once, at its last line (the value the reader keeps).
    std::vector<std::pair<std::string, int>> keys;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].kind != LineKind::Key || !lines[i].inOurGroup) continue;
        std::erase_if(keys, [&](const auto& key) { return key.first == lines[i].name; });
        keys.emplace_back(lines[i].name, int(i) + 1);
    }
    for (const auto& [key, number] : keys) {
        std::string name = "--" + key;
        // Unknown keys are reported here once, at their last line, not in the loop above.
        if (!IsFileKey(key)) {
            configuration.problems.push_back({number, "unknown key \"" + key + "\""});
            continue;
        }
        gchar* value = g_key_file_get_string(file.get(), kGroup, key.c_str(), &error);
        if (value == nullptr) {
            configuration.problems.push_back(
                {number, "the value of \"" + key +
                             "\" cannot be read: " + (error ? error->message : "unknown problem")});
            if (error) g_clear_error(&error);
            continue;
        }
        // The value is copied into the Choice's string before the GLib buffer is freed.
        configuration.choices.push_back(Choice{std::move(name), value, number});
        g_free(value);
    }
    return configuration;
}

Configuration ReadConfiguration(const std::filesystem::path& file) {
    std::error_code ec;
    // A missing file yields an empty Configuration with no problems. When exists itself fails, the
    // read below reports the error.
    if (!std::filesystem::exists(file, ec) && !ec) return {};
    std::string text;
    if (Expected<void> read = ReadWholeFile(file, text); !read) {
        Configuration configuration;
        configuration.problems.push_back({0, "cannot be read: " + read.error()});
        return configuration;
    }
    return ParseConfiguration(text);
}

ParsedCommandLine CombineChoices(Configuration& configuration,
                                 std::span<const Choice> commandLine) {
    ParsedCommandLine parsed;
    std::vector<Choice> fromFile;
    // Makes a predicate that holds a reference to `later`; it is used at once by erase_if, while
    // `later` is alive.
    auto conflicts = [](const Choice& later) {
        return
            [&later](const Choice& earlier) { return ChoicesConflict(earlier.name, later.name); };
    };
    // Within the file, a later choice that conflicts with an earlier one replaces it.
    for (const Choice& choice : configuration.choices) {
        std::erase_if(fromFile, conflicts(choice));
        fromFile.push_back(choice);
    }
    // The command line counts more: e.g. a --mpd given there drops the file's songs key before
    // anything is applied.
    for (const Choice& choice : commandLine)
        std::erase_if(fromFile, conflicts(choice));

    // A bad file value becomes a problem at its line and is skipped; the run goes on.
    for (const Choice& choice : fromFile) {
        if (Expected<void> applied = ApplyChoice(parsed.options, choice); !applied)
            configuration.problems.push_back({choice.line, applied.error()});
        else
            parsed.choices.push_back(choice);
    }
    for (const Choice& choice : commandLine) {
        // The first bad command-line value stops here. The options are left partly applied and
        // `checked` holds the usage error.
        if (!(parsed.checked = ApplyChoice(parsed.options, choice))) return parsed;
        parsed.choices.push_back(choice);
    }
    // Options that do not go together are checked only once every choice is applied.
    parsed.checked = CheckChoicesTogether(parsed.options);
    return parsed;
}

std::string SetConfigurationEntries(std::string_view text,
                                    std::span<const ConfigurationEntry> entries) {
    // Comment, Bad and other-group lines are copied back verbatim.
    std::vector<ScannedLine> scanned = ScanLines(text);
    std::vector<std::optional<std::string>> lines; // nullopt: removed
    for (const ScannedLine& line : scanned)
        lines.emplace_back(std::string(line.text));

    std::vector<std::string> added;
    for (const auto& [key, value] : entries) {
        std::string line = key + "=" + Escaped(value);
        bool placed = false;
        for (size_t i = 0; i < scanned.size(); ++i) {
            if (scanned[i].kind != LineKind::Key || !scanned[i].inOurGroup ||
                scanned[i].name != key)
                continue;
            lines[i] = placed ? std::nullopt : std::optional(line); // one line a key
            placed = true;
        }
        // Keys the file lacks are added in the order of `entries`.
        if (!placed) added.push_back(line);
    }

    // New keys go after the last line of our group: its last key, else its
    // header, else in front of the first other group, else at the end.
    size_t insertAt = lines.size();
    std::optional<size_t> ours, firstGroup;
    for (size_t i = 0; i < scanned.size(); ++i) {
        const ScannedLine& line = scanned[i];
        if (line.kind == LineKind::Group && !firstGroup) firstGroup = i;
        if ((line.kind == LineKind::Key && line.inOurGroup) ||
            (line.kind == LineKind::Group && line.name == kGroup))
            ours = i;
    }
    // With no line of ours, new keys go before the first other group, where the reader counts them
    // as ours. With no group at all they go at the end.
    if (ours)
        insertAt = *ours + 1;
    else if (firstGroup)
        insertAt = *firstGroup;

    std::string out;
    // A new or empty file gets an explaining comment and the group header.
    if (scanned.empty())
        out = "# zoetropica's choices: any command-line option by its long name, key=value.\n"
              "# The command line counts more. See zoetropica(1).\n[zoetropica]\n";
    // Runs to lines.size() inclusive, so keys to be added at the very end are still written.
    for (size_t i = 0; i <= lines.size(); ++i) {
        if (i == insertAt)
            for (const std::string& line : added)
                out += line + "\n";
        if (i < lines.size() && lines[i]) out += *lines[i] + "\n";
    }
    return out;
}

Expected<void> SaveConfigurationEntries(const std::filesystem::path& file,
                                        std::span<const ConfigurationEntry> entries) {
    std::string text;
    std::error_code ec;
    // A missing file starts from empty text, so the result is a new file.
    if (std::filesystem::exists(file, ec)) {
        if (Expected<void> read = ReadWholeFile(file, text); !read)
            return Failure{"cannot read " + file.string() + ": " + read.error()};
    }
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec)
        return Failure{"cannot make the folder " + file.parent_path().string() + ": " +
                       ec.message()};
    std::string updated = SetConfigurationEntries(text, entries);
    GError* error = nullptr;
    // CONSISTENT writes a temporary file and renames it over the old one, so no reader sees a
    // half-written file. DURABLE syncs it to disk, and 0600 leaves it readable by its owner only.
    if (!g_file_set_contents_full(
            file.c_str(), updated.data(), gssize(updated.size()),
            GFileSetContentsFlags(G_FILE_SET_CONTENTS_CONSISTENT | G_FILE_SET_CONTENTS_DURABLE),
            0600, &error)) {
        std::string message = "cannot write " + file.string() + ": " + error->message;
        g_error_free(error);
        return Failure{message};
    }
    return {};
}

} // namespace zt::host
