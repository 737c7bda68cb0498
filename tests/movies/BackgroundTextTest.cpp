// Reading movies' text in the background: every opened movie with text is
// read (and counted) once, searches meanwhile give the same answers, movies
// disposed before or while they are read leave nothing waiting, and files
// without pictures are never queued.
#include "MovieFixtures.h"

#include "MovieText.h"

#include <filesystem>
#include <fstream>

namespace zt::test {
namespace {

namespace fs = std::filesystem;
using namespace zt::movies;

class BackgroundText : public ::testing::Test {
  protected:
    void SetUp() override { SetTextOptions(TextOptions{kTextFromAll, true}); }
    void TearDown() override {
        EXPECT_TRUE(WaitForTextReading(std::chrono::seconds(30)));
        SetTextOptions(TextOptions{});
    }

    // n copies of a movie with a text track, each with a subtitle file beside it.
    static std::string Folder(int n) {
        std::string folder = ScratchFolder();
        std::string movie = Fixture("words-and-picture.mp4", "--sample 0:1:'Own Words'");
        for (int i = 0; i < n; ++i) {
            std::string name = folder + "/clip" + std::to_string(i);
            fs::copy_file(movie, name + ".mp4");
            std::ofstream(name + ".srt")
                << "1\n00:00:00,500 --> 00:00:01,000\nWords of " << i << "\n\n";
        }
        return folder;
    }
};

TEST_F(BackgroundText, EveryOpenedMovieIsReadOnceAndSearchesAgreeMeanwhile) {
    std::string folder = Folder(12);
    unsigned before = TextMoviesReadSoFar();
    std::vector<MoviePtr> movies;
    for (int i = 0; i < 12; ++i)
        movies.push_back(OpenMovieOrFail(folder + "/clip" + std::to_string(i) + ".mp4"));
    // Searching while the reader works: the search reads or waits, never sees half.
    for (int i = 11; i >= 0; --i) {
        std::string words = "words of " + std::to_string(i);
        bool found = false;
        for (SInt32 t = 1; t <= GetMovieTrackCount(movies[size_t(i)].get()); ++t)
            found = found || Search(movies[size_t(i)].get(), t, words).time == 500;
        EXPECT_TRUE(found) << words;
    }
    ASSERT_TRUE(WaitForTextReading(std::chrono::seconds(30)));
    EXPECT_FALSE(TextReadingProgress());
    EXPECT_EQ(TextMoviesReadSoFar() - before, 12u) << "each movie counted once, by whoever read it";
}

TEST_F(BackgroundText, DisposedMoviesLeaveNothingWaiting) {
    std::string folder = Folder(30);
    unsigned before = TextMoviesReadSoFar();
    for (int i = 0; i < 30; ++i)
        OpenMovieOrFail(folder + "/clip" + std::to_string(i) + ".mp4").reset();
    ASSERT_TRUE(WaitForTextReading(std::chrono::seconds(30)));
    EXPECT_FALSE(TextReadingProgress());
    EXPECT_LE(TextMoviesReadSoFar() - before, 30u);
}

TEST_F(BackgroundText, FilesWithoutPicturesAreNeverQueued) {
    std::string folder = Folder(1);
    ASSERT_TRUE(WaitForTextReading(std::chrono::seconds(30)));
    unsigned before = TextMoviesReadSoFar();
    MoviePtr sound;
    OpenMovie(Fixture("sound.m4a", "--kind sound"), sound);
    MoviePtr subtitles;
    OpenMovie(folder + "/clip0.srt", subtitles);
    EXPECT_FALSE(TextReadingProgress());
    ASSERT_TRUE(WaitForTextReading(std::chrono::seconds(30)));
    EXPECT_EQ(TextMoviesReadSoFar(), before);
}

} // namespace
} // namespace zt::test
