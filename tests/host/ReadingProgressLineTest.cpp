// The progress line of reading movies' text: it appears with the counts, is
// rewritten as they change, and ends with the reading, in the window, on a
// terminal (in place, then erased) and in a log (lines, then a last one).
#include "ReadingProgressLine.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace zt::host {
namespace {

using movies::TextProgress;

struct Step {
    std::optional<TextProgress> progress;
    unsigned readSoFar;
};

struct Outcome {
    std::string stream;
    std::vector<std::optional<std::string>> window;
};

Outcome Play(const std::vector<Step>& steps, bool terminal, unsigned readBefore = 0) {
    Outcome outcome;
    std::ostringstream stream;
    size_t at = 0;
    unsigned readSoFar = readBefore;
    ReadingProgressLine::Source source{
        [&]() -> std::optional<TextProgress> { return steps[at].progress; },
        [&] { return readSoFar; }};
    ReadingProgressLine line(
        {[&](const std::optional<std::string>& text) { outcome.window.push_back(text); }, &stream,
         terminal},
        source);
    for (at = 0; at < steps.size(); ++at) {
        readSoFar = steps[at].readSoFar;
        line.Poll();
    }
    outcome.stream = stream.str();
    return outcome;
}

TEST(ReadingProgressLine, AppearsFollowsTheCountsAndEnds) {
    const std::vector<Step> steps = {{std::nullopt, 0},
                                     {TextProgress{0, 500}, 0},
                                     {TextProgress{120, 500}, 120},
                                     {TextProgress{120, 500}, 120},
                                     {std::nullopt, 500},
                                     {std::nullopt, 500}};
    Outcome log = Play(steps, false);
    // A line when it starts (changes within a second are not repeated) and a last one.
    EXPECT_EQ(log.stream, "zoetropica: Reading subtitles: 0 of 500 movies\n"
                          "zoetropica: Reading subtitles: done, 500 movies\n");
    std::vector<std::optional<std::string>> window = {
        "Reading subtitles: 0 of 500 movies", "Reading subtitles: 120 of 500 movies", std::nullopt};
    EXPECT_EQ(log.window, window);

    Outcome terminal = Play(steps, true);
    EXPECT_EQ(terminal.stream, "\rzoetropica: Reading subtitles: 0 of 500 movies\033[K"
                               "\rzoetropica: Reading subtitles: 120 of 500 movies\033[K"
                               "\r\033[K");
    EXPECT_EQ(terminal.window, window);
}

TEST(ReadingProgressLine, ReadingBetweenTwoLooksStillEndsWithALineAndNothingWhenIdle) {
    Outcome between = Play({{std::nullopt, 7}, {std::nullopt, 10}, {std::nullopt, 10}}, false, 7);
    EXPECT_EQ(between.stream, "zoetropica: Reading subtitles: done, 3 movies\n");
    EXPECT_TRUE(between.window.empty());

    Outcome idle = Play({{std::nullopt, 4}, {std::nullopt, 4}}, true, 4);
    EXPECT_EQ(idle.stream, "");
    EXPECT_TRUE(idle.window.empty());
}

} // namespace
} // namespace zt::host
