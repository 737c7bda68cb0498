// The song's title over the frame: drawn only inside the frame and the port,
// put back exactly, shown for a few seconds with fades, and frames that
// allocate nothing once the song's caption is laid out.
#include "AllocationCounter.h"
#include "SongTitleOverlay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace {

using zt::host::Song;
using zt::host::SongTitleOverlay;
using Micros = std::chrono::microseconds;
using namespace std::chrono_literals;

// Every field of the song is filled, so the caption has text to lay out.
const Song kSong{"Rock", "The Loud Ones", "Thunder Road", "Anthem of the Long Night Drive"};

// A 32-bit port over the middle of a larger picture: the guard border around
// it lies outside the port, and must never change.
struct GuardedPort {
    // Width in pixels of the border on each of the four sides of the port.
    static constexpr int kGuard = 8;
    GuardedPort(int width, int height)
        : width(width), height(height), stride(width + 2 * kGuard),
          pixels(size_t(stride) * size_t(height + 2 * kGuard)) {
        // Every pixel, border included, gets a value that changes from one pixel to the next, with
        // the top byte cleared. A pixel the overlay writes is therefore unlikely to keep its old
        // value unnoticed.
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = uint32_t(i * 2654435761u) & 0x00FFFFFF;
        // QuickDraw order is top, left, bottom, right, so the port is height rows by width
        // columns.
        Rect bounds{0, 0, SInt16(height), SInt16(width)};
        // The port begins kGuard rows and kGuard columns into the picture and steps a whole
        // picture row, stride × 4 bytes, per row. Drawing past its edges would land in the border;
        // for 320 × 180, stride is 336.
        port = NewPortOnPixels(reinterpret_cast<Ptr>(&pixels[size_t(kGuard) * stride + kGuard]),
                               stride * 4, &bounds);
    }
    // The port is built over pixels, so it is disposed before the vector goes. Copying is deleted
    // because a copy's vector would not be the memory the port draws on.
    ~GuardedPort() { DisposePortOnPixels(port); }
    GuardedPort(const GuardedPort&) = delete;
    GuardedPort& operator=(const GuardedPort&) = delete;

    // Whether the picture's pixel at port coordinates (x, y) lies in rect.
    static bool Inside(const Rect& rect, int x, int y) {
        // Right and bottom are excluded, as in QuickDraw rects, so an empty rect contains no
        // pixel.
        return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
    }

    // stride is the picture's row length in pixels, border included.
    int width, height, stride;
    std::vector<uint32_t> pixels;
    CGrafPtr port = nullptr;
};

TEST(TitleOverlay, DrawsOnlyInsideTheFrameAndThePortAndPutsTheFrameBack) {
    const struct {
        const char* name;
        Rect frame;
        bool expectCaption;
    } cases[] = {
        {"the whole port", Rect{0, 0, 180, 320}, true},
        {"a frame inside the port", Rect{30, 40, 150, 280}, true},
        {"a frame larger than the port", Rect{-40, -60, 230, 400}, true},
        {"a frame too small for any text", Rect{10, 10, 30, 34}, false},
        {"an empty frame", Rect{50, 50, 50, 50}, false},
    };
    // Each case gets a fresh picture and overlay, so nothing drawn in one case can show in the
    // next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GuardedPort screen(320, 180);
        const std::vector<uint32_t> original = screen.pixels;
        SongTitleOverlay overlay;
        // The song changes at 0 and is drawn one second later, a time the next test's table has at
        // full opacity.
        overlay.SongChanged(kSong, c.frame, 0us);
        overlay.DrawOver(screen.port, c.frame, 1s);

        int changed = 0, changedOutside = 0;
        // Walks the whole picture in port coordinates, border included, so changes in the border
        // are caught as outside.
        for (int y = -GuardedPort::kGuard; y < screen.height + GuardedPort::kGuard; ++y) {
            for (int x = -GuardedPort::kGuard; x < screen.width + GuardedPort::kGuard; ++x) {
                size_t i = size_t(y + GuardedPort::kGuard) * size_t(screen.stride) +
                           size_t(x + GuardedPort::kGuard);
                if (screen.pixels[i] == original[i]) continue;
                ++changed;
                bool inPort = x >= 0 && y >= 0 && x < screen.width && y < screen.height;
                // A changed pixel counts as outside when it lies beyond the port or beyond the
                // frame; for the frame larger than the port, only the port itself may change.
                changedOutside += !(inPort && GuardedPort::Inside(c.frame, x, y));
            }
        }
        EXPECT_EQ(changedOutside, 0);
        // More than 500 changed pixels is taken as a drawn caption; the two small frames must stay
        // at or below it.
        EXPECT_EQ(changed > 500, c.expectCaption) << changed << " pixels changed";

        // Restore must return every pixel DrawOver changed to its value from before.
        overlay.Restore(screen.port);
        EXPECT_EQ(screen.pixels, original) << "the frame's own pixels are put back";
    }
}

TEST(TitleOverlay, ShowsForAFewSecondsWithFadesAndGoesWhenTheSongStops) {
    const Rect frame{0, 0, 180, 320};
    SongTitleOverlay overlay;
    EXPECT_EQ(overlay.OpacityAt(1s), 0) << "no song yet";
    overlay.SongChanged(kSong, frame, 10s);
    // Time and expected opacity, 256 being full: hidden when the song changes, half in at 10.15 s,
    // full from 11 s to 13.2 s, half out at 13.65 s, gone from 14 s.
    const std::pair<Micros, int> opacities[] = {
        {9s, 0},         {10s, 0},        {10'150ms, 128}, {11s, 256},
        {13'200ms, 256}, {13'650ms, 128}, {14s, 0},        {20s, 0},
    };
    // The tolerance of 2 allows for rounding in the fades.
    for (auto [at, expected] : opacities)
        EXPECT_NEAR(overlay.OpacityAt(at), expected, 2) << at.count();

    // Reported again at 12 s, the same song keeps its 10 s start, so 13.65 s is still half faded
    // out.
    overlay.SongChanged(kSong, frame, 12s);
    EXPECT_NEAR(overlay.OpacityAt(13'650ms), 128, 2) << "the same song showing goes on, not again";
    // After a stop nothing shows, even at a time inside the earlier showing.
    overlay.SongStopped();
    EXPECT_EQ(overlay.OpacityAt(11s), 0);
    overlay.SongChanged(Song{"Jazz", "", "", ""}, frame, 30s);
    EXPECT_EQ(overlay.OpacityAt(31s), 0) << "a song without title and artist shows nothing";
    overlay.SongChanged(Song{"", "Only An Artist", "", ""}, frame, 40s);
    EXPECT_EQ(overlay.OpacityAt(41s), 256);
}

TEST(TitleOverlay, FramesAllocateNothingOnceTheCaptionIsLaidOut) {
    GuardedPort screen(640, 360);
    const Rect frame{0, 0, 360, 640};
    SongTitleOverlay overlay;
    overlay.SongChanged(kSong, frame, 0us); // lays the caption out: allocates
    zt::test::StartCountingAllocations();
    // 120 frames 40 ms apart span 0 to 4.76 s, past the 4 s showing traced above, so fade in,
    // full, fade out and gone are all drawn with the counter on.
    for (int i = 0; i < 120; ++i) { // fading in, shown, fading out, gone
        overlay.Restore(screen.port);
        overlay.DrawOver(screen.port, frame, Micros(i * 40'000));
    }
    long counted = zt::test::StopCountingAllocations();
    EXPECT_EQ(counted, 0) << zt::test::CountedAllocationSizes();
}

} // namespace
