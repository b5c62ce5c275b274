/*
 * Builds records from plain values, runs the writer on them and turns the resulting sheet into
 * short strings that tests can compare. SetUp prepares the setup, an empty record set, the log
 * path and the configuration; a test then changes these and calls Build, which reads the labels,
 * runs the writer and keeps a pointer to its sheet model. The text, style and merge helpers read
 * through that pointer, so they work only between Build and Finish. The log helpers read the run's
 * log file instead.
 */
#include "WriterTestSupport.hpp"

#include "CellAddress.hpp"
#include "RunState.hpp"
#include "Trap.hpp"
#include "SheetLabelReader.hpp"
#include "sheetforge.hpp"

#include <fstream>
#include <sstream>

namespace sheetforge::test {

namespace fs = std::filesystem;

// Strings made at run time pass through Kept before they enter a record, while tests assign
// literals directly. A new builder should follow the same pattern.
ObjectCaption Cap(std::string id, std::string rev, std::string desc, std::vector<std::string> attrs) {
    ObjectCaption cap;
    cap.identifier = Kept(std::move(id));
    cap.revision = Kept(std::move(rev));
    cap.name = Kept(std::move(desc));
    cap.attributes = Kept(attrs);
    return cap;
}

DocumentCaption DocCap(std::string id, std::string rev, std::string desc, std::vector<std::string> attrs,
                       std::vector<FileRecord> files) {
    DocumentCaption cap;
    cap.identifier = Kept(std::move(id));
    cap.revision = Kept(std::move(rev));
    cap.name = Kept(std::move(desc));
    cap.attributes = Kept(attrs);
    cap.files = std::move(files);
    return cap;
}

ItemRecord Item(long level, ObjectCaption cap, std::vector<long> children) {
    ItemRecord rec;
    rec.level = level;
    rec.caption = std::move(cap);
    rec.children = std::move(children);
    return rec;
}

DocumentRecord Doc(long level, DocumentCaption cap, std::vector<long> children) {
    DocumentRecord rec;
    rec.level = level;
    rec.caption = std::move(cap);
    rec.children = std::move(children);
    return rec;
}

FolderRecord Folder(long level, ObjectCaption cap, std::vector<long> children) {
    FolderRecord rec;
    rec.level = level;
    rec.caption = std::move(cap);
    rec.children = std::move(children);
    return rec;
}

StringTable Labels(std::initializer_list<std::string_view> labels) {
    StringTable table(static_cast<long>(labels.size()) - 1, 2);
    long row = 0;
    for (std::string_view label : labels) table.At(row++, 0) = std::string(label);
    return table;
}

// Tests also call this after TearDown to start a second round in the same test. The folder belongs
// to the fixture object, so both rounds use the same workbook and log paths.
void WriterTest::SetUp() {
    m_dir = m_tmp.Path();
    m_workbook = m_dir / "PK1.xlsx";

    ResetRunState();
    m_setup = RunSetup{};
    m_records = RecordTables{};
    ThisRun().context.logFile = (m_dir / "ExportExcel.log").string();
    // The traps start their entries with the run-error text.
    SetRunErrorText("Run error: ");
    m_setup.names.item = "Part";
    m_setup.names.document = "Document";
    m_setup.names.folder = "Folder";
    // The sizes are highest indexes, so 2 gives the three rows 0 to 2.
    m_setup.captions.captionRows = StringTable(2, 2);
    const char* caption[3][2] = {{"User", "jdoe"}, {"Project", "P-100"}, {"Package", "PK1"}};
    for (long i = 0; i < 3; ++i) {
        m_setup.captions.captionRows.At(i, 0) = caption[i][0];
        m_setup.captions.captionRows.At(i, 1) = caption[i][1];
    }
    // Comes after the names are set, because SetRun copies the object type from them.
    SetRun(ObjectKind::Item, SpaceType::Structure);
    LoadConfig("config.xml");
}

// The writer was built from m_setup and m_records, so it goes before a following SetUp replaces
// them.
void WriterTest::TearDown() {
    m_writer.reset();
    ThisRun().context.logFile.clear();
}

void WriterTest::LoadConfig(std::string_view fileName) {
    m_configuration = std::make_unique<clsXMLIniData>();
    std::string errorText;
    const fs::path path = fs::path(WRITER_FIXTURE_DIR) / fileName;
    ASSERT_TRUE(m_configuration->LoadXDoc(path.string(), errorText)) << errorText;
}

// Overwrites objectType, so a test that changes the names calls this afterwards, and one that
// wants its own object type sets it afterwards.
void WriterTest::SetRun(ObjectKind objectKind, SpaceType spaceType) {
    m_setup.objectKind = objectKind;
    m_setup.spaceType = spaceType;
    m_setup.objectType = objectKind == ObjectKind::Item       ? m_setup.names.item
                         : objectKind == ObjectKind::Document ? m_setup.names.document
                                                              : m_setup.names.folder;
}

// The labels depend on the setup as it is now, and Build calls this again, so labels a test puts
// into the setup by hand do not last through Build.
void WriterTest::ReadLabels() { m_setup.sheetLabels = ReadSheetLabels(*m_configuration, m_setup); }

// A False from Open or WriteSheet is recorded and the run goes on, but a missing sheet throws: the
// function has to return a reference, and gtest's fatal checks need a void function. The returned
// model belongs to the writer and must not be used once the writer is gone.
const xl::SheetModel& WriterTest::Build() {
    ReadLabels();
    m_writer = std::make_unique<SheetWriter>(m_setup, m_records);
    EXPECT_TRUE(m_writer->Open(m_workbook.string()));
    EXPECT_TRUE(m_writer->WriteSheet());
    const xl::Worksheet* sheet = m_writer->ActiveSheet();
    if (!sheet) throw std::runtime_error("the writer has no sheet");
    m_sheet = &sheet->Model();
    return *m_sheet;
}

fs::path WriterTest::Finish() {
    m_writer->SaveAndClose();
    m_sheet = nullptr;
    return m_workbook;
}

// Drops the carriage return that getline leaves on lines ending in CR LF. A file that cannot be
// opened gives an empty list, the same as a run without entries.
std::vector<std::string> WriterTest::LogLines() const {
    std::vector<std::string> lines;
    std::ifstream in(ThisRun().context.logFile);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The closing bracket is part of the text compared, so a procedure whose name merely begins the
// same does not count.
int WriterTest::LogCount(std::string_view procedure) const {
    const std::string source = "Sheetforge:clsBldExcel[" + std::string(procedure) + "]";
    int count = 0;
    for (const std::string& line : LogLines())
        if (line.ends_with(source)) ++count;
    return count;
}

// The "#" tells a number from a text with the same digits: level 0 reads "#0", the text "0" reads
// "0". Empty cells and the remaining kinds both give "".
std::string WriterTest::Text(long row, long col) const {
    const xl::CellValue value = Sheet().Value(row, col);
    switch (value.kind) {
        case xl::CellValue::Kind::Text: return std::string(value.text);
        case xl::CellValue::Kind::Number: return "#" + std::to_string(value.number);
        default: return "";
    }
}

xl::CellFormat WriterTest::Format(long row, long col) const { return Sheet().Format(row, col); }

std::string WriterTest::RowText(long row, long lastCol) const {
    std::string text;
    for (long col = 1; col <= lastCol; ++col) {
        if (col > 1) text += '|';
        text += Text(row, col);
    }
    return text;
}

std::string WriterTest::RowStyle(long row) const {
    std::string style;
    for (long col = 1; col <= 6; ++col) {
        const xl::CellFormat format = Format(row, col);
        style += format.bold && format.italic ? 'I' : format.bold ? 'B' : '.';
    }
    return style;
}

// Relies on the names being in the order of the blocks, since each block ends where the next
// name's row begins. With blocks at rows 11, 14 and 17 and a print area ending on row 20, each
// height is 3. The index is taken after the last underscore because captions can bring their own:
// ID_PN_32100_A_0 gives 0.
void WriterTest::ExpectBlockHeightsAsWritten() const {
    ASSERT_TRUE(m_writer && m_sheet);
    const std::vector<xl::DefinedName>& names = m_sheet->Names();
    ASSERT_FALSE(names.empty());
    for (std::size_t k = 0; k < names.size(); ++k) {
        // The anchor name ends in "_" and the entry's index.
        const std::string& name = names[k].name;
        const long index = std::stol(name.substr(name.rfind('_') + 1));
        const long start = names[k].refersTo.row1;
        const long end = k + 1 < names.size() ? names[k + 1].refersTo.row1 : m_sheet->Page().printArea->row2;
        EXPECT_EQ(m_writer->DetailBlockHeight(index), end - start) << name;
    }
}

void WriterTest::ExpectRows(long firstRow, const std::vector<ExpectedRow>& rows) const {
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const long row = firstRow + static_cast<long>(k);
        EXPECT_EQ(RowText(row), rows[k].text) << "row " << row;
        if (!rows[k].style.empty()) {
            EXPECT_EQ(RowStyle(row), rows[k].style) << "row " << row;
        }
    }
}

bool WriterTest::Bordered(long row) const {
    for (long col = 1; col <= 6; ++col) {
        const xl::CellFormat format = Format(row, col);
        if (format.borderTop != xl::xlContinuous || format.borderBottom != xl::xlContinuous) return false;
    }
    return true;
}

std::vector<std::string> WriterTest::Merges() const {
    std::vector<std::string> merges;
    for (const xl::Area area : Sheet().Merges())
        merges.push_back(xl::ColumnLetters(area.col1) + std::to_string(area.row1) + ":" +
                         xl::ColumnLetters(area.col2) + std::to_string(area.row2));
    return merges;
}

bool WriterTest::IsMerged(std::string_view a1) const {
    for (const std::string& merge : Merges())
        if (merge == a1) return true;
    return false;
}

}  // namespace sheetforge::test
