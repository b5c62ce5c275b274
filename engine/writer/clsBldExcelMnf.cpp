// Manufacturers and suppliers of an item block: manufacturers without
// suppliers, the item's own suppliers, then the manufacturers with their
// suppliers, each part only where the item has it.
#include "clsBldExcel.hpp"

#include "modGlobals.hpp"
#include "modTrap.hpp"

namespace sheetforge {

namespace {

constexpr std::string_view kMnfLbl = "PROPERTY_LBL/MNF_LBL";
constexpr std::string_view kMnfCapLbl = "PROPERTY_LBL/MNF_LBL/MNF_CAP_LBL";
constexpr std::string_view kVndLbl = "PROPERTY_LBL/VND_LBL";
constexpr std::string_view kVndCapLbl = "PROPERTY_LBL/VND_LBL/VND_CAP_LBL";
constexpr std::string_view kMnfVndLbl = "PROPERTY_LBL/MNF_VND_LBL";

}  // namespace

void clsBldExcel::FillManufacturAndSupp(long lIndex, long& lRow) {
    Trap(kModule, "FillManufacturAndSupp", [&] {
        const tItemRec& e = At(ThisRun().records.g_arrItems, lIndex);
        if (e.iVndState == 1 || e.iVndState == 3) {
            SetLabelNode(kMnfLbl);
            WriteSubHeader(lRow, GetDefLabelUseCurNode("CAPTION_LBL", "Manufacturers"));
            FillManufactur(e.arrMnf, e.lMnfUB, lRow, false);
        }
        if (e.lVndUB > -1) {
            SetLabelNode(kVndLbl);
            WriteSubHeader(lRow, GetDefLabelUseCurNode("CAPTION_LBL", "Suppliers"));
            FillSuppliers(e.arrVnd, e.lVndUB, lRow, true);
        }
        if (e.iVndState == 2 || e.iVndState == 3) {
            SetLabelNode(kMnfVndLbl);
            WriteSubHeader(lRow, GetDefLabelUseCurNode("MNF_CAP_LBL", ""));
            FillManufactur(e.arrMnf, e.lMnfUB, lRow, true);
        }
    });
}

// Label ORDER n stands beside caption field n: ID, then number (ORDER 3),
// then name (ORDER 2).
void clsBldExcel::FillManufactur(const std::vector<tMnfRec>& arrMnf, long lUB, long& lRow, bool bWithSupp) {
    static constexpr HeaderLabel kLabels[3] = {{1, "Man. ID"}, {3, "MPN"}, {2, "Name"}};
    Trap(kModule, "FillManufactur", [&] {
        xl::Worksheet& sheet = Sheet();
        for (long i = 0; i <= lUB; ++i) {
            const tMnfRec& mnf = At(arrMnf, i);
            if ((mnf.lVndUB > -1) != bWithSupp) continue;
            // Again for every manufacturer: its supplier list moves the node.
            SetLabelNode(kMnfCapLbl);
            WriteHeaderRow(lRow, kLabels, mnf.sCapA, mnf.sCapC, mnf.sCapB);
            lRow += 1;
            if (mnf.vAttr) FillAttrByCol(*mnf.vAttr, ThisRun().labels.g_arrMnfAttrLbl, UBound(mnf.vAttr), lRow);
            lRow += 1;
            if (!bWithSupp) continue;

            SetLabelNode(kMnfVndLbl);
            FillCaption(lRow, 1, 2, 0, 0, 48, 0, false, true);
            sheet.Rows(lRow).Font().SetFontStyle("Bold Italic");
            sheet.Cells(lRow, 1).SetValue(GetDefLabelUseCurNode("VND_CAP_LBL", ""));
            xl::Range id = sheet.Cells(lRow, 3);
            id.SetValue(mnf.sCapA);
            id.Font().SetColorIndex(48);
            lRow += 1;
            FillSuppliers(mnf.arrVnd, mnf.lVndUB, lRow, false);
        }
    });
}

// A manufacturer's suppliers stand on consecutive rows without attributes;
// the item's own suppliers each get their attributes and a blank row.
void clsBldExcel::FillSuppliers(const std::vector<tObjCap>& arrVnd, long lUB, long& lRow, bool bWithAttrs) {
    static constexpr HeaderLabel kLabels[3] = {{1, "Sup. ID"}, {3, "SPN"}, {2, "Name"}};
    Trap(kModule, "FillSuppliers", [&] {
        for (long i = 0; i <= lUB; ++i) {
            const tObjCap& vnd = At(arrVnd, i);
            SetLabelNode(kVndCapLbl);
            WriteHeaderRow(lRow, kLabels, vnd.sCapA, vnd.sCapC, vnd.sCapB);
            lRow += 1;
            if (bWithAttrs) {
                if (vnd.vAttr) FillAttrByCol(*vnd.vAttr, ThisRun().labels.g_arrVndAttrLbl, UBound(vnd.vAttr), lRow);
                lRow += 1;
            }
        }
        if (!bWithAttrs) lRow += 1;
    });
}

}  // namespace sheetforge
