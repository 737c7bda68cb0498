// Where the program finds the plug-in and the demo: in the build tree when it
// runs from there, else where the install put them beside it.
#pragma once

#include <filesystem>
#include <optional>

namespace zt::host {

struct ProgramPaths {
    std::filesystem::path bundle;     // the bundle folder
    std::filesystem::path demoFolder; // holds movies/ and songs.txt
};

ProgramPaths FindProgramPaths();

// The person's own videos folder, for a first run: XDG_VIDEOS_DIR of their
// user-dirs.dirs, else ~/Videos; none when it is not an existing folder (or is
// the home folder itself, which xdg-user-dirs uses for "none").
std::optional<std::filesystem::path> UsersVideosFolder();

} // namespace zt::host
