// Opening movie files into streams: pictures on, 'MPEG' sound muted, text
// tracks listed (up to position 100) and switched off, every other track off,
// -38 without a picture, the open error for unreadable files, and the file
// always closed.
#include "Fixtures.h"
#include "MovieStore.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace zt::test;
namespace fs = std::filesystem;

int OpenDescriptors() {
    // Linux lists each open descriptor of the process here; the iterator's own descriptor is
    // counted alike on every call, so before and after counts still compare.
    return int(std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator{}));
}

FSSpec SpecOf(const std::string& path) {
    FSRef ref{};
    FSSpec spec{};
    // EXPECT rather than ASSERT because the helper returns a value; a bad path shows up as a
    // failure and a zeroed spec.
    EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr), noErr);
    EXPECT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, &spec, nullptr), noErr);
    return spec;
}

// Value-initialised in Open, so a failed open leaves the stream's fields zero for the checks.
struct Opened {
    OSErr err;
    MovieStream stream;
};

Opened Open(const std::string& path) {
    Opened opened{};
    FSSpec spec = SpecOf(path);
    // Top, left, bottom, right: a box 64 wide and 48 tall.
    Rect box = {0, 0, 48, 64};
    opened.err = OpenMovieStream(&opened.stream, &spec, nullptr, &box);
    return opened;
}

