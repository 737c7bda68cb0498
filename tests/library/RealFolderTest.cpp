// A folder shaped like a real one, with every text source on and the text
// read in the background: a song change while text is still being read gets
// the list the text calls for once it is in; the classic choice of text keeps
// its lists.
#include "Fixtures.h"
#include "InProcessHost.h"
#include "MovieLibrary.h"
#include "MovieText.h"
#include "PlayList.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using namespace zt::test;
namespace fs = std::filesystem;
using zt::movies::TextOptions;

class RealFolder : public ::testing::Test {
  protected:
    void TearDown() override {
        zt::movies::WaitForTextReading(std::chrono::seconds(30));
        zt::movies::SetTextOptions(TextOptions{});
    }

    // 40 plain movies, one named for its song, one with a subtitle file for its song.
    static std::string MakeFolder() {
        std::string folder = MakeCopiesFolder(40);
        fs::rename(folder + "/m0003.mp4", folder + "/Quiet_Ones - Lullaby.mp4");
        std::ofstream(folder + "/m0007.en.srt")
            << "1\n00:00:00,500 --> 00:00:01,000\nThunder Road\n\n";
        return folder;
    }

    // The folder shown with the "or" search while the song is the one given.
    static void ShowFolder(InProcessHost& host, const std::string& genre, const std::string& artist,
                           const std::string& album, const std::string& title) {
        host.StoreMoviesFolder(MakeFolder());
        BuildPlayMovieListParam criteria = gBuildPlayMovListParamToCntrl;
        criteria.searchMethod = kSearchMethodOr;
        SetSong(host.data().trackInfo, genre, artist, album, title);
        InitZoetropica(&host.data(), &host.data().movieFolderRef, &criteria);
    }
};

TEST_F(RealFolder, ASongChangeWhileTextIsReadGetsTheListTheTextCallsFor) {
    zt::movies::SetTextOptions(TextOptions{zt::movies::kTextFromAll, true});
    InProcessHost host;
    ShowFolder(host, "Polka", "Nobody", "Nowhere", "Nothing");
    SetSong(host.data().trackInfo, "Rock", "Someone", "Anthems", "Thunder Road");
    SendStartToCntrlPlayMovieList(&host.data().trackInfo);
    ASSERT_TRUE(host.WaitForConsoleLine("Builded Play List Num 1"));
    SetSong(host.data().trackInfo, "Folk", "Quiet Ones", "Meadow", "Something");
    SendStartToCntrlPlayMovieList(&host.data().trackInfo);
    ASSERT_TRUE(host.WaitForConsoleLine("Builded Play List Num 1", 2));
    EXPECT_TRUE(zt::movies::WaitForTextReading(std::chrono::seconds(30)));
    EXPECT_FALSE(zt::movies::TextReadingProgress());
    CleanUpZoetropica(&host.data(), &host.data().movieFolderRef);
}

TEST_F(RealFolder, TheClassicChoiceOfTextFindsOnlyTextTracks) {
    InProcessHost host;
    ShowFolder(host, "Rock", "Quiet Ones", "Anthems", "Thunder Road");
    ASSERT_TRUE(host.WaitForConsoleLine("Builded Play List Num 40"))
        << "nothing matches: all movies";
    CleanUpZoetropica(&host.data(), &host.data().movieFolderRef);
}

} // namespace
