// The cell formats of a legacy workbook: one XF record per distinct effective
// format (found by hash), the fonts and number formats they use, and the
// fixed records every workbook starts with (default fonts, style XFs, the
// Normal style).
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "SheetModel.hpp"
#include "XlsRecords.hpp"

namespace sheetforge::xl::xls {

// What the file format and the applications reading it accept.
constexpr std::size_t kMaxCellFormats = 4000;
constexpr std::size_t kMaxFonts = 500;

class XlsStyles {
public:
    XlsStyles();

    // The XF index of a cell (or row, column) showing format.
    std::uint16_t XfOf(const CellFormat& format);
    static std::uint16_t DefaultXf() { return kFirstCellXf; }

    // Why the formats met so far do not fit the file (too many distinct cell
    // formats or fonts), or "".
    std::string Overflow() const;

    // FONT, FORMAT, XF and STYLE records, in the order the file wants them.
    void Write(BiffStream& s) const;

private:
    static constexpr std::uint16_t kFirstCellXf = 15;  // after the 15 style XFs

    std::uint16_t FontOf(const CellFormat& format);
    std::uint16_t NumberFormatOf(std::string_view code);

    std::vector<FontRecord> m_fonts;  // [0] the default font
    std::unordered_map<std::uint64_t, std::uint16_t> m_fontIndex;
    std::vector<std::pair<std::uint16_t, std::u16string>> m_numberFormats;
    std::unordered_map<std::string, std::uint16_t> m_numberFormatIndex;
    std::vector<XfRecord> m_cellXfs;  // [0] the default cell format
    std::unordered_map<CellFormat, std::uint16_t, CellFormatHash> m_xfIndex;
};

}  // namespace sheetforge::xl::xls
