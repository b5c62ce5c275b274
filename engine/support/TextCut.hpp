// Cutting a text at the first or last occurrence of a separator.
#pragma once

#include <string>
#include <string_view>

namespace sheetforge {

// The text before (after False) or after (after True) the last sep. When
// sep is absent: text, or "" when emptyIfNone. An empty text or sep
// gives text.
std::string CutAtLast(std::string_view text, std::string_view sep, bool after, bool emptyIfNone);

// The same at the first occurrence of sep.
std::string CutAtFirst(std::string_view text, std::string_view sep, bool after, bool emptyIfNone);

}  // namespace sheetforge
