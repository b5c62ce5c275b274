// Item detail blocks: one per exported item in an item run, and the "Items"
// lists inside document and folder blocks.
#include "clsBldExcel.hpp"

#include "modGlobals.hpp"
#include "modProgress.hpp"
#include "modTrap.hpp"

namespace sheetforge {

// Entries below level 0 get a block only in a structure run. Progress counts skipped entries as
// well, and a failed item is trapped in FillItemDetail, so the loop goes on.
void clsBldExcel::FillItemsDetail(long& lRow) {
    Trap(kModule, "FillItemsDetail", [&] {
        const bool bStructure = ThisRun().context.g_iSpaceType == kSpaceStructure;
        const long lCount = ThisRun().context.g_lMainUBound + 1;
        for (long i = 0; i < lCount; ++i) {
            if (bStructure || At(ThisRun().records.g_arrItems, i).lLevel == 0) FillItemDetail(i, lRow);
            ReportProgress(RunPhase::Building, i + 1, lCount);
        }
    });
}

// The anchor takes the header row before lRow moves. Children, documents and folders are called
// only when present; FillManufacturAndSupp is called for every item that gets this far. An error
// in FillItem, which has no trap, skips all of them.
void clsBldExcel::FillItemDetail(long lItem, long& lRow) {
    Trap(kModule, "FillItemDetail", [&] {
        const long r = lRow;
        Sheet().Names().Add(GetItemHyperlinkName(lItem), Sheet().Rows(r));
        const tItemRec& e = At(ThisRun().records.g_arrItems, lItem);
        FillItem(e.tCap, lRow, 15, true);
        if (!e.sChildren.empty()) FillChild(lItem, lRow);
        if (e.lDocUB > -1) FillDocListForItem(lItem, lRow);
        if (e.lFolderUB > -1) FillFolderListForItem(lItem, lRow);
        FillManufacturAndSupp(lItem, lRow);
    });
}

// Here bBorders affects only the caption bar; the "Attributes" row depends on the run's object
// kind, unlike in FillDoc. A blank row closes the block with or without attributes.
void clsBldExcel::FillItem(const tObjCap& tRec, long& lRow, long lBarColor, bool bBorders) {
    static constexpr HeaderLabel kLabels[3] = {{1, "ID"}, {2, "Revision"}, {3, "Description"}};
    const long r = lRow;
    SetLabelNode("PROPERTY_LBL/ITEM_LBL/ITEM_CAP_LBL");
    FillCaption(r, 1, 6, lBarColor, 0, 0, 0, bBorders, false);
    WriteHeaderRow(r, kLabels, tRec.sCapA, tRec.sCapC, tRec.sCapB);
    lRow = r + 1;
    // Items listed inside document and folder blocks get no "Attributes" row.
    if (ThisRun().context.g_iObjectKind == kKindItem) FillAttrHeader(lRow);
    if (tRec.vAttr) FillAttrByCol(*tRec.vAttr, ThisRun().labels.g_arrItemAttrLbl, UBound(tRec.vAttr), lRow);
    lRow += 1;
}

// The caption uses a full path, so no label node has to be set first. Callers must check lUB, as
// the sub-header is written even for -1.
void clsBldExcel::FillItemList(const std::vector<tObjCap>& arrItems, long lUB, long& lRow) {
    WriteSubHeader(lRow, GetDefLabelUsePath("PROPERTY_LBL/ITEM_LBL/CAPTION_LBL", "Items"));
    for (long j = 0; j <= lUB; ++j) FillItem(At(arrItems, j), lRow, 0, false);
}

void clsBldExcel::FillItemListForDoc(long lDoc, long& lRow) {
    Trap(kModule, "FillItemListForDoc", [&] {
        const tDocRec& e = At(ThisRun().records.g_arrDocs, lDoc);
        FillItemList(e.arrItems, e.lItemUB, lRow);
    });
}

void clsBldExcel::FillItemListForFolder(long lFolder, long& lRow) {
    Trap(kModule, "FillItemListForFolder", [&] {
        const tFolderRec& e = At(ThisRun().records.g_arrFolders, lFolder);
        FillItemList(e.arrItems, e.lItemUB, lRow);
    });
}

}  // namespace sheetforge
