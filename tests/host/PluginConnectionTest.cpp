// The host's side of the plug-in interface, against a fake plug-in: registration
// is checked and misuse reported, named data answers as the plug-in relies on,
// and requests from a thread other than the host's are refused.
#include "PluginConnection.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <thread>

#include "FakePlugin.h"
#include "ScratchFolder.h"

namespace zt::host {
namespace {

using test::FakePlugin;
using test::ScratchFolder;

// The fields are built in the order they are declared. scratch must come before pluginFile, which
// is made from it, and said before reporter, which writes into it. fake is constructed here, so
// gFake points at it unless a test makes another FakePlugin.
class Connection : public testing::Test {
  protected:
    ScratchFolder scratch;
    FakePlugin fake;
    std::ostringstream said;
    Reporter reporter{said};
    std::filesystem::path pluginFile = scratch / "Fake.so";

    // The plug-in file only needs to exist; the file-spec test turns its path into a canonical
    // one.
    Connection() { test::WriteBytes(pluginFile, {0}); }

    std::unique_ptr<PluginConnection> Connect() {
        // Each connection maps a plug-in name to a file in the scratch folder. Named data
        // therefore stays out of the user's config, and a later connection in the same test reads
        // what an earlier one stored.
        return std::make_unique<PluginConnection>(
            &test::FakeEntry, pluginFile, reporter, [this](std::string_view name) {
                return scratch / (std::string(name) + ".named-data");
            });
    }
};

// Describes one way the fake plug-in can misbehave while registering, and the words that
// Register's error and the misuse report must then contain.
struct RegistrationCase {
    const char* what;
    std::function<void(FakePlugin&)> misbehave;
    const char* error;  // part of Register's error
    const char* misuse; // part of the misuse report, or null
};

TEST_F(Connection, RefusesRegistrationsItCannotDrive) {
    const RegistrationCase cases[] = {
        {"no registration", [](FakePlugin& f) { f.registrations = 0; }, "did not register",
         nullptr},
        {"entry fails", [](FakePlugin& f) { f.entryStatus = -50; }, "(status -50)", nullptr},
        {"record of another size", [](FakePlugin& f) { f.recordSize = 124; }, "did not register",
         "a record of version 10 and 124 bytes"},
        {"no handler", [](FakePlugin& f) { f.registration.handler = nullptr; }, "did not register",
         "without a message handler"},
        {"empty name", [](FakePlugin& f) { f.registration.name[0] = 0; }, "did not register",
         "a name of 0 bytes"},
        {"name past a Str63", [](FakePlugin& f) { f.registration.name[0] = 64; },
         "did not register", "a name of 64 bytes"},
        {"limits that fit nothing", [](FakePlugin& f) { f.registration.maxWidth = 10; },
         "did not register", "which no window fits"},
    };
    for (const RegistrationCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A second FakePlugin takes over gFake, so FakeEntry drives this one and not the
        // fixture's. Destroying it at the end of the loop clears gFake.
        FakePlugin misbehaving;
        // The report text is cleared for each case, so a case cannot pass on words written by an
        // earlier one.
        said.str("");
        c.misbehave(misbehaving);
        auto connection = Connect();
        Expected<void> registered = connection->Register();
        ASSERT_FALSE(registered);
        EXPECT_NE(registered.error().find(c.error), std::string::npos) << registered.error();
        // For cases with a null misuse, only Register's error is checked, not the report.
        if (c.misuse != nullptr) {
            EXPECT_NE(said.str().find("plug-in misuse: "), std::string::npos) << said.str();
            EXPECT_NE(said.str().find(c.misuse), std::string::npos) << said.str();
        }
    }
}

TEST_F(Connection, DrivesTheFirstOfTwoRegistrationsAndSaysSo) {
    // The host drives the first registration and counts the second as exactly one misuse.
    fake.registrations = 2;
    auto connection = Connect();
    ASSERT_TRUE(connection->Register());
    EXPECT_EQ(connection->registeredName(), "Fake");
    EXPECT_NE(said.str().find("a second visual plug-in registered"), std::string::npos);
    EXPECT_EQ(reporter.misuseCount(), 1);
}

TEST_F(Connection, WantsAnInstanceRecordFromTheHandlersInit) {
    // Without a record in refCon, InitialiseVisual fails. Later Sends then return unimpErr without
    // calling the handler, which is why only 'init' shows up in the messages.
    fake.makesInstanceRecord = false;
    auto connection = Connect();
    ASSERT_TRUE(connection->Register());
    Expected<void> initialised = connection->InitialiseVisual();
    ASSERT_FALSE(initialised);
    EXPECT_NE(initialised.error().find("no instance record"), std::string::npos);
    VisualPluginMessageInfo info{};
    EXPECT_EQ(connection->Send(kVisualPluginShowWindowMessage, info), unimpErr);
    EXPECT_EQ(fake.messages, std::vector<std::string>{"'init'"}) << "nothing sent without a record";
}

TEST_F(Connection, SendsInitAndCleanUpOnceEach) {
    {
        auto connection = Connect();
        ASSERT_TRUE(connection->Register());
        ASSERT_TRUE(connection->InitialiseVisual());
        // The second CleanUp, and then the destructor, must not send cleanup again.
        connection->CleanUp();
        connection->CleanUp();
    } // and not again when it goes
    EXPECT_EQ(fake.messages, (std::vector<std::string>{"'init'", "'clr '"}));
}

// Named-data requests as the plug-in makes them.
const unsigned char kMoviesFolder[] = "\x0dMovies Folder";

// The message record's data field is not const, so the caller's const buffer is cast to fit it.
// The request goes to the host through the fake, as the plug-in would send it.
OSStatus SetNamed(const FakePlugin& fake, ConstStringPtr name, const void* data, UInt32 size) {
    PlayerMessageInfo info{};
    info.u.setPluginNamedDataMessage = {name, const_cast<void*>(data), size};
    return fake.Request(kPlayerSetPluginNamedDataMessage, info);
}

OSStatus GetNamed(const FakePlugin& fake, ConstStringPtr name, void* buffer, UInt32 size,
                  UInt32* dataSize) {
    PlayerMessageInfo info{};
    // dataSize starts at a value no test expects, so each size check shows what the host actually
    // wrote.
    info.u.getPluginNamedDataMessage = {name, buffer, size, 0xdeadbeef};
    OSStatus status = fake.Request(kPlayerGetPluginNamedDataMessage, info);
    *dataSize = info.u.getPluginNamedDataMessage.dataSize;
    return status;
}

TEST_F(Connection, NamedDataComesBackAsStoredAndOutlivesTheConnection) {
    std::array<uint8_t, 80> ref{};
    for (size_t i = 0; i < ref.size(); ++i)
        ref[i] = uint8_t(i * 3 + 1);
    {
        // This connection is destroyed before the next one is made. The value must come back from
        // the named-data file, not from memory.
        auto connection = Connect();
        ASSERT_TRUE(connection->Register());
        EXPECT_EQ(SetNamed(fake, kMoviesFolder, ref.data(), 80), noErr);
    }
    auto connection = Connect();
    ASSERT_TRUE(connection->Register());
    std::array<uint8_t, 80> back{};
    UInt32 size = 0;
    EXPECT_EQ(GetNamed(fake, kMoviesFolder, back.data(), 80, &size), noErr);
    EXPECT_EQ(size, 80u);
    EXPECT_EQ(back, ref);

    // A smaller buffer gets what fits and learns the whole size.
    std::array<uint8_t, 10> part{};
    // A 10-byte buffer gets the first 10 bytes of the value, and the size still reports all 80.
    EXPECT_EQ(GetNamed(fake, kMoviesFolder, part.data(), 10, &size), noErr);
    EXPECT_EQ(size, 80u);
    EXPECT_TRUE(std::equal(part.begin(), part.end(), ref.begin()));
}

TEST_F(Connection, AMissingNameLeavesTheBufferUntouched) {
    auto connection = Connect();
    ASSERT_TRUE(connection->Register());
    std::array<uint8_t, 80> buffer;
    buffer.fill(0xab);
    UInt32 size = 0;
    // A missing name gets kNamedDataNotFound and a size of 0, and the buffer keeps every byte it
    // had.
    EXPECT_EQ(GetNamed(fake, kMoviesFolder, buffer.data(), 80, &size), kNamedDataNotFound);
    EXPECT_EQ(size, 0u);
    for (uint8_t b : buffer)
        ASSERT_EQ(b, 0xab);
}

TEST_F(Connection, UnnamedPluginDataIsKeptApartFromNamedData) {
    auto connection = Connect();
    ASSERT_TRUE(connection->Register());
    uint32_t value = 0x01020304;
    PlayerMessageInfo set{};
    // Unnamed plug-in data has its own set and get messages, with no name in the record.
    set.u.setPluginDataMessage = {&value, 4};
    EXPECT_EQ(fake.Request(kPlayerSetPluginDataMessage, set), noErr);
    PlayerMessageInfo get{};
    uint32_t back = 0;
    get.u.getPluginDataMessage = {&back, 4, 0};
    EXPECT_EQ(fake.Request(kPlayerGetPluginDataMessage, get), noErr);
    EXPECT_EQ(back, value);
    UInt32 size = 0;
    // A name whose length byte is 0 gets paramErr. It is not mapped to the unnamed data, which the
    // store keeps under the empty name.
    EXPECT_EQ(GetNamed(fake, reinterpret_cast<ConstStringPtr>("\0"), &back, 4, &size), paramErr)
        << "an empty name is refused, not the unnamed data";
}

TEST_F(Connection, RefusesMalformedRequestsAndSaysWhy) {
    auto connection = Connect();
    ASSERT_TRUE(connection->Register());
    uint8_t data[4] = {};
    UInt32 size = 0;
    // Six misuses follow: a null name, null data, a null buffer, a file spec with no FSSpec, an
    // unknown code, and Answer given null info. Each one is counted once.
    EXPECT_EQ(SetNamed(fake, nullptr, data, 4), paramErr);
    EXPECT_EQ(SetNamed(fake, kMoviesFolder, nullptr, 4), paramErr);
    EXPECT_EQ(GetNamed(fake, kMoviesFolder, nullptr, 4, &size), paramErr);
    PlayerMessageInfo spec{};
    EXPECT_EQ(fake.Request(kPlayerGetPluginFileSpecMessage, spec), paramErr);
    PlayerMessageInfo unknown{};
    EXPECT_EQ(fake.Request(FourCC("wxyz"), unknown), unimpErr);
    EXPECT_EQ(connection->Answer(kPlayerIdleMessage, nullptr), paramErr);
    EXPECT_EQ(reporter.misuseCount(), 6) << said.str();
    EXPECT_NE(said.str().find("unknown request 'wxyz'"), std::string::npos);
    // A store request that was refused stored nothing.
    EXPECT_EQ(GetNamed(fake, kMoviesFolder, data, 4, &size), kNamedDataNotFound);
}

// The fixture's reporter starts empty, so a count of 0 at the end means none of these requests was
// reported.
TEST_F(Connection, AnswersTheOtherRequestsQuietly) {
    auto connection = Connect();
    ASSERT_TRUE(connection->Register());
    PlayerMessageInfo event{};
    EventRecord record{};
    event.u.handleMacOSEventMessage = {&record, true};
    EXPECT_EQ(fake.Request(kPlayerHandleMacOSEventMessage, event), noErr);
    // The host handles no events, so it answers noErr and leaves handled false.
    EXPECT_FALSE(event.u.handleMacOSEventMessage.handled);
    for (OSType code :
         {kPlayerIdleMessage, kPlayerSetFullScreenMessage, kPlayerSetFullScreenOptionsMessage}) {
        PlayerMessageInfo info{};
        EXPECT_EQ(fake.Request(code, info), noErr);
    }
    PlayerMessageInfo device{};
    // Registering a device plug-in gets unimpErr but is not counted as misuse.
    EXPECT_EQ(fake.Request(kPlayerRegisterDevicePluginMessage, device), unimpErr);
    EXPECT_EQ(reporter.misuseCount(), 0) << said.str();
}

TEST_F(Connection, FillsThePluginsFileSpecification) {
    auto connection = Connect();
    ASSERT_TRUE(connection->Register());
    FSSpec spec{};
    PlayerMessageInfo info{};
    info.u.getPluginFileSpecMessage.fileSpec = &spec;
    ASSERT_EQ(fake.Request(kPlayerGetPluginFileSpecMessage, info), noErr);
    // The file spec's name is length-prefixed, like the registration's name, and holds the plug-in
    // file's name.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(spec.name + 1), spec.name[0]), "Fake.so");
    FSRef ref{};
    // Turning the spec into an FSRef and then into a path must give the plug-in file's canonical
    // path.
    EXPECT_EQ(FSpMakeFSRef(&spec, &ref), noErr);
    UInt8 path[4096];
    ASSERT_EQ(FSRefMakePath(&ref, path, sizeof path), noErr);
    EXPECT_EQ(std::filesystem::path(reinterpret_cast<char*>(path)),
              std::filesystem::canonical(pluginFile));
}

TEST_F(Connection, RefusesRequestsFromOtherThreads) {
    auto connection = Connect();
    ASSERT_TRUE(connection->Register());
    uint8_t data[4] = {1, 2, 3, 4};
    OSStatus fromThread = noErr;
    // The thread captures by reference and is joined before fromThread is read.
    std::thread other([&] { fromThread = SetNamed(fake, kMoviesFolder, data, 4); });
    other.join();
    EXPECT_EQ(fromThread, paramErr);
    EXPECT_NE(said.str().find("thread other than the host's"), std::string::npos) << said.str();
    UInt32 size = 0;
    // The refused request stored nothing, so the same name is still missing when asked for from
    // the host's thread.
    EXPECT_EQ(GetNamed(fake, kMoviesFolder, data, 4, &size), kNamedDataNotFound);
}

} // namespace
} // namespace zt::host
