// ExportReader: item entries, their structure line (local alternates and
// grouped reference designators), manufacturers and vendors.
#include "ExportReader.hpp"

#include "DispatchObject.hpp"
#include "TextCut.hpp"
#include "Trap.hpp"

namespace sheetforge {
namespace {

constexpr std::string_view kSource = "clsXMLPars";

// A vendor relation with a second child node belongs to a manufacturer.
bool HasSecondChild(const XmlNode& relation) {
    XmlNode first = relation.FirstChild();
    return first && first.NextSibling();
}

}  // namespace

// ---- Item entries ----

void ExportReader::ReadItemEntry(const XmlNode& item, long index, long level) {
    Trap(kSource, "FillItemOfObjItem", [&] {
        ItemRecord& rec = At(m_records.items, index);
        const XmlNode lineNode = item.ParentNode();
        // Entry 0 has no structure line above it.
        if (index >= 1) {
            rec.mainField5 = AttributeText(lineNode, m_setup.fields.itemMainField5);
            rec.mainField3 = AttributeText(lineNode, m_setup.fields.itemMainField3);
        }
        rec.level = level;
        ReadItemCaption(item, rec.caption);
        rec.alternateUpperBound = -1;
        ReadAlternatesAndDesignators(lineNode, index);
        if (!m_setup.captions.additionalFields.IsEmpty()) ReadItemAdditionalAttributes(item, index);
        rec.manufacturerUpperBound = ReadManufacturers(item, index);
        rec.documentUpperBound = ReadItemDocuments(item, index);
        rec.folderUpperBound = ReadItemFolders(item, index);
    });
}

void ExportReader::ReadItemCaption(const XmlNode& item, ObjectCaption& cap) {
    Trap(kSource, "FillItemStruct", [&] {
        cap.captionA = AttributeText(item, m_setup.fields.itemCaptionField1);
        cap.captionB = AttributeText(item, m_setup.fields.itemCaptionField3);
        cap.captionC = AttributeText(item, m_setup.fields.itemCaptionField2);
        ReadAttributes(item, cap.attributes, m_setup.labels.itemAttributes);
    });
}

void ExportReader::ReadItemAdditionalAttributes(const XmlNode& item, long index) {
    Trap(kSource, "FillAddAttrOfObjItem", [&] {
        ItemRecord& rec = At(m_records.items, index);
        const long last = m_setup.captions.additionalFields.UBound();
        std::vector<std::string>& values = rec.additionalAttributes.emplace(static_cast<std::size_t>(last + 1));
        for (long i = 0; i <= last; ++i) {
            const std::string& field = m_setup.captions.additionalFields.At(i, 0);
            const std::string& owner = m_setup.captions.additionalFields.At(i, 2);
            std::string& value = values[static_cast<std::size_t>(i)];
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

ExportReader::LineChildren ExportReader::ScanLine(const XmlNode& lineNode) const {
    LineChildren children{lineNode, {}, {}};
    for (XmlNode child = lineNode.FirstChild(); child; child = child.NextSibling()) {
        if (!child.IsElement()) continue;
        const std::string_view name = child.NodeName();
        if (name == m_setup.names.localAlternate) children.alternates.push_back(child);
        if (name == m_setup.names.referenceDesignator) children.designators.push_back(child);
    }
    return children;
}

void ExportReader::ReadAlternatesAndDesignators(const XmlNode& lineNode, long index) {
    Trap(kSource, "FillLAIAndRefDes", [&] {
        ItemRecord& rec = At(m_records.items, index);
        std::optional<LineChildren> scanned;
        const LineChildren& line =
            m_topLine && m_topLine->line == lineNode ? *m_topLine : scanned.emplace(ScanLine(lineNode));

        if (!line.alternates.empty()) {
            rec.alternates.assign(line.alternates.size(), ObjectCaption{});
            for (std::size_t i = 0; i < line.alternates.size(); ++i)
                rec.alternates[i].captionA = AttributeText(line.alternates[i], m_setup.fields.alternateListField1);
            rec.alternateUpperBound = static_cast<long>(line.alternates.size()) - 1;
        }

        if (line.designators.empty()) return;
        automation::ObjectPtr group = automation::CreateObject(kGroupingProgId);
        automation::VariantArray refDesList;
        refDesList.reserve(line.designators.size());
        for (const XmlNode& refDesNode : line.designators)
            refDesList.emplace_back(AttributeText(refDesNode, m_setup.names.designationKeyField));
        automation::Variant args[] = {automation::Variant(std::move(refDesList))};
        const automation::Variant grouped = group->Invoke("Group", args);
        if (!grouped.IsArray()) return;
        std::string joined;
        for (const automation::Variant& entry : grouped.AsArray()) joined.append(entry.AsString()).append(",");
        rec.designators = CutAtLast(joined, ",", false, false);
    });
}

// ---- Manufacturers and vendors ----

long ExportReader::ReadManufacturers(const XmlNode& item, long index) {
    return Trap(kSource, "FillMNFArray", -1L, [&] {
        ItemRecord& rec = At(m_records.items, index);
        long state = 0;
        const std::vector<XmlNode> relations = ChildElements(item, m_setup.names.itemManufacturer);
        const long n = static_cast<long>(relations.size()) - 1;
        if (n >= 0) {
            rec.manufacturers.assign(relations.size(), ManufacturerRecord{});
            for (long i = 0; i <= n; ++i) {
                const XmlNode& relation = relations[static_cast<std::size_t>(i)];
                ManufacturerRecord& mnf = rec.manufacturers[static_cast<std::size_t>(i)];
                if (relation.HasChildNodes()) {
                    const XmlNode maker = relation.FirstChild();
                    mnf.captionA = AttributeText(maker, m_setup.fields.manufacturerCaptionField1);
                    mnf.captionB = AttributeText(maker, m_setup.fields.manufacturerCaptionField2);
                }
                mnf.captionC = AttributeText(relation, m_setup.fields.manufacturerCaptionField3);
                ReadAttributes(relation, mnf.attributes, m_setup.labels.manufacturerAttributes);
                mnf.vendorUpperBound = ReadManufacturerVendors(item, index, i);
                MergeVendorState(state, mnf.vendorUpperBound >= 0 ? 2 : 1);
            }
        }
        rec.vendorState = state;
        rec.vendorUpperBound = ReadItemVendors(item, index);
        return n;
    });
}

long ExportReader::ReadManufacturerVendors(const XmlNode& item, long index, long manufacturer) {
    return Trap(kSource, "FillVNDOfMNF", -1L, [&] {
        ManufacturerRecord& mnf = At(At(m_records.items, index).manufacturers, manufacturer);
        // A literal comparison: no character of the key can change what matches.
        // Like an attribute test, a relation without the key field matches nothing.
        std::vector<XmlNode> tied;
        item.ForEachChildElement(m_setup.names.itemVendorManufacturer, [&](const XmlNode& relation) {
            std::optional<std::string_view> key = relation.GetAttribute(m_setup.names.manufacturerVendorKeyField);
            if (key && *key == mnf.captionC) tied.push_back(relation);
        });
        const long n = static_cast<long>(tied.size()) - 1;
        if (n >= 0) {
            mnf.vendors.assign(tied.size(), ObjectCaption{});
            for (std::size_t i = 0; i < tied.size(); ++i) ReadVendor(tied[i], mnf.vendors[i]);
        }
        return n;
    });
}

long ExportReader::ReadItemVendors(const XmlNode& item, long index) {
    return Trap(kSource, "FillVNDOfItem", -1L, [&] {
        ItemRecord& rec = At(m_records.items, index);
        // Sized by the relations taken, so an inconsistent document neither
        // overflows the list nor leaves counted elements that were never read.
        std::vector<XmlNode> own;
        item.ForEachChildElement(m_setup.names.itemVendorManufacturer, [&](const XmlNode& relation) {
            if (!HasSecondChild(relation)) own.push_back(relation);
        });
        const long n = static_cast<long>(own.size()) - 1;
        if (n >= 0) {
            rec.vendors.assign(own.size(), ObjectCaption{});
            for (std::size_t i = 0; i < own.size(); ++i) ReadVendor(own[i], rec.vendors[i]);
        }
        return n;
    });
}

void ExportReader::ReadVendor(const XmlNode& relation, ObjectCaption& vnd) {
    // A relation without the vendor object keeps an empty identifier and name.
    if (relation.HasChildNodes()) {
        const XmlNode vendor = relation.FirstChild();
        vnd.captionA = AttributeText(vendor, m_setup.fields.vendorCaptionField1);
        vnd.captionB = AttributeText(vendor, m_setup.fields.vendorCaptionField2);
    }
    vnd.captionC = AttributeText(relation, m_setup.fields.vendorCaptionField3);
    ReadAttributes(relation, vnd.attributes, m_setup.labels.vendorAttributes);
}

void ExportReader::MergeVendorState(long& state, long flag) {
    if (state == 0)
        state = flag;
    else if ((state == 1 && flag > 1) || (state == 2 && flag == 1))
        state = 3;
}

}  // namespace sheetforge
