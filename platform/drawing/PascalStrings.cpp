// Zero-terminated text to a length-prefixed string.
#include "QuickDraw.h"

#include <cstring>

#include "Utf8.h"

namespace {
constexpr size_t kMaxLength = 255;
} // namespace

// Text longer than 255 bytes is cut at 255, or just before a UTF-8 character
// that would be split there, so the copy never ends in half a character. The
// two strings may be the same buffer.
void CopyCStringToPascal(const char* src, Str255 dst) {
    if (dst == nullptr) return;
    if (src == nullptr) {
        dst[0] = 0;
        return;
    }
    // Enough bytes to see the whole character that may cross the limit.
    std::string_view text(src, strnlen(src, kMaxLength + 4));
    size_t length = zt::CutAtCharacterBoundary(text, kMaxLength).size();
    std::memmove(dst + 1, src, length);
    dst[0] = UInt8(length);
}
