// The sheet skeleton: caption rows, both panel bars, the main panel, the
// anchors and their links, the page setup.
#include "WriterTestSupport.hpp"

#include "RunState.hpp"

namespace sheetforge::test {
namespace {

using Skeleton = WriterTest;

// Item k carries its number in each text, so an expected row shows which record filled it: k = 2
// gives P-2, R2, Part 2, F2 and Q2. Numbering restarts at 0 on each call, so k equals the record's
// index only if the table was empty.
void AddItems(RecordTables& records, std::initializer_list<long> levels) {
    long k = 0;
    for (long level : levels) {
        ItemRecord rec =
            Item(level, Cap("P-" + std::to_string(k), "R" + std::to_string(k), "Part " + std::to_string(k)));
        rec.mainField3 = Kept("F" + std::to_string(k));
        rec.mainField5 = Kept("Q" + std::to_string(k));
        records.items.push_back(rec);
        ++k;
    }
}

// The table's first size is its highest row index, hence the count minus one. The matching values
// are set separately, in each record's additionalAttributes.
void SetAddTags(CaptionTables& captions, std::initializer_list<std::string_view> labels) {
    captions.additionalFields = StringTable(static_cast<long>(labels.size()) - 1, 3);
    long j = 0;
    for (std::string_view label : labels) captions.additionalFields.At(j++, 1) = std::string(label);
}

TEST_F(Skeleton, CaptionRowsPanelBarsAndPageSetup) {
    AddItems(m_records, {0, 1, 1});
    Build();

    // Each row of the fixture's caption table becomes a sheet column: the name in its column 0
    // lands in row 1, the value in its column 1 in row 2.
    ExpectRows(1, {{"User|Project|Package|||", "BBBBBB"}, {"jdoe|P-100|PK1|||", "......"}, {"|||||", ""}});
    EXPECT_EQ(Text(4, 1), "Item Structure");
    EXPECT_TRUE(Format(4, 1).bold);
    EXPECT_EQ(RowText(5), "Level|Item No|Pos|Title|Qty|Rev");
    EXPECT_EQ(RowStyle(5), "BBBBBB");

    // Three listed objects: property bar on row 10, first block on row 11.
    EXPECT_EQ(RowText(9), "|||||");
    EXPECT_EQ(Text(10, 1), "Item Properties");
    EXPECT_EQ(Text(11, 2), "P-0");
    for (long row : {4L, 10L}) {
        SCOPED_TRACE(row);
        EXPECT_TRUE(IsMerged("A" + std::to_string(row) + ":F" + std::to_string(row)));
        EXPECT_TRUE(Bordered(row));
        const xl::CellFormat bar = Format(row, 3);
        EXPECT_EQ(bar.interiorColorIndex, 1);
        EXPECT_EQ(bar.fontColorIndex, 2);
        EXPECT_EQ(bar.fontSize, 14);
        EXPECT_EQ(Sheet().RowHeight(row), 18);
        // The last whole-sheet format replaces the bars' bottom alignment.
        EXPECT_EQ(bar.verticalAlignment, xl::xlTop);
    }
    const xl::CellFormat plain = Format(300, 9);
    EXPECT_EQ(plain.horizontalAlignment, xl::xlLeft);
    EXPECT_TRUE(plain.wrapText);
    EXPECT_EQ(plain.numberFormat, "@");
    // The width may be held by the column or by the sheet. With neither, the 0 fails the
    // comparison instead of reading an empty optional.
    EXPECT_EQ(Sheet().ColumnWidth(3).value_or(Sheet().SheetColumnWidth().value_or(0)), 21);

    // Three blocks of header, "Attributes" row and blank row fill rows 11 to
    // 19; the print area ends on the row after them.
    const xl::PageSettings& page = Sheet().Page();
    EXPECT_EQ(page.orientation, xl::xlLandscape);
    ASSERT_TRUE(page.printTitleRows.has_value());
    EXPECT_EQ(page.printTitleRows->row1, 1);
    EXPECT_EQ(page.printTitleRows->row2, 3);
    ASSERT_TRUE(page.printArea.has_value());
    EXPECT_EQ(page.printArea->row1, 1);
    EXPECT_EQ(page.printArea->col1, 1);
    EXPECT_EQ(page.printArea->row2, 20);
    EXPECT_EQ(page.printArea->col2, 6);
    EXPECT_EQ(page.centerFooter, "&P");
    // Scaled to one page wide, as many pages tall as the blocks need.
    EXPECT_EQ(page.fitToPagesWide, 1);
    EXPECT_EQ(page.fitToPagesTall, 0);
    EXPECT_TRUE(LogLines().empty());
}

// The bar covers the headings but keeps six columns when there are fewer. A collection has no
// Level column, so its five headings still get A4:F4; two additional ones make 5 + 2 = 7, A4:G4. A
// structure with them takes 6 + 2 = 8, A4:H4. Texts are read over eight columns, hence the
// trailing bars.
TEST_F(Skeleton, MainPanelBarSpansTheHeadings) {
    struct Case {
        SpaceType spaceType;
        int addTags;
        const char* bar;
        const char* headings;
        const char* firstRow;
        long lastPrintCol;  // the print area covers the bar
    };
    const Case cases[] = {
        {SpaceType::Structure, 0, "A4:F4", "Level|Item No|Pos|Title|Qty|Rev||", "#0|P-0|F0|Part 0|Q0|R0||", 6},
        {SpaceType::Collection, 0, "A4:F4", "Item No|Pos|Title|Qty|Rev|||", "P-0|F0|Part 0|Q0|R0|||", 6},
        {SpaceType::Structure, 2, "A4:H4", "Level|Item No|Pos|Title|Qty|Rev|Weight|Colour",
         "#0|P-0|F0|Part 0|Q0|R0|w0|c0", 8},
        {SpaceType::Collection, 2, "A4:G4", "Item No|Pos|Title|Qty|Rev|Weight|Colour|", "P-0|F0|Part 0|Q0|R0|w0|c0|",
         7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bar + std::string(" ") + c.headings);
        // The cases share one fixture object, so each restarts it by hand; otherwise AddItems
        // would append to the previous case's items and its additional labels would remain. Setup
        // and records are changed only after SetUp, which replaces both.
        TearDown();
        SetUp();
        AddItems(m_records, {0});
        if (c.addTags) {
            SetAddTags(m_setup.captions, {"Weight", "Colour"});
            m_records.items[0].additionalAttributes = std::vector<std::string_view>{"w0", "c0"};
        }
        SetRun(ObjectKind::Item, c.spaceType);
        Build();
        EXPECT_EQ(Merges().front(), c.bar);
        EXPECT_EQ(RowText(5, 8), c.headings);
        EXPECT_EQ(RowText(6, 8), c.firstRow);
        ASSERT_TRUE(Sheet().Page().printArea.has_value());
        EXPECT_EQ(Sheet().Page().printArea->col2, c.lastPrintCol);
    }
}

// A structure lists all four entries, whatever their level. The collection takes level 0 only: of
// the levels 0, 1, 1, 0, 2, 1, 1, 0 it lists entries 0, 3 and 7. The property bar follows after
// one blank row, at the listed count plus 7: row 11 for four entries, row 10 for three.
TEST_F(Skeleton, StructureListsEveryEntryCollectionOnlyTopObjects) {
    AddItems(m_records, {0, 1, 1, 2});
    Build();
    EXPECT_EQ(RowText(6, 2), "#0|P-0");
    EXPECT_EQ(RowText(7, 2), "#1|P-1");
    EXPECT_EQ(RowText(8, 2), "#1|P-2");
    EXPECT_EQ(RowText(9, 2), "#2|P-3");
    EXPECT_EQ(Sheet().Value(9, 1).kind, xl::CellValue::Kind::Number);
    EXPECT_EQ(Text(11, 1), "Item Properties");

    TearDown();
    SetUp();
    AddItems(m_records, {0, 1, 1, 0, 2, 1, 1, 0});
    SetRun(ObjectKind::Item, SpaceType::Collection);
    Build();
    EXPECT_EQ(RowText(6, 2), "P-0|F0");
    EXPECT_EQ(RowText(7, 2), "P-3|F3");
    EXPECT_EQ(RowText(8, 2), "P-7|F7");
    EXPECT_EQ(RowText(9, 2), "|");
    EXPECT_EQ(Text(10, 1), "Property Panel");  // no ITEM_COLLECTION section
}

TEST_F(Skeleton, DocumentAndFolderRowsFillTheirOwnColumns) {
    DocumentRecord doc = Doc(0, DocCap("D-1", "A", "Spec"));
    doc.mainField5 = "Drawing";
    doc.mainField6 = "Released";
    m_records.documents.push_back(doc);
    SetRun(ObjectKind::Document, SpaceType::Collection);
    Build();
    EXPECT_EQ(Text(4, 1), "Document List");
    EXPECT_EQ(RowText(5), "Doc No|Doc Rev|Doc Title|Type|State|");
    EXPECT_EQ(RowText(6), "D-1|A|Spec|Drawing|Released|");
    EXPECT_EQ(Text(8, 1), "Document Properties");

    TearDown();
    SetUp();
    FolderRecord folder = Folder(0, Cap("F-1", "B", "Projects"));
    folder.mainField5 = "jdoe";
    m_records.folders.push_back(folder);
    SetRun(ObjectKind::Folder, SpaceType::Structure);
    Build();
    EXPECT_EQ(Text(4, 1), "Main Panel");
    EXPECT_EQ(RowText(6), "#0|F-1|B|Projects|jdoe|");
}

// Without a label section the whole heading row stays blank, the additional heading Weight
// included, yet the values below still go to their usual columns.
TEST_F(Skeleton, MissingHeadingsLeaveRowFiveEmpty) {
    AddItems(m_records, {0});
    SetAddTags(m_setup.captions, {"Weight"});
    m_records.items[0].additionalAttributes = std::vector<std::string_view>{"w0"};
    // Set directly because SetRun would put one of the known names back, and before Build, which
    // reads the labels for this type.
    m_setup.objectType = "Unknown";  // no MAIN_LBL section of that kind
    Build();
    EXPECT_EQ(RowText(5, 8), "|||||||");
    EXPECT_EQ(RowText(6, 8), "#0|P-0|F0|Part 0|Q0|R0|w0|");
}

// Item 0 has no additional values: its first six columns are filled, G stays blank and one entry
// is logged. Item 1 is still written in full, so the failure stays within one row.
TEST_F(Skeleton, RowWithoutAdditionalValuesLosesOnlyItsAdditionalColumns) {
    AddItems(m_records, {0, 0});
    SetAddTags(m_setup.captions, {"Weight"});
    m_records.items[1].additionalAttributes = std::vector<std::string_view>{"w1"};
    Build();
    EXPECT_EQ(RowText(6, 7), "#0|P-0|F0|Part 0|Q0|R0|");
    EXPECT_EQ(RowText(7, 7), "#0|P-1|F1|Part 1|Q1|R1|w1");
    EXPECT_EQ(LogCount("FillMainPanelItem"), 1);
    EXPECT_EQ(LogLines().size(), 1u);
}

TEST(SafeName, KeepsLettersDigitsAndUnderscoreOnly) {
    // Other characters become "_" and their decimal code point: a space is 32, so "A B" gives
    // A_32B. A byte that is not valid UTF-8 gives its own value, as 0xFF gives _255. That literal
    // is split because A is a hex digit and would otherwise join the escape before it.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"AB_c9", "AB_c9"},
        {"A B", "A_32B"},
        {"a.b-c", "a_46b_45c"},
        {"[x]", "_91x_93"},
        {"^`\\", "_94_96_92"},
        {"caf\xC3\xA9", "caf_233"},
        {"\xE2\x82\xAC", "_8364"},
        {"\xF0\x9F\x94\xA7", "_128295"},
        {"\xFF" "A\xC3", "_255A_195"},  // bytes that are not UTF-8
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(SheetWriter::SafeName(c.in), c.out) << c.in;
}

// An item's anchor name is "ID_", the safe identifier, "_", the safe revision, "_" and the record
// index. Empty captions therefore still give ID___5, and the repeated X entries differ by index.
// Names stop at 255 characters, and the cut spares the index, without which shortened names could
// collide.
TEST_F(Skeleton, AnchorNamesAreValidDefinedNames) {
    m_records.items.push_back(Item(0, Cap("PN 100", "A")));
    for (int k = 1; k < 5; ++k) m_records.items.push_back(Item(0, Cap("X")));
    m_records.items.push_back(Item(0, Cap("", "")));
    m_records.items.push_back(Item(0, Cap(std::string(300, 'x'), "B")));
    m_records.items.push_back(Item(0, Cap(std::string(100, '.'), "[1]")));
    Build();

    EXPECT_EQ(m_writer->ItemAnchorName(0), "ID_PN_32100_A_0");
    EXPECT_EQ(m_writer->ItemAnchorName(5), "ID___5");
    const std::string longName = m_writer->ItemAnchorName(6);
    EXPECT_EQ(longName.size(), 255u);
    EXPECT_EQ(longName.substr(0, 6), "ID_xxx");
    EXPECT_EQ(longName.substr(253), "_6");
    // The limit applies after escaping: 100 dots become 100 times _46, which is already 300
    // characters.
    EXPECT_EQ(m_writer->ItemAnchorName(7).size(), 255u);
    // The eight records end at index 7, so index 8 yields an empty name and one log entry.
    EXPECT_EQ(m_writer->ItemAnchorName(8), "");
    EXPECT_EQ(LogCount("GetItemHyperlinkName"), 1);

    // Every block got its name, the long ones included.
    EXPECT_EQ(Sheet().Names().size(), 8u);
}

// Every main-panel link lands on a defined name that refers to the first row
// of the block of the same object.
void ExpectLinksLandOnBlocks(const WriterTest& test, const xl::SheetModel& sheet, long idColumn,
                             std::size_t listed) {
    std::size_t internal = 0;
    for (const xl::Hyperlink& link : sheet.Hyperlinks()) {
        if (link.subAddress.empty()) continue;
        ++internal;
        SCOPED_TRACE(link.subAddress);
        EXPECT_EQ(link.col, idColumn);
        const xl::DefinedName* name = sheet.FindName(link.subAddress);
        // A fatal check ends only this helper: the remaining links and the count below go
        // unchecked, and the calling test carries on.
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->refersTo.kind, xl::Area::Kind::Rows);
        EXPECT_EQ(name->refersTo.row1, name->refersTo.row2);
        EXPECT_GT(name->refersTo.row1, link.row);
        EXPECT_EQ(test.RowStyle(name->refersTo.row1), "B.B.B.");
        EXPECT_EQ(test.Text(name->refersTo.row1, 2), test.Text(link.row, link.col));
    }
    // The count catches listed rows that got no link, which the loop alone would not notice.
    EXPECT_EQ(internal, listed);
}

using Links = WriterTest;

TEST_F(Links, StructureLinksSitOnColumnBOfEveryRow) {
    AddItems(m_records, {0, 1, 2});
    // The space and the slash need escaping, so the link works only if it and the defined name use
    // the same form, P_321_47x.
    m_records.items[1].caption.identifier = "P 1/x";
    Build();
    for (long i = 0; i < 3; ++i) {
        const xl::Hyperlink* link = Sheet().HyperlinkAt(6 + i, 2);
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(link->subAddress, m_writer->ItemAnchorName(i));
    }
    ExpectLinksLandOnBlocks(*this, Sheet(), 2, 3);
}

// Entries 0 and 4 are the ones at level 0, so row 7 must link to index 4: an anchor follows the
// record's index, not the sheet row. The links sit in column A because a collection has no Level
// column.
TEST_F(Links, CollectionLinksFollowTheListedRows) {
    for (long level : {0L, 1L, 1L, 1L, 0L})
        m_records.documents.push_back(Doc(level, DocCap("D-" + std::to_string(level))));
    // The loop names entry 4 D-0, like entry 0; a distinct identifier lets the helper tell their
    // blocks apart.
    m_records.documents[4].caption.identifier = "D-4";
    SetRun(ObjectKind::Document, SpaceType::Collection);
    Build();
    ASSERT_NE(Sheet().HyperlinkAt(6, 1), nullptr);
    EXPECT_EQ(Sheet().HyperlinkAt(6, 1)->subAddress, m_writer->DocumentAnchorName(0));
    ASSERT_NE(Sheet().HyperlinkAt(7, 1), nullptr);
    EXPECT_EQ(Sheet().HyperlinkAt(7, 1)->subAddress, m_writer->DocumentAnchorName(4));
    ExpectLinksLandOnBlocks(*this, Sheet(), 1, 2);
}

TEST_F(Links, FolderStructureLinks) {
    for (long level : {0L, 1L}) m_records.folders.push_back(Folder(level, Cap("F-" + std::to_string(level), "ä")));
    SetRun(ObjectKind::Folder, SpaceType::Structure);
    Build();
    ExpectLinksLandOnBlocks(*this, Sheet(), 2, 2);
}

}  // namespace
}  // namespace sheetforge::test
