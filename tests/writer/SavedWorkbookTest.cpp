// The saved workbook read back by an independent reader: the links of the
// main panel land on defined names of their blocks, file links keep their
// file names, the page setup and merges reached the file.
#include "WriterTestSupport.hpp"
#include "WorkbookReader.hpp"

#include "RunState.hpp"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

namespace sheetforge::test {
namespace {

using SavedWorkbook = WriterTest;

// What the reader printed, sorted by the kind of line. The vectors page and sheet keep the whole
// line with its tag at index 0, so the values start at index 1.
struct Dump {
    std::map<std::string, std::string> names;  // name -> refers to
    std::map<std::string, std::pair<std::string, std::string>> links;  // cell -> (location, target)
    std::map<std::string, std::string> cells;  // cell -> repr of value
    std::vector<std::string> merges;
    std::vector<std::string> page;
    std::vector<std::string> sheet;
};

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::stringstream in(line);
    for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
    // getline yields no field after a final tab. Without this line a link with an empty target
    // would have three fields instead of four, and Parse would drop it.
    if (!line.empty() && line.back() == '\t') fields.emplace_back();
    return fields;
}

Dump Parse(const std::string& output) {
    Dump dump;
    std::stringstream in(output);
    for (std::string line; std::getline(in, line);) {
        const std::vector<std::string> f = Fields(line);
        // A blank line has no fields, so f[0] must not be read.
        if (f.empty()) continue;
        // Lines of these kinds with another number of fields are passed over. PAGE and SHEET are
        // taken at any length, and the test checks their size before it uses the values.
        if (f[0] == "NAME" && f.size() == 3) dump.names[f[1]] = f[2];
        if (f[0] == "LINK" && f.size() == 4) dump.links[f[1]] = {f[2], f[3]};
        if (f[0] == "CELL" && f.size() == 3) dump.cells[f[1]] = f[2];
        if (f[0] == "MERGE" && f.size() == 2) dump.merges.push_back(f[1]);
        if (f[0] == "PAGE") dump.page = f;
        if (f[0] == "SHEET") dump.sheet = f;
    }
    return dump;
}

// "Sheet1!$11:$11" -> 11; 0 when it is not one whole row.
long RowOfName(const std::string& refersTo) {
    // The search runs from the end, so an exclamation mark within the sheet name does no harm.
    const std::size_t bang = refersTo.rfind('!');
    const std::string rows = refersTo.substr(bang == std::string::npos ? 0 : bang + 1);
    const std::size_t colon = rows.find(':');
    if (rows.empty() || rows[0] != '$' || colon == std::string::npos) return 0;
    const std::string first = rows.substr(1, colon - 1);
    // colon + 2 skips the colon and the dollar sign. "$11:$11" compares "11" with "11" and passes;
    // "$11:$12" and "$A$1:$F$9" differ and give 0.
    if (rows.substr(colon + 2) != first) return 0;
    return std::stol(first);
}

TEST_F(SavedWorkbook, LinksNamesFilesAndPageSetupReachTheFile) {
    if (std::string(SYSTEM_PYTHON).empty()) GTEST_SKIP() << "no system Python";
    m_setup.labels.itemAttributes = Labels({"Material"});
    // The spaces in the identifier and in the file name are deliberate test input: the link must
    // still land on a defined name, and the file name must come back unchanged.
    ItemRecord top = Item(0, Cap("A 100", "B", "Assembly", std::vector<std::string>{"steel"}), {1});
    top.documents = {DocCap("D-1", "A", "Drawing", {}, {FileRecord{"docs/a b.pdf", {}}})};
    m_records.items = {top, Item(1, Cap("C-1", "\xC3\xA4")), Item(2, Cap("C-2", "x"))};
    m_records.items[1].children = {2};
    Build();
    const std::filesystem::path saved = Finish();

    const Dump dump = Parse(testsupport::ReadWorkbook("content", saved));
    ASSERT_EQ(dump.sheet.size(), 3u) << "the reader could not open the workbook";
    EXPECT_EQ(dump.sheet[1], "Sheet1");

    int internal = 0;
    // Rows 6 to 8 are the main panel's lines for the three items. Each link is followed from its
    // location to the defined name and on to a row, which must lie below the panel and show the
    // same identifier in column B.
    for (const char* cell : {"B6", "B7", "B8"}) {
        SCOPED_TRACE(cell);
        ASSERT_TRUE(dump.links.count(cell));
        const std::string& location = dump.links.at(cell).first;
        ASSERT_TRUE(dump.names.count(location)) << location;
        const long row = RowOfName(dump.names.at(location));
        ASSERT_GT(row, 8);
        EXPECT_EQ(dump.cells.at("B" + std::to_string(row)), dump.cells.at(cell));
        // The reader gives text in quotes and numbers without them, which is how the level checks
        // below tell 0 from the text "0".
        EXPECT_EQ(dump.cells.at("A" + std::to_string(row)), "'Item ID'");
        ++internal;
    }
    EXPECT_EQ(internal, 3);
    EXPECT_EQ(dump.cells.at("A6"), "0");  // the level is a number
    EXPECT_EQ(dump.cells.at("A7"), "1");

    bool fileLink = false;
    for (const auto& [cell, link] : dump.links)
        if (link.second == "docs/a b.pdf") {
            fileLink = true;
            EXPECT_EQ(dump.cells.at(cell), "'docs/a b.pdf'");
        }
    EXPECT_TRUE(fileLink);

    EXPECT_NE(std::find(dump.merges.begin(), dump.merges.end(), "A4:F4"), dump.merges.end());
    ASSERT_EQ(dump.page.size(), 5u);
    EXPECT_EQ(dump.page[1], "landscape");
    // The last row of the print area is left open, so that the check does not depend on the length
    // of the blocks.
    EXPECT_NE(dump.page[2].find("$A$1:$F$"), std::string::npos);
    EXPECT_NE(dump.page[3].find("1:$3"), std::string::npos);
    EXPECT_EQ(dump.page[4], "&P");
}

// A workbook named .xls is a legacy workbook while its sheet fits the legacy
// limits; past them it is Office Open XML under the same name, and one plain
// log entry says why.
TEST_F(SavedWorkbook, LegacyNameGivesALegacyWorkbookWhileTheSheetFits) {
    // Each plain item takes one line in the list and three rows in its block, so 33000 items need
    // about 132,000 rows. The signatures are the first bytes of a compound file and of a ZIP
    // archive, the container of Office Open XML.
    struct Case {
        long items;
        std::string_view signature;
        std::size_t logLines;
    } cases[] = {
        {3, "\xD0\xCF\x11\xE0", 0},
        {33000, "PK", 1},  // list and blocks run past row 65,536
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.items);
        TearDown();
        SetUp();
        m_workbook = m_dir / "PK1.xls";
        // Items are appended, so the count is right only if the list starts empty in each case.
        for (long i = 0; i < c.items; ++i) m_records.items.push_back(Item(0, Cap("P-" + std::to_string(i))));
        SetRun(ObjectKind::Item, SpaceType::Collection);
        Build();
        Finish();
        std::ifstream in(m_workbook, std::ios::binary);
        // The buffer starts as zero bytes, so a file that is missing or too short fails the
        // comparison.
        std::string head(c.signature.size(), '\0');
        in.read(head.data(), static_cast<std::streamsize>(head.size()));
        EXPECT_EQ(head, c.signature);
        const std::vector<std::string> log = LogLines();
        ASSERT_EQ(log.size(), c.logLines);
        if (c.logLines) {
            // Searching at position 0 only makes this a test of the beginning; the row number that
            // follows is left open.
            EXPECT_EQ(log[0].rfind("The workbook is saved as Office Open XML under its .xls name: the sheet \"Sheet1\" "
                                   "uses row ", 0),
                      0u)
                << log[0];
        }
    }
}

TEST_F(SavedWorkbook, UnwritablePathsFailInitOrExitWithOneEntry) {
    SheetWriter writer(m_setup, m_records);
    EXPECT_FALSE(writer.Open((m_dir / "missing" / "PK1.xlsx").string()));
    EXPECT_EQ(LogCount("InitExl"), 1);

    // The folder disappears between the start and the final save.
    const std::filesystem::path folder = m_dir / "gone";
    // The folder has to exist while Build runs, or the failure would already come on opening, as
    // with the first writer.
    std::filesystem::create_directories(folder);
    m_workbook = folder / "PK1.xlsx";
    m_records.items = {Item(0, Cap("P-1"))};
    Build();
    std::filesystem::remove_all(folder);
    EXPECT_FALSE(m_writer->SaveAndClose()) << "a save that failed must not count as a workbook";
    EXPECT_EQ(LogCount("ExitExl"), 1);
    EXPECT_FALSE(std::filesystem::exists(m_workbook));
    // One entry from each failure; Build itself has logged nothing.
    EXPECT_EQ(LogLines().size(), 2u);
}

}  // namespace
}  // namespace sheetforge::test
