#include "StyleTable.hpp"

namespace sheetforge::xl {
namespace {

// Equal looks of one model share the address of their number format text:
// most comparisons need no text comparison.
bool SameLook(const CellFormat& a, const CellFormat& b) {
    const bool sameNumberFormat =
        (a.numberFormat.data() == b.numberFormat.data() && a.numberFormat.size() == b.numberFormat.size()) ||
        a.numberFormat == b.numberFormat;
    return sameNumberFormat && a.bold == b.bold && a.italic == b.italic && a.underline == b.underline &&
           a.fontColorIndex == b.fontColorIndex && a.fontSize == b.fontSize &&
           a.interiorColorIndex == b.interiorColorIndex && a.borderLeft == b.borderLeft && a.borderTop == b.borderTop &&
           a.borderBottom == b.borderBottom && a.borderRight == b.borderRight &&
           a.horizontalAlignment == b.horizontalAlignment && a.verticalAlignment == b.verticalAlignment &&
           a.wrapText == b.wrapText;
}
// SameLook compares every field of CellFormat (104 bytes on this platform):
// a field added to it must join the comparison.
static_assert(sizeof(CellFormat) == 104, "CellFormat changed: compare the new field in SameLook");

}  // namespace

// A few multiplications: a collision only costs a look-up in the table.
std::size_t StyleTable::SlotOf(const CellFormat& f) {
    const std::uint64_t h =
        static_cast<std::uint64_t>(f.bold + 2 * f.italic + 4 * f.underline + 8 * f.wrapText) +
        static_cast<std::uint64_t>(f.fontColorIndex * 7 + f.interiorColorIndex * 131 + f.borderTop * 17 +
                                   f.borderBottom * 19 + f.borderLeft * 23 + f.horizontalAlignment * 3 +
                                   f.verticalAlignment * 5 + static_cast<long>(f.fontSize) * 257) +
        (reinterpret_cast<std::uintptr_t>(f.numberFormat.data()) >> 4);
    return static_cast<std::size_t>((h * 0x9E3779B97F4A7C15ULL) >> 58) % std::tuple_size_v<decltype(m_kept)>;
}

StyleId StyleTable::Id(const CellFormat& format) {
    Kept& kept = m_kept[SlotOf(format)];
    if (kept.used && SameLook(kept.format, format)) return kept.id;
    StyleId id = 0;
    if (!format.IsDefault()) {
        const auto [it, added] = m_ids.try_emplace(format, static_cast<StyleId>(m_formats.size() + 1));
        if (added) m_formats.push_back(format);
        id = it->second;
    }
    kept = {format, id, true};
    return id;
}

}  // namespace sheetforge::xl
