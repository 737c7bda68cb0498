// The bytes a named-data store holds under a name, as a value a test compares.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "NamedDataStore.h"

namespace zt::test {

inline std::optional<std::vector<uint8_t>> StoredBytes(const host::NamedDataStore& store,
                                                       std::string_view name) {
    std::optional<std::span<const uint8_t>> stored = store.Get(name);
    if (!stored) return std::nullopt;
    return std::vector<uint8_t>(stored->begin(), stored->end());
}

} // namespace zt::test
