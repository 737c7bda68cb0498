// The text samples of one text track, ready for search: each sample's plain
// text and its folded text, laid end to end (each followed by a NUL byte) in
// two buffers, so one memmem scans a whole track. Immutable once loaded.
#pragma once

#include "Movies.h"

#include <string>
#include <vector>

namespace zt::movies {

// A text track's slot names where its samples come from: a stream of the movie
// file (0 and up), or one of these sources beside the file's own streams.
enum : int {
    kSidecarFilesSlot = -2, // subtitle and lyrics files beside the movie
    kTagsSlot = -3,         // the file's and its streams' tags, each a sample at 0
    kChaptersSlot = -4,     // chapter titles, each at its chapter's start
    kNameSlot = -5,         // the file name, one sample at 0
};

struct TextSample {
    TimeValue start = 0;    // milliseconds from the movie's start
    TimeValue duration = 0; // milliseconds
    UInt32 plainOffset = 0; // where the sample's text starts in TrackText::plain
    UInt32 foldedOffset = 0;
};

struct TrackText {
    int streamIndex = -1;
    std::vector<TextSample> samples; // by start time
    std::string plain;
    std::string folded;

    // Adds a sample whose plain text is not empty (callers drop empty ones).
    void Add(TimeValue start, TimeValue duration, const std::string& text,
             const std::string& foldedText);
    // Adds a sample of plain text (cleaned, trimmed), folding it; empty text is dropped.
    void AddText(TimeValue start, TimeValue duration, const std::string& text);
    // Puts the samples in time order (stable: samples of one time keep their order).
    void SortByStart();
};

} // namespace zt::movies
