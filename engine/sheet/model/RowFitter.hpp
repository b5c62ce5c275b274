// The height a row shows when its height was never set: tall enough for
// every line of its texts (wrapped at the column width, by font size).
#pragma once

namespace sheetforge::xl {

struct SheetModel;

// Never below kDefaultRowHeight. A merged block counts only through its
// top-left cell and only when it lies on one row, with the width of all its
// columns.
double FittedRowHeight(const SheetModel& model, long row);

}  // namespace sheetforge::xl
