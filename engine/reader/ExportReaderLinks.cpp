// ExportReader: the link arrays of items, documents and folders. The eight
// relations share one procedure; each keeps its own name in the log.
#include "ExportReader.hpp"

#include "Trap.hpp"

namespace sheetforge {
namespace {

// ReadLinks has no trap of its own: its errors reach the procedure that called it, and that
// procedure's name appears in the log.
constexpr std::string_view kSource = "clsXMLPars";

}  // namespace

// One record per link element, not per object read: a link whose first
// child is not the related object keeps an empty record at its place. An
// owner without links gets an empty list.
template <class Rec, class GetArray>
void ExportReader::ReadLinks(const XmlNode& node, std::string_view linkName, std::string_view objName,
                             void (ExportReader::*fillSummary)(const XmlNode&, Rec&), GetArray&& getArray) {
    // The target list is looked up before any link is read, and the reference is used again at the
    // end. That holds because the caption procedures write to the record they are given and add no
    // rows to the tables.
    std::vector<Rec>& arr = getArray();
    LentNodes lent(*this);
    const std::vector<XmlNode>& links = lent.nodes;
    ChildElements(node, linkName, lent.nodes);
    // The records start empty, so a link that is skipped below needs no handling: of three links
    // whose second has no child, records 0 and 2 are filled and 1 stays blank.
    std::vector<Rec> read(links.size());
    for (std::size_t i = 0; i < links.size(); ++i) {
        if (!links[i].HasChildNodes()) continue;
        const XmlNode object = links[i].FirstChild();
        // The first child's name is compared before it is read, so a text node or another element
        // there is passed over quietly, with no log line.
        if (object.NodeName() == objName) (this->*fillSummary)(object, read[i]);
    }
    // Storing comes last, so an error on the way leaves the entry's former list in place.
    arr = std::move(read);
}

// The seven procedures after this one have the same form and differ in the link element, the
// expected object, the caption procedure and the target list. The last two must fit each other, as
// both fix the record type. Linked documents bring their files along, since their caption reads
// them.
void ExportReader::ReadItemDocuments(const XmlNode& node, long index) {
    Trap(kSource, "FillDocArrayForItem", [&] {
        ReadLinks(
            node, m_setup.names.itemDocument, m_setup.names.document,
            &ExportReader::ReadDocumentCaption, [&]() -> auto& { return At(m_records.items, index).documents; });
    });
}

void ExportReader::ReadItemFolders(const XmlNode& node, long index) {
    Trap(kSource, "FillFolderArrayForItem", [&] {
        ReadLinks(
            node, m_setup.names.itemFolder, m_setup.names.folder,
            &ExportReader::ReadFolderCaption, [&]() -> auto& { return At(m_records.items, index).folders; });
    });
}

void ExportReader::ReadDocumentItems(const XmlNode& node, long index) {
    Trap(kSource, "FillItemArrayForDoc", [&] {
        ReadLinks(
            node, m_setup.names.documentItem, m_setup.names.item,
            &ExportReader::ReadItemCaption, [&]() -> auto& { return At(m_records.documents, index).items; });
    });
}

void ExportReader::ReadDocumentFolders(const XmlNode& node, long index) {
    Trap(kSource, "FillFolderArrayForDoc", [&] {
        ReadLinks(
            node, m_setup.names.documentFolder, m_setup.names.folder,
            &ExportReader::ReadFolderCaption, [&]() -> auto& { return At(m_records.documents, index).folders; });
    });
}

// A linked document is read as a caption and its own links are not followed, so two documents that
// refer to each other cause no endless walk.
void ExportReader::ReadDocumentDocuments(const XmlNode& node, long index) {
    Trap(kSource, "FillDocArrayForDoc", [&] {
        ReadLinks(
            node, m_setup.names.documentDocument, m_setup.names.document,
            &ExportReader::ReadDocumentCaption, [&]() -> auto& { return At(m_records.documents, index).documents; });
    });
}

void ExportReader::ReadFolderItems(const XmlNode& node, long index) {
    Trap(kSource, "FillItemArrayForFold", [&] {
        ReadLinks(
            node, m_setup.names.folderItem, m_setup.names.item,
            &ExportReader::ReadItemCaption, [&]() -> auto& { return At(m_records.folders, index).items; });
    });
}

void ExportReader::ReadFolderDocuments(const XmlNode& node, long index) {
    Trap(kSource, "FillDocArrayForFold", [&] {
        ReadLinks(
            node, m_setup.names.folderDocument, m_setup.names.document,
            &ExportReader::ReadDocumentCaption, [&]() -> auto& { return At(m_records.folders, index).documents; });
    });
}

// Folders that link to each other end here as well, after one step.
void ExportReader::ReadFolderFolders(const XmlNode& node, long index) {
    Trap(kSource, "FillFolderArrayForFolder", [&] {
        ReadLinks(
            node, m_setup.names.folderFolder, m_setup.names.folder,
            &ExportReader::ReadFolderCaption, [&]() -> auto& { return At(m_records.folders, index).folders; });
    });
}

}  // namespace sheetforge
