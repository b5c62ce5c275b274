/*
 * Translates a cell format of the model into a new libxlsxwriter format. Small mapping functions
 * turn palette indexes, line styles and alignments into the library's constants, and
 * AddLibraryFormat sets just what departs from the defaults. Each call adds another format to the
 * workbook, so sharing equal ones is left to the caller.
 */
#include "XlsxFormat.hpp"

#include <string>

#include "Palette.hpp"
#include "RuntimeError.hpp"

namespace sheetforge::xl {
namespace {

// The library reads 0 as "no colour"; black has a value of its own.
lxw_color_t LibraryColor(long paletteIndex) {
    const std::int32_t rgb = PaletteColor(paletteIndex);
    // LXW_COLOR_BLACK lies above the 24-bit RGB range, so it cannot be mistaken for another
    // palette colour.
    return rgb == 0 ? static_cast<lxw_color_t>(LXW_COLOR_BLACK) : static_cast<lxw_color_t>(rgb);
}

uint8_t LibraryBorder(long lineStyle) {
    switch (lineStyle) {
    case xlContinuous: return LXW_BORDER_THIN;
    case xlDash: return LXW_BORDER_DASHED;
    case xlDot: return LXW_BORDER_DOTTED;
    case xlDouble: return LXW_BORDER_DOUBLE;
    case 4: return LXW_BORDER_DASH_DOT;
    case 5: return LXW_BORDER_DASH_DOT_DOT;
    case 13: return LXW_BORDER_SLANT_DASH_DOT;
    // An unlisted style draws no line, the same as leaving the border unset.
    default: return LXW_BORDER_NONE;
    }
}

uint8_t LibraryHorizontal(long alignment) {
    switch (alignment) {
    case xlLeft: return LXW_ALIGN_LEFT;
    case xlCenter: return LXW_ALIGN_CENTER;
    case xlRight: return LXW_ALIGN_RIGHT;
    case 5: return LXW_ALIGN_FILL;
    case xlJustify: return LXW_ALIGN_JUSTIFY;
    case 7: return LXW_ALIGN_CENTER_ACROSS;
    case xlDistributed: return LXW_ALIGN_DISTRIBUTED;
    // LXW_ALIGN_NONE is 0, which AddLibraryFormat takes as nothing to set.
    default: return LXW_ALIGN_NONE;
    }
}

uint8_t LibraryVertical(long alignment) {
    switch (alignment) {
    case xlTop: return LXW_ALIGN_VERTICAL_TOP;
    case xlCenter: return LXW_ALIGN_VERTICAL_CENTER;
    case xlJustify: return LXW_ALIGN_VERTICAL_JUSTIFY;
    case xlDistributed: return LXW_ALIGN_VERTICAL_DISTRIBUTED;
    default: return LXW_ALIGN_NONE;  // bottom, the file format's default
    }
}

}  // namespace

lxw_format* AddLibraryFormat(lxw_workbook* book, const CellFormat& f) {
    lxw_format* format = workbook_add_format(book);
    if (!format) automation::Raise(automation::kOutOfMemory, "workbook format");
    if (f.bold) format_set_bold(format);
    if (f.italic) format_set_italic(format);
    if (f.underline) format_set_underline(format, LXW_UNDERLINE_SINGLE);
    // An index of zero or below names no palette entry, so the font keeps the library's default
    // colour.
    if (f.fontColorIndex > 0) format_set_font_color(format, LibraryColor(f.fontColorIndex));
    if (f.fontSize != kDefaultFontSize) format_set_font_size(format, f.fontSize);
    if (f.interiorColorIndex > 0) {
        // A solid fill is stored in the file with its colour as the foreground; the library makes
        // that swap itself when just a background colour is set.
        format_set_pattern(format, LXW_PATTERN_SOLID);
        format_set_bg_color(format, LibraryColor(f.interiorColorIndex));
    }
    if (f.borderLeft) format_set_left(format, LibraryBorder(f.borderLeft));
    if (f.borderTop) format_set_top(format, LibraryBorder(f.borderTop));
    if (f.borderBottom) format_set_bottom(format, LibraryBorder(f.borderBottom));
    if (f.borderRight) format_set_right(format, LibraryBorder(f.borderRight));
    if (uint8_t h = LibraryHorizontal(f.horizontalAlignment)) format_set_align(format, h);
    // The same setter serves both directions: the library tells them apart by the constant's
    // value, so this call leaves the horizontal alignment in place.
    if (uint8_t v = LibraryVertical(f.verticalAlignment)) format_set_align(format, v);
    if (f.wrapText) format_set_text_wrap(format);
    // "General" is what a new format already has. The copy into a std::string supplies the
    // terminated text the C call needs.
    if (f.numberFormat != "General") format_set_num_format(format, std::string(f.numberFormat).c_str());
    return format;
}

}  // namespace sheetforge::xl
