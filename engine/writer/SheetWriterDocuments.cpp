// Document and folder detail blocks: header rows with their attribute grids,
// a document's files and the child lists of structure runs.
#include "SheetWriter.hpp"

#include "RunState.hpp"
#include "Progress.hpp"
#include "Trap.hpp"

namespace sheetforge {

// Writes the detail blocks of document and folder records: header row, attribute grid, a
// document's files, then the lists that are not empty. WriteBlocks receives each block writer
// paired with its measure function, so a row added or dropped in a writer must be matched in the
// measure. The row reference is a shared cursor: a writer starts on it and leaves it on the first
// row after its own output. WriteDocumentRow and WriteFolderRow serve both a block's own header
// and the listed children, told apart by the bar style.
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
        // The anchor must take the row before WriteDocumentRow moves the cursor past the header.
        AddAnchor(DocumentAnchorName(doc), row);
        const DocumentRecord& e = At(m_records.documents, doc);
        WriteDocumentRow(e.caption, row, layout::kBlockHeaderBar);
        // The list writers put down their sub-header unconditionally. Without these checks an
        // empty list would leave a bare sub-header, a row MeasureDocumentBlock does not count.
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

// With four attributes and no files, a block header starting on row 10 puts the "Attributes" row
// on 11, the grid on 12 and 13 and a blank row on 14, and leaves the cursor on 15: the five rows
// DocumentRowHeight counts.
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
        Sheet().Rows(row).Font().SetFontStyle(xl::FontStyle::BoldItalic);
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

// The document identifier serves only the log text. A fault part-way keeps the files already
// written, and the caller goes on from the row reached.
void SheetWriter::WriteFiles(const std::vector<FileRecord>& files, long& row, std::string_view document) {
    Trap(kModule, "FillFiles", [&] {
        for (const FileRecord& file : files) {
            const long r = row;
            WriteLabel(r, 1, m_setup.sheetLabels.fileName);
            // A broken dataset relation leaves the name empty: no link to nothing.
            if (!file.fileName.empty()) {
                // A returned text is the reason the link was refused. It is logged and the loop
                // goes on, so the file still gets its attributes.
                if (const std::optional<std::string> refused = TryLinkCell(r, 2, file.fileName, "", file.fileName))
                    LogRefusedLink(r, 2, file.fileName,
                                   "the file of " + m_setup.names.document + " " + std::string(document), *refused);
            }
            // The name row is used up even when the name is empty, as DocumentRowHeight counts it
            // for every file.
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
        // Children are indices into the document table, not captions. Only the child's caption,
        // grid and files are written, never its own lists, so nesting stops at one level.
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

}  // namespace sheetforge
