// The real plug-in bundle in the window, playing a generated movie for a song:
// the window's frame shows the movie's pixels (not one colour, not the white
// notice), before and after a resize. The snapshots stay in the build tree for
// a person to look at.
#include "WindowOutput.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <set>
#include <sstream>

#include "Files.h"
#include "PluginBundle.h"
#include "PluginConnection.h"
#include "ScratchFolder.h"
#include "VisualSession.h"
#include "WindowTestSupport.h"
#include "ZoetropicaContract.h"

namespace zt::host {
namespace {

namespace fs = std::filesystem;

// Counts the distinct 32-bit pixel values by putting them all in a set; a frame of one flat colour
// gives 1, so the threshold of 20 below tells a movie apart from a plain fill.
size_t DistinctColours(const test::Picture& picture) {
    return std::set<uint32_t>(picture.pixels.begin(), picture.pixels.end()).size();
}

// The movie's pixels: many colours, little of the notice's white, and black
// (an empty frame) not the whole of it.
void ExpectMoviePixels(const test::Picture& picture) {
    EXPECT_GT(DistinctColours(picture), 20u);
    EXPECT_LT(picture.ShareNear(0xffffff), 0.5);
    EXPECT_LT(picture.ShareNear(0x000000), 0.5);
}

TEST(WindowWithTheBundle, ShowsTheMovieBeforeAndAfterAResize) {
    test::ScratchFolder scratch;
    fs::create_directories(scratch / "movies");
    // The sample text "Jazz" is the same as the genre of the song played below; the path is
    // single-quoted for the shell and all output is discarded, so a failure shows only the command
    // itself.
    std::string make = std::string(ZT_MOVIEMAKER_PATH) + " --pattern --size 160x90 --duration 4 " +
                       "--sample 0:4:Jazz '" + (scratch / "movies/pattern.mp4").string() +
                       "' >/dev/null 2>&1";
    // std::system gives 0 only when the command ran and exited with status 0.
    ASSERT_EQ(std::system(make.c_str()), 0) << make;

    std::ostringstream said;
    Reporter reporter(said);
    Expected<PluginBundle> bundle = PluginBundle::Load(ZT_BUNDLE_FOLDER);
    ASSERT_TRUE(bundle) << bundle.error();
    PluginConnection connection(bundle->entry(), bundle->objectPath(), reporter,
                                [](std::string_view) { return std::nullopt; });
    // Register must succeed before InitialiseVisual, and both before any data is set.
    ASSERT_TRUE(connection.Register());
    ASSERT_TRUE(connection.InitialiseVisual());
    FSRef folder{};
    Boolean isFolder = false;
    std::string path = (scratch / "movies").string();
    // The folder path becomes an FSRef, and its hidden bytes are what gets stored under
    // kMoviesFolderDataName.
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &folder, &isFolder),
              noErr);
    ASSERT_TRUE(connection.namedData()->Set(
        kMoviesFolderDataName, std::span<const uint8_t>(folder.hidden, sizeof folder.hidden)));

    auto made = WindowOutput::Make(
        320, 180, WindowLimits::FromRegistration(connection.registration()), {}, reporter);
    // Without a display Make fails; the connection is cleaned up before skipping so that the
    // plug-in still gets its cleanup.
    if (!made) {
        connection.CleanUp();
        GTEST_SKIP() << "no display: " << made.error();
    }
    WindowOutput& output = *made.value();
    {
        // The session lives in this block so that it is destroyed before connection.CleanUp()
        // runs.
        VisualSession session(connection, output, 30, reporter, nullptr);
        session.Show();
        session.SongPlays(Song{"Jazz", "Miles Davis", "Kind of Blue", "So What"});
        EXPECT_EQ(output.title(), "Miles Davis \u2013 So What");
        long shownFrames = 0;
        // SpinUntil's result is ignored here: after its 3-second deadline the snapshot is taken
        // with however many frames were drawn.
        test::SpinUntil([&] { return (shownFrames = session.framesDrawn()) >= 20; });

        fs::path before = fs::path(ZT_SNAPSHOT_FOLDER) / "window-movie-320x180.png";
        ASSERT_TRUE(output.Snapshot(before));
        std::cout << "the window's frame: " << before.string() << std::endl;
        test::Picture picture = test::LoadPng(before.c_str());
        EXPECT_EQ(picture.width, 320);
        ExpectMoviePixels(picture);
        // Both the saved file and what the drawing area paints right now must show the movie.
        ExpectMoviePixels(test::PaintedBy(output.drawingArea()));

        gtk_window_resize(output.window(), 400, 240);
        // The resize happens asynchronously, so this waits until the output reports the new size.
        ASSERT_TRUE(test::SpinUntil([&] { return output.size() == WindowSize{400, 240}; }));
        long resizedAt = session.framesDrawn();
        // Frames are counted from the resize, so the second snapshot follows 20 frames drawn at
        // 400x240.
        test::SpinUntil([&] { return session.framesDrawn() >= resizedAt + 20; });
        fs::path after = fs::path(ZT_SNAPSHOT_FOLDER) / "window-movie-400x240.png";
        ASSERT_TRUE(output.Snapshot(after));
        std::cout << "the window's frame after a resize: " << after.string() << std::endl;
        picture = test::LoadPng(after.c_str());
        EXPECT_EQ(picture.width, 400);
        EXPECT_EQ(picture.height, 240);
        ExpectMoviePixels(picture);
        session.SongStops();
        session.Hide();
    }
    connection.CleanUp();
    // On failure, the reporter's text is shown along with the count.
    EXPECT_EQ(reporter.misuseCount(), 0) << said.str();
}

} // namespace
} // namespace zt::host
