/*
 * Turns the label sections of the configuration into the field names and label tables of a run's
 * setup. Read runs ReadTables under a trap, and ReadTables works through the required sections in
 * order, stopping at the first that cannot be read, so after False the setup may be partly filled.
 * The object kind in the setup must be set beforehand, because it decides which main-panel,
 * manufacturer and vendor sections are required. The configuration's current node is shared state:
 * ReadFieldsAt and SectionProblem both move it. The reason for a failure collects in m_rejection.
 */
#include "LabelTableReader.hpp"

#include "OrderedEntries.hpp"
#include "RuntimeError.hpp"
#include "Trap.hpp"
#include "sheetforge.hpp"

namespace sheetforge {
namespace {

constexpr std::string_view kSource = "clsExportExcel";

// The file attributes ("DATASET") sit under DOCUMENT_LBL, not in a section of their own. A family
// not listed here yields an empty path. The views point at string literals, so they stay valid
// after the call.
std::string_view AttrListPath(std::string_view family) {
    if (family == "ITEM") return "PROPERTY_LBL/ITEM_LBL/ITEM_ATTR_LBL/ATTRIBUTE_LIST_LBL";
    if (family == "DOC") return "PROPERTY_LBL/DOCUMENT_LBL/DOC_ATTR_LBL/ATTRIBUTE_LIST_LBL";
    if (family == "DATASET") return "PROPERTY_LBL/DOCUMENT_LBL/FILE_ATTR_LBL/ATTRIBUTE_LIST_LBL";
    if (family == "FOLDER") return "PROPERTY_LBL/FOLDER_LBL/FOLDER_ATTR_LBL/ATTRIBUTE_LIST_LBL";
    if (family == "MNF") return "PROPERTY_LBL/MNF_LBL/MNF_ATTR_LBL/ATTRIBUTE_LIST_LBL";
    if (family == "VENDORS") return "PROPERTY_LBL/VND_LBL/VND_ATTR_LBL/ATTRIBUTE_LIST_LBL";
    return {};
}

}  // namespace

bool LabelTableReader::Read(RunSetup& setup) {
    m_rejection.clear();
    const bool complete = Trap(kSource, "FillAttrLabels", false, [&] { return ReadTables(setup); });
    // Reject and ReadLabelTable store their own sentence before returning False. An empty one here
    // means that a failure cut ReadTables short elsewhere, so the text has to come from Err.
    if (!complete && m_rejection.empty())
        m_rejection = "The configuration could not be read: " + automation::Err().Description + ".";
    return complete;
}

bool LabelTableReader::ReadTables(RunSetup& setup) {
    FieldNames& f = setup.fields;
    LabelTables& labels = setup.labels;
    if (!ReadFieldsAt("PROPERTY_LBL/ITEM_LBL/ITEM_CAP_LBL",
                      {{1, &f.itemCaptionField1}, {2, &f.itemCaptionField2}, {3, &f.itemCaptionField3}}) ||
        !ReadFieldsAt("PROPERTY_LBL/DOCUMENT_LBL/DOC_CAP_LBL",
                      {{1, &f.documentCaptionField1}, {2, &f.documentCaptionField2}, {3, &f.documentCaptionField3}}) ||
        !ReadFieldsAt("PROPERTY_LBL/FOLDER_LBL/FOLDER_CAP_LBL",
                      {{1, &f.folderCaptionField1}, {2, &f.folderCaptionField2}, {3, &f.folderCaptionField3}}))
        return false;

    // These four tables are required for every object kind. Each is built aside in ReadLabelTable,
    // so the one that fails keeps its earlier value while those before it are already replaced.
    if (!ReadLabelTable(labels.itemAttributes, "ITEM") || !ReadLabelTable(labels.documentAttributes, "DOC") ||
        !ReadLabelTable(labels.fileAttributes, "DATASET") || !ReadLabelTable(labels.folderAttributes, "FOLDER"))
        return false;

    std::string_view kindWord;
    switch (setup.objectKind) {
    case ObjectKind::Item:
        // The numbers are ORDER values of the entries, not positions: ORDER 5 goes to
        // itemMainField5 and ORDER 3 to itemMainField3. The alternate, manufacturer and vendor
        // sections are asked for in this case alone, so a document or folder run succeeds without
        // them.
        if (!ReadFieldsAt("MAIN_LBL/ITEM", {{5, &f.itemMainField5}, {3, &f.itemMainField3}}) ||
            !ReadFieldsAt("PROPERTY_LBL/PART_LIST_LBL/ALTERNATE_LIST_LBL", {{1, &f.alternateListField1}}) ||
            !ReadFieldsAt("PROPERTY_LBL/MNF_LBL/MNF_CAP_LBL", {{1, &f.manufacturerCaptionField1},
                                                               {2, &f.manufacturerCaptionField2},
                                                               {3, &f.manufacturerCaptionField3}}) ||
            !ReadFieldsAt("PROPERTY_LBL/VND_LBL/VND_CAP_LBL",
                          {{1, &f.vendorCaptionField1}, {2, &f.vendorCaptionField2}, {3, &f.vendorCaptionField3}}) ||
            !ReadLabelTable(labels.manufacturerAttributes, "MNF") ||
            !ReadLabelTable(labels.vendorAttributes, "VENDORS"))
            return false;
        kindWord = "ITEM";
        break;
    case ObjectKind::Document:
        if (!ReadFieldsAt("MAIN_LBL/DOC", {{5, &f.documentMainField5}, {6, &f.documentMainField6}})) return false;
        kindWord = "DOC";
        break;
    case ObjectKind::Folder:
        if (!ReadFieldsAt("MAIN_LBL/FOLDER", {{5, &f.folderMainField5}})) return false;
        kindWord = "FOLDER";
        break;
    default: break;
    }
    // The additional main-panel fields are optional: whatever happens
    // there, the labels are complete.
    ReadAdditionalFields(kindWord, setup.captions.additionalFields);
    return true;
}

bool LabelTableReader::ReadFieldsAt(std::string_view path,
                                    std::initializer_list<std::pair<long, std::string*>> fields) {
    // The lookups below read from the current node, so it has to be moved first. Only a failed
    // move rejects; what a lookup returns for an ORDER is stored unchecked.
    if (!m_configuration.SetCurNode(path)) return Reject(SectionProblem(path));
    for (auto [orderNumber, target] : fields) *target = m_configuration.GetFieldNameUseCurNodeByID(orderNumber, "");
    return true;
}

void LabelTableReader::ReadAdditionalFields(std::string_view kindWord, StringTable& additionalFields) {
    Trap(kSource, "GetAdditionalTags", [&] {
        long count = -1;
        OrderTable orderList;
        const XmlNodeList entries =
            m_configuration.GetOrderedAttrList("MAIN_ADD_LBL/" + std::string(kindWord), count, orderList);
        // count is the last index, not the number of entries: two entries give 1 and rows 0 and 1,
        // and -1 means none. That is why the loop includes count.
        if (count < 0) return;

        // Built aside, so that an entry without FIELD leaves no half table.
        StringTable tags(count, 3);
        for (long i = 0; i <= count; ++i) {
            const XmlNode entry = OrderedEntry(entries, orderList, i);
            // The field name goes into column 0 here but into column 1 in ReadLabelTable.
            // ConfiguredAttributes in MisnamingWarnings.cpp relies on both positions.
            tags.At(i, 0) = RequiredField(entry);
            tags.At(i, 1) = entry.Text();
            tags.At(i, 2) = m_configuration.GetAttrValue(entry, "OWNER");
        }
        additionalFields = std::move(tags);
    });
}

bool LabelTableReader::ReadLabelTable(StringTable& table, std::string_view family) {
    // Tells the two ways to fail apart, since the trap's result is False both for a list without
    // entries and for a failure while reading it.
    bool listed = true;
    const bool read = Trap(kSource, "FillAttrLabelArray", false, [&] {
        long count = -1;
        OrderTable orderList;
        const XmlNodeList entries = m_configuration.GetOrderedAttrList(AttrListPath(family), count, orderList);
        // The assignment's value is also the result, so this both marks the list as absent and
        // returns False.
        if (count < 0) return listed = false;

        StringTable labelsList(count, 2);
        for (long i = 0; i <= count; ++i) {
            const XmlNode entry = OrderedEntry(entries, orderList, i);
            labelsList.At(i, 0) = entry.Text();
            labelsList.At(i, 1) = RequiredField(entry);
        }
        table = std::move(labelsList);
        return true;
    });
    if (!read)
        m_rejection = listed ? "The section " + std::string(AttrListPath(family)) +
                                   " could not be read: " + automation::Err().Description + "."
                             : SectionProblem(AttrListPath(family));
    return read;
}

bool LabelTableReader::Reject(std::string detail) {
    m_rejection = std::move(detail);
    return false;
}

// Called after a failure to choose between two sentences: if the node can be reached, the section
// exists but has no usable entry, otherwise it is missing or empty. Moves the current node.
std::string LabelTableReader::SectionProblem(std::string_view path) {
    if (m_configuration.SetCurNode(path))
        return "The section " + std::string(path) + " has no entry with an ORDER above 0; expected at least one entry.";
    return "The configuration has no section " + std::string(path) +
           ", or it is empty; expected the section with its "
           "entries.";
}

}  // namespace sheetforge
