// The attribute grid: three label/value pairs a row, filled pair column by
// pair column.
#include "WriterTestSupport.hpp"

#include "RunState.hpp"

namespace sheetforge::test {
namespace {

using AttrGrid = WriterTest;

constexpr long kGridRow = 40;  // below everything the empty run writes

// The grid takes as many rows as a third of the entries, rounded up, and fills A:B downwards
// before C:D and E:F. Seven entries need three rows: 0 to 2 go in A:B, 3 to 5 in C:D and 6 alone
// in E:F. No entries write no row and leave the row number as it was.
TEST_F(AttrGrid, GeometryByEntryCount) {
    struct Case {
        long entries;
        std::vector<ExpectedRow> rows;
    };
    const Case cases[] = {
        {0, {}},
        {1, {{"L0|V0||||", "B....."}}},
        {3, {{"L0|V0|L1|V1|L2|V2", "B.B.B."}}},
        {4, {{"L0|V0|L2|V2||", "B.B..."}, {"L1|V1|L3|V3||", "B.B..."}}},
        {6, {{"L0|V0|L2|V2|L4|V4", "B.B.B."}, {"L1|V1|L3|V3|L5|V5", "B.B.B."}}},
        {7,
         {{"L0|V0|L3|V3|L6|V6", "B.B.B."}, {"L1|V1|L4|V4||", "B.B..."}, {"L2|V2|L5|V5||", "B.B..."}}},
        {10,
         {{"L0|V0|L4|V4|L8|V8", "B.B.B."},
          {"L1|V1|L5|V5|L9|V9", "B.B.B."},
          {"L2|V2|L6|V6||", "B.B..."},
          {"L3|V3|L7|V7||", "B.B..."}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entries);
        // The cases all write at row 40, so the fixture is set up anew for each and none meets the
        // cells of the one before.
        TearDown();
        SetUp();
        Build();
        std::vector<std::string> values;
        // The first argument is the last row index, not a count: seven entries give 6, the highest
        // index the loop below fills. For no entries it is held at 0 instead of -1.
        StringTable labels(std::max(c.entries, 1L) - 1, 2);
        for (long i = 0; i < c.entries; ++i) {
            values.push_back("V" + std::to_string(i));
            labels.At(i, 0) = "L" + std::to_string(i);
        }
        long row = kGridRow;
        m_writer->WriteAttributeGrid(Kept(values), labels, row);
        EXPECT_EQ(row, kGridRow + static_cast<long>(c.rows.size()));
        ExpectRows(kGridRow, c.rows);
        // The row handed back is the first one below the grid and must still be blank.
        EXPECT_EQ(RowText(row), "|||||");
    }
}

TEST_F(AttrGrid, EmptyValueStillWritesItsLabel) {
    Build();
    long row = kGridRow;
    // Two entries share one row. The empty value keeps its place in column B, so Size still starts
    // at C and does not move up.
    m_writer->WriteAttributeGrid({"", "x"}, Labels({"Colour", "Size"}), row);
    ExpectRows(kGridRow, {{"Colour||Size|x||", "B.B..."}});
    EXPECT_EQ(row, kGridRow + 1);
}

TEST_F(AttrGrid, TooFewLabelsStopTheGridWhereItWas) {
    Build();
    long row = kGridRow;
    m_writer->WriteAttributeGrid({"a", "b", "c", "d"}, Labels({"A", "B", "C"}), row);
    // Two rows; entries 0 and 1 in A:B, 2 in C:D, then the label of 3 is missing.
    ExpectRows(kGridRow, {{"A|a|C|c||"}, {"B|b||||"}});
    // The row number stops at 41, the row where the label was missing; a finished grid of two rows
    // would leave it at 42.
    EXPECT_EQ(row, kGridRow + 1);
    EXPECT_EQ(LogCount("FillAttrByCol"), 1);
}

TEST_F(AttrGrid, HeaderRowConfiguredAndDefault) {
    Build();
    long row = kGridRow;
    m_writer->WriteAttributeHeader(row);
    EXPECT_EQ(row, kGridRow + 1);
    ExpectRows(kGridRow, {{"Attribute Values|||||", "I....."}});
    EXPECT_TRUE(Bordered(kGridRow));
    EXPECT_TRUE(IsMerged("A40:F40"));

    LoadConfig("bare_config.xml");
    ReadLabels();
    m_writer->WriteAttributeHeader(row);
    // The first call moved row on to 41, so the second header stands directly below the first and
    // both captions can be compared on one sheet.
    ExpectRows(kGridRow + 1, {{"Attributes|||||", "I....."}});
}

}  // namespace
}  // namespace sheetforge::test
