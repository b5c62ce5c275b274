// The lists inside a detail block: the items, documents and folders its
// object links to, each under its sub-header. Every list is trapped under a
// source tag of its own, so a fault in one costs that list alone.
#include "SheetWriter.hpp"

#include "Trap.hpp"

namespace sheetforge {

// Writes one list of linked objects through a single template; the methods below supply the record
// table, the member list, the matching row writer and the caption. The template does not test for
// an empty list, so the block writers check before they call. Looking up the owner comes before
// the sub-header, so a bad index leaves no row behind. Each row writer ends past its own blank
// row, which is why the loop adds no spacing.
template <class Record, class Entry>
void SheetWriter::WriteOwnedList(std::string_view tag, const std::vector<Record>& table, long owner,
                                 std::vector<Entry> Record::*list, RowWriter<Entry> writeRow, std::string_view caption,
                                 long& row) {
    Trap(kModule, tag, [&] {
        const Record& e = At(table, owner);
        WriteSubHeader(row, caption);
        for (const Entry& entry : e.*list) (this->*writeRow)(entry, row, layout::kListRowBar);
    });
}

void SheetWriter::WriteDocumentItems(long doc, long& row) {
    // WriteItemRow decides on the "Attributes" row by the run's object kind, not by the bar style
    // passed to it.
    WriteOwnedList("FillItemListForDoc", m_records.documents, doc, &DocumentRecord::items, &SheetWriter::WriteItemRow,
                   m_setup.sheetLabels.items, row);
}

void SheetWriter::WriteFolderItems(long folder, long& row) {
    WriteOwnedList("FillItemListForFolder", m_records.folders, folder, &FolderRecord::items, &SheetWriter::WriteItemRow,
                   m_setup.sheetLabels.items, row);
}

void SheetWriter::WriteItemDocuments(long item, long& row) {
    // WriteDocumentRow also lists the files of each document, so one entry can take far more rows
    // than its grid; ListedDocumentHeight counts them too.
    WriteOwnedList("FillDocListForItem", m_records.items, item, &ItemRecord::documents, &SheetWriter::WriteDocumentRow,
                   m_setup.sheetLabels.documents, row);
}

void SheetWriter::WriteFolderDocuments(long folder, long& row) {
    WriteOwnedList("FillDocListForFolder", m_records.folders, folder, &FolderRecord::documents,
                   &SheetWriter::WriteDocumentRow, m_setup.sheetLabels.documents, row);
}

void SheetWriter::WriteDocumentDocuments(long doc, long& row) {
    // These are linked documents held as captions. The structure children are indices and go
    // through WriteDocumentChildren instead.
    WriteOwnedList("FillDocListForDoc", m_records.documents, doc, &DocumentRecord::documents,
                   &SheetWriter::WriteDocumentRow, m_setup.sheetLabels.referenceDocuments, row);
}

void SheetWriter::WriteItemFolders(long item, long& row) {
    WriteOwnedList("FillFolderListForItem", m_records.items, item, &ItemRecord::folders, &SheetWriter::WriteFolderRow,
                   m_setup.sheetLabels.folders, row);
}

void SheetWriter::WriteDocumentFolders(long doc, long& row) {
    WriteOwnedList("FillFolderListForDoc", m_records.documents, doc, &DocumentRecord::folders,
                   &SheetWriter::WriteFolderRow, m_setup.sheetLabels.folders, row);
}

void SheetWriter::WriteFolderFolders(long folder, long& row) {
    WriteOwnedList("FillFolderListForFolder", m_records.folders, folder, &FolderRecord::folders,
                   &SheetWriter::WriteFolderRow, m_setup.sheetLabels.referenceFolders, row);
}

}  // namespace sheetforge
