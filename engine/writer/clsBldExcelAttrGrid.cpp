// The attribute grid: label/value pairs in three column pairs (A:B, C:D,
// E:F), filled pair column by pair column, top to bottom.
#include "clsBldExcel.hpp"

#include "modTrap.hpp"

namespace sheetforge {

void clsBldExcel::FillAttrByCol(const std::vector<std::string>& arrValues, const StringTable& arrLabels,
                                long lUB, long& lRow) {
    Trap(kModule, "FillAttrByCol", [&] {
        constexpr long kPairsPerRow = 3;
        const long rows = (lUB + 1 + kPairsPerRow - 1) / kPairsPerRow;
        const long start = lRow;
        long c = 1;
        xl::Worksheet& sheet = Sheet();
        for (long i = 0; i <= lUB; ++i) {
            if (lRow > start + rows - 1) {
                lRow = start;
                c += 2;
            }
            WriteLabel(lRow, c, arrLabels.At(i, 0));
            sheet.Cells(lRow, c + 1).SetValue(At(arrValues, i));
            ++lRow;
        }
        lRow = start + rows;
    });
}

void clsBldExcel::FillAttrHeader(long& lRow) {
    WriteSubHeader(lRow, GetDefLabelUsePath("PROPERTY_LBL/ATTRIBUTE_LBL", "Attributes"));
}

}  // namespace sheetforge
