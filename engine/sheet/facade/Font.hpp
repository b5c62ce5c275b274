// The font of a range.
#pragma once

#include <string_view>

#include "Area.hpp"
#include "CellStyle.hpp"

namespace sheetforge::xl {

class Worksheet;

class Font {
public:
    Font(Worksheet& sheet, Area area) : m_sheet(&sheet), m_area(area) {}
    // "Regular", "Bold", "Italic", "Bold Italic".
    void SetFontStyle(std::string_view style);
    void SetFontStyle(FontStyle style);  // the style without its name to match
    void SetColorIndex(long index);      // palette index 1..56
    void SetSize(double points);

private:
    Worksheet* m_sheet;
    Area m_area;
};

}  // namespace sheetforge::xl
