/*
 * Parses a song script line by line. Lines that are blank or hold only a comment are skipped.
 * Every other line is split into a time, an event name and, for play and change, four
 * '|'-separated fields, and its time is checked against the previous event's. The first bad line,
 * or a time that goes backwards, clears every event parsed so far and leaves only the error with
 * its 1-based line number, so a script is used whole or not at all.
 */
#include "SongScript.h"

#include <array>
#include <charconv>
#include <cmath>
#include <utility>

#include "Expected.h"
#include "Utf8.h"

namespace zt::host {
namespace {

bool IsBlank(char c) {
    // '\n' is absent because lines are already split at it; '\r' is present so lines ending in
    // "\r\n" parse.
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The line without its comment: a '#' at the start or after a blank.
std::string_view WithoutComment(std::string_view line) {
    for (size_t i = 0; i < line.size(); ++i) {
        // Only the character just before '#' decides: in "a|#b" the '#' follows '|', not a blank,
        // so it stays in the text.
        if (line[i] == '#' && (i == 0 || IsBlank(line[i - 1]))) return line.substr(0, i);
    }
    return line;
}

// Splits off the first word, which ends at a blank or (for the event before
// its song fields) at a '|'.
std::string_view NextWord(std::string_view& rest) {
    rest = Trim(rest);
    size_t end = 0;
    // Stopping at '|' splits "play|Rock|..." into the event word and its fields even with no blank
    // between them.
    while (end < rest.size() && !IsBlank(rest[end]) && rest[end] != '|')
        ++end;
    std::string_view word = rest.substr(0, end);
    rest = Trim(rest.substr(end));
    return word;
}

std::optional<SongEventKind> EventNamed(std::string_view word) {
    static constexpr std::array<std::pair<std::string_view, SongEventKind>, 5> kEvents{{
        {"play", SongEventKind::Play},
        {"change", SongEventKind::Change},
        {"pause", SongEventKind::Pause},
        {"resume", SongEventKind::Resume},
        {"stop", SongEventKind::Stop},
    }};
    for (const auto& [name, kind] : kEvents)
        if (name == word) return kind;
    return std::nullopt;
}

std::string Quoted(std::string_view text) {
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted.append(1, '"').append(text).append(1, '"');
    return quoted;
}

// True for a line without an event: blank, or a comment alone.
bool HoldsNoEvent(std::string_view line) {
    // A line that is not valid UTF-8 never counts as empty here, so ParseLine gets it and reports
    // it.
    return IsValidUtf8(line) && Trim(WithoutComment(line)).empty();
}

// The event of a line that holds one (see HoldsNoEvent), or why it is not one.
Expected<SongEvent> ParseLine(std::string_view line) {
    if (!IsValidUtf8(line)) return Failure{"the line is not valid UTF-8"};
    std::string_view rest = Trim(WithoutComment(line));

    std::string_view timeWord = NextWord(rest);
    double seconds = 0;
    // The whole word must be consumed, so "1.5s" fails because parsing stops before 's';
    // from_chars also accepts "inf" and "nan", which the isfinite test rejects.
    auto [end, ec] = std::from_chars(timeWord.data(), timeWord.data() + timeWord.size(), seconds);
    if (ec != std::errc() || end != timeWord.data() + timeWord.size() || !std::isfinite(seconds))
        return Failure{Quoted(timeWord) + " is not a time in seconds"};
    if (seconds < 0) return Failure{"the time " + std::string(timeWord) + " is negative"};
    if (seconds > kMaxScriptSeconds)
        return Failure{"the time " + std::string(timeWord) +
                       " is too late (at most 1000000 seconds)"};

    std::string_view eventWord = NextWord(rest);
    if (eventWord.empty()) return Failure{"the event is missing after the time"};
    std::optional<SongEventKind> kind = EventNamed(eventWord);
    if (!kind)
        return Failure{"unknown event " + Quoted(eventWord) +
                       " (expected play, change, pause, resume or stop)"};

    SongEvent event;
    // Rounds to the nearest microsecond: 0.05 becomes 50000 microseconds, even if the product
    // lands a hair above or below.
    event.at = std::chrono::microseconds(std::llround(seconds * 1e6));
    event.kind = *kind;
    bool takesSong = *kind == SongEventKind::Play || *kind == SongEventKind::Change;
    if (!takesSong) {
        if (!rest.empty())
            return Failure{std::string(eventWord) + " takes no song fields, found " + Quoted(rest)};
        return event;
    }

    std::vector<std::string_view> fields;
    // Yields one field more than there are '|' characters: "Rock | A | | T" gives four, the third
    // empty; a fifth '|' gives five and fails the count below.
    for (size_t start = 0;;) {
        size_t bar = rest.find('|', start);
        fields.push_back(
            Trim(rest.substr(start, bar == std::string_view::npos ? bar : bar - start)));
        if (bar == std::string_view::npos) break;
        start = bar + 1;
    }
    // Text with no fields still leaves one empty field from the loop, so the message reports that
    // case as 0, not 1.
    if (rest.empty() || fields.size() != 4) {
        return Failure{std::string(eventWord) +
                       " needs four song fields, GENRE | ARTIST | ALBUM | TITLE; found " +
                       std::to_string(rest.empty() ? 0 : fields.size())};
    }
    event.song = Song{std::string(fields[0]), std::string(fields[1]), std::string(fields[2]),
                      std::string(fields[3])};
    return event;
}

// Seconds as a person writes them: 12, 12.5, 0.05.
std::string SecondsText(std::chrono::microseconds t) {
    // to_string writes six decimals: 12500000 microseconds gives "12.500000", trimmed to "12.5";
    // 12000000 gives "12.", trimmed to "12".
    std::string text = std::to_string(double(t.count()) / 1e6);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
    return text;
}

} // namespace

SongScript ParseSongScript(std::string_view text) {
    SongScript script;
    int lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        size_t newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        // A final line without '\n' takes the rest of the text; a trailing '\n' ends the loop
        // without an extra empty line.
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);

        if (HoldsNoEvent(line)) continue;
        Expected<SongEvent> event = ParseLine(line);
        if (!event) {
            script.events.clear();
            script.error = SongScriptError{lineNumber, event.error()};
            return script;
        }
        // Equal times are allowed; only a strictly earlier time fails.
        if (!script.events.empty() && event->at < script.events.back().at) {
            std::string message = "the time " + SecondsText(event->at) +
                                  " comes before the previous event's time " +
                                  SecondsText(script.events.back().at);
            script.events.clear();
            script.error = SongScriptError{lineNumber, std::move(message)};
            return script;
        }
        script.events.push_back(std::move(event.value()));
    }
    return script;
}

const char* SongEventName(SongEventKind kind) {
    switch (kind) {
    case SongEventKind::Play:
        return "play";
    case SongEventKind::Change:
        return "change";
    case SongEventKind::Pause:
        return "pause";
    case SongEventKind::Resume:
        return "resume";
    case SongEventKind::Stop:
        return "stop";
    }
    // Reached only for a value outside the five enumerators, such as one cast from an integer.
    return "?";
}

} // namespace zt::host
