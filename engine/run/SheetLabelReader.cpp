/*
 * Gathers the texts the sheet shows as headings and captions from the configuration, with a
 * built-in English text for most of those it leaves empty. ReadSheetLabels passes one SheetLabels
 * through four readers, each filling its own group. Some labels are fetched by full path, others
 * relative to the configuration's current node, which SectionLabels sets when it is constructed.
 * That node is shared state: a SectionLabels must be used up before the next one is constructed,
 * or its lookups would run against the wrong section.
 */
#include "SheetLabelReader.hpp"

#include "Records.hpp"
#include "XmlNodeList.hpp"
#include "sheetforge.hpp"

namespace sheetforge {
namespace {

// An empty label counts as not configured, so a configuration cannot blank out a label that has a
// default.
std::string OrDefault(std::string label, std::string_view defaultText) {
    if (label.empty()) label = defaultText;
    return label;
}

// The labels found at one section, or every default when it is missing.
class SectionLabels {
public:
    // Construction moves the current node of the shared configuration; the object itself keeps
    // just the reference and whether the section was found.
    SectionLabels(clsXMLIniData& configuration, std::string_view path)
        : m_configuration(configuration), m_found(configuration.SetCurNode(path)) {}

    std::string ByOrder(long order, std::string_view defaultText) {
        return OrDefault(m_found ? m_configuration.GetLabelUseCurNodeByID(order) : "", defaultText);
    }
    std::string ByName(std::string_view labelCaption, std::string_view defaultText) {
        return OrDefault(m_found ? m_configuration.GetLabelUseCurNode(labelCaption) : "", defaultText);
    }
    // The header row's labels: ORDER numbers and defaults, column by column.
    HeaderLabels Header(const std::pair<long, std::string_view> (&labels)[3]) {
        // The array position decides the column and the number decides which label is looked up.
        // For {1, Man. ID}, {3, MPN}, {2, Name}, a section that yields only Maker for number 2
        // gives the columns Man. ID, MPN, Maker.
        return {ByOrder(labels[0].first, labels[0].second), ByOrder(labels[1].first, labels[1].second),
                ByOrder(labels[2].first, labels[2].second)};
    }

private:
    clsXMLIniData& m_configuration;
    bool m_found;
};

// "GLOBAL/" plus the section of the object kind and space type.
std::string GlobalLabelPath(const RunSetup& setup) {
    // Any space type other than Structure is treated as a collection: a document with Collection
    // gives GLOBAL/DOC_COLLECTION.
    const bool structure = setup.spaceType == SpaceType::Structure;
    std::string_view section;
    switch (setup.objectKind) {
    case ObjectKind::Item: section = structure ? "ITEM_STRUCTURE" : "ITEM_COLLECTION"; break;
    case ObjectKind::Document: section = structure ? "DOC_STRUCTURE" : "DOC_COLLECTION"; break;
    case ObjectKind::Folder: section = structure ? "FOLDER_STRUCTURE" : "FOLDER_COLLECTION"; break;
    // The section stays empty for any other kind, which leaves the bare path GLOBAL/.
    default: break;
    }
    std::string path = "GLOBAL/";
    path += section;
    return path;
}

// Maps the configured object name to the fixed section name: if the configuration calls documents
// Drawing, the object type Drawing gives DOC. The tests run in the same order as those that decide
// the object kind, so equal names resolve alike.
std::string_view MainPanelKindName(const RunSetup& setup) {
    if (setup.objectType == setup.names.item) return "ITEM";
    if (setup.objectType == setup.names.document) return "DOC";
    if (setup.objectType == setup.names.folder) return "FOLDER";
    return {};
}

std::vector<std::string> MainPanelHeadings(clsXMLIniData& configuration, const RunSetup& setup) {
    // An object type that names no kind has no section (a run refuses it
    // before reading).
    const std::string_view kindName = MainPanelKindName(setup);
    if (kindName.empty()) return {};
    std::string path = "MAIN_LBL/";
    path += kindName;
    // This is the last index, so -1 skips the loop below and the result is an empty list; these
    // headings have no default texts.
    long attrCount = -1;
    OrderTable order;
    const XmlNodeList list = configuration.GetOrderedAttrList(path, attrCount, order);
    std::vector<std::string> headings;
    // The order table holds positions in the list: with 2, 0, 1 in its first row, the headings are
    // the texts of items 2, 0 and 1.
    for (long k = 0; k <= attrCount; ++k) headings.push_back(list.Item(At(order[0], k)).Text());
    return headings;
}

void ReadPanelLabels(clsXMLIniData& configuration, const RunSetup& setup, SheetLabels& labels) {
    // The two panel captions depend on object kind and space type, so both must be decided in the
    // setup before this runs.
    const std::string global = GlobalLabelPath(setup);
    labels.mainPanel = OrDefault(configuration.GetLabelUsePath(global + "/MAIN_PANEL"), "Main Panel");
    labels.propertyPanel = OrDefault(configuration.GetLabelUsePath(global + "/PROPERTY_PANEL"), "Property Panel");
    labels.mainPanelHeadings = MainPanelHeadings(configuration, setup);
    labels.attributes = OrDefault(configuration.GetLabelUsePath("PROPERTY_LBL/ATTRIBUTE_LBL"), "Attributes");
}

void ReadObjectLabels(clsXMLIniData& configuration, SheetLabels& labels) {
    // The temporary serves this one header; its section stays the current node until another is
    // set.
    labels.itemHeader = SectionLabels(configuration, "PROPERTY_LBL/ITEM_LBL/ITEM_CAP_LBL")
                            .Header({{1, "ID"}, {2, "Revision"}, {3, "Description"}});
    labels.items = OrDefault(configuration.GetLabelUsePath("PROPERTY_LBL/ITEM_LBL/CAPTION_LBL"), "Items");

    labels.documentHeader = SectionLabels(configuration, "PROPERTY_LBL/DOCUMENT_LBL/DOC_CAP_LBL")
                                .Header({{1, "Doc. ID"}, {2, "Revision"}, {3, "Description"}});
    // The header above left the current node at DOC_CAP_LBL, so the parent section has to be set
    // anew before its own labels are read by name.
    SectionLabels document(configuration, "PROPERTY_LBL/DOCUMENT_LBL");
    labels.filesOfDocument = document.ByName("FILES_OF_DOCUMENT", "Files of Document");
    labels.documents = document.ByName("CAPTION_LBL", "Documents");
    labels.referenceDocuments = document.ByName("REFERENCE_DOC_LBL", "Reference Documents");
    labels.fileName =
        OrDefault(configuration.GetLabelUsePath("PROPERTY_LBL/DOCUMENT_LBL/FILE_ATTR_LBL/FILE_NAME"), "File Name");
    // No default applies here: the label stays empty when the configuration gives none. The same
    // holds for the folder children below.
    labels.documentChildren = configuration.GetLabelUsePath("//DOC_CHLD_LBL");

    labels.folderHeader = SectionLabels(configuration, "PROPERTY_LBL/FOLDER_LBL/FOLDER_CAP_LBL")
                              .Header({{1, "FLD ID"}, {2, "Revision"}, {3, "Description"}});
    SectionLabels folder(configuration, "PROPERTY_LBL/FOLDER_LBL");
    labels.folders = folder.ByName("CAPTION_LBL", "Folders");
    labels.referenceFolders = folder.ByName("REFERENCE_FOLDER_LBL", "Reference Folders");
    labels.folderChildren = configuration.GetLabelUsePath("//FOLDER_CHLD_LBL");
}

void ReadPartListLabels(clsXMLIniData& configuration, SheetLabels& labels) {
    SectionLabels partList(configuration, "PROPERTY_LBL/PART_LIST_LBL");
    labels.partList = partList.ByName("CAPTION_LBL", "Part List");
    labels.child = partList.ByName("CHILD", "Child");
    labels.localAlternatives = partList.ByName("LOCAL_ALTERNATIVE_ITEMS_OF_CHILD", "Local Alternative Items of Child");
    // From here on partList must not be used: its lookups would now search CHILD_LIST_LBL. A
    // further label of the part list section belongs above this line.
    SectionLabels childList(configuration, "PROPERTY_LBL/PART_LIST_LBL/CHILD_LIST_LBL");
    labels.findNumber = childList.ByOrder(1, "Find No");
    labels.quantity = childList.ByOrder(2, "Quantity");
    labels.description = childList.ByOrder(3, "Description");
    labels.referenceDesignators = childList.ByOrder(4, "Reference Designators");
    // This moves the current node once more, which is harmless to childList because its last label
    // has been read.
    labels.alternateId =
        SectionLabels(configuration, "PROPERTY_LBL/PART_LIST_LBL/ALTERNATE_LIST_LBL").ByOrder(1, "ALTERNATE ID");
}

// Label ORDER n stands beside caption field n: ID, then number (ORDER 3),
// then name (ORDER 2).
void ReadMakerLabels(clsXMLIniData& configuration, SheetLabels& labels) {
    labels.manufacturers = SectionLabels(configuration, "PROPERTY_LBL/MNF_LBL").ByName("CAPTION_LBL", "Manufacturers");
    labels.manufacturerHeader = SectionLabels(configuration, "PROPERTY_LBL/MNF_LBL/MNF_CAP_LBL")
                                    .Header({{1, "Man. ID"}, {3, "MPN"}, {2, "Name"}});
    labels.suppliers = SectionLabels(configuration, "PROPERTY_LBL/VND_LBL").ByName("CAPTION_LBL", "Suppliers");
    labels.supplierHeader = SectionLabels(configuration, "PROPERTY_LBL/VND_LBL/VND_CAP_LBL")
                                .Header({{1, "Sup. ID"}, {3, "SPN"}, {2, "Name"}});
    SectionLabels withSuppliers(configuration, "PROPERTY_LBL/MNF_VND_LBL");
    // With an empty default these two captions remain empty unless configured, unlike the
    // manufacturer and supplier captions above.
    labels.manufacturersWithSuppliers = withSuppliers.ByName("MNF_CAP_LBL", "");
    labels.suppliersOfManufacturer = withSuppliers.ByName("VND_CAP_LBL", "");
}

}  // namespace

// The setup must already hold the configured names, object type, kind and space type. Each reader
// sets its own section before any relative lookup, so none depends on where the one before left
// the current node.
SheetLabels ReadSheetLabels(clsXMLIniData& configuration, const RunSetup& setup) {
    SheetLabels labels;
    ReadPanelLabels(configuration, setup, labels);
    ReadObjectLabels(configuration, labels);
    ReadPartListLabels(configuration, labels);
    ReadMakerLabels(configuration, labels);
    return labels;
}

}  // namespace sheetforge
