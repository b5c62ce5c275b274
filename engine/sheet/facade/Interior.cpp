/*
 * Hands the fill's colour index and the range's area to the sheet's model.
 */
#include "Interior.hpp"

#include "SheetModel.hpp"
#include "Worksheet.hpp"

namespace sheetforge::xl {

void Interior::SetColorIndex(long index) { m_sheet->Model().SetInteriorColorIndex(m_area, index); }

}  // namespace sheetforge::xl
