/*
 * Moves the texts that a set of record tables refers to into one buffer owned by the tables
 * themselves. A family of ForEachValue overloads walks the nested records and hands each string
 * view to a visitor. KeepValuesInTables runs that walk twice, first to add up the sizes and then
 * to copy each text and point its view at the copy. Both walks must meet the same values, since
 * the buffer is sized by the first and filled by the second.
 */
#include "RecordValues.hpp"

#include <cstring>
#include <string>

namespace sheetforge {
namespace {

// Calls visit on every value of a record, in one fixed order.
template <class Visit>
void ForEachValue(std::vector<std::string_view>& values, Visit& visit) {
    for (std::string_view& value : values) visit(value);
}

// Every record of a list (defined below the records' overloads it calls).
template <class Record, class Visit>
void ForEachValue(std::vector<Record>& records, Visit& visit);

template <class Visit>
void ForEachValue(ObjectCaption& caption, Visit& visit) {
    visit(caption.identifier), visit(caption.revision), visit(caption.name);
    ForEachValue(caption.attributes, visit);
}

template <class Visit>
void ForEachValue(FileRecord& file, Visit& visit) {
    visit(file.fileName);
    ForEachValue(file.attributes, visit);
}

template <class Visit>
void ForEachValue(DocumentCaption& caption, Visit& visit) {
    visit(caption.identifier), visit(caption.revision), visit(caption.name);
    ForEachValue(caption.attributes, visit);
    ForEachValue(caption.files, visit);
}

template <class Visit>
void ForEachValue(VendorRecord& vendor, Visit& visit) {
    visit(vendor.identifier), visit(vendor.name), visit(vendor.partNumber);
    ForEachValue(vendor.attributes, visit);
}

template <class Visit>
void ForEachValue(ManufacturerRecord& manufacturer, Visit& visit) {
    visit(manufacturer.identifier), visit(manufacturer.name), visit(manufacturer.partNumber);
    ForEachValue(manufacturer.attributes, visit);
    ForEachValue(manufacturer.vendors, visit);
}

// A string view added to a record must also be visited in that record's overload. Otherwise it is
// neither counted nor copied, and still points at its old storage after KeepValuesInTables.
template <class Visit>
void ForEachValue(ItemRecord& item, Visit& visit) {
    ForEachValue(item.caption, visit);
    visit(item.mainField5), visit(item.mainField3), visit(item.designators);
    ForEachValue(item.additionalAttributes, visit);
    ForEachValue(item.alternates, visit);
    ForEachValue(item.manufacturers, visit);
    ForEachValue(item.vendors, visit);
    ForEachValue(item.documents, visit);
    ForEachValue(item.folders, visit);
}

template <class Visit>
void ForEachValue(DocumentRecord& document, Visit& visit) {
    ForEachValue(document.caption, visit);
    visit(document.mainField5), visit(document.mainField6);
    ForEachValue(document.additionalAttributes, visit);
    ForEachValue(document.items, visit);
    ForEachValue(document.folders, visit);
    ForEachValue(document.documents, visit);
}

template <class Visit>
void ForEachValue(FolderRecord& folder, Visit& visit) {
    ForEachValue(folder.caption, visit);
    visit(folder.mainField5);
    ForEachValue(folder.additionalAttributes, visit);
    ForEachValue(folder.items, visit);
    ForEachValue(folder.documents, visit);
    ForEachValue(folder.folders, visit);
}

// Must stay below the overloads for single records: ordinary lookup in a template sees only what
// is declared above it, and argument-dependent lookup does not search the unnamed namespace.
template <class Record, class Visit>
void ForEachValue(std::vector<Record>& records, Visit& visit) {
    for (Record& record : records) ForEachValue(record, visit);
}

template <class Visit>
void ForEachValue(RecordTables& tables, Visit&& visit) {
    ForEachValue(tables.items, visit);
    ForEachValue(tables.documents, visit);
    ForEachValue(tables.folders, visit);
}

}  // namespace

void KeepValuesInTables(RecordTables& tables) {
    std::size_t total = 0;
    ForEachValue(tables, [&](std::string_view value) { total += value.size(); });
    // Allocated once at full size, so the views handed out below are not invalidated by growth.
    // The values AB, empty and C need 3 bytes, with AB at offset 0 and C at offset 2.
    auto kept = std::make_shared<std::string>(total, '\0');
    char* next = kept->data();
    ForEachValue(tables, [&](std::string_view& value) {
        if (value.empty()) {
            // An empty view may still point into old storage, so it is reset rather than left
            // alone.
            value = std::string_view();
            return;
        }
        std::memcpy(next, value.data(), value.size());
        value = std::string_view(next, value.size());
        next += value.size();
    });
    // Has to wait until the copying is done, because the views may have pointed into the buffer
    // this replaces.
    tables.values = std::move(kept);
    // Their text is in the buffer now.
    tables.composedTexts.reset();
}

}  // namespace sheetforge
