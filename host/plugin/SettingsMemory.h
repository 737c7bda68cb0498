// Remembers what a person confirms in the plug-in's settings window: each OK
// writes the choices the window shows (the match boxes, the search and play
// pop-ups, and every further check box whose option the program has) into the
// configuration file, so the next run makes them again through the window as
// it makes command-line choices. The folder is not among them: the plug-in
// stores that with the host itself.
//
// The window service tells of the OK after the plug-in has handled it; nothing
// of the plug-in's own state is read. Host's thread only.
#pragma once

#include <filesystem>
#include <functional>
#include <vector>

#include "ConfigurationFile.h"
#include "MacWindows.h"
#include "Reporter.h"

namespace zt::host {

// The choices the window shows, as configuration entries ("search", "or").
std::vector<ConfigurationEntry> SettingsWindowEntries(WindowRef window);

class SettingsMemory {
  public:
    // applies: whether an OK now takes effect (the plug-in drops the choices of
    // an OK while the visualizer is hidden, and so does the memory).
    SettingsMemory(std::filesystem::path file, Reporter& reporter, std::function<bool()> applies);
    ~SettingsMemory();
    SettingsMemory(const SettingsMemory&) = delete;
    SettingsMemory& operator=(const SettingsMemory&) = delete;

  private:
    void Hit(WindowRef window, SInt32 controlId);

    std::filesystem::path file_;
    Reporter& reporter_;
    std::function<bool()> applies_;
};

} // namespace zt::host
