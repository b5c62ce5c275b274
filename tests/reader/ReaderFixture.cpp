#include "ReaderFixture.hpp"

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
    g_sCustItem = "Part";
    g_sCustItemPSDef = "BomLine";
    g_sCustItemMnf = "PartMaker";
    g_sCustItmVndMnf = "PartVendor";
    g_sCustItemDoc = "PartDoc";
    g_sCustItemFolder = "PartFolder";
    g_sCustLocalAltItem = "LocalAlt";
    g_sCustRefDesDef = "RefDes";
    g_sCustDoc = "Doc";
    g_sCustDocPS = "DocLine";
    g_sCustDocDataset = "DocFile";
    g_sCustDocItem = "DocPart";
    g_sCustDocFolder = "DocFolder";
    g_sCustDataset = "File";
    g_sCustDocDoc = "DocRef";
    g_sCustFolder = "Folder";
    g_sCustFolderPS = "FolderLine";
    g_sCustFolderItem = "FolderPart";
    g_sCustFolderDoc = "FolderDoc";
    g_sCustFolderFolder = "FolderRef";

    g_sFldFileName = "FileName";
    g_sFldDesignationKey = "Des";
    g_sFldMnfVndKey = "MnfRef";

    g_sItemCapFld1 = "Number", g_sItemCapFld2 = "Rev", g_sItemCapFld3 = "Title";
    g_sDocCapFld1 = "Number", g_sDocCapFld2 = "Rev", g_sDocCapFld3 = "Title";
    g_sFoldCapFld1 = "Name", g_sFoldCapFld2 = "Rev", g_sFoldCapFld3 = "Title";
    g_sItemMainFld5 = "Qty", g_sItemMainFld3 = "FindNo";
    g_sAltListFld1 = "AltNumber";
    g_sMnfCapFld1 = "Code", g_sMnfCapFld2 = "Name", g_sMnfCapFld3 = "MnfKey";
    g_sVndCapFld1 = "Code", g_sVndCapFld2 = "Name", g_sVndCapFld3 = "PartNo";
    g_sDocMainFld5 = "Status", g_sDocMainFld6 = "Type";
    g_sFoldMainFld5 = "Owner";

    g_arrItemAttrLbl = MakeTable({{"Material", "Material"}, {"Weight", "Weight"}});
    g_arrDocAttrLbl = MakeTable({{"Author", "Author"}});
    g_arrFileAttrLbl = MakeTable({{"Size", "Size"}});
    g_arrFolderAttrLbl = MakeTable({{"Purpose", "Purpose"}});
    g_arrMnfAttrLbl = MakeTable({{"Country", "Country"}});
    g_arrVndAttrLbl = MakeTable({{"Lead time", "LeadTime"}});
    g_arrAddTags.Clear();
}

void SetMessages() {
    g_sMsgRunError = "Run error: ";
    g_sMsgLoadParseError = " parse error: ";
    g_sMsgOnLine = " on line ";
    g_sMsgAtPosition = " at position ";
    g_sMsgErrorXmlStructure = "XML structure error: ";
    g_sMsgRootNodeNotFound = "root node not found";
    g_sMsgFirstChildNodeNot = "first child node is not ";
    g_sMsgOfItem = " of item ";
    g_sMsgHaventChildren = " has no children";
    g_sMsgChildOfNode = "child of relation ";
    g_sMsgOfDoc = " of document ";
    g_sMsgOfFolder = " of folder ";
    g_sMsgNotDataset = " is not a dataset";
    g_sMsgDocDataset = "dataset relation ";
    g_sObjectType = "Part";
}

}  // namespace

void ReaderTest::SetUp() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string leaf = "sheetforge-reader-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" +
                       info->name();
    for (char& c : leaf)
        if (c == '/') c = '_';
    m_dir = std::filesystem::temp_directory_path() / leaf;
    std::filesystem::remove_all(m_dir);
    std::filesystem::create_directories(m_dir);
    g_sLogFile = (m_dir / "ExportExcel.log").string();
    SetVocabulary();
    SetMessages();
    ResetRun();
}

void ReaderTest::ResetRun() {
    std::filesystem::remove(g_sLogFile);
    g_arrItems.clear();
    g_arrDocs.clear();
    g_arrFolders.clear();
    g_lMainUBound = -1;
}

void ReaderTest::TearDown() {
    m_doc.reset();
    std::filesystem::remove_all(m_dir);
}

std::string ReaderTest::Fixture(std::string_view name) {
    return std::string(READER_FIXTURES) + "/" + std::string(name);
}

std::string ReaderTest::WriteExport(std::string_view name, std::string_view xml) const {
    std::filesystem::path path = m_dir / std::string(name);
    std::ofstream(path, std::ios::binary) << xml;
    return path.string();
}

bool ReaderTest::Read(const std::string& path, long kind, long space) {
    g_iObjectKind = kind;
    g_iSpaceType = space;
    if (!m_reader.LoadCurrentXML(m_doc, path)) return false;
    m_reader.MainXStruct(*m_doc);
    return true;
}

std::vector<std::string> ReaderTest::LogLines() const {
    std::ifstream in(g_sLogFile, std::ios::binary);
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
