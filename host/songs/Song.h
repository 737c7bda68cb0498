// A song as the program knows it: the four fields the plug-in matches movies
// against. Every song source produces these; outputs show them.
#pragma once

#include <string>

namespace zt::host {

struct Song {
    std::string genre;
    std::string artist;
    std::string album;
    std::string title;
    bool operator==(const Song&) const = default;
};

} // namespace zt::host
