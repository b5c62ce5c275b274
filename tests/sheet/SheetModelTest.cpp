// The workbook model: later settings win per property across scopes, bounds
// and names are refused with 1004, links take the hyperlink look, and rows
// whose height was never set fit their wrapped text.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "ErrorNumber.hpp"
#include "RowFitter.hpp"
#include "RuntimeError.hpp"
#include "SheetModel.hpp"
#include "Spreadsheet.hpp"

namespace sheetforge::xl {
namespace {

using testsupport::ErrorNumberOf;

// One case: `steps` runs on a fresh sheet, then the format of the cell at `row`, `col` is handed
// to `holds`. A case looks at one cell, so an effect on two cells takes two cases with the same
// steps.
struct OverrideCase {
    const char* what;
    std::function<void(Worksheet&)> steps;
    long row, col;
    std::function<bool(const CellFormat&)> holds;
};

// The order of the calls inside `steps` is what these cases vary. Settings compete property by
// property: a later one replaces the same property of an earlier one, whichever of the two covers
// more cells, and leaves other properties as they were.
TEST(SheetModel, LaterSettingsWinPerPropertyForEveryCellTheyCover) {
    const OverrideCase cases[] = {
        {"bold row, then a normal cell in it",
         [](Worksheet& ws) {
             ws.Rows(1).Font().SetFontStyle("Bold");
             ws.Cells(1, 2).Font().SetFontStyle("Regular");
         },
         1, 2, [](const CellFormat& f) { return !f.bold; }},
        {"bold row keeps its other cells bold", [](Worksheet& ws) {
             // The same steps as in the case above, seen from column 3: the cell's own "Regular"
             // must not spread along the row.
             ws.Rows(1).Font().SetFontStyle("Bold");
             ws.Cells(1, 2).Font().SetFontStyle("Regular");
         },
         1, 3, [](const CellFormat& f) { return f.bold; }},
        {"all cells top after a bar set bottom",
         [](Worksheet& ws) {
             ws.RangeOf(ws.Cells(4, 1), ws.Cells(4, 6)).SetVerticalAlignment(xlBottom);
             ws.Cells().SetVerticalAlignment(xlTop);
         },
         4, 3, [](const CellFormat& f) { return f.verticalAlignment == xlTop; }},
        {"a bar set bottom after all cells top",
         [](Worksheet& ws) {
             // The two calls of the case above in the other order, and the outcome turns from
             // xlTop to xlBottom. If the narrower range won by its size, both cases would end at
             // the bottom.
             ws.Cells().SetVerticalAlignment(xlTop);
             ws.RangeOf(ws.Cells(4, 1), ws.Cells(4, 6)).SetVerticalAlignment(xlBottom);
         },
         4, 3, [](const CellFormat& f) { return f.verticalAlignment == xlBottom; }},
        {"all cells top leaves the bar's fill and font alone",
         [](Worksheet& ws) {
             Range bar = ws.RangeOf(ws.Cells(4, 1), ws.Cells(4, 6));
             bar.Interior().SetColorIndex(1);
             bar.Font().SetColorIndex(2);
             bar.Font().SetSize(14);
             // The later call names the vertical alignment alone, so the fill, font colour and
             // size set for columns 1 to 6 must survive it. Column 6 is the last cell of the bar.
             ws.Cells().SetVerticalAlignment(xlTop);
         },
         4, 6, [](const CellFormat& f) { return f.interiorColorIndex == 1 && f.fontColorIndex == 2 && f.fontSize == 14; }},
        {"whole-sheet formats reach a cell nobody touched",
         [](Worksheet& ws) {
             // The cell looked at lies far from anything set singly but within the 1,048,576 rows
             // and 16,384 columns. It must get its format from the sheet-wide settings, without
             // having been written to.
             ws.Cells().SetHorizontalAlignment(xlLeft);
             ws.Cells().SetWrapText(true);
             ws.Cells().SetNumberFormat("@");
         },
         900000, 16000,
         [](const CellFormat& f) { return f.horizontalAlignment == xlLeft && f.wrapText && f.numberFormat == "@"; }},
        {"a cell's own setting loses to a later row setting",
         [](Worksheet& ws) {
             // "Regular" clears both properties that "Bold Italic" had set, so the check needs
             // bold and italic to be off together.
             ws.Cells(5, 2).Font().SetFontStyle("Bold Italic");
             ws.Rows(5).Font().SetFontStyle("Regular");
         },
         5, 2, [](const CellFormat& f) { return !f.bold && !f.italic; }},
        {"bold italic on a cell",
         [](Worksheet& ws) { ws.Cells(2, 2).Font().SetFontStyle("Bold Italic"); }, 2, 2,
         [](const CellFormat& f) { return f.bold && f.italic; }},
        {"top and bottom edges of a block reach only its first and last rows",
         [](Worksheet& ws) {
             // The block covers rows 3 to 5, so row 4 is neither its first nor its last. A border
             // value of 0 means that no line was set; an outer edge must not draw lines between
             // the rows inside.
             Range block = ws.RangeOf(ws.Cells(3, 1), ws.Cells(5, 2));
             block.Borders(xlEdgeTop).SetLineStyle(xlContinuous);
             block.Borders(xlEdgeBottom).SetLineStyle(xlContinuous);
         },
         4, 1, [](const CellFormat& f) { return f.borderTop == 0 && f.borderBottom == 0; }},
        {"the top edge of a block", [](Worksheet& ws) {
             // Row 3 is the block's first row and gets the line at its top alone: its bottom
             // border stays 0 because no bottom edge was asked for.
             ws.RangeOf(ws.Cells(3, 1), ws.Cells(5, 2)).Borders(xlEdgeTop).SetLineStyle(xlContinuous);
         },
         3, 2, [](const CellFormat& f) { return f.borderTop == xlContinuous && f.borderBottom == 0; }},
    };
    for (const OverrideCase& c : cases) {
        // A sheet per case keeps the settings of one case from deciding the next.
        Worksheet ws("Sheet1");
        c.steps(ws);
        EXPECT_TRUE(c.holds(ws.Model().Format(c.row, c.col))) << c.what;
    }
}

TEST(SheetModel, ColumnWidthsAndRowHeightsFollowTheLaterSetting) {
    Worksheet ws("Sheet1");
    ws.Columns().SetColumnWidth(21);
    // A width belongs to the column even when it is set through a cell: giving it to the cell in
    // row 1 changes what column 3 reports, while columns 2 and 16384 keep the 21 set for all.
    ws.Cells(1, 3).SetColumnWidth(30);
    EXPECT_EQ(ws.Model().ColumnWidth(3), 30);
    EXPECT_EQ(ws.Model().ColumnWidth(2), 21);
    EXPECT_EQ(ws.Model().ColumnWidth(16384), 21);
    // Setting all columns again also replaces the width column 3 had of its own, from 30 to 12.
    // The later setting counts, not the more specific one.
    ws.Columns().SetColumnWidth(12);
    EXPECT_EQ(ws.Model().ColumnWidth(3), 12);

    // The empty optional tells a row whose height was never set from one that was given a height.
    // Fitting to wrapped text depends on that difference.
    EXPECT_FALSE(ws.Model().RowHeight(4).has_value());
    ws.Rows(4).SetRowHeight(18);
    EXPECT_EQ(ws.Model().RowHeight(4), 18);
}

TEST(SheetModel, ValuesAndAddresses) {
    Worksheet ws("Sheet1");
    ws.Cells(2, 3).SetValue("text");
    ws.Cells(2, 1).SetValue(42L);
    // Column 3 is written before column 1, so values must be found by column and not by the order
    // in which they were set. Column 2 between them stays Empty.
    EXPECT_EQ(ws.Model().Value(2, 3).text, "text");
    EXPECT_EQ(ws.Model().Value(2, 1).number, 42);
    EXPECT_EQ(ws.Model().Value(2, 2).kind, CellValue::Kind::Empty);
    EXPECT_EQ(ws.RangeOf(ws.Cells(1, 1), ws.Cells(3, 4)).Address(), "$A$1:$D$3");
    // Column letters count in base 26 without a zero: 28 is 26 + 2, hence AB. The last column is
    // 24 * 676 + 6 * 26 + 4 = 16384, hence XFD.
    EXPECT_EQ(ws.Cells(7, 28).Address(), "$AB$7");
    EXPECT_EQ(ws.Rows(5).Address(), "$5:$5");
    EXPECT_EQ(ws.Cells(1048576, 16384).Address(), "$XFD$1048576");
}

TEST(SheetModel, OutsideTheSheetIsError1004) {
    Worksheet ws("Sheet1");
    // The row and column cases sit one step past an edge: 0 below the first, 1048577 and 16385
    // above the last. The others give a property or the page setup a value it refuses. All share
    // one sheet, as a refused call is not meant to change it.
    const std::function<void()> outside[] = {
        [&] { ws.Cells(0, 1); },
        [&] { ws.Cells(1, 0); },
        [&] { ws.Cells(1048577, 1); },
        [&] { ws.Cells(1, 16385); },
        [&] { ws.Rows(1048577); },
        [&] { ws.Cells(1, 1).Font().SetColorIndex(57); },
        [&] { ws.Cells(1, 1).Font().SetFontStyle("Heavy"); },
        [&] { ws.Cells(1, 1).SetRowHeight(410); },
        [&] { ws.PageSetup().SetPrintArea("not an address"); },
        [&] { ws.PageSetup().SetFitToPages(0, 0); },
        [&] { ws.PageSetup().SetFitToPages(-1, 1); },
        [&] { ws.PageSetup().SetFitToPages(1, 32768); },
    };
    for (const auto& action : outside) EXPECT_EQ(ErrorNumberOf(action), automation::kSpreadsheetFailed);
    // The far corner itself is accepted, which shows that the limits are inclusive. An error
    // number of 0 stands for an action that raised nothing.
    EXPECT_EQ(ErrorNumberOf([&] { ws.Cells(1048576, 16384).SetValue("last"); }), 0);
}

// A style set in one step leaves every cell as its setters, one after the
// other, would: the same values with the same stamps, so later changes of
// any scope win or lose alike.
TEST(SheetModel, AStyleSetsWhatItsSettersWouldSetOneByOne) {
    // `before` runs on both sheets of a comparison. `area` is a function and not a stored range
    // because the range has to be taken from each of the two sheets in turn.
    struct StyleCase {
        const char* what;
        std::function<void(Worksheet&)> before;
        std::function<Range(Worksheet&)> area;
        CellStyle style;
    };
    // Gives a value to all seven settings. In the shorter styles below, an empty brace leaves that
    // setting out, and the cell must then keep what it had.
    const CellStyle bar{xlLeft, xlBottom, 15, 2, 14.0, xlContinuous, xlContinuous};
    // Rows 2 to 4 and columns 2 to 5, which leaves a margin inside the 6 by 7 cells compared
    // below. A style reaching past its range would show there.
    const auto block = [](Worksheet& ws) { return ws.RangeOf(ws.Cells(2, 2), ws.Cells(4, 5)); };
    const StyleCase cases[] = {
        {"a bar of one row on fresh cells", [](Worksheet&) {},
         [](Worksheet& ws) { return ws.RangeOf(ws.Cells(3, 1), ws.Cells(3, 6)); }, bar},
        {"one cell", [](Worksheet& ws) { ws.Cells(3, 3).SetValue("x"); }, [](Worksheet& ws) { return ws.Cells(3, 3); },
         bar},
        {"a block of rows: edges on its first and last row only", [](Worksheet&) {}, block, bar},
        {"over cells, a row and columns formatted before",
         [](Worksheet& ws) {
             // Lays down settings of sheet, row and cell scope for the style to meet: row 3
             // crosses the block, cells (2, 4) and (4, 2) lie in it, and cell (1, 3) lies above it
             // and must keep its bold font.
             ws.Cells().SetWrapText(true);
             ws.Columns().SetColumnWidth(21);
             ws.RangeOf(ws.Cells(1, 3), ws.Cells(1, 3)).Font().SetFontStyle("Bold");
             ws.Rows(3).Font().SetFontStyle("Italic");
             ws.Cells(2, 4).Interior().SetColorIndex(6);
             ws.Cells(4, 2).SetHorizontalAlignment(xlRight);
         },
         block, bar},
        {"alignment only, past formatted columns",
         [](Worksheet& ws) {
             // Row 1 and its third cell lie above the block, so their formats must come through
             // unchanged, while the block itself receives nothing but the two alignments.
             ws.Rows(1).Font().SetFontStyle("Bold");
             ws.RangeOf(ws.Cells(1, 3), ws.Cells(1, 3)).SetHorizontalAlignment(xlCenter);
         },
         block, CellStyle{xlLeft, xlBottom, {}, {}, {}, {}, {}}},
        {"whole rows take each setting as a change of its own", [](Worksheet&) {},
         [](Worksheet& ws) { return ws.Rows(3); }, CellStyle{xlCenter, {}, 4, {}, {}, xlContinuous, {}}},
    };
    for (const StyleCase& c : cases) {
        Worksheet inOneStep("Sheet1"), oneByOne("Sheet1");
        // Both sheets take the same preparation in the same order. Without that, a difference
        // found later could come from the history of the sheets and not from SetStyle.
        for (Worksheet* ws : {&inOneStep, &oneByOne}) c.before(*ws);
        c.area(inOneStep).SetStyle(c.style);
        Range range = c.area(oneByOne);
        const CellStyle& s = c.style;
        // The setters run one by one, and just for the settings the style holds; an empty optional
        // must not be dereferenced. This sheet is the yardstick for what the single SetStyle call
        // on the other one has to produce.
        if (s.horizontalAlignment) range.SetHorizontalAlignment(*s.horizontalAlignment);
        if (s.verticalAlignment) range.SetVerticalAlignment(*s.verticalAlignment);
        if (s.interiorColorIndex) range.Interior().SetColorIndex(*s.interiorColorIndex);
        if (s.fontColorIndex) range.Font().SetColorIndex(*s.fontColorIndex);
        if (s.fontSize) range.Font().SetSize(*s.fontSize);
        if (s.borderTop) range.Borders(xlEdgeTop).SetLineStyle(*s.borderTop);
        if (s.borderBottom) range.Borders(xlEdgeBottom).SetLineStyle(*s.borderBottom);
        // Compares twice: at first right after the style, then after the whole sheet was aligned
        // to the top. The second pass shows whether both sheets let a later change win in the same
        // cells, which equal values in the first pass alone would not prove.
        for (int later = 0; later < 2; ++later) {
            for (long row = 1; row <= 6; ++row)
                for (long col = 1; col <= 7; ++col)
                    EXPECT_EQ(inOneStep.Model().Format(row, col), oneByOne.Model().Format(row, col))
                        << c.what << (later ? ", after a later change of all cells" : "") << ": row " << row
                        << ", column " << col;
            for (Worksheet* ws : {&inOneStep, &oneByOne}) ws->Cells().SetVerticalAlignment(xlTop);
        }
    }
}

TEST(SheetModel, AStyleWithAValueItsSetterRefusesIsError1004AndSetsNothing) {
    // Each style has one value that is refused. Except in the first, a valid xlLeft stands before
    // it, so a SetStyle that applied settings while still checking the rest would leave that
    // alignment behind.
    const CellStyle refused[] = {
        {99, {}, {}, {}, {}, {}, {}}, {xlLeft, 99, {}, {}, {}, {}, {}}, {xlLeft, {}, 57, {}, {}, {}, {}},
        {xlLeft, {}, {}, 57, {}, {}, {}}, {xlLeft, {}, {}, {}, 410.0, {}, {}}, {xlLeft, {}, {}, {}, {}, 99, {}},
        {xlLeft, {}, {}, {}, {}, {}, 99},
    };
    for (const CellStyle& style : refused) {
        Worksheet ws("Sheet1");
        EXPECT_EQ(ErrorNumberOf([&] { ws.RangeOf(ws.Cells(1, 1), ws.Cells(1, 3)).SetStyle(style); }),
                  automation::kSpreadsheetFailed);
        // Column 2 is the middle of the three cells styled. Its format must still equal a default
        // one, the valid xlLeft included: all values have to be checked before the first is
        // applied.
        EXPECT_EQ(ws.Model().Format(1, 2), CellFormat{});
    }
}

TEST(SheetModel, AFontStyleByValueIsTheStyleByName) {
    // Two of the names are written in lower or upper case, so matching a style by name must ignore
    // case.
    const std::pair<const char*, FontStyle> styles[] = {{"Regular", FontStyle::Regular},
                                                        {"bold", FontStyle::Bold},
                                                        {"Italic", FontStyle::Italic},
                                                        {"BOLD ITALIC", FontStyle::BoldItalic}};
    for (const auto& [name, value] : styles) {
        Worksheet ws("Sheet1");
        ws.Cells(1, 1).Font().SetFontStyle(name);
        ws.Cells(1, 2).Font().SetFontStyle(value);
        // Comparing whole formats also catches a style that changes more than bold and italic in
        // one of its two forms.
        EXPECT_EQ(ws.Model().Format(1, 1), ws.Model().Format(1, 2)) << name;
    }
}

TEST(SheetModel, NamesAddTakesOnlyValidNewNames) {
    struct NameCase {
        std::string name;
        bool valid;
    };
    // The pairs to keep apart are names and cell references. "XFE1" is valid because column XFE is
    // one past the last column, XFD, while "xfd1048576" is the last cell in lower case and is
    // refused. "R1C1", "rc", "R" and "C12" read as row and column references; "RC_1" does not.
    // Lengths are tested on both sides of 255.
    const NameCase cases[] = {
        {"ID_ITEM_1_0", true}, {"_x", true}, {"\\x", true}, {"a.b", true}, {"XFE1", true}, {"RC_1", true},
        {std::string(255, 'n'), true},
        {"", false}, {"1abc", false}, {".a", false}, {"a b", false}, {"a-b", false}, {"A1", false},
        {"xfd1048576", false}, {"R1C1", false}, {"rc", false}, {"R", false}, {"C12", false},
        {std::string(256, 'n'), false},
    };
    for (const NameCase& c : cases) {
        // A new sheet for each name, so a refusal comes from the name itself and not from one
        // already taken.
        Worksheet ws("Sheet1");
        const long error = ErrorNumberOf([&] { ws.Names().Add(c.name, ws.Rows(3)); });
        EXPECT_EQ(error, c.valid ? 0L : long{automation::kSpreadsheetFailed}) << c.name;
    }
    Worksheet ws("Sheet1");
    ws.Names().Add("ID_A", ws.Rows(3));
    // Names are compared without regard to case, so "id_a" collides with "ID_A". The refused call
    // must leave the first entry as it was, which is why the row checked below is still 3 and not
    // 4.
    EXPECT_EQ(ErrorNumberOf([&] { ws.Names().Add("id_a", ws.Rows(4)); }), automation::kSpreadsheetFailed);
    ASSERT_NE(ws.Model().FindName("ID_A"), nullptr);
    EXPECT_EQ(ws.Model().FindName("ID_A")->refersTo.row1, 3);
}

TEST(SheetModel, ALinkedCellTakesTheHyperlinkLookAndKeepsItsValueAndFormats) {
    Worksheet ws("Sheet1");
    ws.Cells().SetWrapText(true);
    ws.Cells(6, 1).SetValue("ITEM-1");
    ws.Cells(6, 1).Font().SetFontStyle("Bold");
    // The two links differ in their target and their text. This one points to a name inside the
    // workbook and gives no text, so the cell keeps "ITEM-1"; the next points to a file and brings
    // a text, which becomes the value of its empty cell.
    ws.Hyperlinks().Add(ws.Cells(6, 1), "", "ID_ITEM_1_0");
    ws.Hyperlinks().Add(ws.Cells(7, 2), "files/a b.pdf", "", "a b.pdf");

    const CellFormat linked = ws.Model().Format(6, 1);
    EXPECT_TRUE(linked.underline);
    EXPECT_EQ(linked.fontColorIndex, kHyperlinkColorIndex);
    // Bold came from the cell and wrapping from the whole sheet. Both must outlast the link, which
    // adds the underline and the colour to what is already there.
    EXPECT_TRUE(linked.bold);
    EXPECT_TRUE(linked.wrapText);
    EXPECT_EQ(ws.Model().Value(6, 1).text, "ITEM-1");
    EXPECT_EQ(ws.Model().Value(7, 2).text, "a b.pdf");
    ASSERT_NE(ws.Model().HyperlinkAt(7, 2), nullptr);
    EXPECT_EQ(ws.Model().HyperlinkAt(7, 2)->address, "files/a b.pdf");
    // The cell to the right of the linked one stays plain: the look belongs to the link's own
    // cell, not to its row.
    EXPECT_FALSE(ws.Model().Format(6, 2).underline);
}

TEST(SheetModel, RowsWithoutASetHeightFitTheirWrappedText) {
    Worksheet ws("Sheet1");
    ws.Columns().SetColumnWidth(21);
    ws.Cells().SetWrapText(true);
    ws.Cells(2, 1).SetValue("short");
    ws.Cells(3, 1).SetValue(std::string(60, 'x'));  // 23 characters a line: three lines
    // Broken at blanks, "one two three four five" fills 23 characters exactly, "six seven eight
    // nine" takes 20, and "ten" no longer fits beside it: three lines.
    ws.Cells(4, 1).SetValue("one two three four five six seven eight nine ten");
    ws.Cells(5, 1).SetValue(std::string(60, 'x'));
    ws.Rows(5).SetRowHeight(18);  // a bar keeps its height
    // Both parts are short, so the second line comes from the line break alone and not from the
    // width.
    ws.Cells(6, 1).SetValue("first\nsecond");
    // Running text is narrower than the digits the width counts: 23
    // characters still fit a line 21 wide, 24 do not.
    ws.Cells(7, 1).SetValue("Test point, SMD, 1.0 mm");
    ws.Cells(8, 1).SetValue("Connector board assembly");

    EXPECT_DOUBLE_EQ(ws.Model().FittedRowHeight(2), kDefaultRowHeight);
    EXPECT_DOUBLE_EQ(ws.Model().FittedRowHeight(3), 3 * kDefaultRowHeight);
    EXPECT_DOUBLE_EQ(ws.Model().FittedRowHeight(4), 3 * kDefaultRowHeight);
    // Asks for the set height and not the fitted one: the same 60 characters made row 3 three
    // lines tall, but a height given explicitly takes precedence over the text.
    EXPECT_EQ(ws.Model().RowHeight(5), 18);
    EXPECT_DOUBLE_EQ(ws.Model().FittedRowHeight(6), 2 * kDefaultRowHeight);
    EXPECT_DOUBLE_EQ(ws.Model().FittedRowHeight(7), kDefaultRowHeight);
    EXPECT_DOUBLE_EQ(ws.Model().FittedRowHeight(8), 2 * kDefaultRowHeight);
}

// `height` is what row 2 must come to. The steps run on a sheet whose columns are already 21 wide
// and whose cells all wrap, so a case states just what differs from that.
struct FitCase {
    const char* what;
    std::function<void(Worksheet&)> steps;
    double height;
};

// Cells settled quickly (one line no taller than the row) and those that
// are not: merged blocks, larger fonts, cells that do not count.
TEST(SheetModel, FittedHeightsOfMergedBlocksAndLargerFonts) {
    // A line grows in proportion to its font size, so the expected height is the default one
    // scaled by 14 over the default size.
    const double lineAt14 = kDefaultRowHeight * 14 / kDefaultFontSize;
    const FitCase cases[] = {
        {"text too wide for its column fits the merged block on one line",
         [](Worksheet& ws) {
             // In one column of 21 the 50 characters would need three lines, 23 + 23 + 4. Merged
             // over three such columns they fit on one, so the fit must use the width of the block
             // and not that of its first column.
             ws.RangeOf(ws.Cells(2, 1), ws.Cells(2, 3)).SetMergeCells(true);
             ws.Cells(2, 1).SetValue(std::string(50, 'x'));
         },
         kDefaultRowHeight},
        {"one line at 14 points is taller than the default",
         [](Worksheet& ws) {
             ws.Cells(2, 2).SetValue("short");
             ws.Cells(2, 2).Font().SetSize(14);
         },
         lineAt14},
        {"14 points wraps sooner: 18 characters a line",
         [](Worksheet& ws) {
             // The 30 characters split into 18 + 12, and both lines have the taller height. The
             // font size therefore counts twice, in where the text breaks and in how tall a line
             // is.
             ws.Cells(2, 2).SetValue(std::string(30, 'x'));
             ws.Cells(2, 2).Font().SetSize(14);
         },
         2 * lineAt14},
        {"a block over two rows asks for nothing",
         [](Worksheet& ws) {
             // Alone in its column this text would take three lines. Merged over rows 2 and 3 it
             // no longer belongs to a single row, and row 2 keeps the default height.
             ws.RangeOf(ws.Cells(2, 1), ws.Cells(3, 1)).SetMergeCells(true);
             ws.Cells(2, 1).SetValue(std::string(60, 'x'));
         },
         kDefaultRowHeight},
        {"an unwrapped long text keeps one line",
         [](Worksheet& ws) {
             // Turns off for one cell the wrapping that was set for the whole sheet before the
             // steps ran.
             ws.Cells(2, 1).SetWrapText(false);
             ws.Cells(2, 1).SetValue(std::string(60, 'x'));
         },
         kDefaultRowHeight},
        {"23 characters fill one line of a column 21 wide",
         [](Worksheet& ws) { ws.Cells(2, 1).SetValue(std::string(23, 'x')); }, kDefaultRowHeight},
        {"24 characters take two lines", [](Worksheet& ws) { ws.Cells(2, 1).SetValue(std::string(24, 'x')); },
         2 * kDefaultRowHeight},
        {"a line break in a short text makes two lines", [](Worksheet& ws) { ws.Cells(2, 1).SetValue("a\nb"); },
         2 * kDefaultRowHeight},
        {"a column of its own width 10 holds 11 characters a line",
         [](Worksheet& ws) {
             // Set through row 1 but valid for the whole column, and later than the 21 given to
             // all columns. Twelve characters then break into 11 + 1.
             ws.Cells(1, 2).SetColumnWidth(10);
             ws.Cells(2, 2).SetValue(std::string(12, 'x'));
         },
         2 * kDefaultRowHeight},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.what);
        Worksheet ws("Sheet1");
        ws.Columns().SetColumnWidth(21);
        ws.Cells().SetWrapText(true);
        c.steps(ws);
        EXPECT_DOUBLE_EQ(ws.Model().FittedRowHeight(2), c.height);
        // The save fits the row cell by cell while it walks them: the same height.
        const RowFitter fitter(ws.Model());
        // The walk starts from the default height and hands the height so far to HeightWith with
        // every cell, taking back the new one. A row in which no cell asks for more therefore ends
        // at the default, as FittedRowHeight reports it.
        double walked = kDefaultRowHeight;
        ws.Model().ForEachCell(2, [&](long col, const CellValue& value, const CellFormat& format) {
            walked = fitter.HeightWith(walked, 2, col, value, format);
        });
        // The two ways of fitting have to be changed together: a height that differs between them
        // would make a saved row disagree with the model.
        EXPECT_DOUBLE_EQ(walked, c.height) << "fitted cell by cell";
    }
}

// A text given again from the same memory is stored once; memory that holds
// another text by then gets that text.
TEST(SheetModel, ATextGivenAgainFromTheSameMemoryKeepsItsBytes) {
    Worksheet ws("Sheet1");
    std::string label = "first";
    ws.Cells(1, 1).SetValue(label);
    ws.Cells(1, 2).SetValue(label);
    // The third call passes the same address and size as the two before it. Recognising a repeated
    // text by those alone would give cell (1, 3) the value "first", so the bytes have to be
    // compared too.
    label = "other";  // same size, same buffer
    ws.Cells(1, 3).SetValue(label);
    EXPECT_EQ(ws.Model().Value(1, 1).text, "first");
    EXPECT_EQ(ws.Model().Value(1, 2).text, "first");
    EXPECT_EQ(ws.Model().Value(1, 3).text, "other");
    EXPECT_EQ(ws.Model().StoredCellTextBytes(), 15u);  // counted for each cell
}

// Texts of equal bytes from other memory are stored once, in few slots that
// many more texts share: every cell still reads back its own text, in rows
// spread over many chunks of cells and in a row wider than a chunk, filled
// from its end. The texts are short, or share the first bytes a slot keeps
// and differ after them, or are longer than a slot can tell by its size.
TEST(SheetModel, EveryTextComesBackAsSetWhereverItIsStored) {
    // The three lengths stand for the three kinds named above: 0 for short texts, 27 for texts
    // alike in their first bytes, 300 for the long ones.
    for (const std::size_t sharedBytes : {std::size_t{0}, std::size_t{27}, std::size_t{300}}) {
        SCOPED_TRACE("texts sharing their first " + std::to_string(sharedBytes) + " bytes");
        Worksheet ws("Sheet1");
        const std::string shared(sharedBytes, 'x');
        // The remainder makes texts recur far apart: row 1, column 1 gives 8, and so does row
        // 12858, column 3, since 90006 + 3 - 90001 = 8. Both cells hold the shared bytes and then
        // "t8". Neighbouring cells still differ.
        const auto textOf = [&](long row, long col) { return shared + "t" + std::to_string((row * 7 + col) % 90001); };
        const long rows = 20000, cols = 6, wide = 5000;
        for (long row = 1; row <= rows; ++row) {
            for (long col = 1; col <= cols; ++col) ws.Cells(row, col).SetValue(textOf(row, col));
        }
        // Filling from column 5000 down to 1 puts each new cell before those already in the row,
        // the opposite of the order used for the rows above.
        for (long col = wide; col >= 1; --col) ws.Cells(rows + 1, col).SetValue(textOf(rows + 1, col));
        // Reading starts after all 125,000 cells are written, so a text overwritten or moved by a
        // later one would be noticed.
        for (long row = 1; row <= rows + 1; ++row) {
            for (long col = 1; col <= (row > rows ? wide : cols); ++col) {
                const CellValue value = ws.Model().Value(row, col);
                ASSERT_EQ(value.kind, CellValue::Kind::Text) << row << "," << col;
                ASSERT_EQ(value.text, textOf(row, col)) << row << "," << col;
            }
        }
    }
}

// Texts of one size that differ in a single byte, at any place, are told
// apart: a row holds every value of that byte, so that many of them meet in
// one slot of the texts found by their bytes.
TEST(SheetModel, TextsDifferingInOneByteComeBackAsSet) {
    Worksheet ws("Sheet1");
    // Column 1 puts a zero byte at `place` and column 256 the value 255. A text must thus be kept
    // by its size and not end at a zero. Column 98 writes an 'a' over an 'a', so that text is the
    // same for every place of one size.
    const auto textOf = [](std::size_t size, std::size_t place, long col) {
        std::string text(size, 'a');
        text[place] = static_cast<char>(col - 1);
        return text;
    };
    // One row for each pair of size and place, 1 + 2 + ... + 40 = 820 in all. The second pass must
    // walk the pairs in the same order, since the row number is the sole tie between a cell and
    // its text.
    long row = 0;
    for (std::size_t size = 1; size <= 40; ++size) {
        for (std::size_t place = 0; place < size; ++place) {
            ++row;
            for (long col = 1; col <= 256; ++col) ws.Cells(row, col).SetValue(textOf(size, place, col));
        }
    }
    row = 0;
    for (std::size_t size = 1; size <= 40; ++size) {
        for (std::size_t place = 0; place < size; ++place) {
            ++row;
            for (long col = 1; col <= 256; ++col) {
                ASSERT_EQ(ws.Model().Value(row, col).text, textOf(size, place, col))
                    << "size " << size << ", byte " << place << ", value " << col - 1;
            }
        }
    }
}

// Cells whose keys the link index folds together (a row past 65,536 and one
// near the top) keep their own links, and a cell without one finds none.
TEST(SheetModel, LinksOfCellsFarApartStayApart) {
    Worksheet ws("Sheet1");
    SheetModel& model = ws.Model();
    // Goes to the model directly with an area of one cell. The sub-address spells out the row and
    // column, so a link found for the wrong cell gives itself away.
    const auto link = [&](long row, long col) {
        model.AddHyperlink({Area::Kind::Cells, row, col, row, col}, "", "R" + std::to_string(row) + "C" +
                           std::to_string(col), "go");
    };
    link(1, 3);
    // Asked while (1, 3) is the sole link. The numbers match a key of the row above 16 bits of
    // column whose upper half is folded in by exclusive or: row 65537 adds 1, and 2 xor 1 = 3. The
    // look-up meets the entry of (1, 3) and must reject it by its cell.
    EXPECT_EQ(model.HyperlinkAt(65537, 2), nullptr) << "a cell never linked";
    link(65537, 2);
    link(131073, 5);  // folds onto row 1, column 7
    for (const auto& [row, col] : {std::pair{1L, 3L}, std::pair{65537L, 2L}, std::pair{131073L, 5L}}) {
        const Hyperlink* found = model.HyperlinkAt(row, col);
        ASSERT_NE(found, nullptr) << row << "," << col;
        EXPECT_EQ(found->subAddress, "R" + std::to_string(row) + "C" + std::to_string(col));
    }
    // The reverse of the check before: the entry that folds onto this cell exists by now, 5 xor 2
    // = 7, but it belongs to row 131073.
    EXPECT_EQ(model.HyperlinkAt(1, 7), nullptr);
}

// The texts' total is kept as cells change: after every kind of change it
// equals a walk over the stored cells.
TEST(SheetModel, TheTextTotalFollowsEveryChangeOfACell) {
    Worksheet ws("Sheet1");
    SheetModel& model = ws.Model();
    // Recounts from the stored cells what the model keeps as a running total. A formula counts
    // with the text it shows and the formula itself; numbers and empty cells add nothing.
    auto walked = [&] {
        std::uint64_t bytes = 0;
        for (long row = 1; row <= model.LastRow(); ++row) {
            model.ForEachCell(row, [&](long, const CellValue& value, const CellFormat&) {
                if (value.kind == CellValue::Kind::Text || value.kind == CellValue::Kind::Formula)
                    bytes += value.text.size() + value.formula.size();
            });
        }
        return bytes;
    };
    // The steps build on one another and must stay in this order. The first four give 3, then 3 +
    // 9 * 5 = 48, then 56 as "block" becomes 13 bytes, then 53 as a number replaces "abc". The
    // later ones replace a formula by a formula, empty a cell, and drop texts by merging.
    const std::function<void()> steps[] = {
        [&] { ws.Cells(1, 1).SetValue("abc"); },
        [&] { ws.RangeOf(ws.Cells(2, 1), ws.Cells(4, 3)).SetValue("block"); },
        [&] { ws.Cells(3, 2).SetValue("a longer text"); },
        [&] { ws.Cells(1, 1).SetValue(42L); },
        [&] { model.AddFormulaLink({Area::Kind::Cells, 5, 1, 5, 1}, "HYPERLINK(\"#A1\",\"go\")", "go"); },
        [&] { model.AddFormulaLink({Area::Kind::Cells, 5, 1, 5, 1}, "HYPERLINK(\"#B1\",\"again\")", "again"); },
        [&] { ws.Cells(5, 1).SetValue(""); },
        [&] { ws.RangeOf(ws.Cells(2, 1), ws.Cells(3, 3)).SetMergeCells(true); },
    };
    for (std::size_t step = 0; step < std::size(steps); ++step) {
        steps[step]();
        EXPECT_EQ(model.StoredCellTextBytes(), walked()) << "after step " << step;
    }
    // Keeps the comparison from passing on two zeros: the three texts in row 4 lie below the
    // merged block and are still there at the end.
    EXPECT_GT(walked(), 0u);
}

// A cell keeps a number in 32 bits, and one past them aside: every number
// comes back as it was set, in one cell as in a block.
TEST(SheetModel, EveryNumberComesBackAsSet) {
    // Values on both sides of each 32-bit limit, and the extremes of long. The test needs a 64-bit
    // long: with 32 bits, INT32_MAX + 1L would overflow.
    const long numbers[] = {0, 1, -1, INT32_MAX, INT32_MIN, INT32_MAX + 1L, INT32_MIN - 1L, 5'000'000'000L,
                            std::numeric_limits<long>::min(), std::numeric_limits<long>::max()};
    Worksheet ws("Sheet1");
    long row = 1;
    for (const long number : numbers) {
        ws.Cells(row, 1).SetValue(number);
        // Two cells at once, so the block path has to store large numbers as well as the
        // single-cell path does.
        ws.RangeOf(ws.Cells(row, 2), ws.Cells(row, 3)).SetValue(number);
        ++row;
    }
    row = 1;
    for (const long number : numbers) {
        for (long col = 1; col <= 3; ++col) {
            const CellValue value = ws.Model().Value(row, col);
            EXPECT_EQ(value.kind, CellValue::Kind::Number) << number;
            EXPECT_EQ(value.number, number) << "row " << row << ", column " << col;
        }
        ++row;
    }
}

// A reader that keeps formats by their key sees what Format says.
TEST(SheetModel, EveryStoredCellsKeyedFormatIsItsFormat) {
    Worksheet ws("Sheet1");
    ws.Cells().SetHorizontalAlignment(xlLeft);
    ws.Rows(2).Font().SetFontStyle("Bold");
    ws.Cells(2, 1).SetValue("a");
    ws.Cells(2, 3).Interior().SetColorIndex(15);
    ws.Cells(2, 4).SetValue(7L);
    ws.Cells(2, 4).Font().SetFontStyle("Italic");
    long cells = 0;
    // Row 2 stores columns 1, 3 and 4: a value, a fill without a value, and a number with a font
    // style. Column 2 is not visited, as formats of the sheet and the row make no stored cells;
    // hence the count of 3 below.
    ws.Model().ForEachCellKeyed(2, [&](long col, const CellValue&, const SheetModel::FormatKey& key) {
        SCOPED_TRACE(col);
        EXPECT_EQ(ws.Model().FormatOf(key), ws.Model().Format(2, col));
        ++cells;
    });
    EXPECT_EQ(cells, 3);
    EXPECT_EQ(ws.Model().LastCellColumn(2), 4);
    // A row without stored cells answers 0, which is no valid column, so a loop from 1 up to it
    // does nothing.
    EXPECT_EQ(ws.Model().LastCellColumn(3), 0);
}

TEST(SheetModel, MergesKeepTheTopLeftValueAndNeverOverlap) {
    Worksheet ws("Sheet1");
    ws.Cells(4, 1).SetValue("left");
    ws.Cells(4, 3).SetValue("gone");
    ws.RangeOf(ws.Cells(4, 1), ws.Cells(4, 6)).SetMergeCells(true);
    EXPECT_EQ(ws.Model().Value(4, 1).text, "left");
    EXPECT_EQ(ws.Model().Value(4, 3).kind, CellValue::Kind::Empty);
    // Shares columns 5 and 6 of row 4 with the first block. The new block replaces the old one and
    // is not joined with it: one merge is left, ending at column 8, and cell (4, 2), once covered,
    // is in none.
    ws.RangeOf(ws.Cells(4, 5), ws.Cells(5, 8)).SetMergeCells(true);
    ASSERT_EQ(ws.Model().Merges().size(), 1u);
    EXPECT_EQ(ws.Model().Merges()[0].col2, 8);
    EXPECT_EQ(ws.Model().MergeAt(4, 2), nullptr);
}

// The merge index agrees with the list of merges for every cell, through
// merges on one row, over several rows, unmerging and a merge replacing
// others over all rows.
TEST(SheetModel, MergeLookUpAgreesWithTheMergeList) {
    Worksheet ws("Sheet1");
    auto merge = [&](long r1, long c1, long r2, long c2, bool on) {
        ws.RangeOf(ws.Cells(r1, c1), ws.Cells(r2, c2)).SetMergeCells(on);
    };
    // Searches the list cell by cell and compares pointers, so MergeAt must return the very
    // element of Merges() and not a copy. Blocks do not overlap, so at most one can match.
    auto agrees = [&](const char* step) {
        for (long row = 1; row <= 12; ++row) {
            for (long col = 1; col <= 10; ++col) {
                const MergedBlock* expected = nullptr;
                for (const MergedBlock& area : ws.Model().Merges()) {
                    if (row >= area.row1 && row <= area.row2 && col >= area.col1 && col <= area.col2) expected = &area;
                }
                EXPECT_EQ(ws.Model().MergeAt(row, col), expected) << step << " at " << row << "," << col;
            }
        }
    };
    merge(2, 1, 2, 3, true);
    merge(2, 4, 2, 6, true);
    merge(2, 8, 2, 9, true);
    merge(5, 2, 9, 4, true);
    agrees("separate blocks");
    // Leaves three blocks: columns 1 to 3 of row 2, the tall one in columns 2 to 4, and this one
    // in columns 5 to 8, which passes beside the tall one although they share rows 5 and 6.
    merge(2, 5, 6, 8, true);  // replaces the second and third block of row 2 and crosses nothing else
    agrees("a block over others");
    merge(7, 3, 7, 3, false);  // unmerging a cell of the tall block removes it
    agrees("unmerged");
    EXPECT_EQ(ws.Model().Merges().size(), 2u);
    // Covers column 1 over all rows and so takes the place of the block in row 2 that began there.
    // The block in columns 5 to 8 stays, which makes two again.
    ws.Model().SetMerge(Area{Area::Kind::Columns, 1, 1, kMaxRows, 1}, true);  // the whole list is searched
    agrees("a whole column");
    EXPECT_EQ(ws.Model().Merges().size(), 2u);  // it replaced the block at A2
    merge(11, 2, 11, 5, true);
    // Also overlaps the block in columns 5 to 8 of rows 2 to 6 and replaces it. The list then
    // holds a block of row 11 before one of row 3, so a search that relies on ascending rows would
    // miss one.
    merge(3, 6, 3, 9, true);  // a row above the last block's, looked up after one below it
    agrees("rows out of order");
    // Column 7 lies within columns 6 to 9 of the row 3 block but outside columns 2 to 5 of the row
    // 11 block. Sharing a row is not enough to be replaced; the columns must meet too.
    merge(3, 7, 11, 7, true);  // replaces the block of row 3, not the one of row 11
    agrees("a tall block over rows out of order");
}

}  // namespace
}  // namespace sheetforge::xl
