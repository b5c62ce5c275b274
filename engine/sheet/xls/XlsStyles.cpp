/*
 * Turns cell formats into the 16-bit indices that cells refer to, then writes the tables those
 * indices point into. A new format is split into a font, a number format and an XF record, and
 * lookup maps let equal ones share an entry. Indices are fixed as formats are met, so Write must
 * emit the tables in that same order and run after the last new format. Adding enforces no limit;
 * Overflow reports one that was passed.
 */
#include "XlsStyles.hpp"

#include <cmath>

#include "Palette.hpp"

namespace sheetforge::xl::xls {
namespace {

// The default font of the model (its size is kDefaultFontSize).
constexpr std::u16string_view kDefaultFontName = u"Calibri";
// The number format the file knows as "@" without being told.
constexpr std::uint16_t kTextFormatIndex = 49;
// Lower indices belong to built-in formats, so the workbook's own codes are numbered from here.
constexpr std::uint16_t kFirstCustomFormat = 164;
// Must equal kFirstCellXf: cell XF indices count from there, and Write puts this many style XFs in
// front of them.
constexpr int kStyleXfCount = 15;

bool InPalette(long index) { return PaletteColor(index) >= 0; }

// The file's colour index of a palette entry: its 56 colours start at 8.
std::uint16_t FileColor(long paletteIndex) { return static_cast<std::uint16_t>(paletteIndex + 7); }

// A twip is a twentieth of a point: 11 points give 220, and 10.53 points (210.6) round to 211.
std::uint16_t Twips(double points) { return static_cast<std::uint16_t>(std::lround(points * 20)); }

// A line style without a case here gives 0, which draws no border.
std::uint8_t FileBorder(long lineStyle) {
    switch (lineStyle) {
    case xlContinuous: return 1;  // thin
    case xlDash: return 3;
    case xlDot: return 4;
    case xlDouble: return 6;
    case 4: return 9;    // dash dot
    case 5: return 11;   // dash dot dot
    case 13: return 13;  // slanted dash dot
    default: return 0;
    }
}

std::uint8_t FileHorizontal(long alignment) {
    switch (alignment) {
    case xlLeft: return 1;
    case xlCenter: return 2;
    case xlRight: return 3;
    case 5: return 4;  // fill
    case xlJustify: return 5;
    case 7: return 6;  // centre across selection
    case xlDistributed: return 7;
    default: return 0;
    }
}

std::uint8_t FileVertical(long alignment) {
    switch (alignment) {
    case xlTop: return 0;
    case xlCenter: return 1;
    case xlJustify: return 3;
    case xlDistributed: return 4;
    default: return 2;  // bottom
    }
}

// Packs height into bits 0-15, colour into 16-31 and the three flags into 32-34. The font name is
// left out because FontOf copies it from the default font, so it never differs.
std::uint64_t FontKey(const FontRecord& f) {
    return static_cast<std::uint64_t>(f.heightTwips) | static_cast<std::uint64_t>(f.color) << 16 |
           static_cast<std::uint64_t>(f.bold) << 32 | static_cast<std::uint64_t>(f.italic) << 33 |
           static_cast<std::uint64_t>(f.underline) << 34;
}

// The file never uses font index 4, so the fonts after the first four count
// from 5.
std::uint16_t FileFontIndex(std::size_t position) {
    return static_cast<std::uint16_t>(position < 4 ? position : position + 1);
}

XfRecord StyleXf(int index) {
    XfRecord xf;
    xf.isStyle = true;
    // The Normal style defines everything; the outline level styles only
    // their font, as the application writes them.
    xf.attributeFlags = index == 0 ? 0x00 : 0xF4;
    return xf;
}

}  // namespace

XlsStyles::XlsStyles() {
    // Has to come before XfOf, which reaches FontOf, and that copies m_fonts[0].
    m_fonts.push_back({Twips(kDefaultFontSize), false, false, false, kAutomaticFontColor, kDefaultFontName});
    m_fontIndex.emplace(FontKey(m_fonts[0]), 0);
    // Being the first format added, it gets index 15, the value DefaultXf returns.
    XfOf(CellFormat{});
}

std::uint16_t XlsStyles::XfOf(const CellFormat& format) {
    if (auto found = m_xfIndex.find(format); found != m_xfIndex.end()) return found->second;
    XfRecord xf;
    xf.font = FontOf(format);
    xf.format = NumberFormatOf(format.numberFormat);
    xf.horizontal = FileHorizontal(format.horizontalAlignment);
    xf.vertical = FileVertical(format.verticalAlignment);
    xf.wrap = format.wrapText;
    xf.borderLeft = FileBorder(format.borderLeft);
    xf.borderRight = FileBorder(format.borderRight);
    xf.borderTop = FileBorder(format.borderTop);
    xf.borderBottom = FileBorder(format.borderBottom);
    // An index outside the palette leaves the record's initial pattern, so no fill is set.
    if (InPalette(format.interiorColorIndex)) {
        xf.pattern = 1;  // solid
        xf.patternColor = FileColor(format.interiorColorIndex);
    }
    const auto index = static_cast<std::uint16_t>(kFirstCellXf + m_cellXfs.size());
    m_cellXfs.push_back(xf);
    m_xfIndex.emplace(format, index);
    return index;
}

std::string XlsStyles::Overflow() const {
    // Exactly 4,000 formats still fit; the default one added by the constructor counts too.
    if (m_cellXfs.size() > kMaxCellFormats) {
        return std::to_string(m_cellXfs.size()) + " distinct cell formats, past the 4,000 of a legacy workbook";
    }
    if (m_fonts.size() > kMaxFonts) {
        return std::to_string(m_fonts.size()) + " distinct fonts, past the 500 of a legacy workbook";
    }
    return {};
}

std::uint16_t XlsStyles::FontOf(const CellFormat& format) {
    FontRecord font = m_fonts[0];
    font.heightTwips = Twips(format.fontSize);
    font.bold = format.bold;
    font.italic = format.italic;
    font.underline = format.underline;
    if (InPalette(format.fontColorIndex)) font.color = FileColor(format.fontColorIndex);
    auto [it, added] = m_fontIndex.try_emplace(FontKey(font), static_cast<std::uint16_t>(m_fonts.size()));
    if (added) m_fonts.push_back(font);
    // Write emits the default font four times, so m_fonts[1] is the fifth record: position 1 + 3 =
    // 4, which becomes file index 5.
    return FileFontIndex(it->second == 0 ? 0 : it->second + 3);
}

std::uint16_t XlsStyles::NumberFormatOf(std::string_view code) {
    if (code == "General") return 0;
    auto [it, added] = m_numberFormatIndex.try_emplace(std::string(code), 0);
    if (added) {
        // Every code stored takes up a number, "@" included: "0.00", "@" and "0.0%" met in that
        // order get 164, 49 and 166.
        it->second =
            code == "@" ? kTextFormatIndex : static_cast<std::uint16_t>(kFirstCustomFormat + m_numberFormats.size());
        std::u16string text;
        ToUtf16(code, text);
        m_numberFormats.emplace_back(it->second, std::move(text));
    }
    return it->second;
}

void XlsStyles::Write(BiffStream& s) const {
    // The copies fill font indices 0 to 3, which FontOf's offset of 3 relies on.
    for (int copy = 0; copy < 4; ++copy) WriteFont(s, m_fonts[0]);
    for (std::size_t i = 1; i < m_fonts.size(); ++i) WriteFont(s, m_fonts[i]);
    for (const auto& [index, code] : m_numberFormats) WriteFormat(s, index, code);
    for (int i = 0; i < kStyleXfCount; ++i) WriteXf(s, StyleXf(i));
    for (const XfRecord& xf : m_cellXfs) WriteXf(s, xf);
    WriteNormalStyle(s);
}

}  // namespace sheetforge::xl::xls
