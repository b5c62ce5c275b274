// The distinct cell formats of a workbook being saved, numbered in the order
// they are met: the number is the style index (xf) a cell, row or column
// refers to. Style 0 is the default look, which needs no style at all.
//
//     StyleTable styles;
//     StyleId bold = styles.Id(format);   // the same number for every equal format
//     AppendStylesPart(xml, styles.Formats());
#pragma once

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "SheetModel.hpp"

namespace sheetforge::xl {

using StyleId = std::uint32_t;

class StyleTable {
public:
    StyleId Id(const CellFormat& format);

    // The formats of styles 1, 2, ... in order. Their number format texts are
    // the model's, valid while it stays unchanged.
    const std::vector<CellFormat>& Formats() const { return m_formats; }

private:
    struct Kept {
        CellFormat format;
        StyleId id = 0;
        bool used = false;
    };
    static std::size_t SlotOf(const CellFormat& format);

    std::vector<CellFormat> m_formats;
    std::unordered_map<CellFormat, StyleId, CellFormatHash> m_ids;
    // The looks of a sheet are few, but cells cycle through more of them
    // than a short list of recent ones holds: the looks met are kept in
    // slots chosen by a quick hash, in front of the table.
    std::array<Kept, 64> m_kept{};
};

}  // namespace sheetforge::xl
