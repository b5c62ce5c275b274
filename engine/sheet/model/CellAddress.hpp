// A1-style addresses of the sheet: column letters, absolute addresses of an
// Area and the reverse, as PageSetup receives them back from Range.Address.
#pragma once

#include <string>
#include <utility>
#include <string_view>

#include "Area.hpp"
#include "SheetLimits.hpp"

namespace sheetforge::xl {

// "A" for 1, "XFD" for 16384.
std::string ColumnLetters(long col);

// An area in its canonical kind: a block spanning every column is a set of
// whole rows, one spanning every row a set of whole columns, both the sheet.
// Corners are ordered (row1 <= row2, col1 <= col2) and every kind carries its
// full bounds (whole rows: col1 = 1, col2 = kMaxColumns, and so on).
// Inline, with InBounds: every cell the writer touches passes both.
inline Area Canonical(Area area) {
    switch (area.kind) {
    case Area::Kind::Sheet: return {Area::Kind::Sheet, 1, 1, kMaxRows, kMaxColumns};
    case Area::Kind::Rows:
        area.col1 = 1;
        area.col2 = kMaxColumns;
        break;
    case Area::Kind::Columns:
        area.row1 = 1;
        area.row2 = kMaxRows;
        break;
    case Area::Kind::Cells: break;
    }
    if (area.row1 > area.row2) std::swap(area.row1, area.row2);
    if (area.col1 > area.col2) std::swap(area.col1, area.col2);
    const bool allColumns = area.col1 == 1 && area.col2 == kMaxColumns;
    const bool allRows = area.row1 == 1 && area.row2 == kMaxRows;
    if (allColumns && allRows) return {Area::Kind::Sheet, 1, 1, kMaxRows, kMaxColumns};
    if (allColumns)
        area.kind = Area::Kind::Rows;
    else if (allRows)
        area.kind = Area::Kind::Columns;
    else
        area.kind = Area::Kind::Cells;
    return area;
}

// True when the corners lie inside the sheet.
inline bool InBounds(const Area& area) {
    auto rowOk = [](long r) { return r >= 1 && r <= kMaxRows; };
    auto colOk = [](long c) { return c >= 1 && c <= kMaxColumns; };
    return rowOk(area.row1) && rowOk(area.row2) && colOk(area.col1) && colOk(area.col2);
}

// Absolute A1 address: $A$1, $A$1:$D$3, $5:$5, $A:$F, $1:$1048576.
std::string AbsoluteAddress(const Area& area);

// "Sheet1!", or "'My sheet'!" for a name that needs quotes: what qualifies an
// address in a formula.
std::string SheetPrefix(std::string_view sheetName);

// Reads an A1 address with or without "$" and an optional sheet prefix
// ("Sheet1!$A$1:$D$3", "$1:$3", "B2"); raises 1004 when it is none.
Area ParseAddress(std::string_view address);

}  // namespace sheetforge::xl
