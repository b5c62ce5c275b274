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

#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

namespace {

using namespace sheetforge;

void RequireChildren(const std::vector<long>& children, std::size_t tableSize) {
    for (const long index : children)
        Require(index >= 0 && static_cast<std::size_t>(index) < tableSize, "a child index names an entry");
}

void CheckTables(const RecordTables& records) {
    for (const ItemRecord& item : records.items) RequireChildren(item.children, records.items.size());
    for (const DocumentRecord& doc : records.documents) RequireChildren(doc.children, records.documents.size());
    for (const FolderRecord& folder : records.folders) RequireChildren(folder.children, records.folders.size());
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

    if (records.EntryCount(setup.objectKind) > 0) {
        SheetWriter writer(setup, records);
        Require(writer.Open((fuzz::ScratchFolder() / "book.xlsx").string()), "the empty workbook is stored");
        writer.WriteSheet();
    }
    fuzz::TakeLog();
    return 0;
}
