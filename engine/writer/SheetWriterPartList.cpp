// The part list of an item block: two rows per child (identifier, find
// number, quantity; description, designators), the child's local alternates
// when it has any, and a blank row.
#include "SheetWriter.hpp"

#include "RuntimeError.hpp"
#include "RunSetup.hpp"
#include "Trap.hpp"

#include <charconv>

namespace sheetforge {

std::string_view SheetWriter::NextListEntry(std::string_view& list) {
    const std::size_t bang = list.find('!');
    if (bang == std::string_view::npos) {
        list = {};
        return {};
    }
    const std::string_view entry = list.substr(0, bang);
    list.remove_prefix(bang + 1);
    return entry;
}

long SheetWriter::ToIndex(std::string_view entryText) {
    while (!entryText.empty() && entryText.front() == ' ') entryText.remove_prefix(1);
    while (!entryText.empty() && entryText.back() == ' ') entryText.remove_suffix(1);
    if (!entryText.empty() && entryText.front() == '+') entryText.remove_prefix(1);
    long value = 0;
    const auto [end, ec] = std::from_chars(entryText.data(), entryText.data() + entryText.size(), value);
    if (ec == std::errc::result_out_of_range) automation::Raise(automation::kOverflow);
    if (ec != std::errc() || end != entryText.data() + entryText.size())
        automation::Raise(automation::kTypeMismatch, entryText);
    return value;
}

void SheetWriter::WritePartList(long item, long& row) {
    Trap(kModule, "FillChild", [&] {
        xl::Worksheet& sheet = Sheet();
        const SheetLabels& labels = m_setup.sheetLabels;
        WriteSubHeader(row, labels.partList);

        std::string_view list = At(m_records.items, item).children;
        for (std::string_view s = NextListEntry(list); !s.empty(); s = NextListEntry(list)) {
            const long k = ToIndex(s);
            const ItemRecord& child = At(m_records.items, k);

            WriteLabel(row, 1, labels.child);
            sheet.Cells(row, 2).SetValue(child.caption.captionA);
            WriteLabel(row, 3, labels.findNumber);
            sheet.Cells(row, 4).SetValue(child.mainField3);
            WriteLabel(row, 5, labels.quantity);
            sheet.Cells(row, 6).SetValue(child.mainField5);
            row += 1;

            WriteLabel(row, 1, labels.description);
            sheet.Cells(row, 2).SetValue(child.caption.captionB);
            WriteLabel(row, 3, labels.referenceDesignators);
            PaintBar(row, 4, 6, layout::kMergedCells);
            sheet.Cells(row, 4).SetValue(child.designators);
            row += 1;

            if (child.alternateUpperBound > -1) {
                PaintBar(row, 1, 2, layout::kOwnerBar);
                sheet.Rows(row).Font().SetFontStyle("Bold Italic");
                sheet.Cells(row, 1).SetValue(labels.localAlternatives);
                xl::Range id = sheet.Cells(row, 3);
                id.SetValue(child.caption.captionA);
                id.Font().SetColorIndex(layout::kGrey);
                row += 1;
                WriteAlternates(k, row);
            }
            row += 1;
        }
    });
}

void SheetWriter::WriteAlternates(long childNumber, long& row) {
    Trap(kModule, "FillLAIOfChild2", [&] {
        xl::Worksheet& sheet = Sheet();
        const ItemRecord& child = At(m_records.items, childNumber);
        for (long j = 0, last = child.alternateUpperBound; j <= last; ++j) {
            WriteLabel(row, 1, m_setup.sheetLabels.alternateId);
            sheet.Cells(row, 2).SetValue(At(child.alternates, j).captionA);
            row += 1;
        }
    });
}

}  // namespace sheetforge
