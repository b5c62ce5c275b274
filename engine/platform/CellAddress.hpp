// A1-style addresses of the sheet: column letters, absolute addresses of an
// Area and the reverse, as PageSetup receives them back from Range.Address.
#pragma once

#include <string>
#include <string_view>

#include "Spreadsheet.hpp"

namespace sheetforge::xl {

// "A" for 1, "XFD" for 16384.
std::string ColumnLetters(long col);

// An area in its canonical kind: a block spanning every column is a set of
// whole rows, one spanning every row a set of whole columns, both the sheet.
// Corners are ordered (row1 <= row2, col1 <= col2) and every kind carries its
// full bounds (whole rows: col1 = 1, col2 = kMaxColumns, and so on).
Area Canonical(Area area);

// True when the corners lie inside the sheet.
bool InBounds(const Area& area);

// Absolute A1 address: $A$1, $A$1:$D$3, $5:$5, $A:$F, $1:$1048576.
std::string AbsoluteAddress(const Area& area);

// "Sheet1!", or "'My sheet'!" for a name that needs quotes: what qualifies an
// address in a formula.
std::string SheetPrefix(std::string_view sheetName);

// Reads an A1 address with or without "$" and an optional sheet prefix
// ("Sheet1!$A$1:$D$3", "$1:$3", "B2"); raises 1004 when it is none.
Area ParseAddress(std::string_view address);

}  // namespace sheetforge::xl
