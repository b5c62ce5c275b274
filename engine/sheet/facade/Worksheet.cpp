// Worksheet and its collections (Names, Hyperlinks) and PageSetup. The
// worksheet hands out ranges only inside the sheet's bounds.
#include <algorithm>

#include "CellAddress.hpp"
#include "RuntimeError.hpp"
#include "SheetModel.hpp"

namespace sheetforge::xl {
namespace {

Area Checked(const Area& area) {
    if (!InBounds(area)) {
        automation::Raise(automation::kSpreadsheetFailed,
                          "row " + std::to_string(area.row1) + ", column " + std::to_string(area.col1) +
                              " lies outside the sheet (1048576 rows x 16384 columns)");
    }
    return Canonical(area);
}

std::optional<Area> OptionalAddress(std::string_view address) {
    if (address.empty()) return std::nullopt;
    return ParseAddress(address);
}

}  // namespace

Worksheet::Worksheet(std::string name) : m_model(std::make_unique<SheetModel>(std::move(name))) {}
Worksheet::~Worksheet() = default;

const std::string& Worksheet::Name() const { return m_model->Name(); }

Range Worksheet::Cells() { return Range(*this, {Area::Kind::Sheet, 1, 1, kMaxRows, kMaxColumns}); }

Range Worksheet::Cells(long row, long col) {
    return Range(*this, Checked({Area::Kind::Cells, row, col, row, col}));
}

Range Worksheet::Columns() { return Range(*this, {Area::Kind::Sheet, 1, 1, kMaxRows, kMaxColumns}); }

Range Worksheet::Rows(long row) { return Range(*this, Checked({Area::Kind::Rows, row, 1, row, kMaxColumns})); }

Range Worksheet::RangeOf(const Range& first, const Range& last) {
    if (&first.Sheet() != this || &last.Sheet() != this) {
        automation::Raise(automation::kSpreadsheetFailed, "the cells belong to another worksheet");
    }
    const Area& a = first.GetArea();
    const Area& b = last.GetArea();
    return Range(*this, Checked({Area::Kind::Cells, std::min({a.row1, a.row2, b.row1, b.row2}),
                                 std::min({a.col1, a.col2, b.col1, b.col2}), std::max({a.row1, a.row2, b.row1, b.row2}),
                                 std::max({a.col1, a.col2, b.col1, b.col2})}));
}

void Names::Add(std::string_view name, const Range& refersTo) { m_sheet->Model().AddName(name, refersTo.GetArea()); }

void Hyperlinks::Add(const Range& anchor, std::string_view address, std::string_view subAddress,
                     std::string_view textToDisplay) {
    m_sheet->Model().AddHyperlink(anchor.GetArea(), address, subAddress, textToDisplay);
}

void PageSetup::SetOrientation(long orientation) { m_sheet->Model().SetOrientation(orientation); }
void PageSetup::SetPrintTitleRows(std::string_view address) {
    m_sheet->Model().SetPrintTitleRows(OptionalAddress(address));
}
void PageSetup::SetPrintArea(std::string_view address) { m_sheet->Model().SetPrintArea(OptionalAddress(address)); }
void PageSetup::SetCenterFooter(std::string_view text) { m_sheet->Model().SetCenterFooter(text); }
void PageSetup::SetFitToPages(long wide, long tall) { m_sheet->Model().SetFitToPages(wide, tall); }

}  // namespace sheetforge::xl
