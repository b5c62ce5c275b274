// The reference our Office Open XML writer is compared with: the same
// workbook model stored through libxlsxwriter (in its ordinary, in-memory
// mode), straight from the model's read API. Its output is what a strict
// reader accepts; what it cannot store is listed instead of worked around.
//
//     ReferenceNotes notes = WriteReferenceXlsx(book.Model(), "/tmp/out/sheet.lxw.xlsx");
#pragma once

#include <string>
#include <vector>

#include "BookModel.hpp"

namespace sheetforge::xl::reference {

// What libxlsxwriter refused (names past its length limit, links it will
// not take); each entry names the thing and the library's reason.
struct ReferenceNotes {
    std::vector<std::string> refusedNames;
    std::vector<std::string> refusedLinks;
};

// Raises std::runtime_error when the library fails to write the file.
ReferenceNotes WriteReferenceXlsx(const BookModel& book, const std::string& fileName);

}  // namespace sheetforge::xl::reference
