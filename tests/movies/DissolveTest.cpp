// The dissolve when one movie follows another at the same box of a port: the
// old picture gives way to the new one over the transition's length, nothing
// is drawn outside the box or the port, and anything else is a cut.
#include "MovieFixtures.h"
#include "PlaybackSupport.h"

#include <string>

namespace zt::test {
namespace {

using movies::PictureFit;

// True when both the byte in bits 16 to 23 and the lowest byte lie strictly between 50 and 220, as
// in a blend of the two fixtures' colors rather than either one alone.
bool IsMixed(UInt32 p) {
    return (p >> 16 & 0xFF) > 50 && (p & 0xFF) > 50 && (p >> 16 & 0xFF) < 220 && (p & 0xFF) < 220;
}

TEST(Dissolve, TheOldPictureGivesWayToTheNewOneInsideThePortOnly) {
    const std::string red = Fixture("red-long.mp4", "--color red --duration 5 --size 32x24");
    const std::string blue = Fixture("blue-long.mp4", "--color blue --duration 5 --size 32x24");
    // A transition length of 0.4 here, and the checks below expect the blend to last at least 300
    // ms.
    ScopedPlaybackOptions options({PictureFit::stretch, 0.4, false});
    // The port is 40 pixels wide and 30 high, so the box covers columns 10 to 39 and rows 0 to 25
    // of it.
    PixelPort port(40, 30);
    const Rect box{-6, 10, 26, 50}; // sticks out above and to the right of the port
    MoviePtr first = OpenMovieOrFail(red), second = OpenMovieOrFail(blue);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    for (Movie m : {first.get(), second.get()}) {
        SetMovieGWorld(m, port.port(), nullptr);
        SetMovieBox(m, &box);
    }
    StartMovie(first.get());
    ASSERT_TRUE(PlayUntil(
        first.get(), [&] { return IsReddish(port.At(20, 10)); }, std::chrono::seconds(5)));
    StopMovie(first.get());

    // The second movie starts on the same port and box right after the first stopped, which is the
    // situation a dissolve needs.
    StartMovie(second.get());
    auto start = Clock::now();
    int mixed = 0;
    bool outsideTouched = false;
    ASSERT_TRUE(PlayUntil(
        second.get(),
        [&] {
            UInt32 p = port.At(20, 10);
            mixed += IsMixed(p);
            // Columns 0 to 9 lie left of the box and row 29 lies below it, so any change there
            // means drawing outside the box.
            for (int v = 0; v < 30; ++v)
                for (int h = 0; h < 10; ++h)
                    outsideTouched |= port.At(h, v) != PixelPort::kBackground;
            for (int h = 10; h < 40; ++h)
                outsideTouched |= port.At(h, 29) != PixelPort::kBackground;
            return IsBluish(p);
        },
        std::chrono::seconds(5)));
    EXPECT_GE(mixed, 3) << "the pictures were not mixed on the way";
    // Reaching blue no sooner than 300 ms after the start rules out a cut.
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(300));
    EXPECT_FALSE(outsideTouched);
    EXPECT_TRUE(port.GuardIntact());
    // After the dissolve the new movie alone is there, everywhere in the box.
    PlayUntil(
        second.get(), [&] { return Clock::now() - start > std::chrono::milliseconds(700); },
        std::chrono::seconds(2));
    EXPECT_TRUE(IsBluish(port.At(20, 10)));
    // These are the top-left and bottom-right pixels of the part of the box that lies inside the
    // port.
    EXPECT_TRUE(IsBluish(port.At(10, 0)));
    EXPECT_TRUE(IsBluish(port.At(39, 25)));
}

TEST(Dissolve, CutsWhenThereIsNothingToDissolveFrom) {
    const std::string red = Fixture("red-long.mp4", "--color red --duration 5 --size 32x24");
    const std::string blue = Fixture("blue-long.mp4", "--color blue --duration 5 --size 32x24");
    struct Case {
        const char* name;
        double transition;
        Rect secondBox;
        bool sameMovie;
    };
    // Each case changes one thing from the dissolve above: no transition, a right edge two pixels
    // short, or the first movie itself rewound and restarted.
    const Case cases[] = {
        {"no transition", 0, Rect{0, 0, 30, 40}, false},
        {"another box", 0.5, Rect{0, 0, 30, 38}, false},
        {"the same movie again", 0.5, Rect{0, 0, 30, 40}, true},
    };
    for (const Case& c : cases) {
        ScopedPlaybackOptions options({PictureFit::stretch, c.transition, false});
        PixelPort port(40, 30);
        const Rect box{0, 0, 30, 40};
        MoviePtr first = OpenMovieOrFail(red), second = OpenMovieOrFail(c.sameMovie ? red : blue);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        Movie next = c.sameMovie ? first.get() : second.get();
        SetMovieGWorld(first.get(), port.port(), nullptr);
        SetMovieBox(first.get(), &box);
        StartMovie(first.get());
        ASSERT_TRUE(PlayUntil(
            first.get(), [&] { return IsReddish(port.At(20, 10)); }, std::chrono::seconds(5)));
        StopMovie(first.get());
        SetMovieGWorld(next, port.port(), nullptr);
        SetMovieBox(next, &c.secondBox);
        GoToBeginningOfMovie(next);
        StartMovie(next);
        int mixed = 0;
        EXPECT_TRUE(PlayUntil(
            next,
            [&] {
                mixed += IsMixed(port.At(20, 10));
                // Polled until the frame shown has a time of 300 or later.
                return GetMovieShownFrameTime(next) >= 300;
            },
            std::chrono::seconds(5)))
            << c.name;
        // A cut means that no poll ever saw a blended pixel.
        EXPECT_EQ(mixed, 0) << c.name;
        StopMovie(next);
    }
}

} // namespace
} // namespace zt::test
