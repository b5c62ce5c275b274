/*
 * Decodes single UTF-8 characters and counts them in a text. Decode takes the length and the
 * second byte's range from the lead byte, checks the other bytes, and only then assembles the code
 * point.
 */
#include "Utf8.hpp"

#include <algorithm>

namespace sheetforge::utf8 {

Character Decode(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[at + k]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return {lead, 1};
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // no overlong form
        if (lead == 0xED) high = 0x9F;  // no surrogate
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;   // no overlong form
        if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
    } else {
        // Continuation bytes, 0xC0, 0xC1 and everything from 0xF5 up can start no character.
        return {};
    }
    // The length test comes first so that byte(1) is not read past the end.
    if (at + length > text.size() || byte(1) < low || byte(1) > high) return {};
    for (std::size_t k = 2; k < length; ++k) {
        if (!IsContinuation(byte(k))) return {};
    }
    // The mask keeps the lead's payload bits. For E2 82 AC it is 0x0F, and the value grows from
    // 0x2 to 0x82 to 0x20AC.
    char32_t codePoint = lead & (0xFF >> (length + 1));
    for (std::size_t k = 1; k < length; ++k) codePoint = codePoint << 6 | (byte(k) & 0x3F);
    return {codePoint, length};
}

std::size_t CountCodePoints(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) { return !IsContinuation(c); }));
}

}  // namespace sheetforge::utf8
