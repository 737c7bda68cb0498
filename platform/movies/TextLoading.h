// Reading the text of a movie, one TrackText per text slot (a stream of the
// file, or one of the sources beside its streams: sidecar files, tags,
// chapters, the name): from the on-disk cache when it holds them for this file
// (and its sidecar files) as they are now, else from the files (only the text
// streams' packets are read; in Matroska that means the whole file), after
// which the cache is written.
#pragma once

#include "TrackText.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zt::movies {

// One TrackText per slot asked for, in that order; nullopt when the file
// cannot be read (it vanished or changed into something else), or when `stop`
// answered true while reading (nothing is cached then).
using StopAsking = std::function<bool()>; // empty: never stop
std::optional<std::vector<TrackText>>
LoadTextTracks(const std::string& path, const std::vector<int>& slots, const StopAsking& stop = {});

// The same, straight from the files, without the cache.
std::optional<std::vector<TrackText>> ReadTextTracksFromFile(const std::string& path,
                                                             const std::vector<int>& slots,
                                                             const StopAsking& stop = {});

} // namespace zt::movies
