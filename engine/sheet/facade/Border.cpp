/*
 * Passes the edge's line style, with its area, to the sheet's model.
 */
#include "Border.hpp"

#include "SheetModel.hpp"
#include "Worksheet.hpp"

namespace sheetforge::xl {

void Border::SetLineStyle(long style) { m_sheet->Model().SetBorder(m_area, m_lEdge, style); }

}  // namespace sheetforge::xl
