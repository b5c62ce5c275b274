// A saved workbook as the independent reader sees it: workbook_reader.py
// (openpyxl) run under the system Python, one fact a line.
//
//     std::string facts = testsupport::ReadWorkbook("cells", file, {"A1", "B2"});
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

// What `workbook_reader.py <listing> <workbook> <args...>` prints, followed
// by what it wrote to its standard error (nothing when all went well).
// Listings: "cells" (the named cells with their look, then the sheet's
// merges, sizes, names, links and page setup), "content" (every value, name,
// link and merge, and the page setup).
std::string ReadWorkbook(std::string_view listing, const std::filesystem::path& workbook,
                         const std::vector<std::string>& args = {});

}  // namespace testsupport
