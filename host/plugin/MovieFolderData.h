// The movie folder as the plug-in keeps it in its named data (under
// kMoviesFolderDataName): the folder's reference, made from its path, as the
// plug-in's settings window stores it when a person chooses a folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "Expected.h"

namespace zt::host {

// The bytes stored for the folder; fails (kExitNoMovieFolder) when the path
// names no folder that can be referred to.
Expected<std::vector<uint8_t>> MovieFolderData(const std::filesystem::path& folder);

} // namespace zt::host
