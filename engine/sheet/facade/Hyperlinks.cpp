#include "Hyperlinks.hpp"

#include "SheetModel.hpp"
#include "Worksheet.hpp"

namespace sheetforge::xl {

void Hyperlinks::Add(const Range& anchor, std::string_view address, std::string_view subAddress,
                     std::string_view textToDisplay) {
    m_sheet->Model().AddHyperlink(anchor.GetArea(), address, subAddress, textToDisplay);
}

}  // namespace sheetforge::xl
