// The export data reader: loads the export document, checks its root and
// walks the structure of the run's object kind into the record tables
// (modRecords). It has no fields of its own.
//
//     clsXMLPars reader;
//     std::unique_ptr<XmlDocument> doc;
//     if (reader.LoadCurrentXML(doc, "/data/export.xml")) reader.MainXStruct(*doc);
//
// Every procedure traps its own runtime errors: it logs one error entry with
// the source "Sheetforge:clsXMLPars[<procedure>]" and returns its fallback
// (False, nothing, -1 for an upper bound); what it had written stays.
// Malformed structure is no runtime error: it is reported as a raw log line
// and the malformed part is skipped.
#pragma once

#include "StringTable.hpp"
#include "XmlDocument.hpp"
#include "modRecords.hpp"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sheetforge {

class clsXMLPars {
public:
    // ---- Loading and root dispatch ----

    // Replaces oDoc with a new document loaded from sXFullPath; logs a parse
    // error (path, reason, line, column) and returns False when the file does
    // not parse.
    bool LoadCurrentXML(std::unique_ptr<XmlDocument>& oDoc, std::string_view sXFullPath);
    // The document element when it is named sRootName, else nothing.
    XmlNode GetRoot(const XmlDocument& oDoc, std::string_view sRootName);
    // Fills the record table of g_iObjectKind and sets g_lMainUBound.
    void MainXStruct(const XmlDocument& oDoc);
    // The nearest following sibling (of any node type) named sName, or nothing.
    XmlNode GetNextSiblingDefNode(const XmlNode& oNode, std::string_view sName);
    // The attribute's value; "" when the element has none. No trap: a node
    // that is no element raises to the caller.
    static std::string GetAttrText(const XmlNode& oElement, std::string_view sFieldName);
    // vOut = one value per row of tbl, read from the field named in column 1;
    // vOut stays untouched when tbl is Empty.
    void FillXAttr2(const XmlNode& oElement, StringArray& vOut, const StringTable& tbl);

    // ---- Items ----

    void FillXItemStruct(const XmlNode& oTop);
    void FillItemOfObjItem(const XmlNode& oItem, long lIdx, long lLevel);
    void FillItemStruct(const XmlNode& oItem, tObjCap& cap);
    void FillAddAttrOfObjItem(const XmlNode& oItem, long lIdx);

    // ---- Part-list line, manufacturers and vendors ----

    // Local alternates and grouped designators of the structure line oLine
    // (the parent of the item element) into entry lIdx.
    void FillLAIAndRefDes(const XmlNode& oLine, long lIdx);
    // Manufacturers with their vendors, iVndState and the item's own vendors;
    // returns the manufacturers' upper bound.
    long FillMNFArray(const XmlNode& oItem, long lIdx);
    long FillVNDOfMNF(const XmlNode& oItem, long lIdx, long lMnf);
    // The vendor relations without a second child node: the item's own.
    long FillVNDOfItem(const XmlNode& oItem, long lIdx);
    // 0 + f = f; 1 and 2 mixed = 3; otherwise unchanged.
    static void MergeVndState(long& iState, long iFlag);

    // ---- Documents and folders ----

    void FillXDocStruct(const XmlNode& oTop);
    void FillXFoldStruct(const XmlNode& oTop);
    void FillDocOfObjDoc(const XmlNode& oDocElem, long lIdx, long lLevel);
    void FillFoldOfObjFolder(const XmlNode& oFolder, long lIdx, long lLevel);
    void FillDocStruct(const XmlNode& oDocElem, tDocCap& cap);
    void FillFoldStruct(const XmlNode& oFolder, tObjCap& cap);
    void FillAddAttrOfObjDoc(const XmlNode& oDocElem, long lIdx);
    void FillAddAttrOfObjFold(const XmlNode& oFolder, long lIdx);

    // ---- Related-object link arrays: each returns the relation's upper bound ----

    long FillDocArrayForItem(const XmlNode& oNode, long lIdx);
    long FillFolderArrayForItem(const XmlNode& oNode, long lIdx);
    long FillItemArrayForDoc(const XmlNode& oNode, long lIdx);
    long FillFolderArrayForDoc(const XmlNode& oNode, long lIdx);
    long FillDocArrayForDoc(const XmlNode& oNode, long lIdx);
    long FillItemArrayForFold(const XmlNode& oNode, long lIdx);
    long FillDocArrayForFold(const XmlNode& oNode, long lIdx);
    long FillFolderArrayForFolder(const XmlNode& oNode, long lIdx);

private:
    // The children of a structure line that FillLAIAndRefDes reads.
    struct LineChildren {
        XmlNode oLine;
        std::vector<XmlNode> alternates;
        std::vector<XmlNode> designators;
    };
    static LineChildren ScanLine(const XmlNode& oLine);
    // The root element stands in as the structure line of every top item;
    // during an item walk its children are scanned once, not once per top
    // item (which would make a large collection quadratic).
    std::optional<LineChildren> m_topLine;
    // The export text's size: how far the walk has got is told by where the
    // current object lies in it.
    std::size_t m_lSourceSize = 0;

    // What the item, document and folder walks differ in.
    template <class Rec>
    struct StructureKind {
        std::vector<Rec>& table;
        std::string_view sObjName;   // the object element
        std::string_view sLineName;  // the structure line element
        std::string_view sMsgOfKind;
        std::string_view sCapFld1;
        void (clsXMLPars::*fillEntry)(const XmlNode&, long, long);
    };
    template <class Rec>
    void WalkStructure(const XmlNode& oTop, const StructureKind<Rec>& kind);

    // The shared logic of the eight link procedures.
    template <class Rec, class GetArray>
    long FillLinkArray(const XmlNode& oNode, std::string_view sLinkName, std::string_view sObjName,
                       void (clsXMLPars::*fillSummary)(const XmlNode&, Rec&), GetArray&& getArray);

    // Caption and attributes of one vendor relation and its vendor object.
    void ReadVendor(const XmlNode& oRelation, tObjCap& vnd);
};

// The children of oParent that are elements named sName, in document order.
std::vector<XmlNode> ChildElements(const XmlNode& oParent, std::string_view sName);

}  // namespace sheetforge
