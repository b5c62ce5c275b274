// The worksheet hands out ranges only inside the sheet's bounds.
#include "Worksheet.hpp"

#include <algorithm>

#include "CellAddress.hpp"
#include "RuntimeError.hpp"
#include "SheetModel.hpp"

namespace sheetforge::xl {
namespace {

// Out of line: the writer asks for a cell hundreds of thousands of times and
// never for one outside the sheet.
[[noreturn, gnu::noinline]] void RaiseOutside(const Area& area) {
    automation::Raise(automation::kSpreadsheetFailed, "row " + std::to_string(area.row1) + ", column " +
                                                          std::to_string(area.col1) +
                                                          " lies outside the sheet (1048576 rows x 16384 columns)");
}

// All four corners are tested as given, so a caller fills them even for whole rows. InBounds takes
// them in either order; Canonical then sorts them.
Area Checked(const Area& area) {
    if (!InBounds(area)) RaiseOutside(area);
    return Canonical(area);
}

}  // namespace

// m_model is read from m_ownModel, which works because the header declares m_ownModel first.
Worksheet::Worksheet(std::string name)
    : m_ownModel(std::make_unique<SheetModel>(std::move(name))), m_model(m_ownModel.get()) {}
Worksheet::Worksheet(SheetModel& model) : m_model(&model) {}
// Defined here, where SheetModel is complete, as the unique_ptr needs in order to delete it.
Worksheet::~Worksheet() = default;

const std::string& Worksheet::Name() const { return m_model->Name(); }

Range Worksheet::Cells() { return Range(*this, {Area::Kind::Sheet, 1, 1, kMaxRows, kMaxColumns}); }

// The xl:: qualifier reaches the free function above; the bare name would find this member.
void Worksheet::RaiseOutside(long row, long col) { xl::RaiseOutside({Area::Kind::Cells, row, col, row, col}); }

Range Worksheet::Columns() { return Range(*this, {Area::Kind::Sheet, 1, 1, kMaxRows, kMaxColumns}); }

Range Worksheet::Rows(long row) { return Range(*this, Checked({Area::Kind::Rows, row, 1, row, kMaxColumns})); }

Range Worksheet::RangeOf(const Range& first, const Range& last) {
    if (&first.Sheet() != this || &last.Sheet() != this) {
        automation::Raise(automation::kSpreadsheetFailed, "the cells belong to another worksheet");
    }
    const Area& a = first.GetArea();
    const Area& b = last.GetArea();
    // The smallest block holding both: B5:C7 with A6 gives A5:C7. It starts as Cells; for rows 2
    // and 4 it spans columns 1 to 16384, so Canonical makes it whole rows 2:4.
    return Range(*this, Checked({Area::Kind::Cells, std::min({a.row1, a.row2, b.row1, b.row2}),
                                 std::min({a.col1, a.col2, b.col1, b.col2}), std::max({a.row1, a.row2, b.row1, b.row2}),
                                 std::max({a.col1, a.col2, b.col1, b.col2})}));
}

}  // namespace sheetforge::xl
