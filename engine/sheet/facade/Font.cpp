/*
 * Forwards each font setting, with the range's area, to the sheet's model. No setting is kept
 * here, so a temporary Font works as well as a stored one.
 */
#include "Font.hpp"

#include "SheetModel.hpp"
#include "Worksheet.hpp"

namespace sheetforge::xl {

void Font::SetFontStyle(std::string_view style) { m_sheet->Model().SetFontStyle(m_area, style); }
void Font::SetFontStyle(FontStyle style) { m_sheet->Model().SetFontStyle(m_area, style); }
void Font::SetColorIndex(long index) { m_sheet->Model().SetFontColorIndex(m_area, index); }
void Font::SetSize(double points) { m_sheet->Model().SetFontSize(m_area, points); }

}  // namespace sheetforge::xl
