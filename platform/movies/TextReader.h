// The background reader of movies' text: one low-priority thread that reads
// the text of every movie handed to it, in the order given, so that by the
// time a play list is built the text is there. Movies disposed before their
// turn are skipped; a movie being read when disposed stops early.
#pragma once

#include "MovieRecords.h"

#include <memory>

namespace zt::movies {

// Queues a movie's text for reading (host's thread, when the movie is opened).
void ReadTextInBackground(const std::shared_ptr<MovieText>& text);
// The movie is being disposed (host's thread).
void ForgetTextOf(MovieText& text);
// A queued movie's text was loaded, by the reader or by a search (any thread).
void CountTextRead(MovieText& text);

} // namespace zt::movies
