/*
 * Tests a movie's playback through the service's own calls, on fixtures opened as the plug-in
 * opens them. Each test points the movie at a PixelPort and a box with SetMovieGWorld and
 * SetMovieBox before StartMovie, because drawing goes to whatever port and box are set when frames
 * arrive. Nothing runs on its own between calls: PlayUntil services the movie with MoviesTask
 * every 10 ms and polls a pixel or the movie's state. Checks cover where pixels land, the movie's
 * clock and end, and the threads and descriptors that decoding holds.
 */
#include "MovieFixtures.h"
#include "PlaybackSupport.h"

#include <filesystem>

#include <chrono>
#include <thread>
#include <vector>

namespace zt::test {
namespace {

TEST(MoviePlayback, FramesAppearInTheBoxAndNowhereElseThenTheMovieEnds) {
    MoviePtr movie =
        OpenMovieOrFail(Fixture("red-half.mp4", "--color red --duration 0.5 --size 32x24"));
    ASSERT_NE(movie, nullptr);
    PixelPort port(40, 30);
    // The box is 20 x 15, the same 4:3 shape as the 32 x 24 picture, so it shows no bars and every
    // pixel in it must be red.
    Rect box{5, 10, 20, 30}; // top, left, bottom, right: 20 x 15, scaled up from 32 x 24? no: down
    SetMovieGWorld(movie.get(), port.port(), nullptr);
    SetMovieBox(movie.get(), &box);
    EXPECT_FALSE(IsMovieDone(movie.get()));

    auto start = Clock::now();
    StartMovie(movie.get());
    // At takes column then row, so (10, 5) is the box's top-left pixel; the wait ends once the
    // first frame is drawn.
    ASSERT_TRUE(PlayUntil(
        movie.get(), [&] { return IsReddish(port.At(10, 5)); }, std::chrono::seconds(5)));
    // Every pixel outside the box, rows 5 to 19 and columns 10 to 29, must still hold the
    // background the port was filled with.
    for (int v = 0; v < 30; ++v)
        for (int h = 0; h < 40; ++h) {
            bool inBox = v >= 5 && v < 20 && h >= 10 && h < 30;
            if (inBox)
                EXPECT_TRUE(IsReddish(port.At(h, v)))
                    << h << "," << v << " " << std::hex << port.At(h, v);
            else
                EXPECT_EQ(port.At(h, v), PixelPort::kBackground) << h << "," << v;
        }
    EXPECT_TRUE(port.GuardIntact());

    ASSERT_TRUE(PlayUntil(
        movie.get(), [&] { return IsMovieDone(movie.get()); }, std::chrono::seconds(5)));
    // Playback keeps real time, so a 0.5 s movie cannot end sooner; 450 ms leaves 50 ms of slack.
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(450));
    // The movie's clock reaches its end too, in the 1000-per-second units the two-second duration
    // of 2000 shows below.
    EXPECT_GE(GetMovieTime(movie.get(), nullptr), 450);
}

TEST(MoviePlayback, ABoxPartlyOutsideThePortIsClippedToIt) {
    MoviePtr movie =
        OpenMovieOrFail(Fixture("red-half.mp4", "--color red --duration 0.5 --size 32x24"));
    ASSERT_NE(movie, nullptr);
    PixelPort port(20, 20);
    // The box runs from row -10 to 30 and column 10 to 50 on a 20 x 20 port.
    Rect box{-10, 10, 30, 50}; // sticks out above, right and below
    SetMovieGWorld(movie.get(), port.port(), nullptr);
    SetMovieBox(movie.get(), &box);
    StartMovie(movie.get());
    // (19, 19) is the port's bottom-right pixel, which lies inside the box.
    ASSERT_TRUE(PlayUntil(
        movie.get(), [&] { return IsReddish(port.At(19, 19)); }, std::chrono::seconds(5)));
    EXPECT_TRUE(IsReddish(port.At(10, 0)));
    // Column 9 is just left of the box; the guard ring catches anything drawn past the port's
    // edges.
    EXPECT_EQ(port.At(9, 10), PixelPort::kBackground);
    EXPECT_TRUE(port.GuardIntact());
}

TEST(MoviePlayback, RewindRestartsFromTheFirstFrame) {
    MoviePtr movie =
        OpenMovieOrFail(Fixture("red-blue.mp4", "--color red,blue --duration 0.6 --size 32x24"));
    ASSERT_NE(movie, nullptr);
    PixelPort port(32, 24);
    Rect box{0, 0, 24, 32};
    SetMovieGWorld(movie.get(), port.port(), nullptr);
    SetMovieBox(movie.get(), &box);
    // Two rounds show that a movie played to its end can be played again after a stop and a
    // rewind.
    for (int round = 0; round < 2; ++round) {
        StartMovie(movie.get());
        EXPECT_TRUE(PlayUntil(
            movie.get(), [&] { return IsReddish(port.At(16, 12)); }, std::chrono::seconds(5)))
            << "round " << round;
        EXPECT_TRUE(PlayUntil(
            movie.get(), [&] { return IsBluish(port.At(16, 12)); }, std::chrono::seconds(5)))
            << "round " << round;
        EXPECT_TRUE(PlayUntil(
            movie.get(), [&] { return IsMovieDone(movie.get()); }, std::chrono::seconds(5)));
        // What a frame does when the movie has ended: stop, rewind, start again.
        StopMovie(movie.get());
        GoToBeginningOfMovie(movie.get());
        // The rewind puts the clock back to 0 and clears the done state.
        EXPECT_EQ(GetMovieTime(movie.get(), nullptr), 0);
        EXPECT_FALSE(IsMovieDone(movie.get()));
    }
    // Rewinding while playing goes on playing from the start.
    StartMovie(movie.get());
    EXPECT_TRUE(PlayUntil(
        movie.get(), [&] { return IsBluish(port.At(16, 12)); }, std::chrono::seconds(5)));
    GoToBeginningOfMovie(movie.get());
    // A rewind does not stop a playing movie.
    EXPECT_TRUE(IsMoviePlaying(movie.get()));
    EXPECT_TRUE(PlayUntil(
        movie.get(), [&] { return IsReddish(port.At(16, 12)); }, std::chrono::seconds(5)));
}

TEST(MoviePlayback, StopReleasesTheDecoderThread) {
    MoviePtr movie =
        OpenMovieOrFail(Fixture("pattern-long.mp4", "--pattern --duration 10 --size 64x48"));
    ASSERT_NE(movie, nullptr);
    std::thread([] {}).join(); // a sanitizer's helper thread starts with the first thread
    // The baselines are taken after that first thread exists, so only the decoder's threads count.
    int threads = ThreadCount();
    int fds = OpenDescriptorCount();
    StartMovie(movie.get());
    EXPECT_TRUE(IsMovieDecoding(movie.get()));
    EXPECT_GE(ThreadCount(),
              threads + 1); // the decoder's thread, and FFmpeg's decoding threads once they run
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    StopMovie(movie.get());
    EXPECT_FALSE(IsMovieDecoding(movie.get()));
    EXPECT_FALSE(IsMoviePlaying(movie.get()));
    // The counts are back right after StopMovie returns, so stopping joins the decoder's threads
    // and closes the files they opened.
    EXPECT_EQ(ThreadCount(), threads);
    EXPECT_EQ(OpenDescriptorCount(), fds);
    TimeValue stoppedAt = GetMovieTime(movie.get(), nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(GetMovieTime(movie.get(), nullptr), stoppedAt); // the clock stopped too
    // A movie stopped partway is not done.
    EXPECT_FALSE(IsMovieDone(movie.get()));

    // Disposing a playing movie joins its thread as well.
    StartMovie(movie.get());
    // reset runs MovieDeleter, which calls DisposeMovie on the playing movie.
    movie.reset();
    EXPECT_EQ(ThreadCount(), threads);
}

TEST(MoviePlayback, ATruncatedFileEndsWhereItsDataEnds) {
    MoviePtr movie = OpenMovieOrFail(
        Fixture("truncated.mp4", "--kind truncated --duration 2 --keep 40 --pattern"));
    ASSERT_NE(movie, nullptr);
    PixelPort port(32, 24);
    Rect box{0, 0, 24, 32};
    SetMovieGWorld(movie.get(), port.port(), nullptr);
    SetMovieBox(movie.get(), &box);
    EXPECT_EQ(GetMovieDuration(movie.get()), 2000); // the header still says two seconds
    StartMovie(movie.get());
    ASSERT_TRUE(PlayUntil(
        movie.get(), [&] { return IsMovieDone(movie.get()); }, std::chrono::seconds(5)));
    // Playback ends where the file's data runs out, short of the two seconds the header names.
    EXPECT_LT(GetMovieTime(movie.get(), nullptr), 1900);
}

// A movie whose file is gone since it was opened does not start: the error
// says why, it is done at once, no decoder thread is made, and it stays so.
TEST(MoviePlayback, AMovieWhoseFileIsGoneIsDoneAtOnceAndSaysWhy) {
    // A scratch copy, so removing it leaves the shared fixture in place.
    std::string path = ScratchFolder() + "/going.mp4";
    std::filesystem::copy_file(Fixture("red-half.mp4", "--color red --duration 0.5 --size 32x24"),
                               path, std::filesystem::copy_options::overwrite_existing);
    MoviePtr movie = OpenMovieOrFail(path);
    ASSERT_NE(movie, nullptr);
    PixelPort port(32, 24);
    Rect box{0, 0, 24, 32};
    SetMovieGWorld(movie.get(), port.port(), nullptr);
    SetMovieBox(movie.get(), &box);
    StartMovie(movie.get());
    // While the file is there the start succeeds, so the later error comes only from the missing
    // file.
    EXPECT_EQ(GetMoviesError(), noErr);
    StopMovie(movie.get());

    std::filesystem::remove(path);
    // Two rounds show that the failure repeats after a rewind.
    for (int again = 0; again < 2; ++again) {
        GoToBeginningOfMovie(movie.get());
        StartMovie(movie.get());
        EXPECT_EQ(GetMoviesError(), fnfErr);
        EXPECT_TRUE(IsMovieDone(movie.get()));
        EXPECT_FALSE(IsMovieDecoding(movie.get()));
    }
    // A null movie is refused with paramErr.
    StartMovie(nullptr);
    EXPECT_EQ(GetMoviesError(), paramErr);
}

TEST(MoviePlayback, MoviesWithoutAPortOrPicturesRunTheirClockToTheEnd) {
    struct Case {
        std::string path;
        bool decodes;
    };
    const Case cases[] = {
        {Fixture("red-half.mp4", "--color red --duration 0.5 --size 32x24"),
         true}, // no port: draws nowhere
        {Fixture("sound-half.m4a", "--kind sound --duration 0.5"), false},
        {Fixture("program-half.mpg", "--kind mpeg-ps --duration 0.5"), true},
    };
    for (const Case& c : cases) {
        MoviePtr movie = OpenMovieOrFail(c.path);
        ASSERT_NE(movie, nullptr);
        // A null port: pictures are decoded but drawn nowhere, and the clock still runs to the
        // end.
        SetMovieGWorld(movie.get(), nullptr, nullptr);
        Rect box{0, 0, 24, 32};
        SetMovieBox(movie.get(), &box);
        StartMovie(movie.get());
        EXPECT_EQ(IsMovieDecoding(movie.get()), c.decodes) << c.path;
        EXPECT_TRUE(PlayUntil(
            movie.get(), [&] { return IsMovieDone(movie.get()); }, std::chrono::seconds(5)))
            << c.path;
    }
}

TEST(MoviePlayback, ReTargetingWhilePlayingDrawsIntoTheNewPortAtTheNewBox) {
    MoviePtr movie =
        OpenMovieOrFail(Fixture("red-long.mp4", "--color red --duration 5 --size 32x24"));
    ASSERT_NE(movie, nullptr);
    PixelPort first(32, 24), second(50, 40);
    Rect box{0, 0, 24, 32};
    SetMovieGWorld(movie.get(), first.port(), nullptr);
    SetMovieBox(movie.get(), &box);
    StartMovie(movie.get());
    ASSERT_TRUE(PlayUntil(
        movie.get(), [&] { return IsReddish(first.At(0, 0)); }, std::chrono::seconds(5)));
    // The new box covers rows 10 to 39 and columns 10 to 49 of the 50 x 40 port.
    Rect bigger{10, 10, 40, 50};
    SetMovieGWorld(movie.get(), second.port(), nullptr);
    SetMovieBox(movie.get(), &bigger);
    // (49, 39) is the bottom-right corner of the new box, a pixel the old box never reached.
    ASSERT_TRUE(PlayUntil(
        movie.get(), [&] { return IsReddish(second.At(49, 39)); }, std::chrono::seconds(5)));
    // (9, 9) lies just outside the new box and must keep the background.
    EXPECT_EQ(second.At(9, 9), PixelPort::kBackground);
    // The old port's guard shows nothing was drawn around it after the switch.
    EXPECT_TRUE(first.GuardIntact());
    EXPECT_TRUE(second.GuardIntact());
}

// Hardware decoding is asked for: where the machine has no device for it (or
// the device does not take the codec) the movie decodes in software, shows its
// pictures, and nothing is said about it.
TEST(MoviePlayback, HardwareDecodingFallsBackToSoftwareSilently) {
    // The options are stretch, no transition and hardware decoding asked for; stretch fills the
    // whole box whatever the picture's shape.
    ScopedPlaybackOptions options({movies::PictureFit::stretch, 0, true});
    const std::string cases[] = {
        Fixture("red-h264.mp4", "--color red --duration 1 --size 32x24 --codec h264"),
        Fixture("red-half.mp4", "--color red --duration 0.5 --size 32x24"),
    };
    for (const std::string& path : cases) {
        MoviePtr movie = OpenMovieOrFail(path);
        ASSERT_NE(movie, nullptr);
        PixelPort port(32, 24);
        Rect box{0, 0, 24, 32};
        SetMovieGWorld(movie.get(), port.port(), nullptr);
        SetMovieBox(movie.get(), &box);
        // Capture starts before StartMovie and is read only after StopMovie, so anything written
        // to stderr while choosing and running the decoder is caught.
        testing::internal::CaptureStderr();
        StartMovie(movie.get());
        bool shown = PlayUntil(
            movie.get(), [&] { return IsReddish(port.At(16, 12)); }, std::chrono::seconds(5));
        StopMovie(movie.get());
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(shown) << path;
        EXPECT_EQ(said, "") << path;
    }
}

} // namespace
} // namespace zt::test
