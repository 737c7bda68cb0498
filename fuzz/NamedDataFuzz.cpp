// The named-data store's file: any bytes are entries or a reason; entries that
// decode encode to a file that decodes to the same entries; and a store opened
// on the bytes as its file never fails harder than "damaged".
#include "FuzzCheck.h"
#include "FuzzFolder.h"
#include "NamedDataStore.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

using Entries = std::map<std::string, std::vector<uint8_t>, std::less<>>;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> bytes(data, size);
    Entries entries;
    if (!zt::host::DecodeNamedData(bytes, entries)) {
        Entries again;
        ZT_FUZZ_CHECK(!zt::host::DecodeNamedData(zt::host::EncodeNamedData(entries), again));
        ZT_FUZZ_CHECK(again == entries);
    } else {
        ZT_FUZZ_CHECK(entries.empty());
    }

    std::filesystem::path file = zt::fuzz::ScratchFolder() / "Fuzz.named-data";
    zt::fuzz::WriteFile(file, data, size);
    zt::host::NamedDataStore store = zt::host::NamedDataStore::Open(file);
    ZT_FUZZ_CHECK(!store.loadProblem() ||
                  store.loadProblem()->find("damaged") != std::string::npos);
    for (const auto& [name, value] : entries) {
        auto stored = store.Get(name);
        ZT_FUZZ_CHECK(stored &&
                      std::equal(stored->begin(), stored->end(), value.begin(), value.end()));
    }
    return 0;
}
