// What playback tests share: a port over the test's own pixels with a guard
// ring, colour checks, and servicing a movie as frames do.
#pragma once

#include "Movies.h"
#include "PlaybackOptions.h"

#include <chrono>
#include <thread>
#include <vector>

namespace zt::test {

using Clock = std::chrono::steady_clock;

// A 32-bit port over the test's own pixels with a guard ring around them.
class PixelPort {
  public:
    static constexpr UInt32 kGuard = 0xA5C3E1F0;
    static constexpr UInt32 kBackground = 0x00123456;
    static constexpr int kMargin = 4;

    PixelPort(int width, int height)
        : width_(width), height_(height), stride_(width + 2 * kMargin),
          pixels_(size_t(stride_) * size_t(height + 2 * kMargin), kGuard) {
        for (int v = 0; v < height; ++v)
            for (int h = 0; h < width; ++h)
                pixels_[Index(h, v)] = kBackground;
        Rect bounds{0, 0, SInt16(height), SInt16(width)};
        port_ = NewPortOnPixels(reinterpret_cast<Ptr>(&pixels_[Index(0, 0)]), stride_ * 4, &bounds);
    }
    ~PixelPort() { DisposePortOnPixels(port_); }
    PixelPort(const PixelPort&) = delete;
    PixelPort& operator=(const PixelPort&) = delete;

    CGrafPtr port() const { return port_; }
    UInt32 At(int h, int v) const { return pixels_[Index(h, v)]; }
    bool GuardIntact() const {
        for (int v = -kMargin; v < height_ + kMargin; ++v)
            for (int h = -kMargin; h < width_ + kMargin; ++h)
                if ((h < 0 || v < 0 || h >= width_ || v >= height_) && At(h, v) != kGuard)
                    return false;
        return true;
    }

  private:
    size_t Index(int h, int v) const {
        return size_t(v + kMargin) * size_t(stride_) + size_t(h + kMargin);
    }
    int width_, height_, stride_;
    std::vector<UInt32> pixels_;
    CGrafPtr port_ = nullptr;
};

inline bool IsReddish(UInt32 p) {
    return (p >> 16 & 0xFF) > 200 && (p >> 8 & 0xFF) < 60 && (p & 0xFF) < 60 && (p >> 24) == 0;
}
inline bool IsBluish(UInt32 p) {
    return (p & 0xFF) > 200 && (p >> 16 & 0xFF) < 60 && (p >> 8 & 0xFF) < 60;
}

// Services the movie as frames do (every 10 ms) until the condition holds or the time is up.
template <typename Condition>
bool PlayUntil(Movie movie, Condition done, std::chrono::milliseconds limit) {
    auto end = Clock::now() + limit;
    while (Clock::now() < end) {
        MoviesTask(movie, 0);
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Playback options for one test; the previous ones come back at its end.
class ScopedPlaybackOptions {
  public:
    explicit ScopedPlaybackOptions(const movies::PlaybackOptions& options)
        : saved_(movies::GetPlaybackOptions()) {
        movies::SetPlaybackOptions(options);
    }
    ~ScopedPlaybackOptions() { movies::SetPlaybackOptions(saved_); }
    ScopedPlaybackOptions(const ScopedPlaybackOptions&) = delete;
    ScopedPlaybackOptions& operator=(const ScopedPlaybackOptions&) = delete;

  private:
    movies::PlaybackOptions saved_;
};

} // namespace zt::test
