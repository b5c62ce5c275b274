/*
 * Fills workbooks with contents that are awkward to save, going through the workbook's own object
 * calls. Each builder expects a workbook that already has a first sheet, places its cells at fixed
 * rows and columns, and shares no state with the others, so their order does not matter. The table
 * at the end pairs the builders with names; the twin-saving tool walks it with a new workbook for
 * each entry, and a test may also call a builder directly.
 */
#include "XlsxFixtures.hpp"

#include "Spreadsheet.hpp"

namespace xlsxfixtures {

using namespace sheetforge::xl;

namespace {

std::string LongTarget() {
    std::string target = "shared folder/";
    while (target.size() < kLongTargetLength - 4) target += "segment ";
    // The loop overshoots and this cuts it back: 14 characters and 248 segments of 8 make 1998,
    // trimmed to 1996, and the four of ".pdf" give exactly 2000. The 4 in both lines is the
    // extension's length.
    target.resize(kLongTargetLength - 4);
    return target + ".pdf";
}

}  // namespace

void BuildTexts(Workbook& book) {
    Worksheet& sheet = book.Worksheets(1);
    sheet.Columns().SetColumnWidth(30);
    sheet.Cells().SetWrapText(true);
    // Texts go down column A from row 1. The null is appended as a char because a literal turned
    // into a std::string ends at its first null, which would drop "end".
    const std::string texts[] = {
        "tab\there",
        "line one\nline two",
        "carriage\r\nreturn",
        std::string("bell\x07 unit\x1F vertical\x0B null") + '\0' + "end",
        "_x0041_ and _X00e9_ stay as written",
        "\xEF\xBF\xBE and \xEF\xBF\xBF are no characters",
        "broken \xFF\xC3 bytes",
        "  leading and trailing  ",
        "<b>&amp; \"double\" 'single' </b>",
        std::string(40000, 'z'),
        "",
        "Ünïcødé ✓ 😀 部品",
    };
    long row = 1;
    for (const std::string& text : texts) sheet.Cells(row++, 1).SetValue(text);
    // The last number does not fit 32 bits, so this row needs a 64-bit long.
    const long numbers[] = {0, -5, 2147483647L, 1234567890123L};
    row = 1;
    for (long number : numbers) sheet.Cells(row++, 2).SetValue(number);
    sheet.Cells(1, 3).SetValue("a text long enough to wrap onto a few lines of its thirty characters wide column");
}

void BuildNamesAndLinks(Workbook& book) {
    Worksheet& sheet = book.Worksheets(1);
    const std::string longName = "N" + std::string(kLongNameLength - 1, 'x');
    sheet.Names().Add(longName, sheet.Rows(20));
    sheet.Names().Add("ID_x0041_", sheet.Rows(21));
    sheet.Names().Add("Block.2", sheet.Rows(22));
    // With an empty address the link's target is the name alone, which must match one added above.
    sheet.Hyperlinks().Add(sheet.Cells(1, 1), "", longName);
    sheet.Hyperlinks().Add(sheet.Cells(2, 1), "", "ID_x0041_", "to the name with an underscore");
    sheet.Hyperlinks().Add(sheet.Cells(3, 1), "", "Block.2");
    const std::string files[] = {
        "a & b <c> \"d\".pdf",
        "dir/ä ö ü #1 [x] 100%.pdf",
        "/srv/share/Plan (rev A).dwg",
        "..\\Drawings\\A-100.pdf",
        LongTarget(),
    };
    long row = 5;
    for (const std::string& file : files) {
        sheet.Hyperlinks().Add(sheet.Cells(row, 2), file, "", "file in row " + std::to_string(row));
        ++row;
    }
    // The five files took rows 5 to 9, so this link lands in row 10, clear of the anchors from row
    // 20 on.
    sheet.Hyperlinks().Add(sheet.Cells(row, 2), "other.xlsx", "Sheet1!A1", "into another workbook");
    for (long r = 20; r <= 22; ++r) sheet.Cells(r, 1).SetValue("anchor " + std::to_string(r));
}

// The thread test in XlsxWriteTest.cpp saves this book and expects exactly seven parts besides the
// core properties. A file link here would add a relationships part and break that count.
void BuildScopes(Workbook& book) {
    Worksheet& sheet = book.Worksheets(1);
    sheet.Rows(3).Font().SetFontStyle("Italic");
    sheet.Rows(3).Interior().SetColorIndex(6);
    sheet.RangeOf(sheet.Cells(1, 3), sheet.Cells(1, 3)).SetValue("C1");
    Range columnC = sheet.RangeOf(sheet.Cells(1, 3), sheet.Cells(kMaxRows, 3));
    columnC.Font().SetFontStyle("Bold");  // after row 3: C3 is bold, not italic
    sheet.Cells(3, 1).SetValue("italic row");
    Range columnE = sheet.RangeOf(sheet.Cells(1, 5), sheet.Cells(kMaxRows, 5));
    columnE.SetColumnWidth(30);
    Range narrow = sheet.RangeOf(sheet.Cells(1, 6), sheet.Cells(kMaxRows, 8));
    narrow.SetColumnWidth(5);
    narrow.Interior().SetColorIndex(15);
    sheet.RangeOf(sheet.Cells(1, 10), sheet.Cells(kMaxRows, 10)).SetColumnWidth(0.5);
    sheet.Rows(7).SetRowHeight(40);
    sheet.Cells(7, 1).SetValue("tall row");
    sheet.Rows(8).SetRowHeight(9.75);
    // B10:D12 crosses column C, already bold, so its cells differ in look before they are merged.
    // The text follows the merge and goes to the top left cell.
    Range block = sheet.RangeOf(sheet.Cells(10, 2), sheet.Cells(12, 4));
    block.Interior().SetColorIndex(37);
    block.Borders(xlEdgeTop).SetLineStyle(xlDouble);
    block.Borders(xlEdgeBottom).SetLineStyle(xlDash);
    block.SetMergeCells(true);
    sheet.Cells(10, 2).SetValue("merged over three rows");
    sheet.Rows(14).Font().SetFontStyle("Bold");
    sheet.Rows(14).Font().SetFontStyle("Regular");  // the default look again
    sheet.Cells(14, 9).SetValue("beside the formatted columns");
    sheet.Cells(15, 2).SetValue("centred");
    sheet.Cells(15, 2).SetHorizontalAlignment(xlCenter);
    sheet.Cells(15, 2).SetVerticalAlignment(xlCenter);
    sheet.Cells(16, 2).SetValue("red on yellow, 16 points");
    sheet.Cells(16, 2).Font().SetColorIndex(3);
    sheet.Cells(16, 2).Font().SetSize(16);
    sheet.Cells(16, 2).Interior().SetColorIndex(6);
    sheet.Cells(17, 2).SetValue(42L);
    sheet.Cells(17, 2).SetNumberFormat("0.00");
    // L18 is both the lowest and the rightmost cell given a value.
    sheet.Cells(18, 12).SetValue("far right");
    sheet.PageSetup().SetFitToPages(1, 2);
}

void BuildContinuedSheets(Workbook& book) {
    Worksheet& first = book.Worksheets(1);
    // The reference to the first sheet is used again after this call, so adding a sheet must not
    // move the existing ones.
    Worksheet& second = book.AddWorksheet();
    struct Anchor {
        const char* text;
        Worksheet* sheet;
        long row;
        bool formula;
    };
    const Anchor anchors[] = {
        {"PRT-1", &first, 20, false},   {"PRT-2", &second, 2, false},    {"PRT-3", &second, 9, false},
        {"PRT-\"4\"", &second, 30, true}, {"PRT-'5' & <6>", &second, 31, true}, {"PRT-7", &first, 21, true},
    };
    // Links fill rows 6 to 11 and the file link row 12. With 14 anchors they would reach row 20
    // and overwrite the first anchor.
    long row = 6;
    for (const Anchor& anchor : anchors) {
        const std::string name = "ID_PRT_" + std::to_string(row);
        // Anchors reached by formula get a name too, though their links go by sheet and cell, as
        // in #'Sheet'!A30.
        first.Names().Add(name, anchor.sheet->Rows(anchor.row));
        anchor.sheet->Cells(anchor.row, 1).SetValue("Part Number");
        anchor.sheet->Cells(anchor.row, 2).SetValue(anchor.text);
        first.Cells(row, 2).SetValue(anchor.text);
        if (anchor.formula)
            first.Hyperlinks().AddFormula(first.Cells(row, 2),
                                          "#'" + anchor.sheet->Name() + "'!A" + std::to_string(anchor.row), anchor.text);
        else
            first.Hyperlinks().Add(first.Cells(row, 2), "", name);
        ++row;
    }
    first.Hyperlinks().AddFormula(first.Cells(row, 2), "drawings/A-100.pdf", "A-100.pdf");
    second.Cells(1, 1).SetValue("Part Details");
}

const std::vector<Fixture>& Fixtures() {
    // Names become file names in one output folder shared with the other fixture set, so a
    // repeated name would overwrite a saved twin.
    static const std::vector<Fixture> fixtures = {{"texts", BuildTexts},
                                                  {"names-links", BuildNamesAndLinks},
                                                  {"scopes", BuildScopes},
                                                  {"continued-sheets", BuildContinuedSheets}};
    return fixtures;
}

}  // namespace xlsxfixtures
