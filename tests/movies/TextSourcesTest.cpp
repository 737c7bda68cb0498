// A movie's text beyond its own text tracks: subtitle and lyrics files beside
// it (languages, flags, encodings, markup), its tags (MP4, Matroska, WebM), its
// chapters and its file name, each searched like one more text track; the
// choice of sources; still pictures and lone subtitle files are no movies; the
// cache notices a changed subtitle file and keeps an unchanged one.
#include "MovieFixtures.h"

#include "MovieText.h"
#include "TextSources.h"

#include <filesystem>
#include <fstream>
#include <fcntl.h>
#include <sys/stat.h>

namespace zt::test {
namespace {

namespace fs = std::filesystem;
using zt::movies::TextOptions;

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string Utf16LittleEndianWithMark(const std::string& ascii) {
    std::string out = "\xFF\xFE";
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

// The earliest time any text track of the movie holds the keyword, as the
// plug-in's search sees it: -1 when none does.
TimeValue FoundTime(Movie movie, const std::string& keyword) {
    TimeValue earliest = -1;
    for (SInt32 i = 1; i <= GetMovieTrackCount(movie); ++i) {
        OSType type = 0;
        GetMediaHandlerDescription(GetTrackMedia(GetMovieIndTrack(movie, i)), &type, nullptr,
                                   nullptr);
        if (type != TextMediaType) continue;
        TimeValue found = Search(movie, i, keyword).time;
        if (found >= 0 && (earliest < 0 || found < earliest)) earliest = found;
    }
    return earliest;
}

class TextSources : public ::testing::Test {
  protected:
    void SetUp() override { movies::SetTextOptions(TextOptions{movies::kTextFromAll, false}); }
    void TearDown() override { movies::SetTextOptions(TextOptions{}); }

    static void Use(unsigned sources) { movies::SetTextOptions(TextOptions{sources, false}); }

    // Clip.mp4 (pictures only) with subtitle and lyrics files of every kind beside it.
    static std::string ClipWithSidecars() {
        std::string folder = ScratchFolder();
        fs::copy_file(Fixture("plain.mp4", "--duration 1"), folder + "/Clip.mp4");
        WriteFile(folder + "/Clip.srt", "1\n00:00:01,000 --> 00:00:02,000\n<i>Blue</i> Monday\n\n");
        WriteFile(
            folder + "/Clip.en.forced.ass",
            "[Script Info]\nScriptType: v4.00+\n\n[V4+ Styles]\n"
            "Format: Name, Fontname, Fontsize\nStyle: Default,Arial,20\n\n[Events]\n"
            "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
            "Dialogue: 0,0:00:03.00,0:00:04.00,Default,,0,0,0,,{\\b1}Rock{\\b0}\\Nroll\n");
        WriteFile(folder + "/Clip.fr.vtt",
                  Utf16LittleEndianWithMark(
                      "WEBVTT\n\n00:00:05.000 --> 00:00:06.000\n<v Singer>Summer &amp; Winter\n"));
        WriteFile(folder + "/Clip.lrc",
                  "[ar:Bj\xF6rk]\n[ti:J\xF3ga]\n[00:07.50]Caf\xE9 del Mar\n"); // Latin-1
        WriteFile(folder + "/Clip.Extended.srt",
                  "1\n00:00:01,000 --> 00:00:02,000\nHidden Words\n\n");
        WriteFile(folder + "/Other.srt", "1\n00:00:01,000 --> 00:00:02,000\nLonely Words\n\n");
        return folder;
    }
};

TEST_F(TextSources, SubtitleAndLyricsFilesBesideTheMovieAreSearchedWithTheirTimes) {
    std::string folder = ClipWithSidecars();
    MoviePtr movie = OpenMovieOrFail(folder + "/Clip.mp4");
    ASSERT_NE(movie, nullptr);
    struct Case {
        const char* keyword;
        TimeValue time;
    };
    const Case cases[] = {
        {"blue monday", 1000},     // SubRip, its tags gone
        {"rock roll", 3000},       // ASS with language and flag parts: override blocks and \N gone
        {"summer & winter", 5000}, // WebVTT in UTF-16: voice tag gone, entity read
        {"café del mar", 7500},    // LRC in Latin-1
        {"BJÖRK", 0},              // the LRC file's own tags
        {"00:00", -1},             // timing lines never match
        {"b1", -1},                // nor markup
        {"Dialogue", -1},
        {"Hidden Words", -1}, // Clip.Extended.srt belongs to a movie named Clip.Extended
        {"Lonely Words", -1}, // beside no movie
    };
    for (const Case& c : cases)
        EXPECT_EQ(FoundTime(movie.get(), c.keyword), c.time) << c.keyword;
}

// Times past what 64 bits of microseconds hold (a damaged or hostile file):
// the samples keep a start and a duration that are never negative.
TEST_F(TextSources, ASubtitleFileWithAbsurdTimesGivesNoNegativeTimes) {
    std::string file = ScratchFolder() + "/Absurd.srt";
    WriteFile(file, "9999999900:0:0,0-->0:0:0,4\na\n999999999999999799:0:0,0-->0:0:0,4\nb\n");
    movies::TrackText track =
        movies::ReadSidecarFiles({movies::SidecarFile{file, int64_t(fs::file_size(file)), 0}});
    for (const movies::TextSample& sample : track.samples) {
        EXPECT_GE(sample.start, 0);
        EXPECT_GE(sample.duration, 0);
    }
}

// A chapter that ends long before it starts (a damaged file) lasts nothing.
TEST_F(TextSources, AChapterEndingFarBeforeItsStartLastsNothing) {
    AVFormatContext* format = avformat_alloc_context();
    ASSERT_NE(format, nullptr);
    format->chapters = static_cast<AVChapter**>(av_mallocz(sizeof(AVChapter*)));
    AVChapter* chapter = static_cast<AVChapter*>(av_mallocz(sizeof(AVChapter)));
    ASSERT_TRUE(format->chapters != nullptr && chapter != nullptr);
    format->chapters[0] = chapter;
    format->nb_chapters = 1;
    chapter->time_base = AVRational{1, 1000};
    chapter->start = 1000;
    chapter->end = -3'000'000'000;
    av_dict_set(&chapter->metadata, "title", "Encore", 0);
    movies::TrackText track = movies::ReadChapters(format);
    avformat_free_context(format);
    ASSERT_EQ(track.samples.size(), 1u);
    EXPECT_EQ(track.samples[0].start, 1000);
    EXPECT_EQ(track.samples[0].duration, 0);
}

TEST_F(TextSources, LoneSubtitleFilesAndStillPicturesAreNoMovies) {
    std::string folder = ClipWithSidecars();
    std::string png = FfmpegFixture("cover.png", "-f lavfi -i color=c=red:s=16x16 -frames:v 1");
    std::string jpg = FfmpegFixture("cover.jpg", "-f lavfi -i color=c=red:s=16x16 -frames:v 1");
    for (const std::string& path :
         {folder + "/Other.srt", folder + "/Clip.lrc", folder + "/Clip.fr.vtt", png, jpg}) {
        MoviePtr movie;
        OSErr err = OpenMovie(path, movie);
        std::vector<OSType> types = err == noErr ? MediaTypes(movie.get()) : std::vector<OSType>{};
        for (OSType type : types)
            EXPECT_TRUE(type != VideoMediaType && type != MPEGMediaType)
                << path << " has a " << TypeName(type) << " track";
    }
}

TEST_F(TextSources, TagsOfEachContainerAreSearchedAtTimeZero) {
    const std::string tags =
        "-metadata title='So What' -metadata artist='Miles Davis' -metadata album='Kind of Blue' "
        "-metadata genre=Jazz -metadata comment='Recorded in 1959' -metadata:s:v:0 title='Take "
        "One'";
    const std::string picture = "-f lavfi -i color=c=blue:s=32x24:d=1:r=10 ";
    const std::string files[] = {
        FfmpegFixture("tagged.mp4", picture + "-c:v mpeg4 " + tags),
        FfmpegFixture("tagged.mkv", picture + "-c:v mpeg4 " + tags),
        FfmpegFixture("tagged.webm", picture + "-c:v libvpx -b:v 100k " + tags),
    };
    for (const std::string& file : files) {
        MoviePtr movie = OpenMovieOrFail(file);
        ASSERT_NE(movie, nullptr);
        for (const char* keyword : {"so what", "MILES", "kind of blue", "jazz", "1959"})
            EXPECT_EQ(FoundTime(movie.get(), keyword), 0) << file << ": " << keyword;
        EXPECT_EQ(FoundTime(movie.get(), "Rock"), -1) << file;
    }
    MoviePtr mkv = OpenMovieOrFail(files[1]);
    EXPECT_EQ(FoundTime(mkv.get(), "take one"), 0) << "a stream's own title";
}

TEST_F(TextSources, ChapterTitlesAreFoundAtTheirChaptersStart) {
    std::string chapters = ScratchFolder() + "/chapters.txt";
    WriteFile(chapters,
              ";FFMETADATA1\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=1000\ntitle=Opening Song\n"
              "[CHAPTER]\nTIMEBASE=1/1000\nSTART=1000\nEND=2500\ntitle=So What\n"
              "[CHAPTER]\nTIMEBASE=1/1000\nSTART=2500\nEND=3000\ntitle=Blue in Green\n");
    const std::string input = "-f lavfi -i color=c=green:s=32x24:d=3:r=10 -i '" + chapters +
                              "' -map 0 -map_chapters 1 -c:v mpeg4";
    for (const std::string& file :
         {FfmpegFixture("concert.mkv", input), FfmpegFixture("concert.mp4", input)}) {
        MoviePtr movie = OpenMovieOrFail(file);
        ASSERT_NE(movie, nullptr);
        EXPECT_EQ(FoundTime(movie.get(), "opening"), 0) << file;
        EXPECT_EQ(FoundTime(movie.get(), "SO WHAT"), 1000) << file;
        EXPECT_EQ(FoundTime(movie.get(), "blue in green"), 2500) << file;
        EXPECT_EQ(FoundTime(movie.get(), "Chapter"), -1) << file;
    }
}

TEST_F(TextSources, TheFileNameIsTextWithUnderscoresAndDotsAsSpaces) {
    std::string folder = ScratchFolder();
    fs::copy_file(Fixture("plain.mp4", "--duration 1"), folder + "/Miles_Davis.So.What.mp4");
    MoviePtr movie = OpenMovieOrFail(folder + "/Miles_Davis.So.What.mp4");
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(FoundTime(movie.get(), "miles davis so what"), 0);
    EXPECT_EQ(FoundTime(movie.get(), "mp4"), -1);
    EXPECT_EQ(FoundTime(movie.get(), "_"), -1);
}

TEST_F(TextSources, EachSourceIsOneMoreTextTrackOnlyWhenChosen) {
    std::string folder = ClipWithSidecars();
    fs::copy_file(Fixture("words-and-picture.mp4", "--sample 0:1:'Own Words'"),
                  folder + "/Blue_Monday.mp4");
    fs::copy_file(folder + "/Clip.srt", folder + "/Blue_Monday.srt");
    struct Case {
        unsigned sources;
        size_t tracks;  // picture, its own text track, one per source
        TimeValue own;  // "own words", in its own text track
        TimeValue name; // "blue monday": the name at 0, the sidecar at 1000
    };
    using namespace zt::movies;
    const Case cases[] = {
        {kTextFromTracks, 2, 0, -1}, // the classic movie: its own tracks only
        {kTextFromAll, 6, 0, 0},
        {kTextFromFiles, 3, -1, 1000}, // its own text track is no longer searched
        {kTextFromNames | kTextFromTracks, 3, 0, 0},
    };
    for (const Case& c : cases) {
        Use(c.sources);
        MoviePtr movie = OpenMovieOrFail(folder + "/Blue_Monday.mp4");
        ASSERT_NE(movie, nullptr);
        EXPECT_EQ(MediaTypes(movie.get()).size(), c.tracks) << c.sources;
        EXPECT_EQ(FoundTime(movie.get(), "own words"), c.own) << c.sources;
        EXPECT_EQ(FoundTime(movie.get(), "blue monday"), c.name) << c.sources;
    }
}

TEST_F(TextSources, AChangedSubtitleFileIsReadAgainAndAnUnchangedOneIsNot) {
    std::string folder = ClipWithSidecars();
    std::string srt = folder + "/Clip.srt";
    auto found = [&](const char* keyword) {
        MoviePtr movie = OpenMovieOrFail(folder + "/Clip.mp4");
        return movie != nullptr ? FoundTime(movie.get(), keyword) : -2;
    };
    ASSERT_EQ(found("blue monday"), 1000);
    struct stat before {};
    ASSERT_EQ(stat(srt.c_str(), &before), 0);

    // Other words of the same length, the modification time put back: the cache still holds the old
    // ones.
    WriteFile(srt, "1\n00:00:01,000 --> 00:00:02,000\n<i>Pink</i> Monday\n\n");
    timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, srt.c_str(), times, 0), 0);
    EXPECT_EQ(found("blue monday"), 1000) << "an unchanged folder is not read again";
    EXPECT_EQ(found("pink monday"), -1);

    // Now changed: read again.
    times[1].tv_sec += 10;
    ASSERT_EQ(utimensat(AT_FDCWD, srt.c_str(), times, 0), 0);
    EXPECT_EQ(found("pink monday"), 1000);
    EXPECT_EQ(found("blue monday"), -1);

    // A sidecar added or removed changes the movie's text as well.
    WriteFile(folder + "/Clip.de.srt", "1\n00:00:09,000 --> 00:00:10,000\nNeue Worte\n\n");
    EXPECT_EQ(found("neue worte"), 9000);
    fs::remove(folder + "/Clip.de.srt");
    EXPECT_EQ(found("neue worte"), -1);
}

} // namespace
} // namespace zt::test
