// The MPD address: any text is an address or a reason; an address written back
// as text reads as the same address.
#include "FuzzCheck.h"
#include "MpdAddress.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    zt::host::Expected<zt::host::MpdAddress> address = zt::host::ParseMpdAddress(text);
    if (!address) {
        ZT_FUZZ_CHECK(!address.error().empty());
        return 0;
    }
    ZT_FUZZ_CHECK(!address.value().host.empty());
    zt::host::Expected<zt::host::MpdAddress> again =
        zt::host::ParseMpdAddress(address.value().Text());
    ZT_FUZZ_CHECK(again && again.value() == address.value());
    return 0;
}
