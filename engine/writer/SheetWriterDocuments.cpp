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
        if (!e.items.empty()) WriteDocumentItems(doc, row);
        if (!e.folders.empty()) WriteDocumentFolders(doc, row);
        if (!e.children.empty()) WriteDocumentChildren(e.children, row);
        if (!e.documents.empty()) WriteDocumentDocuments(doc, row);
    });
}

void SheetWriter::WriteFolderBlock(long folder, long& row) {
    Trap(kModule, "FillFolderDetail", [&] {
        RunLosses().recordBeingWritten = folder;
        AddAnchor(FolderAnchorName(folder), row);
        const FolderRecord& e = At(m_records.folders, folder);
        WriteFolderRow(e.caption, row, layout::kBlockHeaderBar);
        if (!e.children.empty()) WriteFolderChildren(e.children, row);
        if (!e.items.empty()) WriteFolderItems(folder, row);
        if (!e.documents.empty()) WriteFolderDocuments(folder, row);
        if (!e.folders.empty()) WriteFolderFolders(folder, row);
    });
}

void SheetWriter::WriteDocumentRow(const DocumentCaption& record, long& row, const layout::BarStyle& style) {
    const long r = row;
    PaintBar(r, 1, 6, style);
    WriteHeaderRow(r, m_setup.sheetLabels.documentHeader, record.identifier, record.revision, record.name);
    row = r + 1;
    // Listed and child documents (an unruled row) get no "Attributes" row.
    if (style.borders) WriteAttributeHeader(row);
    WriteAttributeGrid(record.attributes, m_setup.labels.documentAttributes, row);
    row += 1;

    if (!record.files.empty()) {
        PaintBar(row, 1, 6, layout::kSubHeaderBar);
        Sheet().Rows(row).Font().SetFontStyle("Bold Italic");
        Sheet().Cells(row, 1).SetValue(m_setup.sheetLabels.filesOfDocument);
        row += 1;
        WriteFiles(record.files, row, record.identifier);
    }
}

void SheetWriter::WriteFolderRow(const ObjectCaption& record, long& row, const layout::BarStyle& style) {
    const long r = row;
    PaintBar(r, 1, 6, style);
    WriteHeaderRow(r, m_setup.sheetLabels.folderHeader, record.identifier, record.revision, record.name);
    row = r + 1;
    if (style.borders) WriteAttributeHeader(row);
    WriteAttributeGrid(record.attributes, m_setup.labels.folderAttributes, row);
    row += 1;
}

void SheetWriter::WriteFiles(const std::vector<FileRecord>& files, long& row, std::string_view document) {
    Trap(kModule, "FillFiles", [&] {
        for (const FileRecord& file : files) {
            const long r = row;
            WriteLabel(r, 1, m_setup.sheetLabels.fileName);
            // A broken dataset relation leaves the name empty: no link to nothing.
            if (!file.fileName.empty())
                LinkCell(r, 2, file.fileName, "", file.fileName,
                         "the file of " + m_setup.names.document + " " + std::string(document));
            row = r + 1;
            WriteAttributeGrid(file.attributes, m_setup.labels.fileAttributes, row);
            row += 1;
        }
    });
}

void SheetWriter::WriteDocumentChildren(const std::vector<long>& children, long& row) {
    Trap(kModule, "FillDocChild", [&] {
        // The child-list caption has no built-in default.
        WriteSubHeader(row, m_setup.sheetLabels.documentChildren);
        for (const long child : children)
            WriteDocumentRow(At(m_records.documents, child).caption, row, layout::kListRowBar);
    });
}

void SheetWriter::WriteFolderChildren(const std::vector<long>& children, long& row) {
    Trap(kModule, "FillFolderChild", [&] {
        WriteSubHeader(row, m_setup.sheetLabels.folderChildren);
        for (const long child : children)
            WriteFolderRow(At(m_records.folders, child).caption, row, layout::kListRowBar);
    });
}

void SheetWriter::WriteDocumentList(const std::vector<DocumentCaption>& documents, long& row,
                                    std::string_view caption) {
    WriteSubHeader(row, caption);
    for (const DocumentCaption& document : documents) WriteDocumentRow(document, row, layout::kListRowBar);
}

void SheetWriter::WriteFolderList(const std::vector<ObjectCaption>& folders, long& row, std::string_view caption) {
    WriteSubHeader(row, caption);
    for (const ObjectCaption& folder : folders) WriteFolderRow(folder, row, layout::kListRowBar);
}

void SheetWriter::WriteItemDocuments(long item, long& row) {
    Trap(kModule, "FillDocListForItem", [&] {
        const ItemRecord& e = At(m_records.items, item);
        WriteDocumentList(e.documents, row, m_setup.sheetLabels.documents);
    });
}

void SheetWriter::WriteFolderDocuments(long folder, long& row) {
    Trap(kModule, "FillDocListForFolder", [&] {
        const FolderRecord& e = At(m_records.folders, folder);
        WriteDocumentList(e.documents, row, m_setup.sheetLabels.documents);
    });
}

void SheetWriter::WriteDocumentDocuments(long doc, long& row) {
    Trap(kModule, "FillDocListForDoc", [&] {
        const DocumentRecord& e = At(m_records.documents, doc);
        WriteDocumentList(e.documents, row, m_setup.sheetLabels.referenceDocuments);
    });
}

void SheetWriter::WriteItemFolders(long item, long& row) {
    Trap(kModule, "FillFolderListForItem", [&] {
        const ItemRecord& e = At(m_records.items, item);
        WriteFolderList(e.folders, row, m_setup.sheetLabels.folders);
    });
}

void SheetWriter::WriteDocumentFolders(long doc, long& row) {
    Trap(kModule, "FillFolderListForDoc", [&] {
        const DocumentRecord& e = At(m_records.documents, doc);
        WriteFolderList(e.folders, row, m_setup.sheetLabels.folders);
    });
}

void SheetWriter::WriteFolderFolders(long folder, long& row) {
    Trap(kModule, "FillFolderListForFolder", [&] {
        const FolderRecord& e = At(m_records.folders, folder);
        WriteFolderList(e.folders, row, m_setup.sheetLabels.referenceFolders);
    });
}

}  // namespace sheetforge
