#include "FilesFixture.h"

#include <cstring>
#include <sys/file.h>

namespace zt::test {
namespace {

TEST_F(FilesTest, ReferencesSurviveAFreshCatalogLoad) {
    std::filesystem::path folder = Folder("movies \xff folder");
    FSRef ref = RefOf(folder.string() + "/./");
    Boolean isDirectory = false;
    FSRef again{};
    EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(folder.c_str()), &again, &isDirectory),
              noErr);
    EXPECT_TRUE(isDirectory);
    EXPECT_EQ(std::memcmp(&ref, &again, sizeof ref), 0); // one path, one reference

    zt::files::Catalog::Instance().Reload();
    EXPECT_EQ(PathOf(ref), folder.string());
    FSIterator iterator = nullptr;
    EXPECT_EQ(FSOpenIterator(&ref, kFSIterateFlat, &iterator), noErr);
    EXPECT_EQ(FSCloseIterator(iterator), noErr);
}

TEST_F(FilesTest, ADamagedCatalogStartsAfreshWithoutLosingNewReferences) {
    std::filesystem::path folder = Folder("kept");
    std::ofstream(root_ / "state" / "zoetropica" / "catalog", std::ios::binary) << "not a catalog";
    zt::files::Catalog::Instance().Reload();
    FSRef ref = RefOf(folder);
    zt::files::Catalog::Instance().Reload();
    EXPECT_EQ(PathOf(ref), folder.string());
}

TEST_F(FilesTest, SpecsAndParentsOfReferences) {
    std::filesystem::path folder = Folder("parent");
    Touch(folder / "movie.mp4");
    FSRef ref = RefOf((folder / "movie.mp4").string());

    FSSpec spec{};
    FSRef parent{};
    ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, &spec, &parent), noErr);
    EXPECT_EQ(PathOf(parent), folder.string());
    EXPECT_EQ(std::string(reinterpret_cast<char*>(spec.name + 1), spec.name[0]), "movie.mp4");
    EXPECT_EQ(PathOfSpec(spec), (folder / "movie.mp4").string());

    // A specification with an empty name is its parent folder itself (as a folder chooser gives).
    FSSpec folderSpec = spec;
    folderSpec.name[0] = 0;
    EXPECT_EQ(PathOfSpec(folderSpec), folder.string());
}

TEST_F(FilesTest, RefusesBadSpecsPathsAndBuffers) {
    std::filesystem::path folder = Folder("safe");
    FSRef folderRef = RefOf(folder);
    UInt32 folderId = zt::files::Catalog::Instance().IdFor(folder.string(), true);
    FSRef ref{};
    for (const char* name : {"..", ".", "a/b", "missing.mp4"}) {
        FSSpec bad{};
        bad.parID = SInt32(folderId);
        bad.name[0] = UInt8(std::strlen(name));
        std::memcpy(bad.name + 1, name, bad.name[0]);
        EXPECT_EQ(FSpMakeFSRef(&bad, &ref), fnfErr) << name;
    }
    FSSpec unknownParent{};
    unknownParent.parID = 12345;
    EXPECT_EQ(FSpMakeFSRef(&unknownParent, &ref), dirNFErr);

    EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>("/no/such/path"), &ref, nullptr),
              fnfErr);
    EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(""), &ref, nullptr), paramErr);
    UInt8 small[4];
    EXPECT_EQ(FSRefMakePath(&folderRef, small, sizeof small), pathTooLongErr);
    FSRef zero{};
    UInt8 path[64];
    EXPECT_EQ(FSRefMakePath(&zero, path, sizeof path), paramErr);
    FSSpec spec{};
    EXPECT_EQ(FSGetCatalogInfo(&zero, 0, nullptr, nullptr, &spec, nullptr), paramErr);
}

} // namespace
// A saver killed between writing its temporary and renaming it leaves
// catalog.tmp.PID behind. The next start removes such leftovers, never reads
// one as the catalog, and leaves alone any while a live saver holds the lock.
TEST_F(FilesTest, LeftoverTemporariesOfDeadSaversGoAtTheNextStart) {
    std::filesystem::path state = root_ / "state" / "zoetropica";
    std::filesystem::path folder = Folder("kept");
    FSRef ref = RefOf(folder);
    zt::files::Catalog::Instance().Save();
    const std::filesystem::path leftovers[] = {state / "catalog.tmp.999999",
                                               state / "catalog.tmp.1"};
    for (const auto& leftover : leftovers)
        std::ofstream(leftover, std::ios::binary) << "not a catalog";
    std::ofstream(state / "catalog.tmp.notes") << "not ours"; // not a saver's name: kept

    {
        // A live saver holds the lock: its temporary must survive a start.
        int lock = ::open((state / "catalog.lock").c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(lock, 0);
        ASSERT_EQ(::flock(lock, LOCK_EX), 0);
        zt::files::Catalog::Instance().Reload();
        for (const auto& leftover : leftovers)
            EXPECT_TRUE(std::filesystem::exists(leftover)) << leftover;
        ::close(lock);
    }

    zt::files::Catalog::Instance().Reload();
    for (const auto& leftover : leftovers)
        EXPECT_FALSE(std::filesystem::exists(leftover)) << leftover;
    EXPECT_TRUE(std::filesystem::exists(state / "catalog.tmp.notes"));
    EXPECT_EQ(PathOf(ref), folder.string()); // the real catalog, not a leftover

    // A save removes them too (the saver holds the lock).
    std::ofstream(leftovers[0], std::ios::binary) << "x";
    RefOf(Folder("another"));
    zt::files::Catalog::Instance().Save();
    EXPECT_FALSE(std::filesystem::exists(leftovers[0]));
}

// A catalog that is a folder, or far larger than any catalog, is not read
// whole: the table starts afresh and new references still work.
TEST_F(FilesTest, ACatalogThatIsAFolderStartsAfresh) {
    std::filesystem::path state = root_ / "state" / "zoetropica";
    std::filesystem::create_directories(state / "catalog");
    zt::files::Catalog::Instance().Reload();
    std::filesystem::path folder = Folder("kept");
    FSRef ref = RefOf(folder);
    EXPECT_EQ(PathOf(ref), folder.string());
}

} // namespace zt::test
