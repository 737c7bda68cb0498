// The named-data store's file: any bytes are entries or a reason; entries that
// decode encode to a file that decodes to the same entries; and a store opened
// on the bytes as its file never fails harder than "damaged". The input is
// tried as it is and sealed with a correct checksum, so the entries behind the
// checksum are reached too.
#include "FuzzCheck.h"
#include "FuzzFolder.h"
#include "NamedDataStore.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace {

using Entries = std::map<std::string, std::vector<uint8_t>, std::less<>>;

// The bytes followed by their 64-bit FNV-1a checksum, little-endian, as the file ends.
std::vector<uint8_t> Sealed(std::span<const uint8_t> bytes) {
    uint64_t hash = 0xcbf29ce484222325ull;
    for (uint8_t b : bytes)
        hash = (hash ^ b) * 0x100000001b3ull;
    std::vector<uint8_t> sealed(bytes.begin(), bytes.end());
    for (int i = 0; i < 8; ++i)
        sealed.push_back(uint8_t(hash >> (8 * i)));
    return sealed;
}

void Check(std::span<const uint8_t> bytes) {
    Entries entries;
    if (zt::host::DecodeNamedData(bytes, entries)) {
        Entries again;
        ZT_FUZZ_CHECK(zt::host::DecodeNamedData(zt::host::EncodeNamedData(entries), again));
        ZT_FUZZ_CHECK(again == entries);
    } else {
        ZT_FUZZ_CHECK(entries.empty()); // nothing read before the damage is kept
    }

    std::filesystem::path file = zt::fuzz::ScratchFolder() / "Fuzz.named-data";
    zt::fuzz::WriteFile(file, bytes.data(), bytes.size());
    zt::host::NamedDataStore store = zt::host::NamedDataStore::Open(file);
    ZT_FUZZ_CHECK(!store.loadProblem() ||
                  store.loadProblem()->find("damaged") != std::string::npos);
    for (const auto& [name, value] : entries) {
        auto stored = store.Get(name);
        ZT_FUZZ_CHECK(stored &&
                      std::equal(stored->begin(), stored->end(), value.begin(), value.end()));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> bytes(data, size);
    Check(bytes);
    if (size >= 8) Check(Sealed(bytes.first(size - 8)));
    return 0;
}
