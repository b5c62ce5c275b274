// A cell format of the model as a libxlsxwriter format: fonts, palette
// colours, fills, borders, alignment, wrapping and number formats.
#pragma once

#include <xlsxwriter.h>

#include "SheetModel.hpp"

namespace sheetforge::xl {

// A new format of the workbook with the look of `format`; raises 7 when the
// library cannot allocate one.
lxw_format* AddLibraryFormat(lxw_workbook* book, const CellFormat& format);

}  // namespace sheetforge::xl
