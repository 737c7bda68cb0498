/*
 * Turns the plug-in's registered sizes into limits a window can use, and clamps sizes to them.
 */
#include "WindowLimits.h"

#include <algorithm>

namespace zt::host {
namespace {

// Zero or negative gives the fallback, and anything larger is capped: Side(0, 1) is 1 and
// Side(40000, 1) is 32767.
int Side(int value, int fallback) {
    return value <= 0 ? fallback : std::min(value, WindowLimits::kLargest);
}

} // namespace

WindowLimits WindowLimits::FromRegistration(const PlayerRegisterVisualPluginMessage& registration) {
    WindowLimits limits;
    limits.min = {Side(registration.minWidth, 1), Side(registration.minHeight, 1)};
    // A maximum below the minimum is raised to it: min width 300 and max width 200 give a max of
    // 300.
    limits.max = {std::max(Side(registration.maxWidth, kLargest), limits.min.width),
                  std::max(Side(registration.maxHeight, kLargest), limits.min.height)};
    return limits;
}

WindowSize WindowLimits::Clamp(WindowSize size) const {
    // Limits made by hand may be upside down: the minimum wins.
    return {std::max(std::min(size.width, max.width), min.width),
            std::max(std::min(size.height, max.height), min.height)};
}

} // namespace zt::host
