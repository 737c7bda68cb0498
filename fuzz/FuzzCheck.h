// What a fuzz target checks beyond "no crash": a property that must hold for
// every input. A failed check aborts, so libFuzzer keeps the input.
#pragma once

#include <glib.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

#define ZT_FUZZ_CHECK(condition)                                                                   \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "check failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__);    \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)

namespace zt::fuzz {

// Valid UTF-8, NUL bytes allowed (text buffers keep one after each sample).
inline bool ValidUtf8(std::string_view text) {
    while (!text.empty()) {
        size_t nul = text.find('\0');
        std::string_view piece = text.substr(0, nul);
        if (!g_utf8_validate(piece.data(), gssize(piece.size()), nullptr)) return false;
        text.remove_prefix(nul == std::string_view::npos ? text.size() : nul + 1);
    }
    return true;
}

} // namespace zt::fuzz
