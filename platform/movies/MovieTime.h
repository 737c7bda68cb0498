// Movie time: TimeValues count milliseconds (every movie and media has the time
// scale 1000); inside, times are microseconds from the movie's origin, the
// start time of its earliest stream, so every movie starts at 0.
#pragma once

#include "Movies.h"

#include <algorithm>
#include <cstdint>

extern "C" {
#include <libavformat/avformat.h>
}

namespace zt::movies {

constexpr TimeValue kTimeScale = 1000;

inline TimeValue UsToTimeValue(int64_t us) {
    int64_t ms = us / 1000;
    return TimeValue(std::clamp<int64_t>(ms, INT32_MIN + 1, INT32_MAX));
}

inline int64_t TimeValueToUs(TimeValue t) {
    return int64_t(t) * 1000;
}

// A stream's time in microseconds. A time 64 bits of microseconds cannot hold
// (a damaged or hostile file; av_rescale_q gives INT64_MIN for it) is held at
// 2^62 on its own side, so that it keeps its sign and an origin can still be
// taken from it.
inline int64_t StreamTimeToUs(int64_t time, AVRational timeBase) {
    constexpr int64_t kFarthest = int64_t(1) << 62;
    int64_t us = av_rescale_q(time, timeBase, AV_TIME_BASE_Q);
    if (us == INT64_MIN) return time < 0 ? -kFarthest : kFarthest;
    return std::clamp(us, -kFarthest, kFarthest);
}

inline int64_t MovieOriginUs(const AVFormatContext* format) {
    return format->start_time != AV_NOPTS_VALUE ? format->start_time : 0;
}

} // namespace zt::movies
