// The defined names of a worksheet.
#pragma once

#include <string_view>

#include "Range.hpp"

namespace sheetforge::xl {

class Worksheet;

class Names {
public:
    explicit Names(Worksheet& sheet) : m_sheet(&sheet) {}
    // A sheet-local defined name; raises 1004 for a name that is not a valid
    // defined name (or already defined). refersTo may lie on another sheet of
    // the workbook: the name then refers to that sheet ('Sheet2'!$5:$5).
    void Add(std::string_view name, const Range& refersTo);

private:
    Worksheet* m_sheet;
};

}  // namespace sheetforge::xl
