// Pictures for a person to look at, written into the build tree by the test
// run: a 4:3 test pattern kept in shape in a 16:9 visualizer, and the same
// visualizer halfway through the dissolve to the next movie.
#include "MovieFixtures.h"
#include "PlaybackSupport.h"

#include <cairo.h>

#include <iostream>
#include <string>

namespace zt::test {
namespace {

bool WritePng(const std::vector<UInt32>& pixels, int width, int height, const std::string& path) {
    std::vector<UInt32> copy = pixels; // cairo wants its own stride; x-8-8-8 is RGB24 as it stands
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(copy.data()),
                                            CAIRO_FORMAT_RGB24, width, height, width * 4);
    bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

TEST(PlaybackSnapshot, AFourByThreeMovieInASixteenByNineBoxAndHalfwayThroughADissolve) {
    const std::string pattern =
        Fixture("pattern-4x3.mp4", "--pattern --duration 4 --size 320x240 --codec h264 --rate 30");
    const std::string next =
        Fixture("orange-4x3.mp4", "--color orange --duration 4 --size 320x240 --rate 30");
    ScopedPlaybackOptions options({movies::PictureFit::fit, 1.0, false});
    const int width = 480, height = 270;
    std::vector<UInt32> pixels(size_t(width) * height, 0x00808080);
    Rect bounds{0, 0, SInt16(height), SInt16(width)};
    CGrafPtr port = NewPortOnPixels(reinterpret_cast<Ptr>(pixels.data()), width * 4, &bounds);
    MoviePtr first = OpenMovieOrFail(pattern), second = OpenMovieOrFail(next);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    for (Movie m : {first.get(), second.get()}) {
        SetMovieGWorld(m, port, nullptr);
        SetMovieBox(m, &bounds);
    }
    StartMovie(first.get());
    ASSERT_TRUE(PlayUntil(
        first.get(), [&] { return GetMovieShownFrameTime(first.get()) >= 1000; },
        std::chrono::seconds(10)));
    const std::string fitted = std::string(ZT_SNAPSHOT_DIR) + "/movie-4x3-in-16x9-fit.png";
    EXPECT_TRUE(WritePng(pixels, width, height, fitted));
    std::cout << "a 4:3 movie in a 16:9 box: " << fitted << std::endl;
    // Pillar bars of (480 - 360) / 2 = 60 pixels either side, black.
    EXPECT_EQ(pixels[size_t(height / 2) * width + 30], 0u);
    EXPECT_EQ(pixels[size_t(height / 2) * width + width - 30], 0u);
    EXPECT_NE(pixels[size_t(height / 2) * width + width / 2], 0u);
    StopMovie(first.get());

    StartMovie(second.get());
    ASSERT_TRUE(PlayUntil(
        second.get(), [&] { return GetMovieShownFrameTime(second.get()) >= 500; },
        std::chrono::seconds(10)));
    const std::string halfway = std::string(ZT_SNAPSHOT_DIR) + "/movie-dissolve-halfway.png";
    EXPECT_TRUE(WritePng(pixels, width, height, halfway));
    std::cout << "halfway through the dissolve: " << halfway << std::endl;
    EXPECT_EQ(pixels[size_t(height / 2) * width + 30], 0u) << "the bars stay black";
    first.reset();
    second.reset();
    DisposePortOnPixels(port);
}

} // namespace
} // namespace zt::test
