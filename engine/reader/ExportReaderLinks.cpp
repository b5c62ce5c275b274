// ExportReader: the link arrays of items, documents and folders. The eight
// relations share one procedure; each keeps its own name in the log.
#include "ExportReader.hpp"

#include "Trap.hpp"

namespace sheetforge {
namespace {

constexpr std::string_view kSource = "clsXMLPars";

}  // namespace

// The upper bound counts link elements, not objects read: a link whose first
// child is not the related object keeps an empty record at its place.
template <class Rec, class GetArray>
long ExportReader::ReadLinks(const XmlNode& node, std::string_view linkName, std::string_view objName,
                             void (ExportReader::*fillSummary)(const XmlNode&, Rec&), GetArray&& getArray) {
    const std::vector<XmlNode> links = ChildElements(node, linkName);
    const long n = static_cast<long>(links.size()) - 1;
    if (n < 0) return -1L;
    std::vector<Rec>& arr = getArray();
    arr.assign(links.size(), Rec{});
    for (std::size_t i = 0; i < links.size(); ++i) {
        if (!links[i].HasChildNodes()) continue;
        const XmlNode object = links[i].FirstChild();
        if (object.NodeName() == objName) (this->*fillSummary)(object, arr[i]);
    }
    return n;
}

long ExportReader::ReadItemDocuments(const XmlNode& node, long index) {
    return Trap(kSource, "FillDocArrayForItem", -1L, [&] {
        return ReadLinks(
            node, m_setup.names.itemDocument, m_setup.names.document,
            &ExportReader::ReadDocumentCaption, [&]() -> auto& { return At(m_records.items, index).documents; });
    });
}

long ExportReader::ReadItemFolders(const XmlNode& node, long index) {
    return Trap(kSource, "FillFolderArrayForItem", -1L, [&] {
        return ReadLinks(
            node, m_setup.names.itemFolder, m_setup.names.folder,
            &ExportReader::ReadFolderCaption, [&]() -> auto& { return At(m_records.items, index).folders; });
    });
}

long ExportReader::ReadDocumentItems(const XmlNode& node, long index) {
    return Trap(kSource, "FillItemArrayForDoc", -1L, [&] {
        return ReadLinks(
            node, m_setup.names.documentItem, m_setup.names.item,
            &ExportReader::ReadItemCaption, [&]() -> auto& { return At(m_records.documents, index).items; });
    });
}

long ExportReader::ReadDocumentFolders(const XmlNode& node, long index) {
    return Trap(kSource, "FillFolderArrayForDoc", -1L, [&] {
        return ReadLinks(
            node, m_setup.names.documentFolder, m_setup.names.folder,
            &ExportReader::ReadFolderCaption, [&]() -> auto& { return At(m_records.documents, index).folders; });
    });
}

long ExportReader::ReadDocumentDocuments(const XmlNode& node, long index) {
    return Trap(kSource, "FillDocArrayForDoc", -1L, [&] {
        return ReadLinks(
            node, m_setup.names.documentDocument, m_setup.names.document,
            &ExportReader::ReadDocumentCaption, [&]() -> auto& { return At(m_records.documents, index).documents; });
    });
}

long ExportReader::ReadFolderItems(const XmlNode& node, long index) {
    return Trap(kSource, "FillItemArrayForFold", -1L, [&] {
        return ReadLinks(
            node, m_setup.names.folderItem, m_setup.names.item,
            &ExportReader::ReadItemCaption, [&]() -> auto& { return At(m_records.folders, index).items; });
    });
}

long ExportReader::ReadFolderDocuments(const XmlNode& node, long index) {
    return Trap(kSource, "FillDocArrayForFold", -1L, [&] {
        return ReadLinks(
            node, m_setup.names.folderDocument, m_setup.names.document,
            &ExportReader::ReadDocumentCaption, [&]() -> auto& { return At(m_records.folders, index).documents; });
    });
}

long ExportReader::ReadFolderFolders(const XmlNode& node, long index) {
    return Trap(kSource, "FillFolderArrayForFolder", -1L, [&] {
        return ReadLinks(
            node, m_setup.names.folderFolder, m_setup.names.folder,
            &ExportReader::ReadFolderCaption, [&]() -> auto& { return At(m_records.folders, index).folders; });
    });
}

}  // namespace sheetforge
