// The main panel: the headings on row 5 and one row per listed object from
// row 6 on. A structure run lists every entry with its level in column A; a
// collection run lists the top objects only and has no level column.
#include "clsBldExcel.hpp"

#include "RuntimeError.hpp"
#include "XmlNodeList.hpp"
#include "modGlobals.hpp"
#include "modResources.hpp"
#include "modTrap.hpp"
#include "sheetforge.hpp"

namespace sheetforge {

namespace {

// The additional main-panel values from column lFirstCol on, one per entry
// of g_arrAddTags; an entry without values is a type mismatch (13).
void WriteAddAttrs(xl::Worksheet& sheet, long lRow, long lFirstCol, const StringArray& vAddAttr) {
    if (ThisRun().captions.g_arrAddTags.IsEmpty()) return;
    const long last = ThisRun().captions.g_arrAddTags.UBound();
    if (!vAddAttr) automation::Raise(automation::kTypeMismatch);
    for (long j = 0; j <= last; ++j) sheet.Cells(lRow, lFirstCol + j).SetValue(At(*vAddAttr, j));
}

std::string_view MainPanelKindName() {
    if (ThisRun().context.g_sObjectType == ThisRun().names.g_sCustItem) return "ITEM";
    if (ThisRun().context.g_sObjectType == ThisRun().names.g_sCustDoc) return "DOC";
    if (ThisRun().context.g_sObjectType == ThisRun().names.g_sCustFolder) return "FOLDER";
    return {};
}

// The list rule shared by the three kinds: every entry with its level in a
// structure run, the top objects only in a collection run.
template <class Rec, class FillRow>
void FillMainPanelList(xl::Worksheet& sheet, const std::vector<Rec>& table, long& lListCount, long lStartRow,
                       FillRow&& fillRow) {
    if (ThisRun().context.g_iSpaceType == kSpaceStructure) {
        // lListCount counts the rows as they are written, so a failure
        // leaves it on the rows already there.
        for (lListCount = 0; lListCount <= ThisRun().context.g_lMainUBound; ++lListCount) {
            sheet.Cells(lStartRow + lListCount, 1).SetValue(At(table, lListCount).lLevel);
            fillRow(lStartRow + lListCount, 1L, lListCount);
        }
    } else {
        long n = 0;
        for (long i = 0; i <= ThisRun().context.g_lMainUBound; ++i) {
            if (At(table, i).lLevel != 0) continue;
            fillRow(lStartRow + n, 0L, i);
            ++n;
        }
        lListCount = n;
    }
}

}  // namespace

void clsBldExcel::FillMainPanelCaption(long lRow) {
    Trap(kModule, "FillMainPanelCaption", [&] {
        std::string sPath = "MAIN_LBL/";
        sPath += MainPanelKindName();
        long lAttrCount = -1;
        OrderTable arrOrder;
        const XmlNodeList list = IniData().GetOrderedAttrList(sPath, lAttrCount, arrOrder);
        if (lAttrCount < 0) return;

        xl::Worksheet& sheet = Sheet();
        long m = 0;
        if (ThisRun().context.g_iSpaceType == kSpaceStructure) {
            for (long k = 0; k <= lAttrCount; ++k)
                sheet.Cells(lRow, k + 1).SetValue(list.Item(At(arrOrder[0], k)).Text());
            m = lAttrCount + 1;
        } else {
            // The first heading in ORDER stands above the level column,
            // which a collection run does not have.
            for (long k = 1; k <= lAttrCount; ++k)
                sheet.Cells(lRow, k).SetValue(list.Item(At(arrOrder[0], k)).Text());
            m = lAttrCount;
        }
        if (!ThisRun().captions.g_arrAddTags.IsEmpty())
            for (long j = 0, last = ThisRun().captions.g_arrAddTags.UBound(); j <= last; ++j)
                sheet.Cells(lRow, m + 1 + j).SetValue(ThisRun().captions.g_arrAddTags.At(j, 1));
    });
}

void clsBldExcel::FillMainPanelItems(long& lListCount, long lStartRow) {
    Trap(kModule, "FillMainPanelItems", [&] {
        FillMainPanelList(Sheet(), ThisRun().records.g_arrItems, lListCount, lStartRow,
                          [&](long lRow, long lColOff, long i) { FillMainPanelItem(lRow, lColOff, i); });
    });
}

void clsBldExcel::FillMainPanelDocs(long& lListCount, long lStartRow) {
    Trap(kModule, "FillMainPanelDocs", [&] {
        FillMainPanelList(Sheet(), ThisRun().records.g_arrDocs, lListCount, lStartRow,
                          [&](long lRow, long lColOff, long i) { FillMainPanelDoc(lRow, lColOff, i); });
    });
}

void clsBldExcel::FillMainPanelFolders(long& lListCount, long lStartRow) {
    Trap(kModule, "FillMainPanelFolders", [&] {
        FillMainPanelList(Sheet(), ThisRun().records.g_arrFolders, lListCount, lStartRow,
                          [&](long lRow, long lColOff, long i) { FillMainPanelFolder(lRow, lColOff, i); });
    });
}

void clsBldExcel::FillMainPanelItem(long lRow, long lColOff, long lIndex) {
    Trap(kModule, "FillMainPanelItem", [&] {
        xl::Worksheet& sheet = Sheet();
        const tItemRec& e = At(ThisRun().records.g_arrItems, lIndex);
        sheet.Cells(lRow, lColOff + 1).SetValue(e.tCap.sCapA);
        sheet.Cells(lRow, lColOff + 2).SetValue(e.sMainFld3);
        sheet.Cells(lRow, lColOff + 3).SetValue(e.tCap.sCapB);
        sheet.Cells(lRow, lColOff + 4).SetValue(e.sMainFld5);
        sheet.Cells(lRow, lColOff + 5).SetValue(e.tCap.sCapC);
        WriteAddAttrs(sheet, lRow, lColOff + 6, e.vAddAttr);
    });
}

void clsBldExcel::FillMainPanelDoc(long lRow, long lColOff, long lIndex) {
    Trap(kModule, "FillMainPanelDoc", [&] {
        xl::Worksheet& sheet = Sheet();
        const tDocRec& e = At(ThisRun().records.g_arrDocs, lIndex);
        sheet.Cells(lRow, lColOff + 1).SetValue(e.tCap.sCapA);
        sheet.Cells(lRow, lColOff + 2).SetValue(e.tCap.sCapC);
        sheet.Cells(lRow, lColOff + 3).SetValue(e.tCap.sCapB);
        sheet.Cells(lRow, lColOff + 4).SetValue(e.sMainFld5);
        sheet.Cells(lRow, lColOff + 5).SetValue(e.sMainFld6);
        WriteAddAttrs(sheet, lRow, lColOff + 6, e.vAddAttr);
    });
}

void clsBldExcel::FillMainPanelFolder(long lRow, long lColOff, long lIndex) {
    Trap(kModule, "FillMainPanelFolder", [&] {
        xl::Worksheet& sheet = Sheet();
        const tFolderRec& e = At(ThisRun().records.g_arrFolders, lIndex);
        sheet.Cells(lRow, lColOff + 1).SetValue(e.tCap.sCapA);
        sheet.Cells(lRow, lColOff + 2).SetValue(e.tCap.sCapC);
        sheet.Cells(lRow, lColOff + 3).SetValue(e.tCap.sCapB);
        sheet.Cells(lRow, lColOff + 4).SetValue(e.sMainFld5);
        WriteAddAttrs(sheet, lRow, lColOff + 6, e.vAddAttr);
    });
}

}  // namespace sheetforge
