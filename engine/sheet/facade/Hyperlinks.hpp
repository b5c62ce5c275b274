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
    // A link that counts for none of the sheet's hyperlinks: the anchor gets
    // =HYPERLINK("location","textToDisplay"), with textToDisplay as its
    // cached value, and the hyperlink look. location: a file path, or "#"
    // and a place ("#'Sheet2'!A5"). Raises 1004 when either text is longer
    // than the kMaxFormulaTextCharacters a formula's text may have.
    void AddFormula(const Range& anchor, std::string_view location, std::string_view textToDisplay);

private:
    Worksheet* m_sheet;
};

}  // namespace sheetforge::xl
