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
#include "RunState.hpp"
#include "clsBldExcel.hpp"
#include "clsExportExcel.hpp"
#include "clsXMLPars.hpp"
#include "modRecords.hpp"

#include <charconv>
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

namespace {

using namespace sheetforge;

template <class T>
void RequireBound(const std::vector<T>& array, long lUB, std::string_view what) {
    Require(lUB >= -1 && lUB <= static_cast<long>(array.size()) - 1, what);
}

void RequireChildren(std::string_view sChildren, std::size_t lTableSize) {
    while (!sChildren.empty()) {
        std::size_t lMark = sChildren.find('!');
        Require(lMark != std::string_view::npos, "each child index ends with !");
        long lIndex = -1;
        auto [end, failure] = std::from_chars(sChildren.data(), sChildren.data() + lMark, lIndex);
        Require(failure == std::errc() && end == sChildren.data() + lMark, "a child index is a number");
        Require(lIndex >= 0 && static_cast<std::size_t>(lIndex) < lTableSize, "a child index names an entry");
        sChildren.remove_prefix(lMark + 1);
    }
}

void CheckDocCap(const tDocCap& doc) { RequireBound(doc.arrFiles, doc.lFileUB, "document files"); }

void CheckTables() {
    for (const tItemRec& item : ThisRun().records.g_arrItems) {
        RequireBound(item.arrLAI, item.lLAIUB, "local alternates");
        RequireBound(item.arrMnf, item.lMnfUB, "manufacturers");
        for (const tMnfRec& mnf : item.arrMnf) RequireBound(mnf.arrVnd, mnf.lVndUB, "vendors of a manufacturer");
        RequireBound(item.arrVnd, item.lVndUB, "vendors");
        RequireBound(item.arrDocs, item.lDocUB, "documents of an item");
        for (const tDocCap& doc : item.arrDocs) CheckDocCap(doc);
        RequireBound(item.arrFolders, item.lFolderUB, "folders of an item");
        RequireChildren(item.sChildren, ThisRun().records.g_arrItems.size());
    }
    for (const tDocRec& doc : ThisRun().records.g_arrDocs) {
        CheckDocCap(doc.tCap);
        RequireBound(doc.arrItems, doc.lItemUB, "items of a document");
        RequireBound(doc.arrFolders, doc.lFolderUB, "folders of a document");
        RequireBound(doc.arrDocs, doc.lDocUB, "documents of a document");
        for (const tDocCap& child : doc.arrDocs) CheckDocCap(child);
        RequireChildren(doc.sChildren, ThisRun().records.g_arrDocs.size());
    }
    for (const tFolderRec& folder : ThisRun().records.g_arrFolders) {
        RequireBound(folder.arrItems, folder.lItemUB, "items of a folder");
        RequireBound(folder.arrDocs, folder.lDocUB, "documents of a folder");
        for (const tDocCap& doc : folder.arrDocs) CheckDocCap(doc);
        RequireBound(folder.arrFolders, folder.lFolderUB, "folders of a folder");
        RequireChildren(folder.sChildren, ThisRun().records.g_arrFolders.size());
    }
}

std::string SetupString(std::string_view sObjectType, std::string_view sSpaceType) {
    return "<EXCEL><USER_NAME>fuzz</USER_NAME><PACKAGE_ID>PK1</PACKAGE_ID><PROJECT_ID>PR1</PROJECT_ID>"
           "<SPACE_TYPE>" + std::string(sSpaceType) + "</SPACE_TYPE><OBJECT_TYPE>" + std::string(sObjectType) +
           "</OBJECT_TYPE><SETUP_NAME>S</SETUP_NAME></EXCEL>";
}

// The configured element name of the first object below the root, so the
// run reads the kind of objects the data holds.
std::string_view ObjectTypeOf(const XmlDocument& oDoc) {
    XmlNode oRoot = oDoc.DocumentElement();
    for (XmlNode oChild = oRoot ? oRoot.FirstChild() : XmlNode(); oChild; oChild = oChild.NextSibling()) {
        if (!oChild.IsElement()) continue;
        if (oChild.NodeName() == ThisRun().names.g_sCustDoc) return ThisRun().names.g_sCustDoc;
        if (oChild.NodeName() == ThisRun().names.g_sCustFolder) return ThisRun().names.g_sCustFolder;
        break;
    }
    return ThisRun().names.g_sCustItem;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartRun();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view sData(reinterpret_cast<const char*>(data), size);
    const std::string sExportPath = (fuzz::ScratchFolder() / "export.xml").string();
    std::ofstream(sExportPath, std::ios::binary | std::ios::trunc).write(sData.data(), static_cast<long>(sData.size()));

    clsXMLPars oParser;
    std::unique_ptr<XmlDocument> oDoc;
    if (!oParser.LoadCurrentXML(oDoc, sExportPath)) {
        fuzz::TakeLog();
        return 0;
    }

    clsExportExcel oExport;
    const bool bCollection = sData.find("COLLECTION") != std::string_view::npos;
    Require(oExport.FillExcellCap(SetupString(ObjectTypeOf(*oDoc), bCollection ? "COLLECTION" : "STRUCTURE")),
            "the fixed setup string is accepted");
    Require(oExport.FillAttrLabels(), "the example configuration has every label list");

    oExport.ClearMainXStruct();
    oParser.MainXStruct(*oDoc);
    oDoc.reset();
    CheckTables();

    if (ThisRun().context.g_lMainUBound >= 0) {
        clsBldExcel oWriter;
        Require(oWriter.InitExl((fuzz::ScratchFolder() / "book.xlsx").string()), "the empty workbook is stored");
        oWriter.FillExlFile();
    }
    oExport.ClearMainXStruct();
    fuzz::TakeLog();
    return 0;
}
