/*
 * Decodes, checks, cuts and encodes UTF-8 one code point at a time. DecodeUtf8Character reports a
 * character, its byte length and validity; IsValidUtf8 and CutAtCharacterBoundary walk a text with
 * it. AppendUtf8 encodes a code point, replacing ones UTF-8 cannot hold.
 */
#include "Utf8.h"

namespace zt {

Utf8Character DecodeUtf8Character(std::span<const unsigned char> bytes, size_t at) {
    const unsigned char lead = bytes[at];
    if (lead < 0x80) return {lead, 1, true};
    size_t extra = 0;
    char32_t value = 0, smallest = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1, value = lead & 0x1F, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, value = lead & 0x0F, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, value = lead & 0x07, smallest = 0x10000;
    } else {
        return {kReplacementCharacter, 1, false};
    }
    size_t k = 1;
    // An invalid result still consumes the continuation bytes read, so E2 82 41 gives one
    // replacement of length 2 and decoding resumes at 41.
    for (; k <= extra && at + k < bytes.size() && (bytes[at + k] & 0xC0) == 0x80; ++k)
        value = (value << 6) | (bytes[at + k] & 0x3F);
    // Overlong forms such as C0 80 fall below smallest and are rejected, as are surrogates and
    // values past U+10FFFF.
    const bool valid = k == extra + 1 && value >= smallest && value <= 0x10FFFF &&
                       !(value >= 0xD800 && value <= 0xDFFF);
    return {valid ? value : kReplacementCharacter, k, valid};
}

bool IsValidUtf8(std::string_view text) {
    auto bytes = Utf8Bytes(text);
    for (size_t i = 0; i < bytes.size();) {
        Utf8Character c = DecodeUtf8Character(bytes, i);
        if (!c.valid) return false;
        i += c.length;
    }
    return true;
}

std::string_view CutAtCharacterBoundary(std::string_view text, size_t maxBytes) {
    auto bytes = Utf8Bytes(text);
    size_t end = 0;
    while (end < bytes.size()) {
        Utf8Character c = DecodeUtf8Character(bytes, end);
        // An invalid byte counts as one, so a valid character is never split.
        size_t length = c.valid ? c.length : 1;
        if (end + length > maxBytes) break;
        end += length;
    }
    return text.substr(0, end);
}

void AppendUtf8(std::string& out, char32_t code) {
    if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = kReplacementCharacter;
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

} // namespace zt
