/*
 * Fills the host's track record from a song, each of its four strings a length-prefixed Str255.
 */
#include "TrackInfo.h"

#include <cstring>

#include "Utf8.h"

namespace zt::host {

void SetSongString(Str255 dest, std::string_view text) {
    std::string_view cut = CutAtCharacterBoundary(text, 255);
    // Zeroing first leaves every byte after the text zero: a 10-byte title fills bytes 1 to 10,
    // and 11 to 255 stay zero.
    std::memset(dest, 0, sizeof(Str255));
    dest[0] = static_cast<unsigned char>(cut.size());
    std::memcpy(dest + 1, cut.data(), cut.size());
}

ITTrackInfo TrackInfoForSong(const Song& song) {
    ITTrackInfo track{};
    SetSongString(track.name, song.title);
    SetSongString(track.artist, song.artist);
    SetSongString(track.album, song.album);
    SetSongString(track.genre, song.genre);
    return track;
}

} // namespace zt::host
