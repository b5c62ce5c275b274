// ExportReader: item entries, their structure line (local alternates and
// grouped reference designators), manufacturers and vendors.
#include "ExportReader.hpp"

#include "DispatchObject.hpp"
#include "TextCut.hpp"
#include "Trap.hpp"

#include <algorithm>

namespace sheetforge {
namespace {

constexpr std::string_view kSource = "clsXMLPars";

// A vendor relation with a second child node belongs to a manufacturer.
bool HasSecondChild(const XmlNode& relation) {
    // A child node of any type counts, not just an element. A relation without any child has no
    // second one either, so it too is taken as the item's own vendor.
    XmlNode first = relation.FirstChild();
    return first && first.NextSibling();
}

// Identifier and name from the relation's object (its first child node), the
// part number from the relation itself; a relation without the object keeps
// an empty identifier and name.
template <class Record>
void ReadRelationCaption(const XmlNode& relation, Record& record, std::string_view identifierField,
                         std::string_view nameField, std::string_view partNumberField) {
    // The object is the first child node whatever its name. AttributeText raises when that node is
    // no element, which ends the list being built by the caller.
    if (relation.HasChildNodes()) {
        const XmlNode object = relation.FirstChild();
        record.identifier = ExportReader::AttributeText(object, identifierField);
        record.name = ExportReader::AttributeText(object, nameField);
    }
    record.partNumber = ExportReader::AttributeText(relation, partNumberField);
}

}  // namespace

// ---- Item entries ----

void ExportReader::ReadItemEntry(const XmlNode& item, long index, long level) {
    // The order of the calls matters in one place: the designators must be in the entry before the
    // additional attributes are read, because a REF_DES_DEF row copies them. The other parts do
    // not depend on each other, and as each traps its own errors, one that fails leaves the rest
    // to be read.
    Trap(kSource, "FillItemOfObjItem", [&] {
        ItemRecord& rec = At(m_records.items, index);
        // The two main fields belong to the structure line, the item's parent element, and not to
        // the item: the same item may stand under several lines with different values.
        const XmlNode lineNode = item.ParentNode();
        // Entry 0 has no structure line above it.
        if (index >= 1) {
            rec.mainField5 = AttributeText(lineNode, m_setup.fields.itemMainField5);
            rec.mainField3 = AttributeText(lineNode, m_setup.fields.itemMainField3);
        }
        rec.level = level;
        ReadItemCaption(item, rec.caption);
        ReadAlternatesAndDesignators(lineNode, index);
        if (!m_setup.captions.additionalFields.IsEmpty()) ReadItemAdditionalAttributes(item, index);
        ReadManufacturers(item, index);
        ReadItemDocuments(item, index);
        ReadItemFolders(item, index);
    });
}

void ExportReader::ReadItemCaption(const XmlNode& item, ObjectCaption& cap) {
    Trap(kSource, "FillItemStruct", [&] {
        cap.identifier = AttributeText(item, m_setup.fields.itemCaptionField1);
        cap.name = AttributeText(item, m_setup.fields.itemCaptionField3);
        cap.revision = AttributeText(item, m_setup.fields.itemCaptionField2);
        ReadAttributes(item, cap.attributes, m_setup.labels.itemAttributes);
    });
}

// Each row of the table names its field in column 0 and the owner of that field in column 2, and
// the owner decides which element is asked. Value i belongs to row i. A row with another owner, or
// an ITEM_PS_DEF row for entry 0, keeps "" at its place. The caller has made sure that the table
// has rows.
void ExportReader::ReadItemAdditionalAttributes(const XmlNode& item, long index) {
    Trap(kSource, "FillAddAttrOfObjItem", [&] {
        ItemRecord& rec = At(m_records.items, index);
        const long last = m_setup.captions.additionalFields.UBound();
        std::vector<std::string_view>& values = rec.additionalAttributes;
        values.assign(static_cast<std::size_t>(last + 1), std::string_view());
        for (long i = 0; i <= last; ++i) {
            const std::string& field = m_setup.captions.additionalFields.At(i, 0);
            const std::string& owner = m_setup.captions.additionalFields.At(i, 2);
            std::string_view& value = values[static_cast<std::size_t>(i)];
            if (owner == "ITEM")
                value = AttributeText(item, field);
            else if (owner == "ITEM_PS_DEF") {
                if (index > 0) value = AttributeText(item.ParentNode(), field);
            } else if (owner == "REF_DES_DEF")
                value = rec.designators;
        }
    });
}

// ---- Structure line: local alternates and reference designators ----

void ExportReader::ScanLine(const XmlNode& lineNode, LineChildren& children) const {
    // The node is kept along with its children so that a caller can tell whose children these are,
    // as is done with m_topLine. Clearing the lists keeps their storage for the next line.
    children.line = lineNode;
    children.alternates.clear();
    children.designators.clear();
    // Every line of the walk is scanned: straight over the parsed nodes.
    for (pugi::xml_node child = XmlNodeAccess::Raw(lineNode.FirstChild()); IsSome(child);
         child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        const char* name = child.name();
        if (IsNamed(name, m_setup.names.localAlternate)) children.alternates.push_back(XmlNodeAccess::Of(child));
        if (IsNamed(name, m_setup.names.referenceDesignator)) children.designators.push_back(XmlNodeAccess::Of(child));
    }
}

void ExportReader::ReadAlternatesAndDesignators(const XmlNode& lineNode, long index) {
    Trap(kSource, "FillLAIAndRefDes", [&] {
        ItemRecord& rec = At(m_records.items, index);
        // When many top items share the root as their line, its children come from the one scan in
        // m_topLine. For other lines m_line is overwritten at each call, so the reference taken
        // below holds until the next scan and must not be kept.
        const bool topLine = m_topLine && m_topLine->line == lineNode;
        if (!topLine) ScanLine(lineNode, m_line);
        const LineChildren& line = topLine ? *m_topLine : m_line;

        // The alternates are stored before the grouping component is touched, so an error in
        // creating or calling it costs the entry its designators but not its alternates.
        rec.alternates.reserve(line.alternates.size());
        for (const XmlNode& alternate : line.alternates)
            rec.alternates.push_back(AttributeText(alternate, m_setup.fields.alternateListField1));

        // This leaves the lambda alone, and it comes before the component is created, so an export
        // without designators never needs it to be installed.
        if (line.designators.empty()) return;
        if (!m_grouper) m_grouper = automation::CreateObject(kGroupingProgId);
        automation::VariantArray refDesList;
        refDesList.reserve(line.designators.size());
        for (const XmlNode& refDesNode : line.designators)
            refDesList.emplace_back(AttributeText(refDesNode, m_setup.names.designationKeyField));
        automation::Variant args[] = {automation::Variant(std::move(refDesList))};
        const automation::Variant grouped = m_grouper->Invoke("Group", args);
        // A result that is no array leaves the entry's designators as they were, without a log
        // line.
        if (!grouped.IsArray()) return;
        // Each group is followed by a comma, so the groups R1-R3 and C4 join to "R1-R3,C4,", and
        // the cut is made at the last comma. The text is built here and lies nowhere in the
        // document, so the records must keep it: the designators are a view and would otherwise
        // outlive their characters.
        std::string joined;
        for (const automation::Variant& entry : grouped.AsArray()) joined.append(entry.AsString()).append(",");
        rec.designators = m_records.Keep(CutAtLast(joined, ",", false, false));
    });
}

// ---- Manufacturers and vendors ----

// Each list below is built aside and stored whole: a list whose reading
// stopped at an error stays empty rather than holding part of its elements.

void ExportReader::ReadManufacturers(const XmlNode& item, long index) {
    Trap(kSource, "FillMNFArray", [&] {
        ItemRecord& rec = At(m_records.items, index);
        // The relations are scanned before the item is marked as theirs. Were it marked first, an
        // error halfway through the scan would leave a partial list that passes for the item's
        // full one.
        VendorRelationsOf(item);
        m_vendorItem = item;
        struct KeptRelations {
            XmlNode& item;
            // The mark is taken back however the block is left, by its end or by an error, so a
            // later call from outside scans afresh instead of using relations of an earlier item.
            ~KeptRelations() { item = XmlNode(); }
        } kept{m_vendorItem};
        long state = 0;
        LentNodes lent(*this);
        const std::vector<XmlNode>& relations = lent.nodes;
        ChildElements(item, m_setup.names.itemManufacturer, lent.nodes);
        std::vector<ManufacturerRecord> manufacturers(relations.size());
        for (std::size_t i = 0; i < relations.size(); ++i) {
            const XmlNode& relation = relations[i];
            ManufacturerRecord& mnf = manufacturers[i];
            ReadRelationCaption(relation, mnf, m_setup.fields.manufacturerCaptionField1,
                                m_setup.fields.manufacturerCaptionField2, m_setup.fields.manufacturerCaptionField3);
            ReadAttributes(relation, mnf.attributes, m_setup.labels.manufacturerAttributes);
            // This must follow the caption, which reads the part number that the vendors' key
            // field is compared with.
            ReadManufacturerVendors(item, mnf);
            // A manufacturer without vendors counts as 1, one with vendors as 2. For three
            // manufacturers with, without and with vendors the state runs 0, 2, 3, 3; an item
            // without manufacturers keeps 0.
            MergeVendorState(state, mnf.vendors.empty() ? 1 : 2);
        }
        rec.manufacturers = std::move(manufacturers);
        rec.vendorState = state;
        // The item's own vendors are read while the relations are still kept, which saves another
        // scan of the item's children.
        ReadItemVendors(item, index);
    });
}

void ExportReader::ReadManufacturerVendors(const XmlNode& item, ManufacturerRecord& mnf) {
    Trap(kSource, "FillVNDOfMNF", [&] {
        // A literal comparison: no character of the key can change what matches.
        // Like an attribute test, a relation without the key field matches nothing.
        mnf.vendors = ReadVendors(VendorRelationsOf(item), [&](const VendorRelation& relation) {
            return relation.key && *relation.key == mnf.partNumber;
        });
    });
}

void ExportReader::ReadItemVendors(const XmlNode& item, long index) {
    Trap(kSource, "FillVNDOfItem", [&] {
        ItemRecord& rec = At(m_records.items, index);
        rec.vendors = ReadVendors(VendorRelationsOf(item), [](const VendorRelation& relation) { return relation.own; });
    });
}

// The returned list is a member that the next scan overwrites. Outside ReadManufacturers no item
// is marked, so each call scans; inside it the calls for its item get the list already gathered.
const std::vector<ExportReader::VendorRelation>& ExportReader::VendorRelationsOf(const XmlNode& item) {
    if (m_vendorItem && m_vendorItem == item) return m_vendorRelations;
    m_vendorRelations.clear();
    item.ForEachChildElement(m_setup.names.itemVendorManufacturer, [&](const XmlNode& relation) {
        m_vendorRelations.push_back(
            {relation, relation.GetAttribute(m_setup.names.manufacturerVendorKeyField), !HasSecondChild(relation)});
    });
    return m_vendorRelations;
}

// The relations are counted first and then read into a list of just that size. take is therefore
// asked twice about each relation and must answer the same both times, or the iterator would run
// past the end.
template <class Takes>
std::vector<VendorRecord> ExportReader::ReadVendors(const std::vector<VendorRelation>& relations, Takes&& take) {
    std::vector<VendorRecord> vendors(
        static_cast<std::size_t>(std::count_if(relations.begin(), relations.end(), take)));
    auto vendor = vendors.begin();
    for (const VendorRelation& relation : relations)
        if (take(relation)) ReadVendor(relation.relation, *vendor++);
    return vendors;
}

// There is no trap here: an error goes up to the procedure that asked for the list, which then
// stores none of it.
void ExportReader::ReadVendor(const XmlNode& relation, VendorRecord& vnd) {
    ReadRelationCaption(relation, vnd, m_setup.fields.vendorCaptionField1, m_setup.fields.vendorCaptionField2,
                        m_setup.fields.vendorCaptionField3);
    ReadAttributes(relation, vnd.attributes, m_setup.labels.vendorAttributes);
}

// State 3 is final, as neither branch changes it any more, and a flag equal to the state changes
// nothing. The result thus does not depend on the order of the manufacturers.
void ExportReader::MergeVendorState(long& state, long flag) {
    if (state == 0)
        state = flag;
    else if ((state == 1 && flag > 1) || (state == 2 && flag == 1))
        state = 3;
}

}  // namespace sheetforge
