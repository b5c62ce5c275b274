// UTF-8, by one rule for every place that decodes or counts characters: a
// character is a well-formed sequence (no overlong form such as 0xC0 0x80, no
// surrogate, nothing past U+10FFFF); each byte that starts no such sequence
// is left to the caller, which treats it as one broken character (the
// serialisers write U+FFFD for it, the anchor filter its byte value).
//
//     for (std::size_t i = 0; i < text.size();) {
//         const utf8::Character c = utf8::Decode(text, i);
//         i += c.bytes ? c.bytes : 1;  // a broken byte counts alone
//     }
#pragma once

#include <cstddef>
#include <string_view>

namespace sheetforge::utf8 {

struct Character {
    char32_t codePoint = 0;
    std::size_t bytes = 0;  // 0: the bytes at that offset hold no valid character
};

// A byte that continues a sequence (10xxxxxx).
constexpr bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }
constexpr bool IsContinuation(char byte) { return IsContinuation(static_cast<unsigned char>(byte)); }

// The character that starts at text[at] (at < text.size()).
Character Decode(std::string_view text, std::size_t at);

// The number of characters as a reader counts them: the bytes that continue
// no sequence (a broken byte counts as one).
std::size_t CountCodePoints(std::string_view text);

}  // namespace sheetforge::utf8
