/*
 * Shared helpers for the movie tests. A global environment points state and caches at private
 * folders before any test runs, fixtures are generated once by the movie maker or ffmpeg and then
 * reused, and each call gets a fresh scratch folder under the process's folder. Opening goes from
 * a path to an FSSpec, then a movie file, then a Movie, with the file reference closed once the
 * Movie exists and the Movie handed to a MoviePtr. Other helpers count descriptors and threads
 * through /proc, list track media types and wrap a text search on one track.
 */
#include "MovieFixtures.h"

#include "PrivateWorkFolder.h"

#include "Catalog.h"
#include "FileRefs.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>

namespace zt::test {

namespace fs = std::filesystem;

namespace {

// Private state and cache folders, set before any test runs.
class PrivateFolders : public ::testing::Environment {
  public:
    void SetUp() override { PrivateWorkFolder("zt-movies"); }
};
[[maybe_unused]] ::testing::Environment* const privateFolders =
    ::testing::AddGlobalTestEnvironment(new PrivateFolders);

// Counts every entry readdir returns, "." and ".." included, and under /proc/self/fd also the
// descriptor opendir holds. A folder that cannot be opened counts 0.
int CountEntries(const char* folder) {
    int count = 0;
    if (DIR* dir = opendir(folder)) {
        while (readdir(dir) != nullptr)
            ++count;
        closedir(dir);
    }
    return count;
}

} // namespace

namespace {
// Runs `command '<output>'` once per build for the fixture `name`.
std::string MadeFixture(const std::string& name, const std::string& command) {
    fs::path folder = ZT_MOVIE_FIXTURES_DIR;
    fs::path path = folder / name;
    // A fixture already present is returned as it is, whatever the command now asks for.
    if (fs::exists(path)) return path.string();
    fs::create_directories(folder);
    // Made under a name of this process, then renamed: other test processes see all of it or
    // nothing. The partial name keeps the extension, which tells ffmpeg the container.
    fs::path partial = folder / (".partial-" + std::to_string(getpid()) + "-" + name);
    std::string full = command + " '" + partial.string() + "'";
    if (std::system(full.c_str()) != 0)
        throw std::runtime_error("making a fixture failed: " + full);
    fs::rename(partial, path);
    return path.string();
}
} // namespace

std::string Fixture(const std::string& name, const std::string& arguments) {
    return MadeFixture(name, std::string("'") + ZT_MOVIEMAKER_PATH + "' " + arguments);
}

std::string FfmpegFixture(const std::string& name, const std::string& arguments) {
    return MadeFixture(name, "ffmpeg -nostdin -v error -y " + arguments);
}

std::string ScratchFolder() {
    // Atomic so that threads calling at once still get distinct folders: scratch0, scratch1 and so
    // on.
    static std::atomic<int> serial{0};
    fs::path folder = ProcessFolder("zt-movies") / ("scratch" + std::to_string(serial++));
    fs::create_directories(folder);
    return folder.string();
}

int OpenDescriptorCount() {
    return CountEntries("/proc/self/fd");
}
int ThreadCount() {
    return CountEntries("/proc/self/task");
}

FSSpec SpecOf(const std::string& path) {
    FSRef ref{};
    FSSpec spec{};
    if (FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr) != noErr) {
        // Nothing there: the spec names it in its (existing) folder.
        fs::path p(path);
        spec.vRefNum = zt::files::kVolumeRefNum;
        spec.parID = SInt32(zt::files::Catalog::Instance().IdFor(p.parent_path().string(), true));
        std::string name = p.filename().string();
        // A Pascal string is a length byte followed by the characters, so "clip0.srt" gives 9 and
        // then its nine bytes.
        spec.name[0] = UInt8(name.size());
        std::copy(name.begin(), name.end(), spec.name + 1);
        return spec;
    }
    EXPECT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, &spec, nullptr), noErr);
    return spec;
}

OSErr OpenMovie(const std::string& path, MoviePtr& movie) {
    // Emptied first, so a failure leaves no earlier movie behind.
    movie.reset();
    FSSpec spec = SpecOf(path);
    SInt16 refNum = 0;
    OSErr err = OpenMovieFile(&spec, &refNum, fsRdPerm);
    if (err != noErr) return err;
    Movie opened = nullptr;
    err = NewMovieFromFile(&opened, refNum, nullptr, nullptr, newMovieActive, nullptr);
    // The file is closed whatever NewMovieFromFile returned, and the Movie is used on after that.
    EXPECT_EQ(CloseMovieFile(refNum), noErr);
    movie.reset(opened);
    return err;
}

MoviePtr OpenMovieOrFail(const std::string& path) {
    MoviePtr movie;
    // EXPECT rather than ASSERT, so the test goes on, with a possibly empty pointer if opening
    // failed.
    EXPECT_EQ(OpenMovie(path, movie), noErr) << path;
    return movie;
}

std::vector<OSType> MediaTypes(Movie movie) {
    std::vector<OSType> types;
    for (SInt32 i = 1; i <= GetMovieTrackCount(movie); ++i) {
        OSType type = 0;
        GetMediaHandlerDescription(GetTrackMedia(GetMovieIndTrack(movie, i)), &type, nullptr,
                                   nullptr);
        types.push_back(type);
    }
    return types;
}

std::string TypeName(OSType type) {
    // Highest byte first, so 0x41424344 gives "ABCD".
    return {char(type >> 24), char(type >> 16), char(type >> 8), char(type)};
}

Found Search(Movie movie, SInt32 trackIndex, const std::string& keyword, SInt16 flags,
             TimeValue start) {
    Found found;
    MediaHandler handler = GetMediaHandler(GetTrackMedia(GetMovieIndTrack(movie, trackIndex)));
    std::string text = keyword;
    // Copied so the call gets the writable buffer that data() of a non-const string gives.
    found.result = TextMediaFindNextText(handler, text.data(), SInt32(text.size()), flags, start,
                                         &found.time, &found.duration, &found.offset);
    return found;
}

} // namespace zt::test
