// The height a row shows when its height was never set: tall enough for
// every line of its texts (wrapped at the column width, by font size).
#pragma once

namespace sheetforge::xl {

struct SheetModel;
struct CellValue;
struct CellFormat;

// Never below kDefaultRowHeight. A merged block counts only through its
// top-left cell and only when it lies on one row, with the width of all its
// columns.
double FittedRowHeight(const SheetModel& model, long row);
// The row's fitted height so far (start with kDefaultRowHeight) raised to
// what one more of its stored cells asks for: a reader walking the cells
// anyway fits the row from here rather than walk it twice.
double FittedHeightWith(double height, const SheetModel& model, long row, long col, const CellValue& value,
                        const CellFormat& format);

}  // namespace sheetforge::xl
