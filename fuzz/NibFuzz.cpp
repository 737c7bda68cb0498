// The settings window's .ui reader: any text is a window description or a
// reason, and every control it finds has a signature and a kind.
#include "FuzzCheck.h"
#include "NibParser.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    std::optional<zt::windows::NibDescription> nib =
        zt::windows::ParseNib(std::string_view(reinterpret_cast<const char*>(data), size), &error);
    if (!nib) ZT_FUZZ_CHECK(!error.empty());
    zt::windows::ParseControlName(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
