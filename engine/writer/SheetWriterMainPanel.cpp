// The main panel: the headings on row 5 and one row per listed object from
// row 6 on. A structure run lists every entry with its level in column A; a
// collection run lists the top objects only and has no level column.
#include "SheetWriter.hpp"

#include "RunState.hpp"
#include "Trap.hpp"

namespace sheetforge {

namespace {

// The additional main-panel values from column firstCol on, one per entry
// of additionalFields; an entry with fewer values raises "Subscript out of
// range" (9) at the first missing one.
void WriteAddAttrs(xl::Worksheet& sheet, long row, long firstCol, const StringTable& additionalFields,
                   const std::vector<std::string>& additionalAttributes) {
    if (additionalFields.IsEmpty()) return;
    const long last = additionalFields.UBound();
    for (long j = 0; j <= last; ++j) sheet.Cells(row, firstCol + j).SetValue(At(additionalAttributes, j));
}

// The list rule shared by the three kinds: every entry with its level in a
// structure run, the top objects only in a collection run.
template <class Rec, class FillRow>
void FillMainPanelList(xl::Worksheet& sheet, bool structure, const std::vector<Rec>& table, long& listCount,
                       long startRow, FillRow&& fillRow) {
    const auto count = static_cast<long>(table.size());
    if (structure) {
        // listCount counts the rows as they are written, so a failure
        // leaves it on the rows already there.
        for (listCount = 0; listCount < count; ++listCount) {
            sheet.Cells(startRow + listCount, 1).SetValue(table[static_cast<std::size_t>(listCount)].level);
            fillRow(startRow + listCount, 1L, listCount);
        }
    } else {
        long n = 0;
        for (long i = 0; i < count; ++i) {
            if (table[static_cast<std::size_t>(i)].level != 0) continue;
            fillRow(startRow + n, 0L, i);
            ++n;
        }
        listCount = n;
    }
}

}  // namespace

void SheetWriter::WriteMainPanelCaption(long row) {
    Trap(kModule, "FillMainPanelCaption", [&] {
        const std::vector<std::string>& headings = m_setup.sheetLabels.mainPanelHeadings;
        const long attrCount = static_cast<long>(headings.size()) - 1;
        if (attrCount < 0) return;

        xl::Worksheet& sheet = Sheet();
        long m = 0;
        if (m_setup.spaceType == SpaceType::Structure) {
            for (long k = 0; k <= attrCount; ++k) sheet.Cells(row, k + 1).SetValue(At(headings, k));
            m = attrCount + 1;
        } else {
            // The first heading in ORDER stands above the level column,
            // which a collection run does not have.
            for (long k = 1; k <= attrCount; ++k) sheet.Cells(row, k).SetValue(At(headings, k));
            m = attrCount;
        }
        if (!m_setup.captions.additionalFields.IsEmpty())
            for (long j = 0, last = m_setup.captions.additionalFields.UBound(); j <= last; ++j)
                sheet.Cells(row, m + 1 + j).SetValue(m_setup.captions.additionalFields.At(j, 1));
    });
}

void SheetWriter::WriteMainPanelItems(long& listCount, long startRow) {
    Trap(kModule, "FillMainPanelItems", [&] {
        FillMainPanelList(Sheet(), m_setup.spaceType == SpaceType::Structure, m_records.items, listCount, startRow,
                          [&](long row, long columnOffset, long i) { WriteMainPanelItem(row, columnOffset, i); });
    });
}

void SheetWriter::WriteMainPanelDocuments(long& listCount, long startRow) {
    Trap(kModule, "FillMainPanelDocs", [&] {
        FillMainPanelList(Sheet(), m_setup.spaceType == SpaceType::Structure, m_records.documents, listCount, startRow,
                          [&](long row, long columnOffset, long i) { WriteMainPanelDocument(row, columnOffset, i); });
    });
}

void SheetWriter::WriteMainPanelFolders(long& listCount, long startRow) {
    Trap(kModule, "FillMainPanelFolders", [&] {
        FillMainPanelList(Sheet(), m_setup.spaceType == SpaceType::Structure, m_records.folders, listCount, startRow,
                          [&](long row, long columnOffset, long i) { WriteMainPanelFolder(row, columnOffset, i); });
    });
}

void SheetWriter::WriteMainPanelItem(long row, long columnOffset, long index) {
    Trap(kModule, "FillMainPanelItem", [&] {
        RunLosses().recordBeingWritten = index;
        xl::Worksheet& sheet = Sheet();
        const ItemRecord& e = At(m_records.items, index);
        sheet.Cells(row, columnOffset + 1).SetValue(e.caption.identifier);
        sheet.Cells(row, columnOffset + 2).SetValue(e.mainField3);
        sheet.Cells(row, columnOffset + 3).SetValue(e.caption.name);
        sheet.Cells(row, columnOffset + 4).SetValue(e.mainField5);
        sheet.Cells(row, columnOffset + 5).SetValue(e.caption.revision);
        WriteAddAttrs(sheet, row, columnOffset + 6, m_setup.captions.additionalFields, e.additionalAttributes);
    });
}

void SheetWriter::WriteMainPanelDocument(long row, long columnOffset, long index) {
    Trap(kModule, "FillMainPanelDoc", [&] {
        RunLosses().recordBeingWritten = index;
        xl::Worksheet& sheet = Sheet();
        const DocumentRecord& e = At(m_records.documents, index);
        sheet.Cells(row, columnOffset + 1).SetValue(e.caption.identifier);
        sheet.Cells(row, columnOffset + 2).SetValue(e.caption.revision);
        sheet.Cells(row, columnOffset + 3).SetValue(e.caption.name);
        sheet.Cells(row, columnOffset + 4).SetValue(e.mainField5);
        sheet.Cells(row, columnOffset + 5).SetValue(e.mainField6);
        WriteAddAttrs(sheet, row, columnOffset + 6, m_setup.captions.additionalFields, e.additionalAttributes);
    });
}

void SheetWriter::WriteMainPanelFolder(long row, long columnOffset, long index) {
    Trap(kModule, "FillMainPanelFolder", [&] {
        RunLosses().recordBeingWritten = index;
        xl::Worksheet& sheet = Sheet();
        const FolderRecord& e = At(m_records.folders, index);
        sheet.Cells(row, columnOffset + 1).SetValue(e.caption.identifier);
        sheet.Cells(row, columnOffset + 2).SetValue(e.caption.revision);
        sheet.Cells(row, columnOffset + 3).SetValue(e.caption.name);
        sheet.Cells(row, columnOffset + 4).SetValue(e.mainField5);
        WriteAddAttrs(sheet, row, columnOffset + 6, m_setup.captions.additionalFields, e.additionalAttributes);
    });
}

}  // namespace sheetforge
