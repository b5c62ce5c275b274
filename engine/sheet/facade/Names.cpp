/*
 * Defines names through the model of the sheet that owns them.
 */
#include "Names.hpp"

#include "SheetModel.hpp"
#include "Worksheet.hpp"

namespace sheetforge::xl {

void Names::Add(std::string_view name, const Range& refersTo) {
    const Worksheet& target = refersTo.Sheet();
    // Sheets are compared by address, not by name; an empty sheet name stands for this sheet.
    m_sheet->Model().AddName(name, refersTo.GetArea(), &target == m_sheet ? std::string_view() : target.Name());
}

}  // namespace sheetforge::xl
