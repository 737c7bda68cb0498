// UTF-8, one way for the whole program: reading characters, checking text,
// cutting it to a byte limit without splitting a character, and writing code
// points. Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace zt {

constexpr char32_t kReplacementCharacter = 0xFFFD;

// The character that starts at bytes[at]. When the bytes there are not a
// well-formed character, valid is false, code is U+FFFD and length counts the
// lead byte and the continuation bytes read before the sequence broke, so a
// reader skips a broken sequence as far as it goes.
struct Utf8Character {
    char32_t code;
    size_t length;
    bool valid;
};
Utf8Character DecodeUtf8Character(std::span<const unsigned char> bytes, size_t at);

// Calls each(codePoint) for every character of bytes, in order; a broken
// sequence stands for itself as U+FFFD, so any bytes decode.
template <typename Each> void ForEachCodePoint(std::span<const unsigned char> bytes, Each&& each) {
    for (size_t i = 0; i < bytes.size();) {
        Utf8Character c = DecodeUtf8Character(bytes, i);
        each(c.code);
        i += c.length;
    }
}

inline std::span<const unsigned char> Utf8Bytes(std::string_view text) {
    return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

bool IsValidUtf8(std::string_view text);

// The longest prefix of text of at most maxBytes bytes that does not end inside
// a character. Bytes that are not UTF-8 count as characters of one byte.
std::string_view CutAtCharacterBoundary(std::string_view text, size_t maxBytes);

// Appends the UTF-8 form of a code point (U+FFFD for one that has none).
void AppendUtf8(std::string& out, char32_t code);

} // namespace zt
