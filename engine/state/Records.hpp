// The record types the export data reader fills and the workbook writer
// reads: items, documents and folders, in the tables of RecordTables.
//
// Every array has a companion upper-bound field (…UB): the number of
// elements minus 1, -1 when there is none. Readers of the tables take counts
// from these fields, never from the arrays; element access goes through At(),
// which raises "Subscript out of range" (9) outside the array.
#pragma once

#include "RuntimeError.hpp"

#include <optional>
#include <string>
#include <vector>

namespace sheetforge {

// A Variant field that is either Empty or an array of texts.
using StringArray = std::optional<std::vector<std::string>>;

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

// Upper bound of an Empty-or-array field, as the writer passes it on.
inline long UBound(const StringArray& values) {
    if (!values) automation::Raise(automation::kTypeMismatch);
    return static_cast<long>(values->size()) - 1;
}

// Caption and attributes of an item, folder, vendor or local alternate.
struct ObjectCaption {
    std::string captionA;    // caption field 1
    std::string captionB;    // items, folders: field 3; vendors: field 2
    std::string captionC;    // items, folders: field 2; vendors: field 3
    StringArray attributes;  // one value per row of the kind's label table
};

// One dataset (file) of a document.
struct FileRecord {
    std::string fileName;
    StringArray attributes;
};

// Caption, attributes and files of a document.
struct DocumentCaption {
    std::string captionA;  // field 1
    std::string captionB;  // field 3
    std::string captionC;  // field 2
    StringArray attributes;
    std::vector<FileRecord> files;
    long fileUpperBound = -1;
};

// One manufacturer of an item, with its vendors.
struct ManufacturerRecord {
    std::string captionA;  // field 1, from the manufacturer object
    std::string captionB;  // field 2, from the manufacturer object
    std::string captionC;  // field 3, from the relation: the manufacturer key
    StringArray attributes;
    std::vector<ObjectCaption> vendors;
    long vendorUpperBound = -1;
};

// Count fields start at -1 rather than 0: an entry whose filling stopped
// early then claims no elements it does not hold.
struct ItemRecord {
    long level = 0;
    ObjectCaption caption;
    std::string mainField5;
    std::string mainField3;
    std::string designators;
    StringArray additionalAttributes;
    std::vector<ObjectCaption> alternates;
    long alternateUpperBound = -1;
    std::vector<ManufacturerRecord> manufacturers;
    long manufacturerUpperBound = -1;
    long vendorState = 0;  // 0 no manufacturer, 1 none with vendors, 2 all, 3 mixed
    std::vector<ObjectCaption> vendors;
    long vendorUpperBound = -1;
    std::vector<DocumentCaption> documents;
    long documentUpperBound = -1;
    std::vector<ObjectCaption> folders;
    long folderUpperBound = -1;
    std::string children;  // direct children's indices, each followed by "!"
};

struct DocumentRecord {
    long level = 0;
    DocumentCaption caption;
    std::string mainField5;
    std::string mainField6;
    StringArray additionalAttributes;
    std::vector<ObjectCaption> items;
    long itemUpperBound = -1;
    std::vector<ObjectCaption> folders;
    long folderUpperBound = -1;
    std::vector<DocumentCaption> documents;
    long documentUpperBound = -1;
    std::string children;
};

struct FolderRecord {
    long level = 0;
    ObjectCaption caption;
    std::string mainField5;
    StringArray additionalAttributes;
    std::vector<ObjectCaption> items;
    long itemUpperBound = -1;
    std::vector<DocumentCaption> documents;
    long documentUpperBound = -1;
    std::vector<ObjectCaption> folders;
    long folderUpperBound = -1;
    std::string children;
};

// What the reader read, for the writer: the table of the run's object kind
// (the other two stay empty).
struct RecordTables {
    std::vector<ItemRecord> items;
    std::vector<DocumentRecord> documents;
    std::vector<FolderRecord> folders;
    long mainUpperBound = -1;  // highest index of the run's table; -1 = no top object
};

}  // namespace sheetforge
