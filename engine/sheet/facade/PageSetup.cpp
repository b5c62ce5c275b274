// The page setup takes addresses as Range.Address gives them ("" for none).
#include "PageSetup.hpp"

#include <optional>

#include "CellAddress.hpp"
#include "SheetModel.hpp"
#include "Worksheet.hpp"

namespace sheetforge::xl {
namespace {

// An empty address becomes nullopt and never reaches ParseAddress, so the model can tell "no area"
// from an area.
std::optional<Area> OptionalAddress(std::string_view address) {
    if (address.empty()) return std::nullopt;
    return ParseAddress(address);
}

}  // namespace

void PageSetup::SetOrientation(long orientation) { m_sheet->Model().SetOrientation(orientation); }
// Takes the result of Range::Address directly: "$1:$3" arrives at the model as a parsed area, ""
// as none.
void PageSetup::SetPrintTitleRows(std::string_view address) {
    m_sheet->Model().SetPrintTitleRows(OptionalAddress(address));
}
void PageSetup::SetPrintArea(std::string_view address) { m_sheet->Model().SetPrintArea(OptionalAddress(address)); }
void PageSetup::SetCenterFooter(std::string_view text) { m_sheet->Model().SetCenterFooter(text); }
// Both counts go on unchecked, including a 0.
void PageSetup::SetFitToPages(long wide, long tall) { m_sheet->Model().SetFitToPages(wide, tall); }

}  // namespace sheetforge::xl
