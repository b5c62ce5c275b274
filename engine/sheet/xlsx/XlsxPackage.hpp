// The last step of storing an Office Open XML workbook: the package the file
// library wrote is copied entry by entry (without recompressing), each XML
// part checked to be complete, and the defined names added to the workbook
// part.
//
// Why: the library writes its parts through temporary files without checking
// those writes, so a full disk can leave a well-formed zip of cut-off parts;
// and it caps a defined name at 127 characters where the application allows
// 255.
#pragma once

#include <string>

namespace sheetforge::xl {

struct BookModel;

// Copies the package `source` to `target`, adding every sheet's defined
// names to xl/workbook.xml. Raises 1004 when a part is incomplete or either
// file fails.
void FinishPackage(const std::string& source, const std::string& target, const BookModel& book);

}  // namespace sheetforge::xl
