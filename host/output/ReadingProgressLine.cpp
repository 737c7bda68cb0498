/*
 * Polls the movie service's text-reading progress every quarter second and turns it into one line
 * of text. The text goes to the window whenever it changes. On the stream it is either rewritten
 * in place on a terminal or written as throttled lines elsewhere.
 */
#include "ReadingProgressLine.h"

namespace zt::host {

namespace {
constexpr std::chrono::microseconds kPollEvery{250'000};
constexpr std::chrono::microseconds kLineEvery{1'000'000};

std::string Movies(unsigned count) {
    return std::to_string(count) + (count == 1 ? " movie" : " movies");
}
} // namespace

std::string ReadingProgressText(unsigned done, unsigned total) {
    return "Reading subtitles: " + std::to_string(done) + " of " + Movies(total);
}

ReadingProgressLine::ReadingProgressLine(Sinks sinks, Source source)
    : sinks_(std::move(sinks)), source_(std::move(source)), timer_([this] {
          Poll();
          // The callback rearms the timer a quarter second after each look; the first look is due
          // at once.
          timer_.ArmAt(MonotonicNow() + kPollEvery);
      }) {
    // Movies read before this object existed are not counted in the closing line.
    readWhenLastIdle_ = source_.readSoFar();
    timer_.ArmAt(MonotonicNow());
}

void ReadingProgressLine::Poll() {
    MonotonicTime now = MonotonicNow();
    std::optional<movies::TextProgress> progress = source_.progress();
    std::optional<std::string> text;
    if (progress) text = ReadingProgressText(progress->done, progress->total);
    if (text != shown_ && sinks_.window) sinks_.window(text);
    if (sinks_.stream != nullptr && sinks_.terminal) {
        if (text != shown_) // rewritten in place; erased when done
            *sinks_.stream << '\r' << (text ? "zoetropica: " + *text : std::string()) << "\033[K"
                           << std::flush;
    } else if (sinks_.stream != nullptr && text && text != shown_ &&
               (!shown_ || now - lastWritten_ >= kLineEvery)) {
        *sinks_.stream << "zoetropica: " << *text << '\n' << std::flush;
        lastWritten_ = now;
    }
    // With no reading under way, counts the movies read since the last idle look. For example, 40
    // then and 47 now prints "done, 7 movies", even when reading began and ended between two
    // polls.
    if (!progress) {
        unsigned read = source_.readSoFar();
        if (sinks_.stream != nullptr && !sinks_.terminal && read > readWhenLastIdle_)
            *sinks_.stream << "zoetropica: Reading subtitles: done, "
                           << Movies(read - readWhenLastIdle_) << '\n'
                           << std::flush;
        readWhenLastIdle_ = read;
    }
    shown_ = text;
}

} // namespace zt::host
