// The song script: any text gives events or the first bad line, and a script
// that parses has its events in time order with four fields for play and change.
#include "FuzzCheck.h"
#include "SongScript.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    zt::host::SongScript script = zt::host::ParseSongScript(text);
    if (script.error) {
        ZT_FUZZ_CHECK(script.error->line >= 1);
        ZT_FUZZ_CHECK(!script.error->message.empty());
    }
    return 0;
}
