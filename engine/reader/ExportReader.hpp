// The export data reader: loads the export document, checks its root and
// walks the structure of the setup's object kind into record tables, which
// it returns. It reads by the run's setup alone and keeps nothing of one
// read for the next.
//
//     ExportReader reader(setup);
//     std::unique_ptr<XmlDocument> doc;
//     if (reader.LoadDocument(doc, "/data/export.xml")) records = reader.ReadRecords(*doc);
//
// Every procedure traps its own runtime errors: it logs one error entry with
// the source "Sheetforge:clsXMLPars[<procedure>]" and returns its fallback
// (False or nothing); what it had written stays, but a list of related
// objects is stored whole or not at all.
// Malformed structure is no runtime error: it is reported as a raw log line
// and the malformed part is skipped.
#pragma once

#include "DispatchObject.hpp"
#include "StringTable.hpp"
#include "XmlDocument.hpp"
#include "Records.hpp"
#include "RunSetup.hpp"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sheetforge {

class ExportReader {
public:
    // The grouping component the designators of a structure line are
    // grouped by.
    static constexpr std::string_view kGroupingProgId = "Quillon.IclsGroup";

    // setup must outlive the reader.
    explicit ExportReader(const RunSetup& setup);

    // ---- Loading and root dispatch ----

    // Replaces doc with a new document loaded from exportPath; logs a parse
    // error (path, reason, line, column) and returns False when the file does
    // not parse.
    bool LoadDocument(std::unique_ptr<XmlDocument>& doc, std::string_view exportPath);
    // The document element when it is named rootName, else nothing.
    XmlNode GetRoot(const XmlDocument& doc, std::string_view rootName);
    // The record table of the setup's object kind; empty when no top object
    // was read or the walk stopped at an error. Its values are its own.
    RecordTables ReadRecords(const XmlDocument& doc);
    // The same, its values still views into the document's text: they are
    // kept (KeepValuesInTables) before that text goes.
    RecordTables ReadRecordsInDocument(const XmlDocument& doc);
    // The same, freeing each structure line's nodes (and a collection's top
    // objects) once the walk has left them, so that the records take the
    // tree's memory as they grow instead of standing beside it: the document
    // keeps its root, the top object and whatever the walk did not read. A
    // document whose views do not outlive its nodes is walked as above.
    RecordTables ReadRecordsFreeingNodes(XmlDocument& doc);
    // The tables the procedures below fill: ReadRecords starts them empty
    // and hands them over when it ends.
    RecordTables& Records() { return m_records; }
    // The nearest following sibling (of any node type) named name, or nothing.
    XmlNode NextSiblingNamed(const XmlNode& node, std::string_view name);
    // The attribute's value, a view into the document's text; "" when the
    // element has none. No trap: a node that is no element raises to the
    // caller.
    static std::string_view AttributeText(const XmlNode& element, std::string_view fieldName);
    // out = one value per row of tbl, read from the field named in column 1;
    // out stays untouched when tbl is Empty.
    void ReadAttributes(const XmlNode& element, std::vector<std::string_view>& out, const StringTable& tbl);

    // ---- Items ----

    void ReadItemStructure(const XmlNode& top);
    void ReadItemEntry(const XmlNode& item, long index, long level);
    void ReadItemCaption(const XmlNode& item, ObjectCaption& cap);
    void ReadItemAdditionalAttributes(const XmlNode& item, long index);

    // ---- Part-list line, manufacturers and vendors ----

    // Local alternates and grouped designators of the structure line line
    // (the parent of the item element) into entry index.
    void ReadAlternatesAndDesignators(const XmlNode& line, long index);
    // Manufacturers with their vendors, the vendor state and the item's own
    // vendors.
    void ReadManufacturers(const XmlNode& item, long index);
    // The vendor relations whose key field holds the manufacturer's key.
    void ReadManufacturerVendors(const XmlNode& item, ManufacturerRecord& mnf);
    // The vendor relations without a second child node: the item's own.
    void ReadItemVendors(const XmlNode& item, long index);
    // 0 + f = f; 1 and 2 mixed = 3; otherwise unchanged.
    static void MergeVendorState(long& state, long flag);

    // ---- Documents and folders ----

    void ReadDocumentStructure(const XmlNode& top);
    void ReadFolderStructure(const XmlNode& top);
    void ReadDocumentEntry(const XmlNode& documentElement, long index, long level);
    void ReadFolderEntry(const XmlNode& folder, long index, long level);
    void ReadDocumentCaption(const XmlNode& documentElement, DocumentCaption& cap);
    void ReadFolderCaption(const XmlNode& folder, ObjectCaption& cap);
    void ReadDocumentAdditionalAttributes(const XmlNode& documentElement, long index);
    void ReadFolderAdditionalAttributes(const XmlNode& folder, long index);

