// Where the movie service finds a movie's searchable text, and its reading in
// the background: choices a program hands the service before it loads a
// plug-in, and the progress it can show while text is being read.
//
// Every source looks to a search like one more text track of the movie, after
// its own tracks, in this order: subtitle and lyrics files beside the movie,
// its tags, its chapter titles, its file name. A host that sets nothing gets
// the movie's own text tracks only, read at the first search.
#pragma once

#include <chrono>
#include <optional>

namespace zt::movies {

enum TextSource : unsigned {
    kTextFromTracks = 1u << 0, // the movie's own text tracks
    kTextFromFiles = 1u << 1,  // Clip.srt, Clip.en.forced.ass, Clip.vtt, Clip.lrc beside Clip.mp4
    kTextFromTags =
        1u << 2, // title, artist, album, genre, comment, ... of the file and its streams
    kTextFromChapters = 1u << 3, // each chapter's title, at the chapter's start
    kTextFromNames = 1u << 4,    // the file name without its extension, '_' and '.' read as spaces
};
constexpr unsigned kTextFromAll =
    kTextFromTracks | kTextFromFiles | kTextFromTags | kTextFromChapters | kTextFromNames;

struct TextOptions {
    unsigned sources = kTextFromTracks;
    // Read each opened movie's text on a low-priority thread from the moment it
    // is opened, instead of at its first search. Searches give the same answers
    // either way; a search of a movie not read yet reads it (or waits for it).
    bool readInBackground = false;
};

// Host's thread, before movies are opened: movies opened later follow the new options.
void SetTextOptions(const TextOptions& options);
TextOptions CurrentTextOptions();

// Movies whose text is being read in the background: done of total since the
// reading last went idle. nullopt when nothing is waiting to be read. Any thread.
struct TextProgress {
    unsigned done = 0;
    unsigned total = 0;
};
std::optional<TextProgress> TextReadingProgress();
// How many movies' text the background reader has read (or seen read by a
// search) since the process started; it only grows. Any thread.
unsigned TextMoviesReadSoFar();

// Waits until no movie is waiting for its text to be read; false on timeout.
bool WaitForTextReading(std::chrono::milliseconds timeout);

} // namespace zt::movies
