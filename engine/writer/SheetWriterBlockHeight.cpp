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

namespace {

// A list under its sub-header; nothing when it is empty.
template <class List, class RowHeight>
long ListHeight(const List& list, RowHeight&& rowHeight) {
    if (list.empty()) return 0;
    long height = 1;
    for (const auto& entry : list) height += rowHeight(entry);
    return height;
}

}  // namespace

// The rows of one listed document, folder or item inside another's block.
long SheetWriter::ListedDocumentHeight(const DocumentCaption& record) { return DocumentRowHeight(record, false); }
long SheetWriter::ListedFolderHeight(const ObjectCaption& record) { return FolderRowHeight(record, false); }

void SheetWriter::MeasureItemBlock(long item, long& height) const {
    const ItemRecord& e = At(m_records.items, item);
    height += ItemRowHeight(e.caption);
    if (!e.children.empty()) MeasurePartList(e, height);
    height += ListHeight(e.documents, ListedDocumentHeight);
    height += ListHeight(e.folders, ListedFolderHeight);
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
    height += ListHeight(e.vendors, [](const VendorRecord& vendor) { return 1 + GridHeight(vendor.attributes) + 1; });
    if (e.vendorState == 2 || e.vendorState == 3) manufacturers(true);
}

void SheetWriter::MeasureDocumentBlock(long doc, long& height) const {
    const DocumentRecord& e = At(m_records.documents, doc);
    const auto itemRow = [this](const ObjectCaption& record) { return ItemRowHeight(record); };
    const auto childRow = [this](long index) { return ListedDocumentHeight(At(m_records.documents, index).caption); };
    height += DocumentRowHeight(e.caption, true);
    height += ListHeight(e.items, itemRow);
    height += ListHeight(e.folders, ListedFolderHeight);
    height += ListHeight(e.children, childRow);
    height += ListHeight(e.documents, ListedDocumentHeight);
}

void SheetWriter::MeasureFolderBlock(long folder, long& height) const {
    const FolderRecord& e = At(m_records.folders, folder);
    const auto itemRow = [this](const ObjectCaption& record) { return ItemRowHeight(record); };
    const auto childRow = [this](long index) { return ListedFolderHeight(At(m_records.folders, index).caption); };
    height += FolderRowHeight(e.caption, true);
    height += ListHeight(e.children, childRow);
    height += ListHeight(e.items, itemRow);
    height += ListHeight(e.documents, ListedDocumentHeight);
    height += ListHeight(e.folders, ListedFolderHeight);
}

}  // namespace sheetforge