    // ---- Related-object link lists: each replaces the list of entry index ----

    void ReadItemDocuments(const XmlNode& node, long index);
    void ReadItemFolders(const XmlNode& node, long index);
    void ReadDocumentItems(const XmlNode& node, long index);
    void ReadDocumentFolders(const XmlNode& node, long index);
    void ReadDocumentDocuments(const XmlNode& node, long index);
    void ReadFolderItems(const XmlNode& node, long index);
    void ReadFolderDocuments(const XmlNode& node, long index);
    void ReadFolderFolders(const XmlNode& node, long index);

private:
    // The children of a structure line that ReadAlternatesAndDesignators reads.
    struct LineChildren {
        XmlNode line;
        std::vector<XmlNode> alternates;
        std::vector<XmlNode> designators;
    };
    // Fills children with those of line, reusing their lists' storage.
    void ScanLine(const XmlNode& line, LineChildren& children) const;
    // The root element stands in as the structure line of every top item;
    // during an item walk its children are scanned once, not once per top
    // item (which would make a large collection quadratic).
    std::optional<LineChildren> m_topLine;
    LineChildren m_line;  // the last other line scanned

    // A list of nodes lent for one procedure's use and given back when it
    // ends, so that listing an element's children allocates nothing once
    // the walk is under way; a list lent during another's use is another.
    class LentNodes {
    public:
        explicit LentNodes(ExportReader& reader);
        ~LentNodes();
        LentNodes(const LentNodes&) = delete;
        LentNodes& operator=(const LentNodes&) = delete;
        std::vector<XmlNode> nodes;

    private:
        std::vector<std::vector<XmlNode>>& m_spare;
    };
    std::vector<std::vector<XmlNode>> m_spareNodeLists;
    // The grouping component of one read, created at the first line with
    // designators (again after a failed creation): the grouping keeps no
    // state between calls, and a creation per line costs a library look-up.
    automation::ObjectPtr m_grouper;
    const RunSetup& m_setup;
    RecordTables m_records;
    // The export text's size: how far the walk has got is told by where the
    // current object lies in it.
    std::size_t m_sourceSize = 0;

    // What the item, document and folder walks differ in.
    template <class Rec>
    struct StructureKind {
        std::vector<Rec>& table;
        std::string_view objName;   // the object element
        std::string_view lineName;  // the structure line element
        std::string_view messageOfKind;
        std::string_view captionField1;
        void (ExportReader::*fillEntry)(const XmlNode&, long, long);
    };
    template <class Rec>
    void WalkStructure(const XmlNode& top, const StructureKind<Rec>& kind);
    // What the walk has left for good: freed when reading frees the nodes.
    void Finished(const XmlNode& element);
    XmlDocument* m_freedDocument = nullptr;  // set by ReadRecordsFreeingNodes alone

    // The shared logic of the eight link procedures.
    template <class Rec, class GetArray>
    void ReadLinks(const XmlNode& node, std::string_view linkName, std::string_view objName,
                   void (ExportReader::*fillSummary)(const XmlNode&, Rec&), GetArray&& getArray);

    // The field names of a label table's rows (column 1), with the rows of
    // each first byte, gathered once per table and read (ReadRecords starts
    // and ends with none).
    struct TableFields {
        std::vector<std::string_view> names;
        std::array<std::vector<std::size_t>, 256> rowsByFirstByte;
    };
    const TableFields& FieldsOf(const StringTable& table);
    std::vector<std::pair<const StringTable*, std::unique_ptr<TableFields>>> m_tableFields;

    // A vendor relation of an item, with what tells whose vendor it is.
    struct VendorRelation {
        XmlNode relation;
        std::optional<std::string_view> key;  // the manufacturer key field, when it has one
        bool own;                             // no second child node: the item's own vendor
    };
    // The item's vendor relations. ReadManufacturers keeps those of its item
    // for all the item's manufacturers and its own vendors, instead of a
    // scan of the item's children per manufacturer.
    const std::vector<VendorRelation>& VendorRelationsOf(const XmlNode& item);
    XmlNode m_vendorItem;  // whose relations m_vendorRelations keeps; nothing outside ReadManufacturers
    std::vector<VendorRelation> m_vendorRelations;

    // Caption and attributes of the vendor relations that take accepts, and
    // of their vendor objects.
    template <class Takes>
    std::vector<VendorRecord> ReadVendors(const std::vector<VendorRelation>& relations, Takes&& take);
    void ReadVendor(const XmlNode& relation, VendorRecord& vnd);
};

// found = the children of parent that are elements named name, in document
// order.
void ChildElements(const XmlNode& parent, std::string_view name, std::vector<XmlNode>& found);

}  // namespace sheetforge
