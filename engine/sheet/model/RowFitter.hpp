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
// The height one stored cell of the row asks for (0 for none): the row's
// fitted height is the highest of its cells', at least kDefaultRowHeight. A
// reader walking the cells anyway takes it from here rather than walk twice.
double FittedCellHeight(const SheetModel& model, long row, long col, const CellValue& value,
                        const CellFormat& format);

}  // namespace sheetforge::xl
