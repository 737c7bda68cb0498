#include "WindowTitle.h"

#include "Utf8.h"

namespace zt::host {
namespace {

// A broken sequence becomes U+FFFD: the window system takes only valid UTF-8.
std::string ValidUtf8(const std::string& text) {
    std::string valid;
    ForEachCodePoint(Utf8Bytes(text), [&](char32_t c) { AppendUtf8(valid, c); });
    return valid;
}

} // namespace

std::string WindowTitleFor(const std::optional<Song>& song) {
    if (!song || (song->artist.empty() && song->title.empty())) return kIdleWindowTitle;
    if (song->artist.empty()) return ValidUtf8(song->title);
    if (song->title.empty()) return ValidUtf8(song->artist);
    return ValidUtf8(song->artist + " \u2013 " + song->title);
}

} // namespace zt::host
