// The record types the export data reader fills and the workbook writer
// reads: items, documents and folders, in the tables of RecordTables.
//
// Every value is a view into text the tables keep (see RecordTables).
// Every list holds exactly the elements read: its size is its count. A
// structure's tree is held as the table indices of each entry's direct
// children. Indices that come from outside a list (a child index, an index
// handed in by a caller) go through At(), which raises "Subscript out of
// range" (9) outside the list.
#pragma once

#include "RunSetup.hpp"
#include "RuntimeError.hpp"

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sheetforge {

template <class T>
T& At(std::vector<T>& array, long index) {
    if (index < 0 || static_cast<std::size_t>(index) >= array.size())
        automation::Raise(automation::kSubscriptOutOfRange);
    return array[static_cast<std::size_t>(index)];
}

template <class T>
const T& At(const std::vector<T>& array, long index) {
    if (index < 0 || static_cast<std::size_t>(index) >= array.size())
        automation::Raise(automation::kSubscriptOutOfRange);
    return array[static_cast<std::size_t>(index)];
}

// Caption and attributes of an item or folder, the caption fields by their
// ORDER in the kind's caption section (ITEM_CAP_LBL, FOLDER_CAP_LBL).
struct ObjectCaption {
    std::string_view identifier;               // ORDER 1
    std::string_view revision;                 // ORDER 2
    std::string_view name;                     // ORDER 3
    std::vector<std::string_view> attributes;  // one value per row of the kind's label table
};

// One dataset (file) of a document.
struct FileRecord {
    std::string_view fileName;
    std::vector<std::string_view> attributes;
};

// Caption, attributes and files of a document (DOC_CAP_LBL).
struct DocumentCaption {
    std::string_view identifier;  // ORDER 1
    std::string_view revision;    // ORDER 2
    std::string_view name;        // ORDER 3
    std::vector<std::string_view> attributes;
    std::vector<FileRecord> files;
};

// A vendor relation with its vendor object (VND_CAP_LBL).
struct VendorRecord {
    std::string_view identifier;  // ORDER 1, from the vendor object
    std::string_view name;        // ORDER 2, from the vendor object
    std::string_view partNumber;  // ORDER 3, from the relation
    std::vector<std::string_view> attributes;
};

// One manufacturer of an item, with its vendors (MNF_CAP_LBL).
struct ManufacturerRecord {
    std::string_view identifier;  // ORDER 1, from the manufacturer object
    std::string_view name;        // ORDER 2, from the manufacturer object
    std::string_view partNumber;  // ORDER 3, from the relation: the manufacturer key
    std::vector<std::string_view> attributes;
    std::vector<VendorRecord> vendors;
};

struct ItemRecord {
    long level = 0;
    ObjectCaption caption;
    std::string_view mainField5;
    std::string_view mainField3;
    std::string_view designators;
    std::vector<std::string_view> additionalAttributes;
    std::vector<std::string_view> alternates;  // the local alternates' ALTERNATE_LIST_LBL ORDER 1 fields
    std::vector<ManufacturerRecord> manufacturers;
    long vendorState = 0;  // 0 no manufacturer, 1 none with vendors, 2 all, 3 mixed
    std::vector<VendorRecord> vendors;
    std::vector<DocumentCaption> documents;
    std::vector<ObjectCaption> folders;
    std::vector<long> children;  // table indices of the direct children
};

struct DocumentRecord {
    long level = 0;
    DocumentCaption caption;
    std::string_view mainField5;
    std::string_view mainField6;
    std::vector<std::string_view> additionalAttributes;
    std::vector<ObjectCaption> items;
    std::vector<ObjectCaption> folders;
    std::vector<DocumentCaption> documents;
    std::vector<long> children;
};

struct FolderRecord {
    long level = 0;
    ObjectCaption caption;
    std::string_view mainField5;
    std::vector<std::string_view> additionalAttributes;
    std::vector<ObjectCaption> items;
    std::vector<DocumentCaption> documents;
    std::vector<ObjectCaption> folders;
    std::vector<long> children;
};

// What the reader read, for the writer: the table of the run's object kind
// (the other two stay empty).
struct RecordTables {
    std::vector<ItemRecord> items;
    std::vector<DocumentRecord> documents;
    std::vector<FolderRecord> folders;

    // What the views above point into once reading has ended, shared by
    // every copy of the tables: one buffer of the values
    // (KeepValuesInTables, RecordValues.hpp). While reading they point into
    // the document, and values composed meanwhile are kept apart.
    std::shared_ptr<const std::string> values;
    std::shared_ptr<std::deque<std::string>> composedTexts;

    // A view of composed text kept with the tables.
    std::string_view Keep(std::string text) {
        if (!composedTexts) composedTexts = std::make_shared<std::deque<std::string>>();
        return composedTexts->emplace_back(std::move(text));
    }

    // The entries of kind's table: 0 when no top object was read.
    long EntryCount(ObjectKind kind) const {
        switch (kind) {
        case ObjectKind::Item: return static_cast<long>(items.size());
        case ObjectKind::Document: return static_cast<long>(documents.size());
        case ObjectKind::Folder: return static_cast<long>(folders.size());
        default: return 0;
        }
    }
};

}  // namespace sheetforge
