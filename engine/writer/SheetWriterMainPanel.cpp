// The main panel: the headings on row 5 and one row per listed object from
// row 6 on. A structure run lists every entry with its level in column A; a
// collection run lists the top objects only and has no level column.
#include "SheetWriter.hpp"

#include "RunState.hpp"
#include "Trap.hpp"

#include <array>

namespace sheetforge {

namespace {

// The additional main-panel values from column firstCol on, one per entry
// of additionalFields; an entry with fewer values raises "Subscript out of
// range" (9) at the first missing one.
void WriteAddAttrs(xl::Worksheet& sheet, long row, long firstCol, const StringTable& additionalFields,
                   const std::vector<std::string_view>& additionalAttributes) {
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

// The five values ahead of the additional ones on an entry's row, in
// column order; a kind that shows fewer leaves the rest out.
std::array<const std::string_view*, 5> SheetWriter::MainPanelValues(const ItemRecord& e) {
    return {&e.caption.identifier, &e.mainField3, &e.caption.name, &e.mainField5, &e.caption.revision};
}

std::array<const std::string_view*, 5> SheetWriter::MainPanelValues(const DocumentRecord& e) {
    return {&e.caption.identifier, &e.caption.revision, &e.caption.name, &e.mainField5, &e.mainField6};
}

std::array<const std::string_view*, 5> SheetWriter::MainPanelValues(const FolderRecord& e) {
    return {&e.caption.identifier, &e.caption.revision, &e.caption.name, &e.mainField5, nullptr};
}

template <class Record>
void SheetWriter::WriteMainPanelList(std::string_view listTag, std::string_view rowTag,
                                     const std::vector<Record>& table, long& listCount, long startRow) {
    Trap(kModule, listTag, [&] {
        FillMainPanelList(
            Sheet(), m_setup.spaceType == SpaceType::Structure, table, listCount, startRow,
            [&](long row, long columnOffset, long i) { WriteMainPanelRow(rowTag, table, row, columnOffset, i); });
    });
}

template <class Record>
void SheetWriter::WriteMainPanelRow(std::string_view tag, const std::vector<Record>& table, long row, long columnOffset,
                                    long index) {
    Trap(kModule, tag, [&] {
        RunLosses().recordBeingWritten = index;
        xl::Worksheet& sheet = Sheet();
        const Record& e = At(table, index);
        long col = columnOffset;
        for (const std::string_view* value : MainPanelValues(e)) {
            ++col;
            if (value) sheet.Cells(row, col).SetValue(*value);
        }
        WriteAddAttrs(sheet, row, columnOffset + 6, m_setup.captions.additionalFields, e.additionalAttributes);
    });
}

void SheetWriter::WriteMainPanelItems(long& listCount, long startRow) {
    WriteMainPanelList("FillMainPanelItems", "FillMainPanelItem", m_records.items, listCount, startRow);
}

void SheetWriter::WriteMainPanelDocuments(long& listCount, long startRow) {
    WriteMainPanelList("FillMainPanelDocs", "FillMainPanelDoc", m_records.documents, listCount, startRow);
}

void SheetWriter::WriteMainPanelFolders(long& listCount, long startRow) {
    WriteMainPanelList("FillMainPanelFolders", "FillMainPanelFolder", m_records.folders, listCount, startRow);
}

}  // namespace sheetforge
