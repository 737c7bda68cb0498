// A host of the tests' own: loads the built bundle as the program does, calls
// its entry point, records every player request and drives the handler the
// bundle registered. The registration and the plug-in's file specification are
// answered as the test sets them; every other request goes to the program's
// own connection, with the named data in memory. Tests of the plug-in's
// boundary go through it, so they prove the real exported symbols.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "PascalString.h"
#include "PluginConnection.h"
#include "Reporter.h"
#include "iTunesAPI.h"
#include "iTunesVisualAPI.h"

namespace zt::test {

struct RecordedRequest {
    OSType message;
    std::vector<uint8_t> bytes; // the whole PlayerMessageInfo as the host received it
    const PlayerMessageInfo& info() const {
        return *reinterpret_cast<const PlayerMessageInfo*>(bytes.data());
    }
};

class TestHost {
  public:
    explicit TestHost(const std::string& bundlePath = ZT_BUNDLE_PATH);
    ~TestHost();
    TestHost(const TestHost&) = delete;
    TestHost& operator=(const TestHost&) = delete;

    // The entry point, as the host calls it.
    OSStatus CallEntry(OSType message);
    // The handler registered on the entry's 'init' (null before).
    VisualPluginProcPtr handler() const { return registration_.handler; }
    const PlayerRegisterVisualPluginMessage& registration() const { return registration_; }

    // The handler's 'init': keeps the instance record it hands back.
    OSStatus InitVisual();
    // Any visual message with the instance record as refCon.
    OSStatus Send(OSType message, VisualPluginMessageInfo* info = nullptr);
    OSStatus SendWithRefCon(OSType message, VisualPluginMessageInfo* info, void* refCon);
    void* refCon() const { return refCon_; }

    std::vector<RecordedRequest> requests;
    // The plug-in's named data: stores bytes under a name, and what is stored
    // under one (none when nothing is).
    void Store(std::string_view name, std::span<const uint8_t> bytes);
    // Stores a folder (by path) under the movie folder's name, as a host would.
    void StoreMoviesFolder(const std::string& path);
    std::optional<std::vector<uint8_t>> Stored(std::string_view name) const;
    FSSpec pluginFileSpec{};         // handed back on 'pspc'
    OSStatus registerStatus = noErr; // answer to 'rvis'
    OSStatus fileSpecStatus = noErr; // answer to 'pspc'

    int CountRequests(OSType message) const;

  private:
    static OSStatus AppProc(void* appCookie, OSType message, PlayerMessageInfo* messageInfo);
    OSStatus Answer(OSType message, PlayerMessageInfo* messageInfo);

    host::PluginEntryPoint entry_ = nullptr;
    host::Reporter reporter_;
    std::optional<host::PluginConnection> connection_;
    PlayerRegisterVisualPluginMessage registration_{};
    void* refCon_ = nullptr;
};

} // namespace zt::test
