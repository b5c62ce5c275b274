/*
 * Gives each reader test a known starting state and turns what the reader did into values a test
 * can compare. SetUp resets the shared run state, points its log into the test's temporary folder
 * and fills m_setup, the object m_reader was constructed with. Read then sets the kind and space
 * type in m_setup, loads a file and keeps the returned records in m_records, while LogLines reads
 * the log back from disk. The element and attribute names set here must match the XML of the
 * tests, so change both together.
 */
#include "ReaderFixture.hpp"

#include "RunState.hpp"
#include "Trap.hpp"

#include <fstream>
#include <regex>
#include <sstream>

#include <unistd.h>

namespace sheetforge::test {

// The table is sized by its last row index and its column count, so two rows of three cells pass 1
// and 3. The width comes from the first row: the list needs at least one row, and no later row may
// be longer than the first.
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

void SetVocabulary(RunSetup& setup) {
    setup.names.item = "Part";
    setup.names.itemLine = "BomLine";
    setup.names.itemManufacturer = "PartMaker";
    setup.names.itemVendorManufacturer = "PartVendor";
    setup.names.itemDocument = "PartDoc";
    setup.names.itemFolder = "PartFolder";
    setup.names.localAlternate = "LocalAlt";
    setup.names.referenceDesignator = "RefDes";
    setup.names.document = "Doc";
    setup.names.documentLine = "DocLine";
    setup.names.documentDataset = "DocFile";
    setup.names.documentItem = "DocPart";
    setup.names.documentFolder = "DocFolder";
    setup.names.dataset = "File";
    setup.names.documentDocument = "DocRef";
    setup.names.folder = "Folder";
    setup.names.folderLine = "FolderLine";
    setup.names.folderItem = "FolderPart";
    setup.names.folderDocument = "FolderDoc";
    setup.names.folderFolder = "FolderRef";

    // These three name attributes, not elements: a designator is read from Des in <RefDes
    // Des='R2'/>.
    setup.names.fileNameField = "FileName";
    setup.names.designationKeyField = "Des";
    setup.names.manufacturerVendorKeyField = "MnfRef";

    setup.fields.itemCaptionField1 = "Number", setup.fields.itemCaptionField2 = "Rev",
    setup.fields.itemCaptionField3 = "Title";
    setup.fields.documentCaptionField1 = "Number", setup.fields.documentCaptionField2 = "Rev",
    setup.fields.documentCaptionField3 = "Title";
    setup.fields.folderCaptionField1 = "Name", setup.fields.folderCaptionField2 = "Rev",
    setup.fields.folderCaptionField3 = "Title";
    setup.fields.itemMainField5 = "Qty", setup.fields.itemMainField3 = "FindNo";
    setup.fields.alternateListField1 = "AltNumber";
    // MnfKey stands on the relation element, Code and Name on the manufacturer object below it; a
    // vendor relation is tied to its manufacturer when its MnfRef holds the same key.
    setup.fields.manufacturerCaptionField1 = "Code", setup.fields.manufacturerCaptionField2 = "Name",
    setup.fields.manufacturerCaptionField3 = "MnfKey";
    setup.fields.vendorCaptionField1 = "Code", setup.fields.vendorCaptionField2 = "Name",
    setup.fields.vendorCaptionField3 = "PartNo";
    setup.fields.documentMainField5 = "Status", setup.fields.documentMainField6 = "Type";
    setup.fields.folderMainField5 = "Owner";

    // One row gives one value per object, in row order: an item with Material 'Steel' and no
    // Weight yields "Steel" and "".
    setup.labels.itemAttributes = MakeTable({{"Material", "Material"}, {"Weight", "Weight"}});
    setup.labels.documentAttributes = MakeTable({{"Author", "Author"}});
    setup.labels.fileAttributes = MakeTable({{"Size", "Size"}});
    setup.labels.folderAttributes = MakeTable({{"Purpose", "Purpose"}});
    setup.labels.manufacturerAttributes = MakeTable({{"Country", "Country"}});
    // The second column is the attribute name; an XML name cannot contain the space of "Lead
    // time".
    setup.labels.vendorAttributes = MakeTable({{"Lead time", "LeadTime"}});
}

// The texts are fragments that carry their own spaces, because numbers and names are joined
// between them: "dataset relation " + 1 + " of document " + D1 + " has no children".
void SetMessages(RunSetup& setup) {
    setup.messages.loadParseError = " parse error: ";
    setup.messages.onLine = " on line ";
    setup.messages.atPosition = " at position ";
    setup.messages.errorXmlStructure = "XML structure error: ";
    setup.messages.rootNodeNotFound = "root node not found";
    setup.messages.firstChildNodeNot = "first child node is not ";
    setup.messages.ofItem = " of item ";
    setup.messages.hasNoChildren = " has no children";
    setup.messages.childOfNode = "child of relation ";
    setup.messages.ofDocument = " of document ";
    setup.messages.ofFolder = " of folder ";
    setup.messages.notDataset = " is not a dataset";
    setup.messages.datasetOfDocument = "dataset relation ";
    setup.objectType = "Part";
}

}  // namespace

// ResetRun comes last because it deletes the file that logFile names, so the path has to be set by
// then.
void ReaderTest::SetUp() {
    m_dir = m_tmp.Path();
    ResetRunState();
    ThisRun().context.logFile = (m_dir / "ExportExcel.log").string();
    // The traps start their entries with the run-error text.
    SetRunErrorText("Run error: ");
    SetVocabulary(m_setup);
    SetMessages(m_setup);
    ResetRun();
}

// Removing a log that does not exist is no error, so this also works before anything was logged.
// The setup and the loaded document stay as they are.
void ReaderTest::ResetRun() {
    std::filesystem::remove(ThisRun().context.logFile);
    m_records = RecordTables{};
    m_reader.Records() = RecordTables{};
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

// On a failed load m_records still holds the previous result, so assert the return value before
// looking at entries.
bool ReaderTest::Read(const std::string& path, ObjectKind kind, SpaceType space) {
    m_setup.objectKind = kind;
    m_setup.spaceType = space;
    if (!m_reader.LoadDocument(m_doc, path)) return false;
    m_records = m_reader.ReadRecords(*m_doc);
    return true;
}

// A missing log gives an empty list. Binary mode keeps each CR LF as written, so a bare LF would
// not end a line here.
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
    // For "a\r\nb\r\n" start goes 0, 3, 6 and ends at the text's size; an entry without its CR LF
    // leaves start short of it and fails the test.
    EXPECT_EQ(start, text.size()) << "log text after the last CR LF";
    return lines;
}

}  // namespace sheetforge::test
