// Manufacturers and suppliers of an item block: manufacturers without
// suppliers, the item's own suppliers, then the manufacturers with their
// suppliers, each part only where the item has it.
#include "SheetWriter.hpp"

#include "RunState.hpp"
#include "Trap.hpp"

namespace sheetforge {

namespace {

constexpr std::string_view kMnfLbl = "PROPERTY_LBL/MNF_LBL";
constexpr std::string_view kMnfCapLbl = "PROPERTY_LBL/MNF_LBL/MNF_CAP_LBL";
constexpr std::string_view kVndLbl = "PROPERTY_LBL/VND_LBL";
constexpr std::string_view kVndCapLbl = "PROPERTY_LBL/VND_LBL/VND_CAP_LBL";
constexpr std::string_view kMnfVndLbl = "PROPERTY_LBL/MNF_VND_LBL";

}  // namespace

void SheetWriter::WriteManufacturersAndSuppliers(long index, long& row) {
    Trap(kModule, "FillManufacturAndSupp", [&] {
        const ItemRecord& e = At(ThisRun().records.items, index);
        if (e.vendorState == 1 || e.vendorState == 3) {
            SetLabelNode(kMnfLbl);
            WriteSubHeader(row, LabelAtNode("CAPTION_LBL", "Manufacturers"));
            WriteManufacturers(e.manufacturers, e.manufacturerUpperBound, row, false);
        }
        if (e.vendorUpperBound > -1) {
            SetLabelNode(kVndLbl);
            WriteSubHeader(row, LabelAtNode("CAPTION_LBL", "Suppliers"));
            WriteSuppliers(e.vendors, e.vendorUpperBound, row, true);
        }
        if (e.vendorState == 2 || e.vendorState == 3) {
            SetLabelNode(kMnfVndLbl);
            WriteSubHeader(row, LabelAtNode("MNF_CAP_LBL", ""));
            WriteManufacturers(e.manufacturers, e.manufacturerUpperBound, row, true);
        }
    });
}

// Label ORDER n stands beside caption field n: ID, then number (ORDER 3),
// then name (ORDER 2).
void SheetWriter::WriteManufacturers(const std::vector<ManufacturerRecord>& manufacturers, long upperBound, long& row,
                                     bool withSuppliers) {
    static constexpr HeaderLabel kLabels[3] = {{1, "Man. ID"}, {3, "MPN"}, {2, "Name"}};
    Trap(kModule, "FillManufactur", [&] {
        xl::Worksheet& sheet = Sheet();
        for (long i = 0; i <= upperBound; ++i) {
            const ManufacturerRecord& mnf = At(manufacturers, i);
            if ((mnf.vendorUpperBound > -1) != withSuppliers) continue;
            // Again for every manufacturer: its supplier list moves the node.
            SetLabelNode(kMnfCapLbl);
            WriteHeaderRow(row, kLabels, mnf.captionA, mnf.captionC, mnf.captionB);
            row += 1;
            if (mnf.attributes)
                WriteAttributeGrid(*mnf.attributes, ThisRun().labels.manufacturerAttributes, UBound(mnf.attributes),
                                   row);
            row += 1;
            if (!withSuppliers) continue;

            SetLabelNode(kMnfVndLbl);
            PaintBar(row, 1, 2, 0, 0, 48, 0, false, true);
            sheet.Rows(row).Font().SetFontStyle("Bold Italic");
            sheet.Cells(row, 1).SetValue(LabelAtNode("VND_CAP_LBL", ""));
            xl::Range id = sheet.Cells(row, 3);
            id.SetValue(mnf.captionA);
            id.Font().SetColorIndex(48);
            row += 1;
            WriteSuppliers(mnf.vendors, mnf.vendorUpperBound, row, false);
        }
    });
}

// A manufacturer's suppliers stand on consecutive rows without attributes;
// the item's own suppliers each get their attributes and a blank row.
void SheetWriter::WriteSuppliers(const std::vector<ObjectCaption>& vendors, long upperBound, long& row,
                                 bool withAttributes) {
    static constexpr HeaderLabel kLabels[3] = {{1, "Sup. ID"}, {3, "SPN"}, {2, "Name"}};
    Trap(kModule, "FillSuppliers", [&] {
        for (long i = 0; i <= upperBound; ++i) {
            const ObjectCaption& vnd = At(vendors, i);
            SetLabelNode(kVndCapLbl);
            WriteHeaderRow(row, kLabels, vnd.captionA, vnd.captionC, vnd.captionB);
            row += 1;
            if (withAttributes) {
                if (vnd.attributes)
                    WriteAttributeGrid(*vnd.attributes, ThisRun().labels.vendorAttributes, UBound(vnd.attributes), row);
                row += 1;
            }
        }
        if (!withAttributes) row += 1;
    });
}

}  // namespace sheetforge
