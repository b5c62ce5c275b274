// Fuzzes the export reader and the sheet build: any text is read as export
// data by a run with the example configuration, then the whole sheet is
// written in memory (the empty workbook is stored as a run stores it, the
// final save is left out). The object kind follows the first element below
// the root (Part, Document or Folder), the space type is COLLECTION when the
// text holds that word anywhere (a comment will do), else STRUCTURE.
//
// The record tables must hold together: no upper bound claims more entries
// than its array has, every child index names an entry of the table.
#include "FuzzRun.hpp"
#include "ExportReader.hpp"
#include "LabelTableReader.hpp"
#include "Records.hpp"
#include "SetupStringReader.hpp"
#include "SheetLabelReader.hpp"
#include "SheetWriter.hpp"

#include <charconv>
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

namespace {

using namespace sheetforge;

template <class T>
void RequireBound(const std::vector<T>& array, long upperBound, std::string_view what) {
    Require(upperBound >= -1 && upperBound <= static_cast<long>(array.size()) - 1, what);
}

void RequireChildren(std::string_view children, std::size_t tableSize) {
    while (!children.empty()) {
        std::size_t mark = children.find('!');
        Require(mark != std::string_view::npos, "each child index ends with !");
        long index = -1;
        auto [end, failure] = std::from_chars(children.data(), children.data() + mark, index);
        Require(failure == std::errc() && end == children.data() + mark, "a child index is a number");
        Require(index >= 0 && static_cast<std::size_t>(index) < tableSize, "a child index names an entry");
        children.remove_prefix(mark + 1);
    }
}

void CheckDocCap(const DocumentCaption& doc) { RequireBound(doc.files, doc.fileUpperBound, "document files"); }

void CheckTables(const RecordTables& records) {
    for (const ItemRecord& item : records.items) {
        RequireBound(item.alternates, item.alternateUpperBound, "local alternates");
        RequireBound(item.manufacturers, item.manufacturerUpperBound, "manufacturers");
        for (const ManufacturerRecord& mnf : item.manufacturers)
            RequireBound(mnf.vendors, mnf.vendorUpperBound, "vendors of a manufacturer");
        RequireBound(item.vendors, item.vendorUpperBound, "vendors");
        RequireBound(item.documents, item.documentUpperBound, "documents of an item");
        for (const DocumentCaption& doc : item.documents) CheckDocCap(doc);
        RequireBound(item.folders, item.folderUpperBound, "folders of an item");
        RequireChildren(item.children, records.items.size());
    }
    for (const DocumentRecord& doc : records.documents) {
        CheckDocCap(doc.caption);
        RequireBound(doc.items, doc.itemUpperBound, "items of a document");
        RequireBound(doc.folders, doc.folderUpperBound, "folders of a document");
        RequireBound(doc.documents, doc.documentUpperBound, "documents of a document");
        for (const DocumentCaption& child : doc.documents) CheckDocCap(child);
        RequireChildren(doc.children, records.documents.size());
    }
    for (const FolderRecord& folder : records.folders) {
        RequireBound(folder.items, folder.itemUpperBound, "items of a folder");
        RequireBound(folder.documents, folder.documentUpperBound, "documents of a folder");
        for (const DocumentCaption& doc : folder.documents) CheckDocCap(doc);
        RequireBound(folder.folders, folder.folderUpperBound, "folders of a folder");
        RequireChildren(folder.children, records.folders.size());
    }
}

std::string SetupString(std::string_view objectType, std::string_view spaceType) {
    return "<EXCEL><USER_NAME>fuzz</USER_NAME><PACKAGE_ID>PK1</PACKAGE_ID><PROJECT_ID>PR1</PROJECT_ID>"
           "<SPACE_TYPE>" +
           std::string(spaceType) + "</SPACE_TYPE><OBJECT_TYPE>" + std::string(objectType) +
           "</OBJECT_TYPE><SETUP_NAME>S</SETUP_NAME></EXCEL>";
}

// The configured element name of the first object below the root, so the
// run reads the kind of objects the data holds.
std::string_view ObjectTypeOf(const XmlDocument& docNode, const CustomNames& names) {
    XmlNode root = docNode.DocumentElement();
    for (XmlNode childNode = root ? root.FirstChild() : XmlNode(); childNode; childNode = childNode.NextSibling()) {
        if (!childNode.IsElement()) continue;
        if (childNode.NodeName() == names.document) return names.document;
        if (childNode.NodeName() == names.folder) return names.folder;
        break;
    }
    return names.item;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartRun();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view dataText(reinterpret_cast<const char*>(data), size);
    const std::string exportPath = (fuzz::ScratchFolder() / "export.xml").string();
    std::ofstream(exportPath, std::ios::binary | std::ios::trunc)
        .write(dataText.data(), static_cast<long>(dataText.size()));

    // Loading needs only the message catalogue; the kind is known after it.
    RunSetup setup = fuzz::FreshSetup();
    ExportReader loader(setup);
    std::unique_ptr<XmlDocument> docNode;
    if (!loader.LoadDocument(docNode, exportPath)) {
        fuzz::TakeLog();
        return 0;
    }

    clsXMLIniData& configuration = fuzz::ConfiguredRun().Configuration();
    const bool collection = dataText.find("COLLECTION") != std::string_view::npos;
    const std::string objectType(ObjectTypeOf(*docNode, setup.names));
    Require(SetupStringReader(configuration).Read(SetupString(objectType, collection ? "COLLECTION" : "STRUCTURE"),
                                                  setup),
            "the fixed setup string is accepted");
    Require(LabelTableReader(configuration).Read(setup), "the example configuration has every label list");
    setup.sheetLabels = ReadSheetLabels(configuration, setup);

    const RecordTables records = ExportReader(setup).ReadRecords(*docNode);
    docNode.reset();
    CheckTables(records);

    if (records.mainUpperBound >= 0) {
        SheetWriter writer(setup, records);
        Require(writer.Open((fuzz::ScratchFolder() / "book.xlsx").string()), "the empty workbook is stored");
        writer.WriteSheet();
    }
    fuzz::TakeLog();
    return 0;
}
