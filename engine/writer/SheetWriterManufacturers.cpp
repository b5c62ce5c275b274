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
            WriteManufacturers(e.manufacturers, row, false);
        }
        if (!e.vendors.empty()) {
            WriteSubHeader(row, m_setup.sheetLabels.suppliers);
            WriteSuppliers(e.vendors, row, true);
        }
        if (e.vendorState == 2 || e.vendorState == 3) {
            WriteSubHeader(row, m_setup.sheetLabels.manufacturersWithSuppliers);
            WriteManufacturers(e.manufacturers, row, true);
        }
    });
}

void SheetWriter::WriteManufacturers(const std::vector<ManufacturerRecord>& manufacturers, long& row,
                                     bool withSuppliers) {
    Trap(kModule, "FillManufactur", [&] {
        xl::Worksheet& sheet = Sheet();
        for (const ManufacturerRecord& mnf : manufacturers) {
            if (mnf.vendors.empty() == withSuppliers) continue;
            WriteHeaderRow(row, m_setup.sheetLabels.manufacturerHeader, mnf.identifier, mnf.partNumber, mnf.name);
            row += 1;
            WriteAttributeGrid(mnf.attributes, m_setup.labels.manufacturerAttributes, row);
            row += 1;
            if (!withSuppliers) continue;

            PaintBar(row, 1, 2, layout::kOwnerBar);
            sheet.Rows(row).Font().SetFontStyle(xl::FontStyle::BoldItalic);
            sheet.Cells(row, 1).SetValue(m_setup.sheetLabels.suppliersOfManufacturer);
            xl::Range id = sheet.Cells(row, 3);
            id.SetValue(mnf.identifier);
            id.Font().SetColorIndex(layout::kGrey);
            row += 1;
            WriteSuppliers(mnf.vendors, row, false);
        }
    });
}

// A manufacturer's suppliers stand on consecutive rows without attributes;
// the item's own suppliers each get their attributes and a blank row.
void SheetWriter::WriteSuppliers(const std::vector<VendorRecord>& vendors, long& row, bool withAttributes) {
    Trap(kModule, "FillSuppliers", [&] {
        for (const VendorRecord& vnd : vendors) {
            WriteHeaderRow(row, m_setup.sheetLabels.supplierHeader, vnd.identifier, vnd.partNumber, vnd.name);
            row += 1;
            if (withAttributes) {
                WriteAttributeGrid(vnd.attributes, m_setup.labels.vendorAttributes, row);
                row += 1;
            }
        }
        if (!withAttributes) row += 1;
    });
}

}  // namespace sheetforge
