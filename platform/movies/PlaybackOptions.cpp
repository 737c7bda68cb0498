// The playback options: part of the toolbox's own state, set by the program
// before it loads a bundle and read when a movie starts.
#include "PlaybackOptions.h"

#include <cmath>

namespace zt::movies {

namespace {
PlaybackOptions& Current() {
    static PlaybackOptions options;
    return options;
}
} // namespace

void SetPlaybackOptions(const PlaybackOptions& options) {
    PlaybackOptions checked = options;
    // A transition is never negative, and never so long that it stops being one.
    if (!(checked.transitionSeconds > 0)) checked.transitionSeconds = 0;
    checked.transitionSeconds = std::fmin(checked.transitionSeconds, 10.0);
    Current() = checked;
}

PlaybackOptions GetPlaybackOptions() {
    return Current();
}

} // namespace zt::movies
