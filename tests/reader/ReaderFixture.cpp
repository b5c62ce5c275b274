#include "ReaderFixture.hpp"

#include "RunState.hpp"
#include "modResources.hpp"

#include <fstream>
#include <regex>
#include <sstream>

#include <unistd.h>

namespace sheetforge::test {

StringTable MakeTable(std::initializer_list<std::vector<std::string>> rows) {
    StringTable table(static_cast<long>(rows.size()) - 1, static_cast<int>(rows.begin()->size()));
    long r = 0;
    for (const auto& row : rows) {
        for (int c = 0; c < static_cast<int>(row.size()); ++c) table.At(r, c) = row[static_cast<std::size_t>(c)];
        ++r;
    }
    return table;
}

namespace {

void SetVocabulary() {
    ThisRun().names.g_sCustItem = "Part";
    ThisRun().names.g_sCustItemPSDef = "BomLine";
    ThisRun().names.g_sCustItemMnf = "PartMaker";
    ThisRun().names.g_sCustItmVndMnf = "PartVendor";
    ThisRun().names.g_sCustItemDoc = "PartDoc";
    ThisRun().names.g_sCustItemFolder = "PartFolder";
    ThisRun().names.g_sCustLocalAltItem = "LocalAlt";
    ThisRun().names.g_sCustRefDesDef = "RefDes";
    ThisRun().names.g_sCustDoc = "Doc";
    ThisRun().names.g_sCustDocPS = "DocLine";
    ThisRun().names.g_sCustDocDataset = "DocFile";
    ThisRun().names.g_sCustDocItem = "DocPart";
    ThisRun().names.g_sCustDocFolder = "DocFolder";
    ThisRun().names.g_sCustDataset = "File";
    ThisRun().names.g_sCustDocDoc = "DocRef";
    ThisRun().names.g_sCustFolder = "Folder";
    ThisRun().names.g_sCustFolderPS = "FolderLine";
    ThisRun().names.g_sCustFolderItem = "FolderPart";
    ThisRun().names.g_sCustFolderDoc = "FolderDoc";
    ThisRun().names.g_sCustFolderFolder = "FolderRef";

    ThisRun().names.g_sFldFileName = "FileName";
    ThisRun().names.g_sFldDesignationKey = "Des";
    ThisRun().names.g_sFldMnfVndKey = "MnfRef";

    ThisRun().fields.g_sItemCapFld1 = "Number", ThisRun().fields.g_sItemCapFld2 = "Rev", ThisRun().fields.g_sItemCapFld3 = "Title";
    ThisRun().fields.g_sDocCapFld1 = "Number", ThisRun().fields.g_sDocCapFld2 = "Rev", ThisRun().fields.g_sDocCapFld3 = "Title";
    ThisRun().fields.g_sFoldCapFld1 = "Name", ThisRun().fields.g_sFoldCapFld2 = "Rev", ThisRun().fields.g_sFoldCapFld3 = "Title";
    ThisRun().fields.g_sItemMainFld5 = "Qty", ThisRun().fields.g_sItemMainFld3 = "FindNo";
    ThisRun().fields.g_sAltListFld1 = "AltNumber";
    ThisRun().fields.g_sMnfCapFld1 = "Code", ThisRun().fields.g_sMnfCapFld2 = "Name", ThisRun().fields.g_sMnfCapFld3 = "MnfKey";
    ThisRun().fields.g_sVndCapFld1 = "Code", ThisRun().fields.g_sVndCapFld2 = "Name", ThisRun().fields.g_sVndCapFld3 = "PartNo";
    ThisRun().fields.g_sDocMainFld5 = "Status", ThisRun().fields.g_sDocMainFld6 = "Type";
    ThisRun().fields.g_sFoldMainFld5 = "Owner";

    ThisRun().labels.g_arrItemAttrLbl = MakeTable({{"Material", "Material"}, {"Weight", "Weight"}});
    ThisRun().labels.g_arrDocAttrLbl = MakeTable({{"Author", "Author"}});
    ThisRun().labels.g_arrFileAttrLbl = MakeTable({{"Size", "Size"}});
    ThisRun().labels.g_arrFolderAttrLbl = MakeTable({{"Purpose", "Purpose"}});
    ThisRun().labels.g_arrMnfAttrLbl = MakeTable({{"Country", "Country"}});
    ThisRun().labels.g_arrVndAttrLbl = MakeTable({{"Lead time", "LeadTime"}});
}

void SetMessages() {
    ThisRun().messages.g_sMsgRunError = "Run error: ";
    ThisRun().messages.g_sMsgLoadParseError = " parse error: ";
    ThisRun().messages.g_sMsgOnLine = " on line ";
    ThisRun().messages.g_sMsgAtPosition = " at position ";
    ThisRun().messages.g_sMsgErrorXmlStructure = "XML structure error: ";
    ThisRun().messages.g_sMsgRootNodeNotFound = "root node not found";
    ThisRun().messages.g_sMsgFirstChildNodeNot = "first child node is not ";
    ThisRun().messages.g_sMsgOfItem = " of item ";
    ThisRun().messages.g_sMsgHaventChildren = " has no children";
    ThisRun().messages.g_sMsgChildOfNode = "child of relation ";
    ThisRun().messages.g_sMsgOfDoc = " of document ";
    ThisRun().messages.g_sMsgOfFolder = " of folder ";
    ThisRun().messages.g_sMsgNotDataset = " is not a dataset";
    ThisRun().messages.g_sMsgDocDataset = "dataset relation ";
    ThisRun().context.g_sObjectType = "Part";
}

}  // namespace

void ReaderTest::SetUp() {
    m_dir = m_tmp.Path();
    ResetRunState();
    ThisRun().context.g_sLogFile = (m_dir / "ExportExcel.log").string();
    SetVocabulary();
    SetMessages();
    ResetRun();
}

void ReaderTest::ResetRun() {
    std::filesystem::remove(ThisRun().context.g_sLogFile);
    ThisRun().records.g_arrItems.clear();
    ThisRun().records.g_arrDocs.clear();
    ThisRun().records.g_arrFolders.clear();
    ThisRun().context.g_lMainUBound = -1;
}

void ReaderTest::TearDown() {
    m_doc.reset();
}

std::string ReaderTest::Fixture(std::string_view name) {
    return std::string(READER_FIXTURES) + "/" + std::string(name);
}

std::string ReaderTest::WriteExport(std::string_view name, std::string_view xml) const {
    return m_tmp.Write(name, xml);
}

bool ReaderTest::Read(const std::string& path, long kind, long space) {
    ThisRun().context.g_iObjectKind = kind;
    ThisRun().context.g_iSpaceType = space;
    if (!m_reader.LoadCurrentXML(m_doc, path)) return false;
    m_reader.MainXStruct(*m_doc);
    return true;
}

std::vector<std::string> ReaderTest::LogLines() const {
    std::ifstream in(ThisRun().context.g_sLogFile, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    // NowText in the C locale: mm/dd/yy hh:mm:ss.
    static const std::regex dateTime(R"(\d\d/\d\d/\d\d \d\d:\d\d:\d\d)");
    std::vector<std::string> lines;
    std::string text = all.str();
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(std::regex_replace(text.substr(start, end - start), dateTime, "<T>"));
    EXPECT_EQ(start, text.size()) << "log text after the last CR LF";
    return lines;
}

const std::vector<std::string>& Values(const StringArray& values) {
    static const std::vector<std::string> none;
    EXPECT_TRUE(values.has_value()) << "the field is Empty";
    return values ? *values : none;
}

}  // namespace sheetforge::test
