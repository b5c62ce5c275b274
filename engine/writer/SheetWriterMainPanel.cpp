// The main panel: the headings on row 5 and one row per listed object from
// row 6 on. A structure run lists every entry with its level in column A; a
// collection run lists the top objects only and has no level column.
#include "SheetWriter.hpp"

#include "RuntimeError.hpp"
#include "XmlNodeList.hpp"
#include "RunState.hpp"
#include "MessageCatalogue.hpp"
#include "Trap.hpp"
#include "sheetforge.hpp"

namespace sheetforge {

namespace {

// The additional main-panel values from column firstCol on, one per entry
// of additionalFields; an entry without values is a type mismatch (13).
void WriteAddAttrs(xl::Worksheet& sheet, long row, long firstCol, const StringArray& additionalAttributes) {
    if (ThisRun().captions.additionalFields.IsEmpty()) return;
    const long last = ThisRun().captions.additionalFields.UBound();
    if (!additionalAttributes) automation::Raise(automation::kTypeMismatch);
    for (long j = 0; j <= last; ++j) sheet.Cells(row, firstCol + j).SetValue(At(*additionalAttributes, j));
}

std::string_view MainPanelKindName() {
    if (ThisRun().context.objectType == ThisRun().names.item) return "ITEM";
    if (ThisRun().context.objectType == ThisRun().names.document) return "DOC";
    if (ThisRun().context.objectType == ThisRun().names.folder) return "FOLDER";
    return {};
}

// The list rule shared by the three kinds: every entry with its level in a
// structure run, the top objects only in a collection run.
template <class Rec, class FillRow>
void FillMainPanelList(xl::Worksheet& sheet, const std::vector<Rec>& table, long& listCount, long startRow,
                       FillRow&& fillRow) {
    if (ThisRun().context.spaceType == SpaceType::Structure) {
        // listCount counts the rows as they are written, so a failure
        // leaves it on the rows already there.
        for (listCount = 0; listCount <= ThisRun().records.mainUpperBound; ++listCount) {
            sheet.Cells(startRow + listCount, 1).SetValue(At(table, listCount).level);
            fillRow(startRow + listCount, 1L, listCount);
        }
    } else {
        long n = 0;
        for (long i = 0; i <= ThisRun().records.mainUpperBound; ++i) {
            if (At(table, i).level != 0) continue;
            fillRow(startRow + n, 0L, i);
            ++n;
        }
        listCount = n;
    }
}

}  // namespace

void SheetWriter::WriteMainPanelCaption(long row) {
    Trap(kModule, "FillMainPanelCaption", [&] {
        std::string path = "MAIN_LBL/";
        path += MainPanelKindName();
        long attrCount = -1;
        OrderTable order;
        const XmlNodeList list = Configuration().GetOrderedAttrList(path, attrCount, order);
        if (attrCount < 0) return;

        xl::Worksheet& sheet = Sheet();
        long m = 0;
        if (ThisRun().context.spaceType == SpaceType::Structure) {
            for (long k = 0; k <= attrCount; ++k) sheet.Cells(row, k + 1).SetValue(list.Item(At(order[0], k)).Text());
            m = attrCount + 1;
        } else {
            // The first heading in ORDER stands above the level column,
            // which a collection run does not have.
            for (long k = 1; k <= attrCount; ++k) sheet.Cells(row, k).SetValue(list.Item(At(order[0], k)).Text());
            m = attrCount;
        }
        if (!ThisRun().captions.additionalFields.IsEmpty())
            for (long j = 0, last = ThisRun().captions.additionalFields.UBound(); j <= last; ++j)
                sheet.Cells(row, m + 1 + j).SetValue(ThisRun().captions.additionalFields.At(j, 1));
    });
}

void SheetWriter::WriteMainPanelItems(long& listCount, long startRow) {
    Trap(kModule, "FillMainPanelItems", [&] {
        FillMainPanelList(Sheet(), ThisRun().records.items, listCount, startRow,
                          [&](long row, long columnOffset, long i) { WriteMainPanelItem(row, columnOffset, i); });
    });
}

void SheetWriter::WriteMainPanelDocuments(long& listCount, long startRow) {
    Trap(kModule, "FillMainPanelDocs", [&] {
        FillMainPanelList(Sheet(), ThisRun().records.documents, listCount, startRow,
                          [&](long row, long columnOffset, long i) { WriteMainPanelDocument(row, columnOffset, i); });
    });
}

void SheetWriter::WriteMainPanelFolders(long& listCount, long startRow) {
    Trap(kModule, "FillMainPanelFolders", [&] {
        FillMainPanelList(Sheet(), ThisRun().records.folders, listCount, startRow,
                          [&](long row, long columnOffset, long i) { WriteMainPanelFolder(row, columnOffset, i); });
    });
}

void SheetWriter::WriteMainPanelItem(long row, long columnOffset, long index) {
    Trap(kModule, "FillMainPanelItem", [&] {
        ThisRun().context.writingIndex = index;
        xl::Worksheet& sheet = Sheet();
        const ItemRecord& e = At(ThisRun().records.items, index);
        sheet.Cells(row, columnOffset + 1).SetValue(e.caption.captionA);
        sheet.Cells(row, columnOffset + 2).SetValue(e.mainField3);
        sheet.Cells(row, columnOffset + 3).SetValue(e.caption.captionB);
        sheet.Cells(row, columnOffset + 4).SetValue(e.mainField5);
        sheet.Cells(row, columnOffset + 5).SetValue(e.caption.captionC);
        WriteAddAttrs(sheet, row, columnOffset + 6, e.additionalAttributes);
    });
}

void SheetWriter::WriteMainPanelDocument(long row, long columnOffset, long index) {
    Trap(kModule, "FillMainPanelDoc", [&] {
        ThisRun().context.writingIndex = index;
        xl::Worksheet& sheet = Sheet();
        const DocumentRecord& e = At(ThisRun().records.documents, index);
        sheet.Cells(row, columnOffset + 1).SetValue(e.caption.captionA);
        sheet.Cells(row, columnOffset + 2).SetValue(e.caption.captionC);
        sheet.Cells(row, columnOffset + 3).SetValue(e.caption.captionB);
        sheet.Cells(row, columnOffset + 4).SetValue(e.mainField5);
        sheet.Cells(row, columnOffset + 5).SetValue(e.mainField6);
        WriteAddAttrs(sheet, row, columnOffset + 6, e.additionalAttributes);
    });
}

void SheetWriter::WriteMainPanelFolder(long row, long columnOffset, long index) {
    Trap(kModule, "FillMainPanelFolder", [&] {
        ThisRun().context.writingIndex = index;
        xl::Worksheet& sheet = Sheet();
        const FolderRecord& e = At(ThisRun().records.folders, index);
        sheet.Cells(row, columnOffset + 1).SetValue(e.caption.captionA);
        sheet.Cells(row, columnOffset + 2).SetValue(e.caption.captionC);
        sheet.Cells(row, columnOffset + 3).SetValue(e.caption.captionB);
        sheet.Cells(row, columnOffset + 4).SetValue(e.mainField5);
        WriteAddAttrs(sheet, row, columnOffset + 6, e.additionalAttributes);
    });
}

}  // namespace sheetforge
