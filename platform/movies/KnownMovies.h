// What opening a movie file found out, remembered by path, size and
// modification time in one index file of the cache folder
// ($XDG_CACHE_HOME/zoetropica/movies.index), so that showing a folder of
// movies met before opens no file with FFmpeg: a movie is opened with FFmpeg
// when it plays or its text must be read. Files that are no movie are
// remembered too. The index is read once per process, written atomically at
// most every few seconds while it changes, and at exit. Any thread.
#pragma once

#include "Movies.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zt::movies {

struct KnownTrack {
    OSType type = 0;
    int stream = -1;
};

struct KnownMovie {
    bool isMovie = false; // false: FFmpeg cannot open it, or it has no streams
    int64_t durationUs = 0;
    std::vector<KnownTrack> tracks; // the file's own tracks, in track order
};

struct FileIdentity {
    int64_t size = 0;
    int64_t modifiedNs = 0;
};

std::optional<KnownMovie> LookUpKnownMovie(const std::string& path, const FileIdentity& identity);
void RememberMovie(const std::string& path, const FileIdentity& identity, const KnownMovie& movie);
// Writes the index now if it changed (tests, and before a process ends abruptly).
void SaveKnownMovies();
// Forgets every movie, in memory and on disk (benchmarks of a first showing).
void ForgetKnownMovies();

} // namespace zt::movies
