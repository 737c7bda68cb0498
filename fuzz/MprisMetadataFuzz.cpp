// MPRIS metadata values as they arrive over D-Bus: the bytes are a serialised
// a{sv} dictionary in GVariant's format (untrusted, so GLib checks them), and
// any dictionary gives a song; the playback status is any text.
#include "FuzzCheck.h"
#include "MprisMetadata.h"

#include <glib.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zt::host::MprisPlaybackStatus(std::string_view(reinterpret_cast<const char*>(data), size));
    // GVariant wants its data aligned: a copy in GLib's own memory.
    gpointer copy = g_memdup2(data, size);
    GVariant* metadata = g_variant_ref_sink(
        g_variant_new_from_data(G_VARIANT_TYPE("a{sv}"), copy, size, FALSE, g_free, copy));
    zt::host::PlayerSong song = zt::host::MprisSongFromMetadata(metadata);
    for (const std::string* field :
         {&song.song.genre, &song.song.artist, &song.song.album, &song.song.title})
        ZT_FUZZ_CHECK(zt::fuzz::ValidUtf8(*field));
    g_variant_unref(metadata);
    zt::host::MprisSongFromMetadata(nullptr);
    return 0;
}
