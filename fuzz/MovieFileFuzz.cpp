// A movie file opened through the movie service as the plug-in opens one, and
// the text of every text track (its own streams, tags, chapters, name) read by
// searching it to the end. Whatever the bytes, opening gives a movie or an
// error, and the search ends.
#include "FuzzCheck.h"
#include "FuzzFolder.h"
#include "KnownMovies.h"
#include "MovieText.h"
#include "Movies.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// Searches the track's text for a common letter from the start to the end.
void ReadAllText(Track track) {
    MediaHandler handler = GetMediaHandler(GetTrackMedia(track));
    char keyword[] = "e";
    TimeValue at = 0;
    for (int found = 0; found < 10000; ++found) {
        TimeValue foundTime = -1, foundDuration = 0;
        SInt32 offset = 0;
        ComponentResult result = TextMediaFindNextText(handler, keyword, 1, findTextEdgeOK, at,
                                                       &foundTime, &foundDuration, &offset);
        if (result != noErr || foundTime < at) return;
        ZT_FUZZ_CHECK(offset >= 0);
        if (foundTime >= INT32_MAX - std::max<TimeValue>(foundDuration, 1)) return;
        at = foundTime + std::max<TimeValue>(foundDuration, 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::filesystem::path& folder = zt::fuzz::ScratchFolder();
    std::filesystem::create_directories(folder / "state");
    setenv("XDG_STATE_HOME", (folder / "state").c_str(), 1);
    // A file where the cache folder would be: nothing is cached, each input is read afresh.
    zt::fuzz::WriteFile(folder / "no-cache", nullptr, 0);
    setenv("XDG_CACHE_HOME", (folder / "no-cache").c_str(), 1);
    setenv("ZOETROPICA_CONSOLE", "/dev/null", 1);
    zt::movies::SetTextOptions({zt::movies::kTextFromAll, false});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Inputs follow one another faster than a file's modification time changes:
    // nothing remembered of the previous one may stand for this one.
    zt::movies::ForgetKnownMovies();
    std::string path = (zt::fuzz::ScratchFolder() / "Fuzz clip.mp4").string();
    zt::fuzz::WriteFile(path, data, size);
    FSRef ref{};
    FSSpec spec{};
    if (FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr) != noErr ||
        FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, &spec, nullptr) != noErr)
        return 0;
    SInt16 refNum = 0;
    if (OpenMovieFile(&spec, &refNum, fsRdPerm) != noErr) return 0;
    Movie movie = nullptr;
    OSErr opened = NewMovieFromFile(&movie, refNum, nullptr, nullptr, newMovieActive, nullptr);
    CloseMovieFile(refNum);
    if (opened != noErr) {
        ZT_FUZZ_CHECK(movie == nullptr);
        return 0;
    }
    ZT_FUZZ_CHECK(GetMovieDuration(movie) >= 0);
    for (SInt32 i = 1; i <= GetMovieTrackCount(movie); ++i) {
        Track track = GetMovieIndTrack(movie, i);
        OSType type = 0;
        GetMediaHandlerDescription(GetTrackMedia(track), &type, nullptr, nullptr);
        if (type == TextMediaType) ReadAllText(track);
    }
    DisposeMovie(movie);
    return 0;
}
