// The styles part (xl/styles.xml) of a workbook: fonts, fills, borders and
// number formats, each distinct one once, and the cell styles made of them.
// Style 0 is the default look (Calibri 11, no fill, no border, General);
// style n is formats[n - 1], as StyleTable numbered them.
//
//     std::string xml;
//     AppendStylesPart(xml, styles.Formats());
#pragma once

#include <string>
#include <vector>

#include "SheetModel.hpp"

namespace sheetforge::xl {

void AppendStylesPart(std::string& out, const std::vector<CellFormat>& formats);

}  // namespace sheetforge::xl
