// A host for tests that link the plug-in's code directly: it owns an instance
// record whose application procedure is the program's own connection, with
// the named data in memory, and captures the console log in a temporary file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "PluginConnection.h"
#include "Reporter.h"
#include "VisualPluginData.h"

namespace zt::test {

class InProcessHost {
  public:
    // Runs the plug-in's pre-initialisation with the console log in a file of its own.
    InProcessHost();
    ~InProcessHost();
    InProcessHost(const InProcessHost&) = delete;
    InProcessHost& operator=(const InProcessHost&) = delete;

    VisualPluginData& data() { return data_; }

    // Stores a folder (by path) under the movie folder's name, as a host would.
    void StoreMoviesFolder(const std::string& path);
    // The bytes stored under name; none when nothing is.
    std::optional<std::vector<uint8_t>> Stored(std::string_view name) const;

    // The console lines written so far.
    std::vector<std::string> ConsoleLines() const;
    // Waits (bounded) until the console holds `count` lines equal to `line`.
    bool WaitForConsoleLine(const std::string& line, int count = 1, int timeoutMs = 10000) const;
    int CountConsoleLines(const std::string& line) const;

  private:
    static OSStatus AppProc(void* appCookie, OSType message, PlayerMessageInfo* messageInfo);
    host::Reporter reporter_;
    host::PluginConnection connection_;
    VisualPluginData data_{};
    std::string consolePath_;
};

} // namespace zt::test
