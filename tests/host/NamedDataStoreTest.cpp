// The named-data store: values survive a restart, the file is replaced whole,
// and a damaged file is set aside and reported, never fatal.
#include "NamedDataStore.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <map>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ScratchFolder.h"

namespace zt::host {
namespace {

using test::ReadBytes;
using test::ScratchFolder;
using test::WriteBytes;
using Bytes = std::vector<uint8_t>;

// Builds an 80-byte value whose bytes depend on the seed, so each seed gives a different value.
// For example, seed 1 gives 1, 8, 15, and the byte wraps past 255.
Bytes FolderRef(uint8_t seed) {
    Bytes ref(80);
    for (size_t i = 0; i < ref.size(); ++i)
        ref[i] = uint8_t(seed + i * 7);
    return ref;
}

// A missing name and an empty value both come back as empty bytes here. Tests that must tell them
// apart call Get directly.
Bytes Value(const NamedDataStore& store, std::string_view name) {
    auto found = store.Get(name);
    return found ? Bytes(found->begin(), found->end()) : Bytes{};
}

TEST(NamedDataStore, ValuesSurviveReopeningAndMissingNamesHaveNone) {
    ScratchFolder scratch;
    auto file = scratch / "config/zoetropica/Plug.named-data"; // folders made on first write
    {
        NamedDataStore store = NamedDataStore::Open(file);
        EXPECT_FALSE(store.loadProblem());
        EXPECT_TRUE(store.Set("Movies Folder", FolderRef(1)));
        EXPECT_TRUE(store.Set("", Bytes{9, 8, 7})); // the unnamed plug-in data
        EXPECT_TRUE(store.Set("Empty value", Bytes{}));
        EXPECT_TRUE(store.Set("Movies Folder", FolderRef(2))); // replaced
    }
    NamedDataStore again = NamedDataStore::Open(file);
    EXPECT_FALSE(again.loadProblem());
    EXPECT_EQ(Value(again, "Movies Folder"), FolderRef(2));
    EXPECT_EQ(Value(again, ""), (Bytes{9, 8, 7}));
    ASSERT_TRUE(again.Get("Empty value"));
    EXPECT_TRUE(again.Get("Empty value")->empty());
    EXPECT_FALSE(again.Get("Movies folder")); // names are exact bytes
    EXPECT_FALSE(again.Get("Nothing here"));
}

TEST(NamedDataStore, ReplacesTheFileWholeAndLeavesNoTemporaryFiles) {
    ScratchFolder scratch;
    auto file = scratch / "Plug.named-data";
    NamedDataStore store = NamedDataStore::Open(file);
    ASSERT_TRUE(store.Set("Movies Folder", FolderRef(1)));
    Bytes before = ReadBytes(file);

    // A reader holding the old file keeps seeing all of the old contents: the new
    // file was renamed over it, not written into it.
    int reader = open(file.c_str(), O_RDONLY);
    ASSERT_GE(reader, 0);
    ASSERT_TRUE(store.Set("Movies Folder", FolderRef(50)));
    // The buffer is 16 bytes longer than the old file. If the store had written into this file in
    // place, any extra bytes would show up and the comparison would fail.
    Bytes seen(before.size() + 16);
    ssize_t n = pread(reader, seen.data(), seen.size(), 0);
    close(reader);
    // pread returns -1 on error. Clamping it to 0 keeps resize from getting a huge size_t.
    seen.resize(size_t(std::max<ssize_t>(n, 0)));
    EXPECT_EQ(seen, before);
    EXPECT_EQ(Value(NamedDataStore::Open(file), "Movies Folder"), FolderRef(50));

    // Only the store's own file may be left in the folder, so the temporary that was renamed over
    // it leaves no trace.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(scratch.path()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"Plug.named-data"});
    struct stat info {};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "stored settings are private to the user";
}

TEST(NamedDataStore, AFailedWriteKeepsTheValueForThisRunAndSaysWhy) {
    ScratchFolder scratch;
    // A regular file stands where the store's folder would go, so making the folder and writing
    // the file must fail.
    WriteBytes(scratch / "not-a-folder", Bytes{1});
    NamedDataStore store = NamedDataStore::Open(scratch / "not-a-folder/Plug.named-data");
    Expected<void> kept = store.Set("Movies Folder", FolderRef(3));
    ASSERT_FALSE(kept);
    // The error names the path that could not be written, so a person can see where the problem
    // is.
    EXPECT_NE(kept.error().find("not-a-folder"), std::string::npos) << kept.error();
    // The refused write still changed the value held in memory for this run.
    EXPECT_EQ(Value(store, "Movies Folder"), FolderRef(3));
}

TEST(NamedDataStore, RefusesOversizedNamesAndValues) {
    ScratchFolder scratch;
    NamedDataStore store = NamedDataStore::Open(scratch / "Plug.named-data");
    EXPECT_FALSE(store.Set(std::string(256, 'n'), Bytes{1}));
    EXPECT_FALSE(store.Set("big", Bytes(NamedDataStore::kMaxValueSize + 1)));
    // A refused Set leaves nothing behind, not even in memory.
    EXPECT_FALSE(store.Get("big"));
    EXPECT_TRUE(store.Set(std::string(255, 'n'), Bytes(NamedDataStore::kMaxValueSize)));
}

// Damaged files, made from a good one.
struct Damage {
    const char* what;
    // Takes a copy of the good file's bytes and returns the damaged version.
    Bytes (*make)(Bytes good);
};

// The body followed by its FNV-1a checksum, as the store writes it: damage that
// only the structure checks can catch.
Bytes WithChecksum(Bytes body) {
    uint64_t hash = 0xcbf29ce484222325ull;
    for (uint8_t b : body)
        hash = (hash ^ b) * 0x100000001b3ull;
    // The checksum's eight bytes are appended lowest byte first.
    for (int i = 0; i < 8; ++i)
        body.push_back(uint8_t(hash >> (8 * i)));
    return body;
}

const Damage kDamages[] = {
    {"empty", [](Bytes) { return Bytes{}; }},
    {"garbage",
     [](Bytes good) {
         for (auto& b : good)
             b = uint8_t(b * 31 + 7);
         return good;
     }},
    {"cut short",
     [](Bytes good) {
         good.resize(good.size() / 2);
         return good;
     }},
    {"one byte flipped",
     [](Bytes good) {
         // This flips one bit in the body of a file holding two entries. Only the checksum can
         // catch it.
         good[20] ^= 0x10;
         return good;
     }},
    {"another format",
     [](Bytes good) {
         good[0] = 'X';
         return good;
     }},
    {"an entry longer than the file, checksum right",
     [](Bytes good) {
         // The old 8-byte checksum is dropped before the count is changed, and a new checksum is
         // then appended. Only the structure checks can reject the result.
         good.resize(good.size() - 8);
         good[8] = 5; // five entries claimed, two present
         return WithChecksum(good);
     }},
    {"the same name twice, checksum right",
     [](Bytes) {
         // Two entries, each the name "k" and one byte.
         return WithChecksum(Bytes{'Z', 'T', 'N', 'A', 'M', 'E', 'D', '1', 2, 0, 0, 0, 1,
                                   'k', 1,   0,   0,   0,   42,  1,   'k', 1, 0, 0, 0, 42});
     }},
};

TEST(NamedDataStore, ADamagedFileIsSetAsideReportedAndReplacedOnTheNextWrite) {
    for (const Damage& damage : kDamages) {
        SCOPED_TRACE(damage.what);
        // Each kind of damage starts in a new scratch folder, so a set-aside file from one case
        // cannot affect the next.
        ScratchFolder scratch;
        auto file = scratch / "Plug.named-data";
        {
            NamedDataStore store = NamedDataStore::Open(file);
            ASSERT_TRUE(store.Set("Movies Folder", FolderRef(4)));
            ASSERT_TRUE(store.Set("Other", Bytes{1, 2}));
        }
        Bytes damaged = damage.make(ReadBytes(file));
        WriteBytes(file, damaged);
        std::map<std::string, std::vector<uint8_t>, std::less<>> decoded;
        // Decoding is all or nothing. Entries read before the damage are thrown away, not kept in
        // the map.
        EXPECT_FALSE(DecodeNamedData(damaged, decoded));
        EXPECT_TRUE(decoded.empty()) << "nothing read before the damage is kept";

        NamedDataStore store = NamedDataStore::Open(file);
        ASSERT_TRUE(store.loadProblem());
        EXPECT_NE(store.loadProblem()->find("damaged"), std::string::npos) << *store.loadProblem();
        EXPECT_FALSE(store.Get("Movies Folder"));
        // The damaged bytes are moved aside unchanged, next to the file, under the file's name
        // plus ".damaged".
        EXPECT_EQ(ReadBytes(scratch / "Plug.named-data.damaged"), damaged) << "kept for a person";

        // The first Set after a damaged load writes a whole new file, so the next open reports no
        // problem.
        ASSERT_TRUE(store.Set("Movies Folder", FolderRef(5)));
        NamedDataStore healed = NamedDataStore::Open(file);
        EXPECT_FALSE(healed.loadProblem());
        EXPECT_EQ(Value(healed, "Movies Folder"), FolderRef(5));
    }
}

// Things in the file's place that are not a file of ours at all: a folder, a
// file larger than any store writes. Each is set aside like other damage, the
// run goes on, and the next write makes a good file again.
TEST(NamedDataStore, AFolderOrAHugeFileInItsPlaceIsSetAsideNotFatal) {
    struct Case {
        const char* what;
        void (*make)(const std::filesystem::path& file);
    };
    const Case cases[] = {
        {"a folder",
         [](const std::filesystem::path& file) {
             std::filesystem::create_directories(file / "inside");
         }},
        {"a huge file",
         [](const std::filesystem::path& file) {
             WriteBytes(file, Bytes{1});
             // truncate extends the one-byte file with zeros to one byte past kMaxFileSize. The
             // store must set the file aside without reading it as a settings file.
             ASSERT_EQ(::truncate(file.c_str(), off_t(NamedDataStore::kMaxFileSize) + 1), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder scratch;
        auto file = scratch / "Plug.named-data";
        c.make(file);

        NamedDataStore store = NamedDataStore::Open(file);
        ASSERT_TRUE(store.loadProblem());
        EXPECT_NE(store.loadProblem()->find("damaged"), std::string::npos) << *store.loadProblem();
        // Whatever stood in the file's place, a folder included, is moved to the ".damaged" name.
        EXPECT_TRUE(std::filesystem::exists(scratch / "Plug.named-data.damaged"));
        ASSERT_TRUE(store.Set("Movies Folder", FolderRef(6)));
        EXPECT_EQ(Value(NamedDataStore::Open(file), "Movies Folder"), FolderRef(6));
    }
}

TEST(NamedDataStore, RefusesAValueThatWouldMakeTheFileTooLargeToReadBack) {
    ScratchFolder scratch;
    auto file = scratch / "Plug.named-data";
    NamedDataStore store = NamedDataStore::Open(file);
    ASSERT_TRUE(store.Set("Movies Folder", FolderRef(1)));
    Bytes big(NamedDataStore::kMaxValueSize, 7);
    Expected<void> kept;
    // The loop stops at the first refused Set. At most 20 values of the largest size are tried, so
    // the file limit must be reached within 20 for the assertion to hold.
    for (int i = 0; i < 20 && kept; ++i)
        kept = store.Set("big " + std::to_string(i), big);
    ASSERT_FALSE(kept);
    // The refused value was never written, so the file on disk stays within the size a later open
    // will read.
    EXPECT_LE(std::filesystem::file_size(file), NamedDataStore::kMaxFileSize);
    NamedDataStore again = NamedDataStore::Open(file);
    EXPECT_FALSE(again.loadProblem());
    // The values stored before the refusal are still there after reopening.
    EXPECT_EQ(Value(again, "Movies Folder"), FolderRef(1));
}

// A writer killed between making its temporary and renaming it leaves
// NAME.XXXXXX behind. The next open removes those (never reading one as the
// file), but not one a live writer still holds, and nothing else.
TEST(NamedDataStore, LeftoverTemporariesOfDeadWritersGoAtTheNextOpen) {
    ScratchFolder scratch;
    auto file = scratch / "Plug.named-data";
    {
        NamedDataStore store = NamedDataStore::Open(file);
        ASSERT_TRUE(store.Set("Movies Folder", FolderRef(1)));
    }
    std::map<std::string, std::vector<uint8_t>, std::less<>> other{{"Movies Folder", FolderRef(9)}};
    const std::filesystem::path leftovers[] = {scratch / "Plug.named-data.a1B2c3",
                                               scratch / "Plug.named-data.zzzzzz"};
    for (const auto& leftover : leftovers)
        WriteBytes(leftover, EncodeNamedData(other));
    // None of these is this store's name followed by six characters ("damaged" has seven, "abc"
    // three, and the last is another store's), so the next open must leave all of them.
    const std::filesystem::path kept[] = {scratch / "Plug.named-data.damaged",
                                          scratch / "Plug.named-data.abc",
                                          scratch / "Other.named-data.a1B2c3"};
    for (const auto& k : kept)
        WriteBytes(k, Bytes{1});

    {
        // A writer at work holds a lock on its temporary.
        int lock = ::open(leftovers[0].c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(lock, 0);
        ASSERT_EQ(::flock(lock, LOCK_EX), 0);
        NamedDataStore store = NamedDataStore::Open(file);
        EXPECT_TRUE(std::filesystem::exists(leftovers[0]));
        EXPECT_FALSE(std::filesystem::exists(leftovers[1]));
        ::close(lock);
    }

    NamedDataStore store = NamedDataStore::Open(file);
    EXPECT_FALSE(store.loadProblem());
    EXPECT_EQ(Value(store, "Movies Folder"), FolderRef(1)); // the real file, not a leftover
    for (const auto& leftover : leftovers)
        EXPECT_FALSE(std::filesystem::exists(leftover)) << leftover;
    for (const auto& k : kept)
        EXPECT_TRUE(std::filesystem::exists(k)) << k;
}

TEST(NamedDataStore, FileIsUnderTheConfigFolderNamedForThePlugIn) {
    // XDG_CONFIG_HOME is process-wide and is also set for the whole test process, so it is saved
    // here and restored at the end.
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    std::string savedValue = saved ? saved : "";
    setenv("XDG_CONFIG_HOME", "/somewhere/config", 1);
    EXPECT_EQ(NamedDataFileFor("Zoetropica"), "/somewhere/config/zoetropica/Zoetropica.named-data");
    // The slash and the space in the plug-in name become underscores in the file name.
    EXPECT_EQ(NamedDataFileFor("My Plug/in"), "/somewhere/config/zoetropica/My_Plug_in.named-data");
    // A name of ".." does not become a step out of the folder: the file keeps a "plugin" prefix
    // inside zoetropica.
    EXPECT_EQ(NamedDataFileFor(".."), "/somewhere/config/zoetropica/plugin...named-data");
    setenv("XDG_CONFIG_HOME", "relative/config", 1); // not absolute: ignored
    // A relative XDG_CONFIG_HOME is ignored, and the file goes under a ".config" folder instead.
    EXPECT_EQ(NamedDataFileFor("Z").parent_path().parent_path().filename(), ".config");
    if (saved)
        setenv("XDG_CONFIG_HOME", savedValue.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

} // namespace
} // namespace zt::host
