// Getting to know a folder's movies before a plug-in shows it: every file the
// movie service has not met (or that changed since) is opened once with
// FFmpeg and what it is remembered, so that the plug-in's own opening of the
// folder afterwards reads no movie file. Done in steps of a bounded time on
// the host's thread, between which its main loop keeps the window alive.
#pragma once

#include "Files.h"

#include <chrono>
#include <vector>

namespace zt::movies {

class FolderLearner {
  public:
    // Lists the folder's items, as the plug-in will read them (nothing when
    // the folder cannot be read).
    explicit FolderLearner(const FSRef& folder);
    // Opens items until they are all done or the time is up; true when all are done.
    bool Step(std::chrono::microseconds budget);
    unsigned done() const { return unsigned(next_); }
    unsigned total() const { return unsigned(items_.size()); }

  private:
    std::vector<FSSpec> items_;
    size_t next_ = 0;
};

} // namespace zt::movies
