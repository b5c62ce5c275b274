#include "MethodName.hpp"

#include <algorithm>

namespace automation {
namespace {

// Only A-Z fold: the locale must not decide which method a caller reaches.
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool SameMethodName(std::string_view called, std::string_view method) {
    return std::ranges::equal(called, method, [](char a, char b) { return AsciiLower(a) == AsciiLower(b); });
}

}  // namespace automation
