// Block heights: the rows a detail block will take, counted from the records
// before the block is written, so that a block that would pass the sheet's
// last row starts on a new sheet instead. Each count follows the rows its
// block procedure advances over (SheetWriterItems.cpp, SheetWriterPartList.cpp,
// SheetWriterDocuments.cpp, SheetWriterManufacturers.cpp).
#include "SheetWriter.hpp"

#include "RuntimeError.hpp"

namespace sheetforge {

long SheetWriter::DetailBlockHeight(long index) const {
    switch (m_setup.objectKind) {
    case ObjectKind::Item: return BlockHeight(&SheetWriter::MeasureItemBlock, index);
    case ObjectKind::Document: return BlockHeight(&SheetWriter::MeasureDocumentBlock, index);
    case ObjectKind::Folder: return BlockHeight(&SheetWriter::MeasureFolderBlock, index);
    default: return 0;
    }
}

long SheetWriter::BlockHeight(void (SheetWriter::*measure)(long, long&) const, long index) const {
    long height = 0;
    try {
        (this->*measure)(index, height);
    } catch (const automation::RuntimeError&) {
        // The block's own trap logs the fault when the block is written.
    }
    return height;
}

long SheetWriter::GridHeight(const std::vector<std::string_view>& attributes) {
    constexpr long kPairsPerRow = 3;
    return (static_cast<long>(attributes.size()) + kPairsPerRow - 1) / kPairsPerRow;
}

// Header row, the "Attributes" row where there is one, the grid, a blank row.
long SheetWriter::ItemRowHeight(const ObjectCaption& record) const {
    const long attributeHeader = m_setup.objectKind == ObjectKind::Item ? 1 : 0;
    return 1 + attributeHeader + GridHeight(record.attributes) + 1;
}

long SheetWriter::FolderRowHeight(const ObjectCaption& record, bool withAttributeHeader) {
    return 1 + (withAttributeHeader ? 1 : 0) + GridHeight(record.attributes) + 1;
}

// As a folder row, then the files: their sub-header, and per file its name
// row, its grid and a blank row.
long SheetWriter::DocumentRowHeight(const DocumentCaption& record, bool withAttributeHeader) {
    long height = 1 + (withAttributeHeader ? 1 : 0) + GridHeight(record.attributes) + 1;
    if (!record.files.empty()) {
        height += 1;
        for (const FileRecord& file : record.files) height += 1 + GridHeight(file.attributes) + 1;
    }
    return height;
}

void SheetWriter::MeasureItemBlock(long item, long& height) const {
    const ItemRecord& e = At(m_records.items, item);
    height += ItemRowHeight(e.caption);
    if (!e.children.empty()) MeasurePartList(e, height);
    if (!e.documents.empty()) {
        height += 1;
        for (const auto& entry : e.documents) height += DocumentRowHeight(entry, false);
    }
    if (!e.folders.empty()) {
        height += 1;
        for (const auto& entry : e.folders) height += FolderRowHeight(entry, false);
    }
    MeasureManufacturersAndSuppliers(e, height);
}

// The sub-header; per child two rows, its alternates under their owner row,
// and a blank row.
void SheetWriter::MeasurePartList(const ItemRecord& item, long& height) const {
    height += 1;
    for (long index : item.children) {
        const ItemRecord& child = At(m_records.items, index);
        height += 2;
        if (!child.alternates.empty()) height += 1 + static_cast<long>(child.alternates.size());
        height += 1;
    }
}

void SheetWriter::MeasureManufacturersAndSuppliers(const ItemRecord& e, long& height) const {
    const auto manufacturers = [&](bool withSuppliers) {
        height += 1;
        for (const ManufacturerRecord& mnf : e.manufacturers) {
            if (mnf.vendors.empty() == withSuppliers) continue;
            height += 1 + GridHeight(mnf.attributes) + 1;
            // The owner row, one row per supplier, a blank row.
            if (withSuppliers) height += 1 + static_cast<long>(mnf.vendors.size()) + 1;
        }
    };
    if (e.vendorState == 1 || e.vendorState == 3) manufacturers(false);
    if (!e.vendors.empty()) {
        height += 1;
        for (const VendorRecord& vendor : e.vendors) height += 1 + GridHeight(vendor.attributes) + 1;
    }
    if (e.vendorState == 2 || e.vendorState == 3) manufacturers(true);
}

void SheetWriter::MeasureDocumentBlock(long doc, long& height) const {
    const DocumentRecord& e = At(m_records.documents, doc);
    height += DocumentRowHeight(e.caption, true);
    if (!e.items.empty()) {
        height += 1;
        for (const auto& entry : e.items) height += ItemRowHeight(entry);
    }
    if (!e.folders.empty()) {
        height += 1;
        for (const auto& entry : e.folders) height += FolderRowHeight(entry, false);
    }
    if (!e.children.empty()) {
        height += 1;
        for (long index : e.children) height += DocumentRowHeight(At(m_records.documents, index).caption, false);
    }
    if (!e.documents.empty()) {
        height += 1;
        for (const auto& entry : e.documents) height += DocumentRowHeight(entry, false);
    }
}

void SheetWriter::MeasureFolderBlock(long folder, long& height) const {
    const FolderRecord& e = At(m_records.folders, folder);
    height += FolderRowHeight(e.caption, true);
    if (!e.children.empty()) {
        height += 1;
        for (long index : e.children) height += FolderRowHeight(At(m_records.folders, index).caption, false);
    }
    if (!e.items.empty()) {
        height += 1;
        for (const auto& entry : e.items) height += ItemRowHeight(entry);
    }
    if (!e.documents.empty()) {
        height += 1;
        for (const auto& entry : e.documents) height += DocumentRowHeight(entry, false);
    }
    if (!e.folders.empty()) {
        height += 1;
        for (const auto& entry : e.folders) height += FolderRowHeight(entry, false);
    }
}

}  // namespace sheetforge
