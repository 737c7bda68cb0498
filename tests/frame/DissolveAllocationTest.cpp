// A dissolve from one movie to the next allocates nothing per frame: the old
// picture is taken when the new movie starts, and every frame of the dissolve
// after that only mixes pixels. Counted on the host's thread, as frames run.
#include "AllocationCounter.h"
#include "MovieFixtures.h"
#include "PlaybackOptions.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace zt::test {
namespace {

bool IsMixed(UInt32 p) {
    return (p >> 16 & 0xFF) > 50 && (p & 0xFF) > 50 && (p >> 16 & 0xFF) < 220 && (p & 0xFF) < 220;
}

TEST(DissolveFrames, AllocateNothingOnTheHostsThread) {
    movies::PlaybackOptions saved = movies::GetPlaybackOptions();
    movies::SetPlaybackOptions({movies::PictureFit::fit, 0.6, false});
    const std::string red =
        Fixture("red-4x3.mp4", "--color red --duration 4 --size 160x120 --codec h264 --rate 30");
    const std::string blue =
        Fixture("blue-4x3.mp4", "--color blue --duration 4 --size 160x120 --codec h264 --rate 30");
    MoviePtr first = OpenMovieOrFail(red), second = OpenMovieOrFail(blue);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);

    const int width = 320, height = 180;
    std::vector<UInt32> pixels(size_t(width) * height, 0x00123456);
    Rect bounds{0, 0, SInt16(height), SInt16(width)};
    CGrafPtr port = NewPortOnPixels(reinterpret_cast<Ptr>(pixels.data()), width * 4, &bounds);
    for (Movie m : {first.get(), second.get()}) {
        SetMovieGWorld(m, port, nullptr);
        SetMovieBox(m, &bounds);
    }
    auto centre = [&] { return pixels[size_t(height / 2) * width + width / 2]; };
    auto tick = [] { std::this_thread::sleep_for(std::chrono::milliseconds(16)); };

    StartMovie(first.get());
    for (int i = 0; i < 300 && (centre() >> 16 & 0xFF) < 200; ++i, tick())
        MoviesTask(first.get(), 0);
    StopMovie(first.get());
    StartMovie(second.get()); // takes the old picture and starts a decoder: allocates, once

    long allocations = 0;
    std::string sizes;
    int mixedFrames = 0;
    for (int i = 0; i < 150 && (centre() & 0xFF) < 220; ++i, tick()) {
        StartCountingAllocations();
        MoviesTask(second.get(), 0);
        long counted = StopCountingAllocations();
        if (counted > 0 && sizes.empty()) sizes = CountedAllocationSizes();
        allocations += counted;
        mixedFrames += IsMixed(centre());
    }
    EXPECT_EQ(allocations, 0) << "first sizes: " << sizes
                              << (CountsEveryMalloc() ? "" : " (operator new only)");
    EXPECT_GE(mixedFrames, 5) << "the counted frames did not dissolve";
    // The bars of the 4:3 pictures in the 16:9 port are black once the dissolve is over.
    EXPECT_EQ(pixels[size_t(height / 2) * width + 2], 0u);

    first.reset();
    second.reset();
    DisposePortOnPixels(port);
    movies::SetPlaybackOptions(saved);
}

} // namespace
} // namespace zt::test
