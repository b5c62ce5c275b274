// The rule a defined name must meet before Names.Add takes it.
#pragma once

#include <string_view>

namespace sheetforge::xl {

constexpr std::size_t kMaxDefinedNameLength = 255;

// A valid defined name: 1 to 255 characters; the first a letter, "_" or "\",
// the rest letters, digits, "_" or "."; and not a cell reference in A1 style
// (B12, xfd1048576) or R1C1 style (R, C, R3, C4, R1C1, rc). Letters beyond
// ASCII count as letters.
bool IsValidDefinedName(std::string_view name);

}  // namespace sheetforge::xl
