// Document and folder detail blocks: header rows with their attribute grids,
// a document's files, the child lists of structure runs and the lists of
// linked and reference documents and folders.
#include "clsBldExcel.hpp"

#include "modGlobals.hpp"
#include "modProgress.hpp"
#include "modTrap.hpp"
#include "sheetforge.hpp"

namespace sheetforge {

namespace {

// The paths carry no trailing slash: FillDoc and FillFolder use them as a node and also append
// "/DOC_CAP_LBL" or "/FOLDER_CAP_LBL" to them.
constexpr std::string_view kDocumentLbl = "PROPERTY_LBL/DOCUMENT_LBL";
constexpr std::string_view kFolderLbl = "PROPERTY_LBL/FOLDER_LBL";
constexpr std::string_view kFileNameLbl = "PROPERTY_LBL/DOCUMENT_LBL/FILE_ATTR_LBL/FILE_NAME";

std::string Joined(std::string_view sPath, std::string_view sNode) {
    std::string s;
    s.reserve(sPath.size() + sNode.size());
    s.append(sPath).append(sNode);
    return s;
}

}  // namespace

// In a structure run every entry gets a block; otherwise only entries at level 0 do. An upper
// bound of -1 gives a count of 0, so nothing is written. FillDocDetail traps its own errors, so
// one failing document does not stop the loop.
void clsBldExcel::FillDocsDetail(long& lRow) {
    Trap(kModule, "FillDocsDetail", [&] {
        const bool bStructure = ThisRun().context.g_iSpaceType == kSpaceStructure;
        const long lCount = ThisRun().context.g_lMainUBound + 1;
        for (long i = 0; i < lCount; ++i) {
            if (bStructure || At(ThisRun().records.g_arrDocs, i).lLevel == 0) FillDocDetail(i, lRow);
            // Skipped entries are reported too, so the progress still ends at lCount of lCount.
            ReportProgress(RunPhase::Building, i + 1, lCount);
        }
    });
}

void clsBldExcel::FillFoldersDetail(long& lRow) {
    Trap(kModule, "FillFoldersDetail", [&] {
        const bool bStructure = ThisRun().context.g_iSpaceType == kSpaceStructure;
        const long lCount = ThisRun().context.g_lMainUBound + 1;
        for (long i = 0; i < lCount; ++i) {
            if (bStructure || At(ThisRun().records.g_arrFolders, i).lLevel == 0) FillFolderDetail(i, lRow);
            ReportProgress(RunPhase::Building, i + 1, lCount);
        }
    });
}

// The linked blocks follow the document's own rows, each starting where the previous one left
// lRow. FillDoc has no trap, so an error in it ends this block before the lists; an error inside a
// list is trapped there and the next list still follows.
void clsBldExcel::FillDocDetail(long lDoc, long& lRow) {
    Trap(kModule, "FillDocDetail", [&] {
        const long r = lRow;
        // The anchor goes on the header row and is added before FillDoc moves lRow on.
        Sheet().Names().Add(GetDocHyperlinkName(lDoc), Sheet().Rows(r));
        const tDocRec& e = At(ThisRun().records.g_arrDocs, lDoc);
        FillDoc(e.tCap, lRow, kDocumentLbl, 15, true);
        // An upper bound of -1 means an empty list. The test belongs here because the list
        // procedures write their sub-header without checking, which would leave a caption with no
        // rows under it.
        if (e.lItemUB > -1) FillItemListForDoc(lDoc, lRow);
        if (e.lFolderUB > -1) FillFolderListForDoc(lDoc, lRow);
        if (!e.sChildren.empty()) FillDocChild(e.sChildren, lRow);
        if (e.lDocUB > -1) FillDocListForDoc(lDoc, lRow);
    });
}

// Works like FillDocDetail, but children come directly after the folder's own rows, before the
// items, documents and reference folders.
void clsBldExcel::FillFolderDetail(long lFolder, long& lRow) {
    Trap(kModule, "FillFolderDetail", [&] {
        const long r = lRow;
        Sheet().Names().Add(GetFolderHyperlinkName(lFolder), Sheet().Rows(r));
        const tFolderRec& e = At(ThisRun().records.g_arrFolders, lFolder);
        FillFolder(e.tCap, lRow, kFolderLbl, 15, true);
        if (!e.sChildren.empty()) FillFolderChild(e.sChildren, lRow);
        if (e.lItemUB > -1) FillItemListForFolder(lFolder, lRow);
        if (e.lDocUB > -1) FillDocListForFolder(lFolder, lRow);
        if (e.lFolderUB > -1) FillFolderListForFolder(lFolder, lRow);
    });
}

// Writes header row, optional "Attributes" row, grid and one blank row, then the files. With
// borders, 7 attributes and no files, a start at row 20 gives the header on 20, "Attributes" on
// 21, the grid on 22 to 24, and lRow ends on 26 with row 25 blank. Errors outside the grid and
// file procedures reach the caller's trap.
void clsBldExcel::FillDoc(const tDocCap& tRec, long& lRow, std::string_view sPath, long lBarColor,
                          bool bBorders) {
    static constexpr HeaderLabel kLabels[3] = {{1, "Doc. ID"}, {2, "Revision"}, {3, "Description"}};
    const long r = lRow;
    // WriteHeaderRow reads its labels at the current node, so the node must be set first. It stays
    // changed on return; callers that need another node set it again.
    SetLabelNode(Joined(sPath, "/DOC_CAP_LBL"));
    // The bar is not merged, because all six cells of the row take a label or a value.
    FillCaption(r, 1, 6, lBarColor, 0, 0, 0, bBorders, false);
    // The value order is A, C, B: sCapC belongs to the "Revision" label and sCapB to
    // "Description".
    WriteHeaderRow(r, kLabels, tRec.sCapA, tRec.sCapC, tRec.sCapB);
    lRow = r + 1;
    // Listed and child documents (no borders) get no "Attributes" row.
    if (bBorders) FillAttrHeader(lRow);
    if (tRec.vAttr) FillAttrByCol(*tRec.vAttr, ThisRun().labels.g_arrDocAttrLbl, UBound(tRec.vAttr), lRow);
    lRow += 1;

    if (tRec.lFileUB > -1) {
        // Moves the node back up from DOC_CAP_LBL, since FILES_OF_DOCUMENT is looked up directly
        // under sPath.
        SetLabelNode(sPath);
        FillCaption(lRow, 1, 6, 0, 0, 0, 0, true, true);
        Sheet().Rows(lRow).Font().SetFontStyle("Bold Italic");
        Sheet().Cells(lRow, 1).SetValue(GetDefLabelUseCurNode("FILES_OF_DOCUMENT", "Files of Document"));
        lRow += 1;
        FillFiles(tRec.arrFiles, tRec.lFileUB, lRow);
    }
}

// Same layout as FillDoc without the file section. The blank row at the end is written even when
// there are no attributes, so consecutive folders stay apart.
void clsBldExcel::FillFolder(const tObjCap& tRec, long& lRow, std::string_view sPath, long lBarColor,
                             bool bBorders) {
    static constexpr HeaderLabel kLabels[3] = {{1, "FLD ID"}, {2, "Revision"}, {3, "Description"}};
    const long r = lRow;
    SetLabelNode(Joined(sPath, "/FOLDER_CAP_LBL"));
    FillCaption(r, 1, 6, lBarColor, 0, 0, 0, bBorders, false);
    WriteHeaderRow(r, kLabels, tRec.sCapA, tRec.sCapC, tRec.sCapB);
    lRow = r + 1;
    if (bBorders) FillAttrHeader(lRow);
    if (tRec.vAttr) FillAttrByCol(*tRec.vAttr, ThisRun().labels.g_arrFolderAttrLbl, UBound(tRec.vAttr), lRow);
    lRow += 1;
}

// Each file takes a name row, its grid and a blank row. A file at row 30 with 4 attributes has its
// grid on 31 and 32, and the next file starts on 34. The label comes from a full path, so the
// current node does not matter.
void clsBldExcel::FillFiles(const std::vector<tFileRec>& tFiles, long lUB, long& lRow) {
    Trap(kModule, "FillFiles", [&] {
        xl::Worksheet& sheet = Sheet();
        for (long i = 0; i <= lUB; ++i) {
            const tFileRec& file = At(tFiles, i);
            const long r = lRow;
            WriteLabel(r, 1, GetDefLabelUsePath(kFileNameLbl, "File Name"));
            // A broken dataset relation leaves the name empty: no link to nothing.
            if (!file.sFileName.empty())
                sheet.Hyperlinks().Add(sheet.Cells(r, 2), file.sFileName, "", file.sFileName);
            lRow = r + 1;
            if (file.vAttr) FillAttrByCol(*file.vAttr, ThisRun().labels.g_arrFileAttrLbl, UBound(file.vAttr), lRow);
            lRow += 1;
        }
    });
}

// sList is a by-value view, so consuming it leaves the record's sChildren intact. Children are
// written with FillDoc, not FillDocDetail, so they bring no anchor, linked lists or children of
// their own.
void clsBldExcel::FillDocChild(std::string_view sList, long& lRow) {
    Trap(kModule, "FillDocChild", [&] {
        // The child-list caption has no built-in default.
        WriteSubHeader(lRow, IniData().GetLabelUsePath("//DOC_CHLD_LBL"));
        // "3!7!" yields entries 3 and 7, then "" ends the loop. An entry needs its closing "!" to
        // be seen, and an empty entry ends the list early. One that is not a whole number raises
        // and drops the rest of the list.
        for (std::string_view s = NextListEntry(sList); !s.empty(); s = NextListEntry(sList))
            FillDoc(At(ThisRun().records.g_arrDocs, ToIndex(s)).tCap, lRow, kDocumentLbl, 0, false);
    });
}

void clsBldExcel::FillFolderChild(std::string_view sList, long& lRow) {
    Trap(kModule, "FillFolderChild", [&] {
        WriteSubHeader(lRow, IniData().GetLabelUsePath("//FOLDER_CHLD_LBL"));
        for (std::string_view s = NextListEntry(sList); !s.empty(); s = NextListEntry(sList))
            FillFolder(At(ThisRun().records.g_arrFolders, ToIndex(s)).tCap, lRow, kFolderLbl, 0, false);
    });
}

// Has no trap: an error goes to the calling FillDocListFor... procedure and ends the list there.
void clsBldExcel::FillDocList(const std::vector<tDocCap>& arrDocs, long lUB, long& lRow,
                              std::string_view lblCap, std::string_view sDefault) {
    // The caption has to be looked up before the loop, because each FillDoc call moves the current
    // node.
    SetLabelNode(kDocumentLbl);
    WriteSubHeader(lRow, GetDefLabelUseCurNode(lblCap, sDefault));
    for (long j = 0; j <= lUB; ++j) FillDoc(At(arrDocs, j), lRow, kDocumentLbl, 0, false);
}

// Folder counterpart of FillDocList, with the same need to read the caption before FillFolder
// changes the node.
void clsBldExcel::FillFolderList(const std::vector<tObjCap>& arrFolders, long lUB, long& lRow,
                                 std::string_view lblCap, std::string_view sDefault) {
    SetLabelNode(kFolderLbl);
    WriteSubHeader(lRow, GetDefLabelUseCurNode(lblCap, sDefault));
    for (long j = 0; j <= lUB; ++j) FillFolder(At(arrFolders, j), lRow, kFolderLbl, 0, false);
}

void clsBldExcel::FillDocListForItem(long lItem, long& lRow) {
    Trap(kModule, "FillDocListForItem", [&] {
        const tItemRec& e = At(ThisRun().records.g_arrItems, lItem);
        FillDocList(e.arrDocs, e.lDocUB, lRow, "CAPTION_LBL", "Documents");
    });
}

void clsBldExcel::FillDocListForFolder(long lFolder, long& lRow) {
    Trap(kModule, "FillDocListForFolder", [&] {
        const tFolderRec& e = At(ThisRun().records.g_arrFolders, lFolder);
        FillDocList(e.arrDocs, e.lDocUB, lRow, "CAPTION_LBL", "Documents");
    });
}

// The documents linked to a document are captioned as references, through a different label under
// the same node.
void clsBldExcel::FillDocListForDoc(long lDoc, long& lRow) {
    Trap(kModule, "FillDocListForDoc", [&] {
        const tDocRec& e = At(ThisRun().records.g_arrDocs, lDoc);
        FillDocList(e.arrDocs, e.lDocUB, lRow, "REFERENCE_DOC_LBL", "Reference Documents");
    });
}

void clsBldExcel::FillFolderListForItem(long lItem, long& lRow) {
    Trap(kModule, "FillFolderListForItem", [&] {
        const tItemRec& e = At(ThisRun().records.g_arrItems, lItem);
        FillFolderList(e.arrFolders, e.lFolderUB, lRow, "CAPTION_LBL", "Folders");
    });
}

void clsBldExcel::FillFolderListForDoc(long lDoc, long& lRow) {
    Trap(kModule, "FillFolderListForDoc", [&] {
        const tDocRec& e = At(ThisRun().records.g_arrDocs, lDoc);
        FillFolderList(e.arrFolders, e.lFolderUB, lRow, "CAPTION_LBL", "Folders");
    });
}

void clsBldExcel::FillFolderListForFolder(long lFolder, long& lRow) {
    Trap(kModule, "FillFolderListForFolder", [&] {
        const tFolderRec& e = At(ThisRun().records.g_arrFolders, lFolder);
        FillFolderList(e.arrFolders, e.lFolderUB, lRow, "REFERENCE_FOLDER_LBL", "Reference Folders");
    });
}

}  // namespace sheetforge
