#include "Names.hpp"

#include "SheetModel.hpp"
#include "Worksheet.hpp"

namespace sheetforge::xl {

void Names::Add(std::string_view name, const Range& refersTo) { m_sheet->Model().AddName(name, refersTo.GetArea()); }

}  // namespace sheetforge::xl
