// Where a picture goes in its movie box, and which part of it is shown, for
// each way of fitting it (see PlaybackOptions.h).
#pragma once

#include "PlaybackOptions.h"

namespace zt::movies {

struct PicturePlacement {
    // The picture's rectangle inside the box, relative to the box's top-left.
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    // The part of the source picture that is shown, in source pixels.
    int cropLeft = 0;
    int cropTop = 0;
    int cropWidth = 0;
    int cropHeight = 0;

    bool operator==(const PicturePlacement&) const = default;
};

// sourceWidth x sourceHeight pixels, each pixelAspect times as wide as tall
// (0 or less: square), into a box of boxWidth x boxHeight. The picture never
// leaves the box and is at least one pixel either way (an empty box or source
// gives an empty placement); crop offsets are even, so chroma planes stay aligned.
PicturePlacement PlacePicture(PictureFit fit, int sourceWidth, int sourceHeight, double pixelAspect,
                              int boxWidth, int boxHeight);

} // namespace zt::movies
