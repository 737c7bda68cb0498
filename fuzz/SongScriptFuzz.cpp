// The song script: any text gives events or the first bad line (and then no
// events); a script that parses has its events in time order, none later than
// the latest time a script may name, and song fields without their separator.
#include "FuzzCheck.h"
#include "SongScript.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zt::host;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    SongScript script = ParseSongScript(text);
    if (script.error) {
        ZT_FUZZ_CHECK(script.error->line >= 1);
        ZT_FUZZ_CHECK(!script.error->message.empty());
        ZT_FUZZ_CHECK(script.events.empty());
        return 0;
    }
    constexpr auto kLatest = std::chrono::microseconds(int64_t(kMaxScriptSeconds * 1e6));
    for (size_t i = 0; i < script.events.size(); ++i) {
        const SongEvent& event = script.events[i];
        ZT_FUZZ_CHECK(event.at.count() >= 0 && event.at <= kLatest);
        if (i > 0) ZT_FUZZ_CHECK(script.events[i - 1].at <= event.at);
        for (const std::string* field :
             {&event.song.genre, &event.song.artist, &event.song.album, &event.song.title})
            ZT_FUZZ_CHECK(field->find('|') == std::string::npos && zt::fuzz::ValidUtf8(*field));
    }
    return 0;
}
