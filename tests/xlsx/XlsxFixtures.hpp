// Workbooks that take the Office Open XML writer past the writer's usual
// sheet: texts the format must escape, names and file targets at their
// length limits, blocks merged over several rows, formatted columns under
// formatted rows, a sheet without whole-sheet formats.
#pragma once

#include <string>
#include <vector>

#include "Workbook.hpp"

namespace xlsxfixtures {

// Texts: control characters, carriage returns, tabs, "_x0041_" written
// literally, U+FFFE, bytes that are not UTF-8, leading and trailing blanks,
// markup characters, a text past the cell limit; empty texts and numbers.
void BuildTexts(sheetforge::xl::Workbook& book);

// A 255-character name and a link to it, file links whose targets need
// escaping or are 2,000 characters long, a link to a file with a location.
void BuildNamesAndLinks(sheetforge::xl::Workbook& book);

// Formats in every scope: columns formatted after a formatted row (the row's
// empty cells then show the column's look), a merged block over three rows,
// a row back to the default look, heights and widths of every kind, portrait
// fit to two pages tall; no whole-sheet format, so the used range comes from
// the cells.
void BuildScopes(sheetforge::xl::Workbook& book);

// A panel continued on a second sheet, as the writer continues its property
// panel: the first sheet's names refer to rows of both sheets, column B from
// row 6 on links to them by name, and from row 9 on (as past a sheet's last
// hyperlink) through HYPERLINK formulas; each anchor row shows the linking
// cell's text in column B.
void BuildContinuedSheets(sheetforge::xl::Workbook& book);

struct Fixture {
    std::string name;
    void (*build)(sheetforge::xl::Workbook&);
};
const std::vector<Fixture>& Fixtures();

// Characters of the long link target and of the longest name.
constexpr std::size_t kLongTargetLength = 2000;
constexpr std::size_t kLongNameLength = 255;

}  // namespace xlsxfixtures
