// Item detail blocks: one per exported item in an item run, and the item
// rows the "Items" lists inside document and folder blocks show.
#include "SheetWriter.hpp"

#include "RunState.hpp"
#include "Progress.hpp"
#include "Trap.hpp"

namespace sheetforge {

void SheetWriter::WriteItemBlocks(long& row) {
    WriteBlocks("FillItemsDetail", m_records.items, {&SheetWriter::WriteItemBlock, &SheetWriter::MeasureItemBlock},
                row);
}

void SheetWriter::WriteItemBlock(long item, long& row) {
    Trap(kModule, "FillItemDetail", [&] {
        RunLosses().recordBeingWritten = item;
        AddAnchor(ItemAnchorName(item), row);
        const ItemRecord& e = At(m_records.items, item);
        WriteItemRow(e.caption, row, layout::kBlockHeaderBar);
        if (!e.children.empty()) WritePartList(item, row);
        if (!e.documents.empty()) WriteItemDocuments(item, row);
        if (!e.folders.empty()) WriteItemFolders(item, row);
        WriteManufacturersAndSuppliers(item, row);
    });
}

void SheetWriter::WriteItemRow(const ObjectCaption& record, long& row, const layout::BarStyle& style) {
    const long r = row;
    PaintBar(r, 1, 6, style);
    WriteHeaderRow(r, m_setup.sheetLabels.itemHeader, record.identifier, record.revision, record.name);
    row = r + 1;
    // Items listed inside document and folder blocks get no "Attributes" row.
    if (m_setup.objectKind == ObjectKind::Item) WriteAttributeHeader(row);
    WriteAttributeGrid(record.attributes, m_setup.labels.itemAttributes, row);
    row += 1;
}

}  // namespace sheetforge
