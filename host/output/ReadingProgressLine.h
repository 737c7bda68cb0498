// While the movie service reads movies' text in the background, a line that
// says how far it is ("Reading subtitles: 120 of 500 movies"): handed to the
// window to draw over the frame, and written to standard error when offscreen
// or on a terminal. On a terminal it is rewritten in place and erased when
// done; otherwise it is one line per change (at most one a second) and a last
// line when done, also for reading that began and ended between two looks.
// Host's thread, polled on the main loop.
#pragma once

#include "DeadlineTimer.h"
#include "MovieText.h"

#include <functional>
#include <optional>
#include <ostream>
#include <string>

namespace zt::host {

// The words for a progress of done of total movies.
std::string ReadingProgressText(unsigned done, unsigned total);

class ReadingProgressLine {
  public:
    struct Sinks {
        std::function<void(const std::optional<std::string>&)> window; // null: no window
        std::ostream* stream = nullptr;                                // null: no stream line
        bool terminal = false;                                         // the stream is a terminal
    };
    // Where the progress comes from: the movie service, or a test's script.
    struct Source {
        std::function<std::optional<movies::TextProgress>()> progress = movies::TextReadingProgress;
        std::function<unsigned()> readSoFar = movies::TextMoviesReadSoFar;
    };
    ReadingProgressLine(Sinks sinks, Source source);
    explicit ReadingProgressLine(Sinks sinks) : ReadingProgressLine(std::move(sinks), Source()) {}
    ReadingProgressLine(const ReadingProgressLine&) = delete;
    ReadingProgressLine& operator=(const ReadingProgressLine&) = delete;

    // One look at the progress (the timer's; tests call it directly).
    void Poll();

  private:
    Sinks sinks_;
    Source source_;
    DeadlineTimer timer_;
    std::optional<std::string> shown_;
    unsigned readWhenLastIdle_ = 0;
    MonotonicTime lastWritten_{0};
};

} // namespace zt::host
