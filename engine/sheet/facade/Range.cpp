// Range and the objects it hands out (Font, Interior, Border): each operation
// passes its area on to the sheet's model.
#include "CellAddress.hpp"
#include "SheetModel.hpp"

namespace sheetforge::xl {

void Range::SetValue(std::string_view text) { m_sheet->Model().SetText(m_area, text); }
void Range::SetValue(long number) { m_sheet->Model().SetNumber(m_area, number); }
void Range::SetColumnWidth(double characters) { m_sheet->Model().SetColumnWidth(m_area, characters); }
void Range::SetRowHeight(double points) { m_sheet->Model().SetRowHeight(m_area, points); }
void Range::SetHorizontalAlignment(long alignment) { m_sheet->Model().SetHorizontalAlignment(m_area, alignment); }
void Range::SetVerticalAlignment(long alignment) { m_sheet->Model().SetVerticalAlignment(m_area, alignment); }
void Range::SetWrapText(bool wrap) { m_sheet->Model().SetWrapText(m_area, wrap); }
void Range::SetMergeCells(bool merge) { m_sheet->Model().SetMerge(m_area, merge); }
void Range::SetNumberFormat(std::string_view format) { m_sheet->Model().SetNumberFormat(m_area, format); }
std::string Range::Address() const { return AbsoluteAddress(m_area); }

void Font::SetFontStyle(std::string_view style) { m_sheet->Model().SetFontStyle(m_area, style); }
void Font::SetColorIndex(long index) { m_sheet->Model().SetFontColorIndex(m_area, index); }
void Font::SetSize(double points) { m_sheet->Model().SetFontSize(m_area, points); }

void Interior::SetColorIndex(long index) { m_sheet->Model().SetInteriorColorIndex(m_area, index); }

void Border::SetLineStyle(long style) { m_sheet->Model().SetBorder(m_area, m_lEdge, style); }

}  // namespace sheetforge::xl
