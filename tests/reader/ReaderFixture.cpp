#include "ReaderFixture.hpp"

#include "RunState.hpp"
#include "MessageCatalogue.hpp"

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
    ThisRun().names.item = "Part";
    ThisRun().names.itemLine = "BomLine";
    ThisRun().names.itemManufacturer = "PartMaker";
    ThisRun().names.itemVendorManufacturer = "PartVendor";
    ThisRun().names.itemDocument = "PartDoc";
    ThisRun().names.itemFolder = "PartFolder";
    ThisRun().names.localAlternate = "LocalAlt";
    ThisRun().names.referenceDesignator = "RefDes";
    ThisRun().names.document = "Doc";
    ThisRun().names.documentLine = "DocLine";
    ThisRun().names.documentDataset = "DocFile";
    ThisRun().names.documentItem = "DocPart";
    ThisRun().names.documentFolder = "DocFolder";
    ThisRun().names.dataset = "File";
    ThisRun().names.documentDocument = "DocRef";
    ThisRun().names.folder = "Folder";
    ThisRun().names.folderLine = "FolderLine";
    ThisRun().names.folderItem = "FolderPart";
    ThisRun().names.folderDocument = "FolderDoc";
    ThisRun().names.folderFolder = "FolderRef";

    ThisRun().names.fileNameField = "FileName";
    ThisRun().names.designationKeyField = "Des";
    ThisRun().names.manufacturerVendorKeyField = "MnfRef";

    ThisRun().fields.itemCaptionField1 = "Number", ThisRun().fields.itemCaptionField2 = "Rev",
    ThisRun().fields.itemCaptionField3 = "Title";
    ThisRun().fields.documentCaptionField1 = "Number", ThisRun().fields.documentCaptionField2 = "Rev",
    ThisRun().fields.documentCaptionField3 = "Title";
    ThisRun().fields.folderCaptionField1 = "Name", ThisRun().fields.folderCaptionField2 = "Rev",
    ThisRun().fields.folderCaptionField3 = "Title";
    ThisRun().fields.itemMainField5 = "Qty", ThisRun().fields.itemMainField3 = "FindNo";
    ThisRun().fields.alternateListField1 = "AltNumber";
    ThisRun().fields.manufacturerCaptionField1 = "Code", ThisRun().fields.manufacturerCaptionField2 = "Name",
    ThisRun().fields.manufacturerCaptionField3 = "MnfKey";
    ThisRun().fields.vendorCaptionField1 = "Code", ThisRun().fields.vendorCaptionField2 = "Name",
    ThisRun().fields.vendorCaptionField3 = "PartNo";
    ThisRun().fields.documentMainField5 = "Status", ThisRun().fields.documentMainField6 = "Type";
    ThisRun().fields.folderMainField5 = "Owner";

    ThisRun().labels.itemAttributes = MakeTable({{"Material", "Material"}, {"Weight", "Weight"}});
    ThisRun().labels.documentAttributes = MakeTable({{"Author", "Author"}});
    ThisRun().labels.fileAttributes = MakeTable({{"Size", "Size"}});
    ThisRun().labels.folderAttributes = MakeTable({{"Purpose", "Purpose"}});
    ThisRun().labels.manufacturerAttributes = MakeTable({{"Country", "Country"}});
    ThisRun().labels.vendorAttributes = MakeTable({{"Lead time", "LeadTime"}});
}

void SetMessages() {
    ThisRun().messages.runError = "Run error: ";
    ThisRun().messages.loadParseError = " parse error: ";
    ThisRun().messages.onLine = " on line ";
    ThisRun().messages.atPosition = " at position ";
    ThisRun().messages.errorXmlStructure = "XML structure error: ";
    ThisRun().messages.rootNodeNotFound = "root node not found";
    ThisRun().messages.firstChildNodeNot = "first child node is not ";
    ThisRun().messages.ofItem = " of item ";
    ThisRun().messages.hasNoChildren = " has no children";
    ThisRun().messages.childOfNode = "child of relation ";
    ThisRun().messages.ofDocument = " of document ";
    ThisRun().messages.ofFolder = " of folder ";
    ThisRun().messages.notDataset = " is not a dataset";
    ThisRun().messages.datasetOfDocument = "dataset relation ";
    ThisRun().context.objectType = "Part";
}

}  // namespace

void ReaderTest::SetUp() {
    m_dir = m_tmp.Path();
    ResetRunState();
    ThisRun().context.logFile = (m_dir / "ExportExcel.log").string();
    SetVocabulary();
    SetMessages();
    ResetRun();
}

void ReaderTest::ResetRun() {
    std::filesystem::remove(ThisRun().context.logFile);
    ThisRun().records.items.clear();
    ThisRun().records.documents.clear();
    ThisRun().records.folders.clear();
    ThisRun().records.mainUpperBound = -1;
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

bool ReaderTest::Read(const std::string& path, ObjectKind kind, SpaceType space) {
    ThisRun().context.objectKind = kind;
    ThisRun().context.spaceType = space;
    if (!m_reader.LoadDocument(m_doc, path)) return false;
    m_reader.ReadRecords(*m_doc);
    return true;
}

std::vector<std::string> ReaderTest::LogLines() const {
    std::ifstream in(ThisRun().context.logFile, std::ios::binary);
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
