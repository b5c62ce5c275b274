// The part list of an item block: two rows per child (identifier, find
// number, quantity; description, designators), the child's local alternates
// when it has any, and a blank row.
#include "SheetWriter.hpp"

#include "RunSetup.hpp"
#include "Trap.hpp"

namespace sheetforge {

// Writes the children of one item, found by index in the item table, with one row cursor running
// through WritePartList and WriteAlternates. An item without children must be skipped by the
// caller, since the sub-header is written regardless. The rows used must equal MeasurePartList's
// count: a child with two alternates takes 2 + 1 + 2 + 1 = 6 rows, one without takes 3.
void SheetWriter::WritePartList(long item, long& row) {
    Trap(kModule, "FillChild", [&] {
        xl::Worksheet& sheet = Sheet();
        const SheetLabels& labels = m_setup.sheetLabels;
        WriteSubHeader(row, labels.partList);

        for (const long k : At(m_records.items, item).children) {
            const ItemRecord& child = At(m_records.items, k);

            WriteLabel(row, 1, labels.child);
            sheet.Cells(row, 2).SetValue(child.caption.identifier);
            WriteLabel(row, 3, labels.findNumber);
            sheet.Cells(row, 4).SetValue(child.mainField3);
            WriteLabel(row, 5, labels.quantity);
            sheet.Cells(row, 6).SetValue(child.mainField5);
            row += 1;

            WriteLabel(row, 1, labels.description);
            sheet.Cells(row, 2).SetValue(child.caption.name);
            WriteLabel(row, 3, labels.referenceDesignators);
            // The designators span columns 4 to 6; a merged range shows the value of its first
            // cell, so the text goes into column 4.
            PaintBar(row, 4, 6, layout::kMergedCells);
            sheet.Cells(row, 4).SetValue(child.designators);
            row += 1;

            if (!child.alternates.empty()) {
                PaintBar(row, 1, 2, layout::kOwnerBar);
                sheet.Rows(row).Font().SetFontStyle(xl::FontStyle::BoldItalic);
                sheet.Cells(row, 1).SetValue(labels.localAlternatives);
                xl::Range id = sheet.Cells(row, 3);
                id.SetValue(child.caption.identifier);
                id.Font().SetColorIndex(layout::kGrey);
                row += 1;
                WriteAlternates(child.alternates, row);
            }
            row += 1;
        }
    });
}

// Has its own trap, so a fault here ends only this child's alternates, and WritePartList goes on
// with the next child from the row reached.
void SheetWriter::WriteAlternates(const std::vector<std::string_view>& alternates, long& row) {
    Trap(kModule, "FillLAIOfChild2", [&] {
        xl::Worksheet& sheet = Sheet();
        for (const std::string_view alternate : alternates) {
            WriteLabel(row, 1, m_setup.sheetLabels.alternateId);
            sheet.Cells(row, 2).SetValue(alternate);
            row += 1;
        }
    });
}

}  // namespace sheetforge
