// Document and folder detail blocks: header rows with their attribute grids,
// a document's files, the child lists of structure runs and the lists of
// linked and reference documents and folders.
#include "SheetWriter.hpp"

#include "RunState.hpp"
#include "Progress.hpp"
#include "Trap.hpp"

namespace sheetforge {

void SheetWriter::WriteDocumentBlocks(long& row) {
    WriteBlocks("FillDocsDetail", m_records.documents,
                {&SheetWriter::WriteDocumentBlock, &SheetWriter::MeasureDocumentBlock}, row);
}

void SheetWriter::WriteFolderBlocks(long& row) {
    WriteBlocks("FillFoldersDetail", m_records.folders,
                {&SheetWriter::WriteFolderBlock, &SheetWriter::MeasureFolderBlock}, row);
}

void SheetWriter::WriteDocumentBlock(long doc, long& row) {
    Trap(kModule, "FillDocDetail", [&] {
        RunLosses().recordBeingWritten = doc;
        AddAnchor(DocumentAnchorName(doc), row);
        const DocumentRecord& e = At(m_records.documents, doc);
        WriteDocumentRow(e.caption, row, layout::kBlockHeaderBar);
        if (e.itemUpperBound > -1) WriteDocumentItems(doc, row);
        if (e.folderUpperBound > -1) WriteDocumentFolders(doc, row);
        if (!e.children.empty()) WriteDocumentChildren(e.children, row);
        if (e.documentUpperBound > -1) WriteDocumentDocuments(doc, row);
    });
}

void SheetWriter::WriteFolderBlock(long folder, long& row) {
    Trap(kModule, "FillFolderDetail", [&] {
        RunLosses().recordBeingWritten = folder;
        AddAnchor(FolderAnchorName(folder), row);
        const FolderRecord& e = At(m_records.folders, folder);
        WriteFolderRow(e.caption, row, layout::kBlockHeaderBar);
        if (!e.children.empty()) WriteFolderChildren(e.children, row);
        if (e.itemUpperBound > -1) WriteFolderItems(folder, row);
        if (e.documentUpperBound > -1) WriteFolderDocuments(folder, row);
        if (e.folderUpperBound > -1) WriteFolderFolders(folder, row);
    });
}

void SheetWriter::WriteDocumentRow(const DocumentCaption& record, long& row, const layout::BarStyle& style) {
    const long r = row;
    PaintBar(r, 1, 6, style);
    WriteHeaderRow(r, m_setup.sheetLabels.documentHeader, record.captionA, record.captionC, record.captionB);
    row = r + 1;
    // Listed and child documents (an unruled row) get no "Attributes" row.
    if (style.borders) WriteAttributeHeader(row);
    if (record.attributes)
        WriteAttributeGrid(*record.attributes, m_setup.labels.documentAttributes, UBound(record.attributes), row);
    row += 1;

    if (record.fileUpperBound > -1) {
        PaintBar(row, 1, 6, layout::kSubHeaderBar);
        Sheet().Rows(row).Font().SetFontStyle("Bold Italic");
        Sheet().Cells(row, 1).SetValue(m_setup.sheetLabels.filesOfDocument);
        row += 1;
        WriteFiles(record.files, record.fileUpperBound, row, record.captionA);
    }
}

void SheetWriter::WriteFolderRow(const ObjectCaption& record, long& row, const layout::BarStyle& style) {
    const long r = row;
    PaintBar(r, 1, 6, style);
    WriteHeaderRow(r, m_setup.sheetLabels.folderHeader, record.captionA, record.captionC, record.captionB);
    row = r + 1;
    if (style.borders) WriteAttributeHeader(row);
    if (record.attributes)
        WriteAttributeGrid(*record.attributes, m_setup.labels.folderAttributes, UBound(record.attributes), row);
    row += 1;
}

void SheetWriter::WriteFiles(const std::vector<FileRecord>& files, long upperBound, long& row,
                             std::string_view document) {
    Trap(kModule, "FillFiles", [&] {
        for (long i = 0; i <= upperBound; ++i) {
            const FileRecord& file = At(files, i);
            const long r = row;
            WriteLabel(r, 1, m_setup.sheetLabels.fileName);
            // A broken dataset relation leaves the name empty: no link to nothing.
            if (!file.fileName.empty())
                LinkCell(r, 2, file.fileName, "", file.fileName,
                         "the file of " + m_setup.names.document + " " + std::string(document));
            row = r + 1;
            if (file.attributes)
                WriteAttributeGrid(*file.attributes, m_setup.labels.fileAttributes, UBound(file.attributes), row);
            row += 1;
        }
    });
}

void SheetWriter::WriteDocumentChildren(std::string_view list, long& row) {
    Trap(kModule, "FillDocChild", [&] {
        // The child-list caption has no built-in default.
        WriteSubHeader(row, m_setup.sheetLabels.documentChildren);
        for (std::string_view s = NextListEntry(list); !s.empty(); s = NextListEntry(list))
            WriteDocumentRow(At(m_records.documents, ToIndex(s)).caption, row, layout::kListRowBar);
    });
}

void SheetWriter::WriteFolderChildren(std::string_view list, long& row) {
    Trap(kModule, "FillFolderChild", [&] {
        WriteSubHeader(row, m_setup.sheetLabels.folderChildren);
        for (std::string_view s = NextListEntry(list); !s.empty(); s = NextListEntry(list))
            WriteFolderRow(At(m_records.folders, ToIndex(s)).caption, row, layout::kListRowBar);
    });
}

void SheetWriter::WriteDocumentList(const std::vector<DocumentCaption>& documents, long upperBound, long& row,
                                    std::string_view caption) {
    WriteSubHeader(row, caption);
    for (long j = 0; j <= upperBound; ++j) WriteDocumentRow(At(documents, j), row, layout::kListRowBar);
}

void SheetWriter::WriteFolderList(const std::vector<ObjectCaption>& folders, long upperBound, long& row,
                                  std::string_view caption) {
    WriteSubHeader(row, caption);
    for (long j = 0; j <= upperBound; ++j) WriteFolderRow(At(folders, j), row, layout::kListRowBar);
}

void SheetWriter::WriteItemDocuments(long item, long& row) {
    Trap(kModule, "FillDocListForItem", [&] {
        const ItemRecord& e = At(m_records.items, item);
        WriteDocumentList(e.documents, e.documentUpperBound, row, m_setup.sheetLabels.documents);
    });
}

void SheetWriter::WriteFolderDocuments(long folder, long& row) {
    Trap(kModule, "FillDocListForFolder", [&] {
        const FolderRecord& e = At(m_records.folders, folder);
        WriteDocumentList(e.documents, e.documentUpperBound, row, m_setup.sheetLabels.documents);
    });
}

void SheetWriter::WriteDocumentDocuments(long doc, long& row) {
    Trap(kModule, "FillDocListForDoc", [&] {
        const DocumentRecord& e = At(m_records.documents, doc);
        WriteDocumentList(e.documents, e.documentUpperBound, row, m_setup.sheetLabels.referenceDocuments);
    });
}

void SheetWriter::WriteItemFolders(long item, long& row) {
    Trap(kModule, "FillFolderListForItem", [&] {
        const ItemRecord& e = At(m_records.items, item);
        WriteFolderList(e.folders, e.folderUpperBound, row, m_setup.sheetLabels.folders);
    });
}

void SheetWriter::WriteDocumentFolders(long doc, long& row) {
    Trap(kModule, "FillFolderListForDoc", [&] {
        const DocumentRecord& e = At(m_records.documents, doc);
        WriteFolderList(e.folders, e.folderUpperBound, row, m_setup.sheetLabels.folders);
    });
}

void SheetWriter::WriteFolderFolders(long folder, long& row) {
    Trap(kModule, "FillFolderListForFolder", [&] {
        const FolderRecord& e = At(m_records.folders, folder);
        WriteFolderList(e.folders, e.folderUpperBound, row, m_setup.sheetLabels.referenceFolders);
    });
}

}  // namespace sheetforge
