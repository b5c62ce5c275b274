// Document and folder detail blocks: header rows with their attribute grids,
// a document's files, the child lists of structure runs and the lists of
// linked and reference documents and folders.
#include "SheetWriter.hpp"

#include "RunState.hpp"
#include "Progress.hpp"
#include "Trap.hpp"
#include "sheetforge.hpp"

namespace sheetforge {

namespace {

constexpr std::string_view kDocumentLbl = "PROPERTY_LBL/DOCUMENT_LBL";
constexpr std::string_view kFolderLbl = "PROPERTY_LBL/FOLDER_LBL";
constexpr std::string_view kFileNameLbl = "PROPERTY_LBL/DOCUMENT_LBL/FILE_ATTR_LBL/FILE_NAME";

std::string Joined(std::string_view path, std::string_view node) {
    std::string s;
    s.reserve(path.size() + node.size());
    s.append(path).append(node);
    return s;
}

}  // namespace

void SheetWriter::WriteDocumentBlocks(long& row) {
    Trap(kModule, "FillDocsDetail", [&] {
        const bool structure = ThisRun().context.spaceType == SpaceType::Structure;
        const long count = ThisRun().records.mainUpperBound + 1;
        for (long i = 0; i < count; ++i) {
            if (structure || At(ThisRun().records.documents, i).level == 0) WriteDocumentBlock(i, row);
            ReportProgress(RunPhase::Building, i + 1, count);
        }
    });
}

void SheetWriter::WriteFolderBlocks(long& row) {
    Trap(kModule, "FillFoldersDetail", [&] {
        const bool structure = ThisRun().context.spaceType == SpaceType::Structure;
        const long count = ThisRun().records.mainUpperBound + 1;
        for (long i = 0; i < count; ++i) {
            if (structure || At(ThisRun().records.folders, i).level == 0) WriteFolderBlock(i, row);
            ReportProgress(RunPhase::Building, i + 1, count);
        }
    });
}

void SheetWriter::WriteDocumentBlock(long doc, long& row) {
    Trap(kModule, "FillDocDetail", [&] {
        ThisRun().context.writingIndex = doc;
        const long r = row;
        Sheet().Names().Add(DocumentAnchorName(doc), Sheet().Rows(r));
        const DocumentRecord& e = At(ThisRun().records.documents, doc);
        WriteDocumentRow(e.caption, row, kDocumentLbl, 15, true);
        if (e.itemUpperBound > -1) WriteDocumentItems(doc, row);
        if (e.folderUpperBound > -1) WriteDocumentFolders(doc, row);
        if (!e.children.empty()) WriteDocumentChildren(e.children, row);
        if (e.documentUpperBound > -1) WriteDocumentDocuments(doc, row);
    });
}

void SheetWriter::WriteFolderBlock(long folder, long& row) {
    Trap(kModule, "FillFolderDetail", [&] {
        ThisRun().context.writingIndex = folder;
        const long r = row;
        Sheet().Names().Add(FolderAnchorName(folder), Sheet().Rows(r));
        const FolderRecord& e = At(ThisRun().records.folders, folder);
        WriteFolderRow(e.caption, row, kFolderLbl, 15, true);
        if (!e.children.empty()) WriteFolderChildren(e.children, row);
        if (e.itemUpperBound > -1) WriteFolderItems(folder, row);
        if (e.documentUpperBound > -1) WriteFolderDocuments(folder, row);
        if (e.folderUpperBound > -1) WriteFolderFolders(folder, row);
    });
}

void SheetWriter::WriteDocumentRow(const DocumentCaption& record, long& row, std::string_view path, long barColor,
                                   bool borders) {
    static constexpr HeaderLabel kLabels[3] = {{1, "Doc. ID"}, {2, "Revision"}, {3, "Description"}};
    const long r = row;
    SetLabelNode(Joined(path, "/DOC_CAP_LBL"));
    PaintBar(r, 1, 6, barColor, 0, 0, 0, borders, false);
    WriteHeaderRow(r, kLabels, record.captionA, record.captionC, record.captionB);
    row = r + 1;
    // Listed and child documents (no borders) get no "Attributes" row.
    if (borders) WriteAttributeHeader(row);
    if (record.attributes)
        WriteAttributeGrid(*record.attributes, ThisRun().labels.documentAttributes, UBound(record.attributes), row);
    row += 1;

    if (record.fileUpperBound > -1) {
        SetLabelNode(path);
        PaintBar(row, 1, 6, 0, 0, 0, 0, true, true);
        Sheet().Rows(row).Font().SetFontStyle("Bold Italic");
        Sheet().Cells(row, 1).SetValue(LabelAtNode("FILES_OF_DOCUMENT", "Files of Document"));
        row += 1;
        WriteFiles(record.files, record.fileUpperBound, row, record.captionA);
    }
}

void SheetWriter::WriteFolderRow(const ObjectCaption& record, long& row, std::string_view path, long barColor,
                                 bool borders) {
    static constexpr HeaderLabel kLabels[3] = {{1, "FLD ID"}, {2, "Revision"}, {3, "Description"}};
    const long r = row;
    SetLabelNode(Joined(path, "/FOLDER_CAP_LBL"));
    PaintBar(r, 1, 6, barColor, 0, 0, 0, borders, false);
    WriteHeaderRow(r, kLabels, record.captionA, record.captionC, record.captionB);
    row = r + 1;
    if (borders) WriteAttributeHeader(row);
    if (record.attributes)
        WriteAttributeGrid(*record.attributes, ThisRun().labels.folderAttributes, UBound(record.attributes), row);
    row += 1;
}

void SheetWriter::WriteFiles(const std::vector<FileRecord>& files, long upperBound, long& row,
                             std::string_view document) {
    Trap(kModule, "FillFiles", [&] {
        for (long i = 0; i <= upperBound; ++i) {
            const FileRecord& file = At(files, i);
            const long r = row;
            WriteLabel(r, 1, LabelAtPath(kFileNameLbl, "File Name"));
            // A broken dataset relation leaves the name empty: no link to nothing.
            if (!file.fileName.empty())
                LinkCell(r, 2, file.fileName, "", file.fileName,
                         "the file of " + ThisRun().names.document + " " + std::string(document));
            row = r + 1;
            if (file.attributes)
                WriteAttributeGrid(*file.attributes, ThisRun().labels.fileAttributes, UBound(file.attributes), row);
            row += 1;
        }
    });
}

void SheetWriter::WriteDocumentChildren(std::string_view list, long& row) {
    Trap(kModule, "FillDocChild", [&] {
        // The child-list caption has no built-in default.
        WriteSubHeader(row, Configuration().GetLabelUsePath("//DOC_CHLD_LBL"));
        for (std::string_view s = NextListEntry(list); !s.empty(); s = NextListEntry(list))
            WriteDocumentRow(At(ThisRun().records.documents, ToIndex(s)).caption, row, kDocumentLbl, 0, false);
    });
}

void SheetWriter::WriteFolderChildren(std::string_view list, long& row) {
    Trap(kModule, "FillFolderChild", [&] {
        WriteSubHeader(row, Configuration().GetLabelUsePath("//FOLDER_CHLD_LBL"));
        for (std::string_view s = NextListEntry(list); !s.empty(); s = NextListEntry(list))
            WriteFolderRow(At(ThisRun().records.folders, ToIndex(s)).caption, row, kFolderLbl, 0, false);
    });
}

void SheetWriter::WriteDocumentList(const std::vector<DocumentCaption>& documents, long upperBound, long& row,
                                    std::string_view labelCaption, std::string_view defaultText) {
    SetLabelNode(kDocumentLbl);
    WriteSubHeader(row, LabelAtNode(labelCaption, defaultText));
    for (long j = 0; j <= upperBound; ++j) WriteDocumentRow(At(documents, j), row, kDocumentLbl, 0, false);
}

void SheetWriter::WriteFolderList(const std::vector<ObjectCaption>& folders, long upperBound, long& row,
                                  std::string_view labelCaption, std::string_view defaultText) {
    SetLabelNode(kFolderLbl);
    WriteSubHeader(row, LabelAtNode(labelCaption, defaultText));
    for (long j = 0; j <= upperBound; ++j) WriteFolderRow(At(folders, j), row, kFolderLbl, 0, false);
}

void SheetWriter::WriteItemDocuments(long item, long& row) {
    Trap(kModule, "FillDocListForItem", [&] {
        const ItemRecord& e = At(ThisRun().records.items, item);
        WriteDocumentList(e.documents, e.documentUpperBound, row, "CAPTION_LBL", "Documents");
    });
}

void SheetWriter::WriteFolderDocuments(long folder, long& row) {
    Trap(kModule, "FillDocListForFolder", [&] {
        const FolderRecord& e = At(ThisRun().records.folders, folder);
        WriteDocumentList(e.documents, e.documentUpperBound, row, "CAPTION_LBL", "Documents");
    });
}

void SheetWriter::WriteDocumentDocuments(long doc, long& row) {
    Trap(kModule, "FillDocListForDoc", [&] {
        const DocumentRecord& e = At(ThisRun().records.documents, doc);
        WriteDocumentList(e.documents, e.documentUpperBound, row, "REFERENCE_DOC_LBL", "Reference Documents");
    });
}

void SheetWriter::WriteItemFolders(long item, long& row) {
    Trap(kModule, "FillFolderListForItem", [&] {
        const ItemRecord& e = At(ThisRun().records.items, item);
        WriteFolderList(e.folders, e.folderUpperBound, row, "CAPTION_LBL", "Folders");
    });
}

void SheetWriter::WriteDocumentFolders(long doc, long& row) {
    Trap(kModule, "FillFolderListForDoc", [&] {
        const DocumentRecord& e = At(ThisRun().records.documents, doc);
        WriteFolderList(e.folders, e.folderUpperBound, row, "CAPTION_LBL", "Folders");
    });
}

void SheetWriter::WriteFolderFolders(long folder, long& row) {
    Trap(kModule, "FillFolderListForFolder", [&] {
        const FolderRecord& e = At(ThisRun().records.folders, folder);
        WriteFolderList(e.folders, e.folderUpperBound, row, "REFERENCE_FOLDER_LBL", "Reference Folders");
    });
}

}  // namespace sheetforge
