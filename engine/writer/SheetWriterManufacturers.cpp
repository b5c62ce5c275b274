// Manufacturers and suppliers of an item block: manufacturers without
// suppliers, the item's own suppliers, then the manufacturers with their
// suppliers, each part only where the item has it.
#include "SheetWriter.hpp"

#include "RunSetup.hpp"
#include "Trap.hpp"

namespace sheetforge {

void SheetWriter::WriteManufacturersAndSuppliers(long index, long& row) {
    Trap(kModule, "FillManufacturAndSupp", [&] {
        const ItemRecord& e = At(m_records.items, index);
        if (e.vendorState == 1 || e.vendorState == 3) {
            WriteSubHeader(row, m_setup.sheetLabels.manufacturers);
            WriteManufacturers(e.manufacturers, e.manufacturerUpperBound, row, false);
        }
        if (e.vendorUpperBound > -1) {
            WriteSubHeader(row, m_setup.sheetLabels.suppliers);
            WriteSuppliers(e.vendors, e.vendorUpperBound, row, true);
        }
        if (e.vendorState == 2 || e.vendorState == 3) {
            WriteSubHeader(row, m_setup.sheetLabels.manufacturersWithSuppliers);
            WriteManufacturers(e.manufacturers, e.manufacturerUpperBound, row, true);
        }
    });
}

void SheetWriter::WriteManufacturers(const std::vector<ManufacturerRecord>& manufacturers, long upperBound, long& row,
                                     bool withSuppliers) {
    Trap(kModule, "FillManufactur", [&] {
        xl::Worksheet& sheet = Sheet();
        for (long i = 0; i <= upperBound; ++i) {
            const ManufacturerRecord& mnf = At(manufacturers, i);
            if ((mnf.vendorUpperBound > -1) != withSuppliers) continue;
            WriteHeaderRow(row, m_setup.sheetLabels.manufacturerHeader, mnf.captionA, mnf.captionC, mnf.captionB);
            row += 1;
            if (mnf.attributes)
                WriteAttributeGrid(*mnf.attributes, m_setup.labels.manufacturerAttributes, UBound(mnf.attributes), row);
            row += 1;
            if (!withSuppliers) continue;

            PaintBar(row, 1, 2, layout::kOwnerBar);
            sheet.Rows(row).Font().SetFontStyle("Bold Italic");
            sheet.Cells(row, 1).SetValue(m_setup.sheetLabels.suppliersOfManufacturer);
            xl::Range id = sheet.Cells(row, 3);
            id.SetValue(mnf.captionA);
            id.Font().SetColorIndex(layout::kGrey);
            row += 1;
            WriteSuppliers(mnf.vendors, mnf.vendorUpperBound, row, false);
        }
    });
}

// A manufacturer's suppliers stand on consecutive rows without attributes;
// the item's own suppliers each get their attributes and a blank row.
void SheetWriter::WriteSuppliers(const std::vector<ObjectCaption>& vendors, long upperBound, long& row,
                                 bool withAttributes) {
    Trap(kModule, "FillSuppliers", [&] {
        for (long i = 0; i <= upperBound; ++i) {
            const ObjectCaption& vnd = At(vendors, i);
            WriteHeaderRow(row, m_setup.sheetLabels.supplierHeader, vnd.captionA, vnd.captionC, vnd.captionB);
            row += 1;
            if (withAttributes) {
                if (vnd.attributes)
                    WriteAttributeGrid(*vnd.attributes, m_setup.labels.vendorAttributes, UBound(vnd.attributes), row);
                row += 1;
            }
        }
        if (!withAttributes) row += 1;
    });
}

}  // namespace sheetforge
