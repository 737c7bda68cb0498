// How a picture is placed in its movie box: the placement of every fit for
// wide, tall and square pictures in wide, tall and square boxes, and the
// pixels a playing movie leaves in a port (bars black, nothing of an earlier
// movie left in them, nothing outside the box).
#include "MovieFixtures.h"
#include "PicturePlacement.h"
#include "PlaybackSupport.h"

#include <ostream>
#include <string>

namespace zt::movies {
void PrintTo(const PicturePlacement& p, std::ostream* os) {
    *os << "at " << p.left << "," << p.top << " " << p.width << "x" << p.height << ", crop "
        << p.cropLeft << "," << p.cropTop << " " << p.cropWidth << "x" << p.cropHeight;
}
} // namespace zt::movies

namespace zt::test {
namespace {

using movies::PictureFit;
using movies::PicturePlacement;
using movies::PlacePicture;

struct Size {
    int width, height;
};
constexpr Size kWide{64, 32}, kTall{32, 64}, kSquare{48, 48};
constexpr Size kWideBox{60, 40}, kTallBox{40, 60}, kSquareBox{50, 50};

struct PlacementCase {
    const char* name;
    PictureFit fit;
    Size source;
    Size box;
    PicturePlacement expected; // left, top, width, height; crop left, top, width, height
};

TEST(PicturePlacement, EveryFitOfWideTallAndSquarePicturesInWideTallAndSquareBoxes) {
    const PlacementCase cases[] = {
        // fit: the whole picture, centred, its shape kept.
        {"fit wide in wide", PictureFit::fit, kWide, kWideBox, {0, 5, 60, 30, 0, 0, 64, 32}},
        {"fit wide in tall", PictureFit::fit, kWide, kTallBox, {0, 20, 40, 20, 0, 0, 64, 32}},
        {"fit wide in square", PictureFit::fit, kWide, kSquareBox, {0, 12, 50, 25, 0, 0, 64, 32}},
        {"fit tall in wide", PictureFit::fit, kTall, kWideBox, {20, 0, 20, 40, 0, 0, 32, 64}},
        {"fit tall in tall", PictureFit::fit, kTall, kTallBox, {5, 0, 30, 60, 0, 0, 32, 64}},
        {"fit tall in square", PictureFit::fit, kTall, kSquareBox, {12, 0, 25, 50, 0, 0, 32, 64}},
        {"fit square in wide", PictureFit::fit, kSquare, kWideBox, {10, 0, 40, 40, 0, 0, 48, 48}},
        {"fit square in tall", PictureFit::fit, kSquare, kTallBox, {0, 10, 40, 40, 0, 0, 48, 48}},
        {"fit square in square",
         PictureFit::fit,
         kSquare,
         kSquareBox,
         {0, 0, 50, 50, 0, 0, 48, 48}},
        // fill: the whole box, the overflow cut off evenly (even offsets).
        {"fill wide in wide", PictureFit::fill, kWide, kWideBox, {0, 0, 60, 40, 8, 0, 48, 32}},
        {"fill wide in tall", PictureFit::fill, kWide, kTallBox, {0, 0, 40, 60, 20, 0, 21, 32}},
        {"fill wide in square", PictureFit::fill, kWide, kSquareBox, {0, 0, 50, 50, 16, 0, 32, 32}},
        {"fill tall in wide", PictureFit::fill, kTall, kWideBox, {0, 0, 60, 40, 0, 20, 32, 21}},
        {"fill tall in tall", PictureFit::fill, kTall, kTallBox, {0, 0, 40, 60, 0, 8, 32, 48}},
        {"fill tall in square", PictureFit::fill, kTall, kSquareBox, {0, 0, 50, 50, 0, 16, 32, 32}},
        {"fill square in wide", PictureFit::fill, kSquare, kWideBox, {0, 0, 60, 40, 0, 8, 48, 32}},
        {"fill square in tall", PictureFit::fill, kSquare, kTallBox, {0, 0, 40, 60, 8, 0, 32, 48}},
        {"fill square in square",
         PictureFit::fill,
         kSquare,
         kSquareBox,
         {0, 0, 50, 50, 0, 0, 48, 48}},
        // stretch: the whole picture into the whole box, whatever the shapes.
        {"stretch wide in tall",
         PictureFit::stretch,
         kWide,
         kTallBox,
         {0, 0, 40, 60, 0, 0, 64, 32}},
        {"stretch tall in wide",
         PictureFit::stretch,
         kTall,
         kWideBox,
         {0, 0, 60, 40, 0, 0, 32, 64}},
        {"stretch square in square",
         PictureFit::stretch,
         kSquare,
         kSquareBox,
         {0, 0, 50, 50, 0, 0, 48, 48}},
    };
    for (const PlacementCase& c : cases)
        EXPECT_EQ(
            PlacePicture(c.fit, c.source.width, c.source.height, 1.0, c.box.width, c.box.height),
            c.expected)
            << c.name;
}

TEST(PicturePlacement, PixelShapeOddSizesAndEmptyInputs) {
    struct Case {
        const char* name;
        PictureFit fit;
        int sourceWidth, sourceHeight;
        double pixelAspect;
        int boxWidth, boxHeight;
        PicturePlacement expected;
    };
    const Case cases[] = {
        // A PAL 16:9 picture stored as 720 x 576 with wide pixels fills a 16:9 box.
        {"anamorphic fit",
         PictureFit::fit,
         720,
         576,
         64.0 / 45.0,
         1920,
         1080,
         {0, 0, 1920, 1080, 0, 0, 720, 576}},
        {"anamorphic fill",
         PictureFit::fill,
         720,
         576,
         64.0 / 45.0,
         1920,
         1080,
         {0, 0, 1920, 1080, 0, 0, 720, 576}},
        // 4:3 into 16:9: pillar bars of 240 pixels.
        {"4:3 in 16:9",
         PictureFit::fit,
         640,
         480,
         1.0,
         1920,
         1080,
         {240, 0, 1440, 1080, 0, 0, 640, 480}},
        // An unknown pixel shape counts as square.
        {"unknown pixel shape",
         PictureFit::fit,
         640,
         480,
         0.0,
         1920,
         1080,
         {240, 0, 1440, 1080, 0, 0, 640, 480}},
        // A sliver still gets a pixel, never less.
        {"sliver fit", PictureFit::fit, 2, 4000, 1.0, 100, 10, {49, 0, 1, 10, 0, 0, 2, 4000}},
        {"sliver fill", PictureFit::fill, 4000, 2, 1.0, 10, 100, {0, 0, 10, 100, 1998, 0, 1, 2}},
        {"empty box", PictureFit::fit, 64, 48, 1.0, 0, 50, {}},
        {"empty picture", PictureFit::fill, 0, 48, 1.0, 50, 50, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlacePicture(c.fit, c.sourceWidth, c.sourceHeight, c.pixelAspect, c.boxWidth,
                               c.boxHeight),
                  c.expected)
            << c.name;
}

bool IsBlack(UInt32 p) {
    return p == 0;
}

// Plays the movie into the port at the box until its first picture is there
// (the pixel at `probe` takes the colour) and stops it.
void ShowFirstPicture(Movie movie, PixelPort& port, const Rect& box, int probeH, int probeV,
                      bool (*colour)(UInt32)) {
    SetMovieGWorld(movie, port.port(), nullptr);
    SetMovieBox(movie, &box);
    GoToBeginningOfMovie(movie);
    StartMovie(movie);
    EXPECT_TRUE(PlayUntil(
        movie, [&] { return colour(port.At(probeH, probeV)); }, std::chrono::seconds(5)));
    StopMovie(movie);
}

// Every pixel of the port: the picture's colour inside the placement, black
// in the rest of the box, the background outside it; the guard intact.
void ExpectBoxPainted(const PixelPort& port, int portWidth, int portHeight, const Rect& box,
                      const PicturePlacement& place, bool (*colour)(UInt32),
                      const std::string& label) {
    int wrong = 0;
    for (int v = 0; v < portHeight; ++v)
        for (int h = 0; h < portWidth; ++h) {
            UInt32 p = port.At(h, v);
            bool inBox = v >= box.top && v < box.bottom && h >= box.left && h < box.right;
            int x = h - box.left, y = v - box.top;
            bool inPicture = inBox && x >= place.left && x < place.left + place.width &&
                             y >= place.top && y < place.top + place.height;
            bool ok = inPicture ? colour(p) : inBox ? IsBlack(p) : p == PixelPort::kBackground;
            if (!ok && wrong++ < 3)
                ADD_FAILURE() << label << ": pixel " << h << "," << v << " " << std::hex << p;
        }
    EXPECT_EQ(wrong, 0) << label;
    EXPECT_TRUE(port.GuardIntact()) << label;
}

TEST(PictureFit, PicturesKeepTheirShapeInTheirBoxWithBlackBars) {
    const std::string wide = Fixture("red-wide.mp4", "--color red --duration 2 --size 64x32");
    const std::string tall = Fixture("red-tall.mp4", "--color red --duration 2 --size 32x64");
    struct Case {
        const char* name;
        PictureFit fit;
        const std::string& path;
        Size source;
    };
    const Case cases[] = {
        {"fit wide", PictureFit::fit, wide, kWide},
        {"fit tall", PictureFit::fit, tall, kTall},
        {"fill wide", PictureFit::fill, wide, kWide},
        {"fill tall", PictureFit::fill, tall, kTall},
        {"stretch tall", PictureFit::stretch, tall, kTall},
    };
    const Rect box{5, 8, 45, 68}; // 60 x 40 in a 76 x 50 port
    for (const Case& c : cases) {
        ScopedPlaybackOptions options({c.fit, 0, false});
        PixelPort port(76, 50);
        MoviePtr movie = OpenMovieOrFail(c.path);
        ASSERT_NE(movie, nullptr);
        ShowFirstPicture(movie.get(), port, box, 8 + 30, 5 + 20, IsReddish);
        ExpectBoxPainted(port, 76, 50, box,
                         PlacePicture(c.fit, c.source.width, c.source.height, 1.0, 60, 40),
                         IsReddish, c.name);
    }
}

TEST(PictureFit, NothingOfAnEarlierMovieStaysInTheBars) {
    const std::string tall = Fixture("red-tall.mp4", "--color red --duration 2 --size 32x64");
    const std::string wide = Fixture("blue-wide.mp4", "--color blue --duration 2 --size 64x32");
    const Rect box{0, 0, 40, 60};
    for (double transition : {0.0, 0.2}) {
        const std::string label = "transition " + std::to_string(transition);
        ScopedPlaybackOptions options({PictureFit::fit, transition, false});
        PixelPort port(60, 40);
        MoviePtr first = OpenMovieOrFail(tall), second = OpenMovieOrFail(wide);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        ShowFirstPicture(first.get(), port, box, 30, 20, IsReddish); // a red column in the middle
        SetMovieGWorld(second.get(), port.port(), nullptr);
        SetMovieBox(second.get(), &box);
        StartMovie(second.get());
        // Once the wide picture alone is there (after any dissolve), the bars
        // above and below it are black: no red of the tall one left.
        EXPECT_TRUE(PlayUntil(
            second.get(), [&] { return IsBluish(port.At(30, 20)) && IsBlack(port.At(30, 2)); },
            std::chrono::seconds(5)))
            << label;
        ExpectBoxPainted(port, 60, 40, box, PlacePicture(PictureFit::fit, 64, 32, 1.0, 60, 40),
                         IsBluish, label);
    }
}

} // namespace
} // namespace zt::test
