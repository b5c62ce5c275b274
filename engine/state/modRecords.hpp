// The record types the export data reader fills and the workbook writer
// reads: items, documents and folders (the tables: RunState's records).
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
struct tObjCap {
    std::string sCapA;  // caption field 1
    std::string sCapB;  // items, folders: field 3; vendors: field 2
    std::string sCapC;  // items, folders: field 2; vendors: field 3
    StringArray vAttr;  // one value per row of the kind's label table
};

// One dataset (file) of a document.
struct tFileRec {
    std::string sFileName;
    StringArray vAttr;
};

// Caption, attributes and files of a document.
struct tDocCap {
    std::string sCapA;  // field 1
    std::string sCapB;  // field 3
    std::string sCapC;  // field 2
    StringArray vAttr;
    std::vector<tFileRec> arrFiles;
    long lFileUB = -1;
};

// One manufacturer of an item, with its vendors.
struct tMnfRec {
    std::string sCapA;  // field 1, from the manufacturer object
    std::string sCapB;  // field 2, from the manufacturer object
    std::string sCapC;  // field 3, from the relation: the manufacturer key
    StringArray vAttr;
    std::vector<tObjCap> arrVnd;
    long lVndUB = -1;
};

// Count fields start at -1 rather than 0: an entry whose filling stopped
// early then claims no elements it does not hold.
struct tItemRec {
    long lLevel = 0;
    tObjCap tCap;
    std::string sMainFld5;
    std::string sMainFld3;
    std::string sRefDes;
    StringArray vAddAttr;
    std::vector<tObjCap> arrLAI;
    long lLAIUB = -1;
    std::vector<tMnfRec> arrMnf;
    long lMnfUB = -1;
    long iVndState = 0;  // 0 no manufacturer, 1 none with vendors, 2 all, 3 mixed
    std::vector<tObjCap> arrVnd;
    long lVndUB = -1;
    std::vector<tDocCap> arrDocs;
    long lDocUB = -1;
    std::vector<tObjCap> arrFolders;
    long lFolderUB = -1;
    std::string sChildren;  // direct children's indices, each followed by "!"
};

struct tDocRec {
    long lLevel = 0;
    tDocCap tCap;
    std::string sMainFld5;
    std::string sMainFld6;
    StringArray vAddAttr;
    std::vector<tObjCap> arrItems;
    long lItemUB = -1;
    std::vector<tObjCap> arrFolders;
    long lFolderUB = -1;
    std::vector<tDocCap> arrDocs;
    long lDocUB = -1;
    std::string sChildren;
};

struct tFolderRec {
    long lLevel = 0;
    tObjCap tCap;
    std::string sMainFld5;
    StringArray vAddAttr;
    std::vector<tObjCap> arrItems;
    long lItemUB = -1;
    std::vector<tDocCap> arrDocs;
    long lDocUB = -1;
    std::vector<tObjCap> arrFolders;
    long lFolderUB = -1;
    std::string sChildren;
};

}  // namespace sheetforge
