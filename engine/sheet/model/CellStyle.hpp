// What one format step sets: a font style by its value rather than its
// name, and several properties of a block set at once (a bar's look), so
// that a block is walked once however many properties it takes.
#pragma once

#include <cstdint>
#include <optional>

namespace sheetforge::xl {

// "Regular", "Bold", "Italic", "Bold Italic", as the format layers store them.
enum class FontStyle : std::int32_t { Regular = 0, Bold = 1, Italic = 2, BoldItalic = 3 };

// Each property set is checked as its own setter checks it; one left empty
// stays as it is. The borders rule the area's top and bottom edges.
struct CellStyle {
    std::optional<long> horizontalAlignment;
    std::optional<long> verticalAlignment;
    std::optional<long> interiorColorIndex;
    std::optional<long> fontColorIndex;
    std::optional<double> fontSize;
    std::optional<long> borderTop;     // line style
    std::optional<long> borderBottom;  // line style
};

}  // namespace sheetforge::xl
