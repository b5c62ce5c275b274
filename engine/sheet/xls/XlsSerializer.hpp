// Stores a workbook model as a legacy workbook: a BIFF8 stream "Workbook" in
// a compound file, what spreadsheet programs expect behind the ".xls"
// extension. It reads the model only, as the Office Open XML serialiser does,
// and keeps the same look: texts through the shared string table, numbers,
// fonts, fills, borders, alignments, wrap, number formats, merges, column
// widths, row heights, sheet-local names, hyperlinks and the page setup.
#pragma once

#include <string>
#include <string_view>

namespace sheetforge::xl {

struct BookModel;
struct SheetModel;

// The largest sheet the legacy format holds.
constexpr long kXlsMaxRows = 65536;
constexpr long kXlsMaxColumns = 256;

// Why sheet cannot be stored as a legacy workbook without losing anything
// (rows or columns past the format's limits, too many distinct formats or
// fonts), as a plain sentence; "" when it fits.
//   if (auto why = XlsDoesNotFit(sheet.Model()); !why.empty()) ...
std::string XlsDoesNotFit(const SheetModel& sheet);
// The same for every sheet of book: the first reason found, or "".
std::string XlsDoesNotFit(const BookModel& book);

// True for a file name ending in ".xls" in any case ("PK1.XLS").
bool IsXlsFileName(std::string_view fileName);

// Writes the whole workbook to path (created or truncated). Raises 1004 when
// the file cannot be written completely, or when a sheet does not fit.
//   SaveXlsWorkbook(workbook.Model(), "/tmp/PK1.xls");
void SaveXlsWorkbook(const BookModel& book, const std::string& path);

}  // namespace sheetforge::xl
