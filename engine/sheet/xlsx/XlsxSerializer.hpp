// Stores a workbook model as an Office Open XML workbook through
// libxlsxwriter. It reads the model only; the legacy format gets a serialiser
// of its own beside this one.
#pragma once

#include <string>

namespace sheetforge::xl {

struct BookModel;

// Writes the whole workbook to fileName (created or truncated). Raises 1004
// when the library refuses something or the file cannot be written completely.
void WriteXlsx(const BookModel& book, const std::string& fileName);

}  // namespace sheetforge::xl
