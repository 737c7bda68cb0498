// Movies met before open without FFmpeg: what their header said is remembered
// by path, size and modification time (across processes, in the cache folder),
// and a changed file is read again.
#include "MovieFixtures.h"

#include "CacheFiles.h"
#include "KnownMovies.h"
#include "MovieFolder.h"

#include <filesystem>
#include <fstream>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zt::test {
namespace {

namespace fs = std::filesystem;

// Overwrites the file with bytes no demuxer takes, keeping its size and modification time.
void SpoilKeepingSizeAndTime(const std::string& path) {
    struct stat before {};
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << std::string(size_t(before.st_size), '\x5a');
    }
    timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST(KnownMovies, AMovieMetBeforeOpensFromWhatItsHeaderSaidUntilItChanges) {
    std::string path = ScratchFolder() + "/known.mp4";
    fs::copy_file(Fixture("words-and-picture.mp4", "--sample 0:1:'Own Words'"), path);
    MoviePtr first = OpenMovieOrFail(path);
    ASSERT_NE(first, nullptr);
    std::vector<OSType> types = MediaTypes(first.get());
    TimeValue duration = GetMovieDuration(first.get());
    first.reset();

    SpoilKeepingSizeAndTime(path);
    MoviePtr again = OpenMovieOrFail(path);
    ASSERT_NE(again, nullptr) << "opened from the index: FFmpeg never saw the spoilt bytes";
    EXPECT_EQ(MediaTypes(again.get()), types);
    EXPECT_EQ(GetMovieDuration(again.get()), duration);
    again.reset();

    // Remembered on disk: a new index read (as by the next process) still knows it.
    zt::movies::SaveKnownMovies();
    const char* cache = std::getenv("XDG_CACHE_HOME");
    ASSERT_NE(cache, nullptr);
    EXPECT_TRUE(fs::exists(std::string(cache) + "/zoetropica/movies.index"));

    // Changed: read again, and found to be no movie.
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    timespec later[2] = {info.st_atim, info.st_mtim};
    later[1].tv_sec += 5;
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), later, 0), 0);
    MoviePtr changed;
    EXPECT_EQ(OpenMovie(path, changed), invalidMovie);
}

TEST(KnownMovies, AFolderLearntBeforehandOpensWithoutFFmpeg) {
    std::string folder = ScratchFolder();
    for (const char* name : {"a.mp4", "b.mp4", "c.mkv"})
        fs::copy_file(Fixture("words-and-picture.mp4", "--sample 0:1:'Own Words'"),
                      folder + "/" + name);
    std::ofstream(folder + "/notes.txt") << "not a movie\n";
    FSRef ref{};
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(folder.c_str()), &ref, nullptr), noErr);
    zt::movies::FolderLearner learner(ref);
    EXPECT_EQ(learner.total(), 4u);
    EXPECT_FALSE(learner.Step(std::chrono::microseconds(0)))
        << "one item a step at least, until the time is up";
    EXPECT_EQ(learner.done(), 1u);
    while (!learner.Step(std::chrono::milliseconds(10))) {
    }
    EXPECT_EQ(learner.done(), 4u);
    for (const char* name : {"a.mp4", "b.mp4", "c.mkv"}) {
        SpoilKeepingSizeAndTime(folder + "/" + name);
        EXPECT_NE(OpenMovieOrFail(folder + "/" + name), nullptr)
            << name << " was learnt: FFmpeg never sees it again";
    }
}

TEST(CacheFiles, TemporariesOfWritersThatDiedAreRemovedAndOthersKept) {
    // A process that has ended: its id names no running process.
    pid_t dead = fork();
    ASSERT_GE(dead, 0);
    if (dead == 0) _exit(0);
    ASSERT_EQ(waitpid(dead, nullptr, 0), dead);
    std::string live = std::to_string(getpid());

    std::string folder = ScratchFolder();
    struct Case {
        std::string name;
        bool kept;
    };
    const Case cases[] = {
        {"movies.index.tmp." + std::to_string(dead) + ".0", false},
        {"0123abcd.tmp." + std::to_string(dead) + ".17", false},
        {"movies.index.tmp." + live + ".3", true}, // still running: it may rename it yet
        {"movies.index", true},
        {"notes.tmp.txt", true},
        {"x.tmp." + std::to_string(dead), true}, // not our temporaries' shape
        {".tmp." + std::to_string(dead) + ".1", true},
    };
    for (const Case& c : cases)
        std::ofstream(folder + "/" + c.name) << "data";
    zt::movies::RemoveDeadWritersTemporaries(folder);
    for (const Case& c : cases)
        EXPECT_EQ(fs::exists(folder + "/" + c.name), c.kept) << c.name;

    EXPECT_EQ(zt::movies::TemporaryWriter("a.tmp.42.0"), std::optional<pid_t>(42));
    EXPECT_EQ(zt::movies::TemporaryWriter("a.tmp.42.x"), std::nullopt);
    EXPECT_EQ(zt::movies::TemporaryWriter("a.tmp.99999999999999999999.0"), std::nullopt);
}

} // namespace
} // namespace zt::test
