/*
 * Fills workbooks through the object model so that the serialisers have known content to save. One
 * builder imitates the writer's sheet, with Bar drawing its merged caption rows; the others strain
 * a single part of the format: the shared texts, surrogate pairs, the row count. Each builder
 * expects a fresh workbook and writes to its first sheet only. Fixtures pairs the builders with
 * the names under which they are picked and saved.
 */
#include "XlsFixtures.hpp"

namespace xlsfixtures {

using namespace sheetforge::xl;

namespace {

// A caption bar as the writer draws it.
void Bar(Worksheet& sheet, long row, long lastCol, long fill, double height, long fontColor, long fontSize) {
    // A height, fill, font colour or font size of 0 leaves that property as the sheet has it; the
    // item bars below pass 0 for all but the fill.
    if (height > 0) sheet.Rows(row).SetRowHeight(height);
    Range bar = sheet.RangeOf(sheet.Cells(row, 1), sheet.Cells(row, lastCol));
    bar.SetMergeCells(true);
    bar.SetHorizontalAlignment(xlLeft);
    bar.SetVerticalAlignment(xlBottom);
    if (fill > 0) bar.Interior().SetColorIndex(fill);
    if (fontColor > 0) bar.Font().SetColorIndex(fontColor);
    if (fontSize > 0) bar.Font().SetSize(static_cast<double>(fontSize));
    bar.Borders(xlEdgeTop).SetLineStyle(xlContinuous);
    bar.Borders(xlEdgeBottom).SetLineStyle(xlContinuous);
}

}  // namespace

void BuildSheet(Workbook& book) {
    Worksheet& sheet = book.Worksheets(1);
    Range all = sheet.Cells();
    sheet.Columns().SetColumnWidth(21);
    all.SetHorizontalAlignment(xlLeft);
    all.SetWrapText(true);
    all.SetNumberFormat("@");
    sheet.Rows(1).Font().SetFontStyle("Bold");

    const char* labels[] = {"Caption", "Datum der Änderung", "名前", "Ünïcødé ✓ 😀"};
    const char* values[] = {"PK1", "12/20/2026 10:00:00", "部品 ∅ 12 mm", "naïve café"};
    for (long i = 0; i < 4; ++i) {
        sheet.Cells(1, i + 1).SetValue(labels[i]);
        sheet.Cells(2, i + 1).SetValue(values[i]);
    }

    Bar(sheet, 4, 7, 1, 18, 2, 14);
    sheet.Cells(4, 1).SetValue("Main Panel");
    sheet.Cells(4, 1).Font().SetFontStyle("Bold");
    sheet.Rows(5).Font().SetFontStyle("Bold");
    sheet.Cells(5, 1).SetValue("No.");
    sheet.Cells(5, 2).SetValue("Designation");
    sheet.Cells(5, 3).SetValue("Description");
    const std::string longText(180, 'w');
    for (long i = 1; i <= 3; ++i) {
        sheet.Cells(5 + i, 1).SetValue(i * 1000);
        sheet.Cells(5 + i, 2).SetValue("Item " + std::to_string(i));
        sheet.Cells(5 + i, 3).SetValue(i == 2 ? longText : "short");
    }

    Bar(sheet, 10, 6, 1, 18, 2, 14);
    sheet.Cells(10, 1).SetValue("Property Panel");
    sheet.Cells(10, 1).Font().SetFontStyle("Bold");
    for (long i = 1; i <= 3; ++i) {
        // Puts the bars on rows 11, 15 and 19: the first directly under the panel bar, the others
        // four rows apart.
        const long row = 10 + 4 * i - 3;
        Bar(sheet, row, 6, 15, 0, 0, 0);
        sheet.Cells(row, 1).SetValue("Item " + std::to_string(i));
        sheet.Cells(row, 1).Font().SetFontStyle("Bold Italic");
        sheet.Names().Add("ID_Item_" + std::to_string(i), sheet.Rows(row));
        sheet.Cells(row + 1, 1).SetValue("Weight");
        sheet.Cells(row + 1, 1).Font().SetColorIndex(48);
        sheet.Cells(row + 1, 1).Font().SetSize(8);
        sheet.Cells(row + 1, 2).SetValue(i * 7);
        // Links the identifier cell on rows 6 to 8 to the name just given to the item's bar row.
        sheet.Hyperlinks().Add(sheet.Cells(5 + i, 2), "", "ID_Item_" + std::to_string(i));
    }
    const char* files[] = {"docs/Spec sheet ü.pdf", "/srv/share/Plan #2 (rev A).dwg", "..\\Drawings\\A-100.pdf"};
    for (long i = 0; i < 3; ++i) {
        sheet.Hyperlinks().Add(sheet.Cells(23 + i, 2), files[i], "", files[i]);
    }

    // Has to come after the bars: it replaces the bottom alignment that Bar gave them, as the
    // writer's last whole-sheet format does.
    all.SetVerticalAlignment(xlTop);
    PageSetup setup = sheet.PageSetup();
    setup.SetOrientation(xlLandscape);
    setup.SetPrintTitleRows(sheet.RangeOf(sheet.Cells(1, 1), sheet.Cells(3, 4)).Address());
    setup.SetCenterFooter("&P");
    setup.SetPrintArea(sheet.RangeOf(sheet.Cells(1, 1), sheet.Cells(26, 6)).Address());
    setup.SetFitToPages(1, 0);
}

void BuildLongStrings(Workbook& book) {
    Worksheet& sheet = book.Worksheets(1);
    for (long row = 1; row <= 700; ++row) {
        const std::string n = std::to_string(row);
        sheet.Cells(row, 1).SetValue("Plain text number " + n + std::string(static_cast<std::size_t>(row % 37), '.'));
        sheet.Cells(row, 2).SetValue("Größe " + n + " – ∅ " + std::string(static_cast<std::size_t>(row % 23), '~'));
        sheet.Cells(row, 3).SetValue(row % 5 == 0 ? std::string("repeated") : "café " + n);
    }
    std::string huge;
    // size() counts UTF-8 bytes. Both pieces are ten bytes long, the five Greek letters taking two
    // each, so the loop stops after 2,000 pieces at exactly 20,000 bytes.
    for (int i = 0; huge.size() < 20000; ++i) huge += i % 3 ? "abcdefghij" : "αβγδε";
    sheet.Cells(701, 1).SetValue(huge);
    sheet.Cells(702, 1).SetValue("");
    sheet.Cells(702, 2).SetValue("last");
}

// Text 5, for example, is one "a", 1 + 35 = 36 emoji and "5". The number at the end keeps the
// texts distinct: 0 and 600 have the same count of both characters and would otherwise share one
// entry in the string table.
void BuildAstralTexts(Workbook& book) {
    Worksheet& sheet = book.Worksheets(1);
    for (long row = 1; row <= kAstralTexts; ++row) {
        const auto i = static_cast<std::size_t>(row - 1);
        std::string text(i % 4, 'a');
        for (std::size_t n = 0; n < 1 + (i * 7) % 600; ++n) text += "\xF0\x9F\x98\x80";  // U+1F600
        sheet.Cells(row, 1).SetValue(text + std::to_string(i));
    }
}

void BuildFullHeight(Workbook& book) {
    Worksheet& sheet = book.Worksheets(1);
    for (long row = 1; row <= 65536; ++row) {
        // The column stays below 10, so each cell gets its own number: row 2, column 3 holds 23.
        for (long col = 1; col <= 8; ++col) sheet.Cells(row, col).SetValue(row * 10 + col);
    }
}

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference. A fixture's name also becomes its file name.
const std::vector<Fixture>& Fixtures() {
    static const std::vector<Fixture> fixtures = {
        {"sheet", BuildSheet}, {"strings", BuildLongStrings}, {"astral", BuildAstralTexts},
        {"fullheight", BuildFullHeight}};
    return fixtures;
}

}  // namespace xlsfixtures