TEST(MovieStream, EachKindOfFileOpensAsItShould) {
    std::string folder = MakeEmptyFolder();
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        OSErr expected;
        int textTracks;
    };
    // Each case gives the tool arguments, the error OpenMovieStream must return and how many text
    // tracks it must list; files with no picture must fail with fnOpnErr.
    const Case cases[] = {
        {"picture.mp4", {}, noErr, 0},
        {"text.mp4", {"--sample", "0:1:Jazz"}, noErr, 1},
        {"two-texts.mkv",
         {"--text-track", "srt", "--sample", "0:1:a", "--text-track", "ass", "--sample", "0:1:b"},
         noErr,
         2},
        {"with-sound.mp4", {"--sound", "--sample", "0:1:x"}, noErr, 1},
        {"program.mpg", {"--kind", "mpeg-ps"}, noErr, 0},
        {"sound.m4a", {"--kind", "sound"}, fnOpnErr, 0},
        {"cover.m4a", {"--kind", "cover-art"}, fnOpnErr, 0},
        {"subtitles.srt", {"--kind", "srt-file", "--sample", "0:1:Jazz"}, fnOpnErr, 0},
    };
    for (const Case& c : cases) {
        std::string path = folder + "/" + c.name;
        MakeMovie(path, c.arguments);
        int before = OpenDescriptors();
        Opened opened = Open(path);
        // Checked for failures too: the file must be closed whether or not the open succeeds.
        EXPECT_EQ(OpenDescriptors(), before) << c.name << ": a file was left open";
        EXPECT_EQ(opened.err, c.expected) << c.name;
        EXPECT_EQ(opened.stream.gTextTrackNumber, c.textTracks) << c.name;
        // A failed open must leave no movie, and the track checks below are skipped.
        if (opened.err != noErr) {
            EXPECT_EQ(opened.stream.gMovie, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(opened.stream.gMovie, nullptr) << c.name;
        Movie movie = opened.stream.gMovie;
        // Tracks are numbered from 1 through the track count.
        for (SInt32 i = 1; i <= GetMovieTrackCount(movie); ++i) {
            Track track = GetMovieIndTrack(movie, i);
            OSType type = 0;
            GetMediaHandlerDescription(GetTrackMedia(track), &type, nullptr, nullptr);
            // Only video and MPEG tracks stay enabled; text, sound and every other kind must be
            // off.
            bool picture = type == VideoMediaType || type == MPEGMediaType;
            EXPECT_EQ(GetTrackEnabled(track), picture ? 1 : 0) << c.name << " track " << i;
            // MPEG tracks stay enabled for their picture, so silence is checked through the volume
            // instead.
            if (type == MPEGMediaType) {
                EXPECT_EQ(GetTrackVolume(track), 0) << c.name;
            }
        }
        for (int t = 0; t < opened.stream.gTextTrackNumber; ++t) {
            OSType type = 0;
            // The listed positions are these same 1-based track numbers, so each must lead back to
            // a text track.
            Track track = GetMovieIndTrack(movie, opened.stream.gTextTrackIndex[t]);
            GetMediaHandlerDescription(GetTrackMedia(track), &type, nullptr, nullptr);
            EXPECT_EQ(type, TextMediaType) << c.name;
        }
        CloseMovieStream(&opened.stream);
        EXPECT_EQ(opened.stream.gMovie, nullptr);
    }
}

TEST(MovieStream, UnreadableFilesGiveTheOpenErrorAndLeaveNothingOpen) {
    std::string folder = MakeEmptyFolder();
    MakeMovie(folder + "/empty.mp4", {"--kind", "empty"});
    MakeMovie(folder + "/garbage.mp4", {"--kind", "garbage"});
    for (const char* name : {"empty.mp4", "garbage.mp4"}) {
        int before = OpenDescriptors();
        Opened opened = Open(folder + "/" + name);
        EXPECT_NE(opened.err, noErr) << name;
        EXPECT_NE(opened.err, fnOpnErr)
            << name << ": an unreadable file is not a movie without pictures";
        EXPECT_EQ(opened.stream.gMovie, nullptr) << name;
        EXPECT_EQ(OpenDescriptors(), before) << name;
    }
}

TEST(MovieStream, OnlyTextTracksAmongTheFirstHundredAreListed) {
    std::string folder = MakeEmptyFolder();
    // 99 filler tracks after the picture: text tracks at positions 101 and 102.
    MakeMovie(folder + "/late.mkv", {"--filler-tracks", "99", "--text-track", "srt", "--sample",
                                     "0:1:late", "--text-track", "srt", "--sample", "0:1:later"});
    // With 98 fillers the text tracks land at 100 and 101: exactly one is listed, at 100.
    MakeMovie(folder + "/edge.mkv", {"--filler-tracks", "98", "--text-track", "srt", "--sample",
                                     "0:1:edge", "--text-track", "srt", "--sample", "0:1:over"});
    Opened late = Open(folder + "/late.mkv");
    ASSERT_EQ(late.err, noErr);
    EXPECT_EQ(late.stream.gTextTrackNumber, 0);
    Opened edge = Open(folder + "/edge.mkv");
    ASSERT_EQ(edge.err, noErr);
    ASSERT_EQ(edge.stream.gTextTrackNumber, 1);
    EXPECT_EQ(edge.stream.gTextTrackIndex[0], 100);
    CloseMovieStream(&late.stream);
    CloseMovieStream(&edge.stream);
}

TEST(MovieStream, MatchTimesTravelWithTheEntriesTheyBelongTo) {
    MovieStream a{}, b{};
    MovieStream* entries[2] = {&a, &b};
    TimeValue times[2] = {1500, 0};
    // The times array runs parallel to the entries: entry 0 matched at 1500, entry 1 at 0.
    MovieStore withTimes{entries, 2, times};
    MovieStore withoutTimes{entries, 2, nullptr}; // as the store of all movies
    struct Case {
        const char* what;
        MovieStore* source;
        bool destKeepsTimes;
        TimeValue expected[2];
    } cases[] = {
        {"times copied", &withTimes, true, {1500, 0}},
        {"a source without times gives 0", &withoutTimes, true, {0, 0}},
        {"a destination without room keeps none", &withTimes, false, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MovieStream* room[2] = {nullptr, nullptr};
        // The sentinel -7 shows whether the copy wrote the times; a store with no times array
        // reads back 0.
        TimeValue roomTimes[2] = {-7, -7};
        // The destination starts empty with room for two pointers, so the copy must set its count
        // to 2.
        MovieStore dest{room, 0, c.destKeepsTimes ? roomTimes : nullptr};
        CopyMovieStore(c.source, &dest);
        ASSERT_EQ(dest.StoredNumber, 2u);
        EXPECT_EQ(GetMatchTimeFromMovieStore(&dest, 0), c.expected[0]);
        EXPECT_EQ(GetMatchTimeFromMovieStore(&dest, 1), c.expected[1]);
        // Membership is found by the address of an entry's movie field, so b is found through the
        // copied pointer.
        EXPECT_TRUE(IsMovieInMovieStore(&dest, &b.gMovie));
    }
    MovieStream other{};
    // A stream never stored is not found even though its fields equal those of the stored ones.
    EXPECT_FALSE(IsMovieInMovieStore(&withTimes, &other.gMovie));
}

TEST(MovieStream, StoresCopyPointersAndTheRingTurnsBothWays) {
    MovieStream a{}, b{};
    MovieStream* entries[2] = {&a, &b};
    MovieStore src{entries, 2, nullptr};
    MovieStream* room[2] = {nullptr, nullptr};
    MovieStore dest{room, 0, nullptr};
    CopyMovieStore(&src, &dest);
    EXPECT_EQ(dest.StoredNumber, 2u);
    // Pointers, not streams, are copied: slot 1 holds b's address.
    EXPECT_EQ(room[1], &b);
    MovieStore empty{nullptr, 0, nullptr};
    // An empty source with no entries array still resets the destination count to 0.
    CopyMovieStore(&empty, &dest);
    EXPECT_EQ(dest.StoredNumber, 0u);
    EXPECT_EQ(GetMovieFromMovieStore(&src, 1), &b.gMovie);

    SInt16 start = gRingBuffCount;
    // Two steps forward bring the ring back to where it began, as a two-slot ring must.
    IncreRingBuffOfMovieStore();
    IncreRingBuffOfMovieStore();
    EXPECT_EQ(gRingBuffCount, start);
    gRingBuffCount = 0;
    // Stepping back from 0 wraps to 1, and from 1 returns to 0.
    DecreRingBuffOfMovieStore();
    EXPECT_EQ(gRingBuffCount, 1);
    DecreRingBuffOfMovieStore();
    EXPECT_EQ(gRingBuffCount, 0);
    // The shared count is put back so later tests see the ring as they left it.
    gRingBuffCount = start;
}

} // namespace
