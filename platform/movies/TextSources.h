// The text of a movie beyond its own text tracks: subtitle and lyrics files
// beside it, its tags, its chapter titles and its file name, each made into the
// samples of one text track.
#pragma once

#include "TrackText.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

namespace zt::movies {

struct SidecarFile {
    std::string path;
    int64_t size = 0;
    int64_t modifiedNs = 0;
};

// The subtitle and lyrics files beside the movie at moviePath, by name: the
// movie's name without its extension, then optionally language and flag parts
// ("en", "pt-BR", "forced", "sdh"), then .srt, .ass, .ssa, .vtt or .lrc
// (any letter case). In name order; empty when the folder cannot be read.
std::vector<SidecarFile> FindSidecarFiles(const std::string& moviePath);

// What identifies the files as they are now (names, sizes, modification times).
std::string SidecarSignature(const std::vector<SidecarFile>& files);

// Every timed line of every file, in time order; the files' own tags (an LRC
// file's [ar:] and [ti:]) at time 0. Text in UTF-8, UTF-16 with a byte-order
// mark or a legacy 8-bit encoding; markup and timing lines dropped. A file that
// cannot be read adds nothing.
TrackText ReadSidecarFiles(const std::vector<SidecarFile>& files);

// The text-like tags (title, artist, album artist, album, genre, composer,
// performer, comment, description, synopsis, show, keywords, lyrics, ...) of
// the file and of each of its streams, any letter case, each value once, as
// samples at time 0 lasting the movie.
TrackText ReadTags(const AVFormatContext* format, TimeValue movieDuration);

// Each chapter's title as a sample from the chapter's start to its end.
TrackText ReadChapters(const AVFormatContext* format);

// The file name without its extension, '_' and '.' read as spaces, at time 0.
TrackText ReadName(const std::string& moviePath, TimeValue movieDuration);

} // namespace zt::movies
