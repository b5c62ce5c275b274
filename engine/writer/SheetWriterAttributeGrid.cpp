// The attribute grid: label/value pairs in three column pairs (A:B, C:D,
// E:F), filled pair column by pair column, top to bottom.
#include "SheetWriter.hpp"

#include "Trap.hpp"

namespace sheetforge {

void SheetWriter::WriteAttributeGrid(const std::vector<std::string_view>& values, const StringTable& labels,
                                     long& row) {
    Trap(kModule, "FillAttrByCol", [&] {
        constexpr long kPairsPerRow = 3;
        const auto count = static_cast<long>(values.size());
        const long rows = (count + kPairsPerRow - 1) / kPairsPerRow;
        const long start = row;
        long c = 1;
        xl::Worksheet& sheet = Sheet();
        for (long i = 0; i < count; ++i) {
            if (row > start + rows - 1) {
                row = start;
                c += 2;
            }
            WriteLabel(row, c, labels.At(i, 0));
            sheet.Cells(row, c + 1).SetValue(values[static_cast<std::size_t>(i)]);
            ++row;
        }
        row = start + rows;
    });
}

void SheetWriter::WriteAttributeHeader(long& row) { WriteSubHeader(row, m_setup.sheetLabels.attributes); }

}  // namespace sheetforge
