// A range of a worksheet: the cells an operation applies to.
#pragma once

#include <string>
#include <string_view>

#include "Area.hpp"
#include "Border.hpp"
#include "CellStyle.hpp"
#include "Font.hpp"
#include "Interior.hpp"

namespace sheetforge::xl {

class Worksheet;

class Range {
public:
    Range(Worksheet& sheet, Area area) : m_sheet(&sheet), m_area(area) {}

    // The default member: a text or a whole number in every covered cell.
    void SetValue(std::string_view text);
    void SetValue(long number);
    // The text, then the font style: a label in one step.
    void SetValue(std::string_view text, FontStyle style);

    void SetColumnWidth(double characters);
    void SetRowHeight(double points);
    void SetHorizontalAlignment(long alignment);
    void SetVerticalAlignment(long alignment);
    void SetWrapText(bool wrap);
    void SetMergeCells(bool merge);
    void SetNumberFormat(std::string_view format);
    // Alignment, fill, font colour and size, and the top and bottom edges at
    // once, as the single setters would set them.
    void SetStyle(const CellStyle& style);

    xl::Font Font() const { return xl::Font(*m_sheet, m_area); }
    xl::Interior Interior() const { return xl::Interior(*m_sheet, m_area); }
    Border Borders(long edge) const { return Border(*m_sheet, m_area, edge); }

    // Absolute A1-style address: $A$1:$D$3, $1:$3 for rows, $A:$F for columns.
    std::string Address() const;

    const Area& GetArea() const { return m_area; }
    Worksheet& Sheet() const { return *m_sheet; }

private:
    Worksheet* m_sheet;
    Area m_area;
};

}  // namespace sheetforge::xl
