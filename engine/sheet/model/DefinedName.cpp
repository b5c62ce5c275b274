/*
 * Checks a name's length and characters first, then turns away what reads as a cell reference in
 * A1 or R1C1 style. Both reference tests pass their digits to BoundedNumber, so a row or column
 * number of zero or past the limit leaves the text a plain name.
 */
#include "DefinedName.hpp"

#include "Utf8.hpp"

#include <cctype>

#include "SheetLimits.hpp"

namespace sheetforge::xl {
namespace {

bool IsAsciiLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Any byte of a multi-byte UTF-8 sequence: the letters of other scripts.
bool IsWideByte(char c) { return static_cast<unsigned char>(c) >= 0x80; }

// The digits text[from, to) as a number no larger than limit, or -1.
long BoundedNumber(std::string_view text, std::size_t from, std::size_t to, long limit) {
    long value = 0;
    for (std::size_t i = from; i < to; ++i) {
        if (!IsDigit(text[i])) return -1;
        value = value * 10 + (text[i] - '0');
        // Tested after each digit, so value never passes limit * 10 + 9 and a long run of digits
        // cannot overflow.
        if (value > limit) return -1;
    }
    return value;
}

bool IsA1Reference(std::string_view name) {
    std::size_t letters = 0;
    long col = 0;
    while (letters < name.size() && IsAsciiLetter(name[letters])) {
        // Letters count from 1, with no zero digit: XFD gives (24 * 26 + 6) * 26 + 4 = 16384.
        col = col * 26 + (std::toupper(static_cast<unsigned char>(name[letters])) - 'A' + 1);
        if (++letters > 3) return false;
    }
    if (letters == 0 || letters == name.size() || col > kMaxColumns) return false;
    return BoundedNumber(name, letters, name.size(), kMaxRows) >= 1;
}

// R, C, Rn, Cn, RnCm, RCm, RnC, RC, in either case.
bool IsR1C1Reference(std::string_view name) {
    std::size_t i = 0;
    auto isLetter = [&](char upper) {
        return i < name.size() && std::toupper(static_cast<unsigned char>(name[i])) == upper;
    };
    auto digitsUpTo = [&](long limit) {
        const std::size_t from = i;
        while (i < name.size() && IsDigit(name[i])) ++i;
        // No digits will do, as in RC, but R0 is no reference.
        return from == i || BoundedNumber(name, from, i, limit) >= 1;
    };
    bool any = false;
    if (isLetter('R')) {
        ++i;
        any = true;
        if (!digitsUpTo(kMaxRows)) return false;
    }
    if (isLetter('C')) {
        ++i;
        any = true;
        if (!digitsUpTo(kMaxColumns)) return false;
    }
    // Characters left over, as in Rate, make it a name.
    return any && i == name.size();
}

}  // namespace

bool IsValidDefinedName(std::string_view name) {
    if (name.empty()) return false;
    // Counted in code points: 255 two-byte letters fit, though they take 510 bytes.
    if (utf8::CountCodePoints(name) > kMaxDefinedNameLength) return false;
    const char first = name.front();
    if (!IsAsciiLetter(first) && first != '_' && first != '\\' && !IsWideByte(first)) return false;
    for (char c : name.substr(1)) {
        if (!IsAsciiLetter(c) && !IsDigit(c) && c != '_' && c != '.' && !IsWideByte(c)) return false;
    }
    return !IsA1Reference(name) && !IsR1C1Reference(name);
}

}  // namespace sheetforge::xl
