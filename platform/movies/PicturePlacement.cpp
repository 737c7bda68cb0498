/*
 * Works out where a source picture lands in a box and which source rectangle is shown. Stretch
 * maps the whole source onto the whole box. Fit narrows one side of the box to keep the shape as
 * shown, then centres it. Fill keeps the whole box and crops the source evenly instead.
 */
#include "PicturePlacement.h"

#include <algorithm>
#include <cmath>

namespace zt::movies {

namespace {

int RoundedWithin(double value, int low, int high) {
    return std::clamp(int(std::lround(value)), low, high);
}

} // namespace

PicturePlacement PlacePicture(PictureFit fit, int sourceWidth, int sourceHeight, double pixelAspect,
                              int boxWidth, int boxHeight) {
    if (sourceWidth <= 0 || sourceHeight <= 0 || boxWidth <= 0 || boxHeight <= 0) return {};
    PicturePlacement place{0, 0, boxWidth, boxHeight, 0, 0, sourceWidth, sourceHeight};
    if (fit == PictureFit::stretch) return place;

    // The negated comparison also catches NaN, so a NaN, zero, negative or infinite aspect is
    // treated as square pixels.
    if (!(pixelAspect > 0) || !std::isfinite(pixelAspect)) pixelAspect = 1;
    const double shape = sourceWidth * pixelAspect / sourceHeight; // width over height, as shown
    const double boxShape = double(boxWidth) / boxHeight;
    const bool boxWider = boxShape > shape;
    if (fit == PictureFit::fit) {
        // Example: 1920x1080 square pixels (shape 1.78) into 800x600 (shape 1.33). The box is
        // narrower, so height = round(800 / 1.78) = 450 and top = (600 - 450) / 2 = 75.
        if (boxWider)
            place.width = RoundedWithin(boxHeight * shape, 1, boxWidth);
        else
            place.height = RoundedWithin(boxWidth / shape, 1, boxHeight);
        place.left = (boxWidth - place.width) / 2;
        place.top = (boxHeight - place.height) / 2;
        return place;
    }
    // fill: the whole box, the source's overflow cut off evenly on both sides.
    if (boxWider) {
        place.cropHeight = RoundedWithin(sourceHeight * shape / boxShape, 1, sourceHeight);
        place.cropTop = (sourceHeight - place.cropHeight) / 2 & ~1;
    } else {
        // The same example filled: cropWidth = round(1920 * 1.33 / 1.78) = 1440 and cropLeft =
        // (1920 - 1440) / 2 = 240, which is already even.
        place.cropWidth = RoundedWithin(sourceWidth * boxShape / shape, 1, sourceWidth);
        place.cropLeft = (sourceWidth - place.cropWidth) / 2 & ~1;
    }
    return place;
}

} // namespace zt::movies
