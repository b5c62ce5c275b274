// The hyperlinks of a worksheet.
#pragma once

#include <string_view>

#include "Range.hpp"

namespace sheetforge::xl {

class Worksheet;

class Hyperlinks {
public:
    explicit Hyperlinks(Worksheet& sheet) : m_sheet(&sheet) {}
    // A link to a defined name of the workbook (address "") or to a file
    // (address a path, with textToDisplay written into the anchor cell). The
    // anchor takes the hyperlink look and keeps its value and other formats.
    void Add(const Range& anchor, std::string_view address, std::string_view subAddress,
             std::string_view textToDisplay = {});

private:
    Worksheet* m_sheet;
};

}  // namespace sheetforge::xl
