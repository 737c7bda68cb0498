/*
 * Makes the folder path absolute, asks FSPathMakeRef for a reference to it, and returns the
 * reference's hidden bytes as the value to store; a failing status or a path that is not a folder
 * gives kExitNoMovieFolder.
 */
#include "MovieFolderData.h"

#include <string>

#include "Files.h"

namespace zt::host {

Expected<std::vector<uint8_t>> MovieFolderData(const std::filesystem::path& folder) {
    FSRef ref{};
    Boolean isDirectory = false;
    std::string path = std::filesystem::absolute(folder).string();
    OSStatus status =
        FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, &isDirectory);
    if (status != noErr || !isDirectory)
        return Failure{"cannot refer to the movie folder " + path + " (status " +
                           std::to_string(status) + ")",
                       kExitNoMovieFolder};
    // The whole hidden array is copied, so the stored value always has length sizeof ref.hidden.
    return std::vector<uint8_t>(ref.hidden, ref.hidden + sizeof ref.hidden);
}

} // namespace zt::host
