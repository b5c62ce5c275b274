// Each operation of a range passes its area on to the sheet's model.
#include "Range.hpp"

#include "CellAddress.hpp"
#include "SheetModel.hpp"
#include "Worksheet.hpp"

namespace sheetforge::xl {

// The area goes to the model whole; nothing here loops over its cells, so a full column costs one
// call just like a single cell.
void Range::SetValue(std::string_view text) { m_sheet->Model().SetText(m_area, text); }
// Text and style travel in one model call instead of a SetValue followed by a font change.
void Range::SetValue(std::string_view text, FontStyle style) {
    m_sheet->Model().SetTextInFontStyle(m_area, text, style);
}
void Range::SetValue(long number) { m_sheet->Model().SetNumber(m_area, number); }
void Range::SetColumnWidth(double characters) { m_sheet->Model().SetColumnWidth(m_area, characters); }
void Range::SetRowHeight(double points) { m_sheet->Model().SetRowHeight(m_area, points); }
void Range::SetHorizontalAlignment(long alignment) { m_sheet->Model().SetHorizontalAlignment(m_area, alignment); }
void Range::SetVerticalAlignment(long alignment) { m_sheet->Model().SetVerticalAlignment(m_area, alignment); }
void Range::SetWrapText(bool wrap) { m_sheet->Model().SetWrapText(m_area, wrap); }
// Merging and unmerging share this call; the flag tells the model which one is meant.
void Range::SetMergeCells(bool merge) { m_sheet->Model().SetMerge(m_area, merge); }
void Range::SetNumberFormat(std::string_view format) { m_sheet->Model().SetNumberFormat(m_area, format); }
void Range::SetStyle(const CellStyle& style) { m_sheet->Model().SetStyle(m_area, style); }
// Worked out from the area alone, without asking the model, so the address never names the sheet.
// Code that needs the sheet as well, such as Names::Add, takes the Range itself.
std::string Range::Address() const { return AbsoluteAddress(m_area); }

}  // namespace sheetforge::xl
