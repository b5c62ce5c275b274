// What a range covers: one block of cells, whole rows, whole columns, or the
// whole sheet. Rows and columns are 1-based.
#pragma once

namespace sheetforge::xl {

struct Area {
    enum class Kind { Cells, Rows, Columns, Sheet };
    Kind kind = Kind::Cells;
    long row1 = 1, col1 = 1, row2 = 1, col2 = 1;  // meaningful parts only
};

}  // namespace sheetforge::xl
