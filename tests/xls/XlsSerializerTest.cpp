// The fit check, the file-name rule and the failures of the legacy
// serialiser; what the saved files hold is checked by independent readers
// (test_xlrd_roundtrip.py, test_libreoffice_roundtrip.py).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "ErrorNumber.hpp"
#include "RuntimeError.hpp"
#include "SheetModel.hpp"
#include "TempFolder.hpp"
#include "Utf8.hpp"
#include "XlsRecords.hpp"
#include "XmlText.hpp"
#include "XlsFixtures.hpp"
#include "XlsSerializer.hpp"

namespace {

using namespace sheetforge::xl;
using testsupport::ErrorNumberOf;

// One rule for UTF-8 everywhere: what starts no valid character is one
// broken byte, and both file formats write U+FFFD for each such byte (the
// legacy one used to take the overlong lead bytes 0xC0 and 0xC1).
TEST(Utf8, BothFormatsDecodeByTheSameRule) {
    struct Case {
        const char* bytes;
        char32_t codePoint;   // of the first character
        std::size_t length;   // 0: not a character
    };
    // The broken inputs cover a lone continuation byte, a cut-off character, overlong forms such
    // as C0 AF for "/", the surrogate ED A0 80, a value above U+10FFFF and a byte that UTF-8 does
    // not use.
    const Case cases[] = {
        {"A", U'A', 1},           {"\xC3\xBC", U'\u00FC', 2},      {"\xE2\x9C\x93", U'\u2713', 3},
        {"\xF0\x9F\x98\x80", U'\U0001F600', 4},
        {"\x80", 0, 0},          {"\xC3", 0, 0},                  {"\xC0\xAF", 0, 0},
        {"\xC1\xBF", 0, 0},       {"\xE0\x80\xAF", 0, 0},          {"\xED\xA0\x80", 0, 0},
        {"\xF0\x80\x80\xAF", 0, 0}, {"\xF4\x90\x80\x80", 0, 0},      {"\xFF", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        const sheetforge::utf8::Character decoded = sheetforge::utf8::Decode(c.bytes, 0);
        EXPECT_EQ(decoded.bytes, c.length);
        if (c.length) {
            EXPECT_EQ(decoded.codePoint, c.codePoint);
        }
        // The legacy text holds as many U+FFFD as the Office Open XML text.
        std::u16string legacy;
        // No fixed number of replacements is expected here; the two formats only have to agree.
        // The UTF-16 text is counted by unit, the XML text by the three-byte sequence EF BF BD,
        // which is why the search moves on by 3.
        xls::ToUtf16(c.bytes, legacy);
        std::string xml;
        AppendXmlText(xml, c.bytes);
        const auto replacements = [](std::string_view text) {
            std::size_t n = 0;
            for (std::size_t at = text.find("\xEF\xBF\xBD"); at != std::string_view::npos; at = text.find("\xEF\xBF\xBD", at + 3)) ++n;
            return n;
        };
        EXPECT_EQ(static_cast<std::size_t>(std::count(legacy.begin(), legacy.end(), u'\uFFFD')), replacements(xml));
    }
}

// One change to a fresh sheet and the words the refusal must contain. Only a part of the reason is
// compared, so its wording may change around that part.
struct FitCase {
    const char* what;
    std::function<void(Worksheet&)> build;
    const char* reasonPart;  // "" when the sheet fits
};

// Several cases come in pairs around a limit: cell (65536, 256) fits, while row 65537 or column
// 257 does not. Row heights, column widths, merges, names and print areas count as well as values,
// even where no cell is filled.
TEST(XlsDoesNotFit, TellsWhyASheetDoesNotFitTheLegacyFormat) {
    const FitCase cases[] = {
        {"the last cell of the format", [](Worksheet& s) { s.Cells(65536, 256).SetValue("x"); }, ""},
        {"whole-sheet and whole-row formats", [](Worksheet& s) {
             s.Cells().Font().SetFontStyle("Bold");
             s.Columns().SetColumnWidth(21);
             s.Rows(65536).SetRowHeight(30);
         }, ""},
        {"the writer's sheet", [](Worksheet& s) { (void)s; }, ""},
        {"a value one row too far", [](Worksheet& s) { s.Cells(65537, 1).SetValue(1L); }, "65,536 rows"},
        {"a row height far down", [](Worksheet& s) { s.Rows(70000).SetRowHeight(20); }, "row 70000"},
        {"a value one column too far", [](Worksheet& s) { s.Cells(1, 257).SetValue("x"); }, "256 columns"},
        {"a column width far right", [](Worksheet& s) { s.Cells(1, 300).SetColumnWidth(5); }, "column 300"},
        {"a merge across the last column", [](Worksheet& s) {
             s.RangeOf(s.Cells(1, 250), s.Cells(1, 260)).SetMergeCells(true);
         }, "256 columns"},
        {"a name on a row far down", [](Worksheet& s) { s.Names().Add("Far", s.Rows(70000)); }, "65,536 rows"},
        {"a print area far down", [](Worksheet& s) { s.PageSetup().SetPrintArea("$A$1:$F$70000"); }, "65,536 rows"},
        {"the longest link to a file", [](Worksheet& s) {
             s.Hyperlinks().Add(s.Cells(1, 1), std::string(2079, 'f'), "", "file");
         }, ""},
        {"a link to a long file name and a long place in it", [](Worksheet& s) {
             // The same file name fits on its own in the case above; the place in the file is what
             // makes this link too long.
             s.Hyperlinks().Add(s.Cells(1, 1), std::string(2079, 'f'), std::string(2079, 'p'), "file");
         }, "hyperlink too long"},
        {"too many cell formats", [](Worksheet& s) {
             long row = 1;
             // Gives 56 * 56 = 3,136 rows with two cells each, and all 6,272 formats differ. The
             // row's parity follows the colour's, as 56 is even, so each colour meets only two
             // styles and there are just 112 fonts. The refusal therefore names the cell formats
             // and not the fonts.
             for (long fill = 1; fill <= 56; ++fill)
                 for (long color = 1; color <= 56; ++color, ++row) {
                     s.Cells(row, 1).Interior().SetColorIndex(fill);
                     s.Cells(row, 1).Font().SetColorIndex(color);
                     if (row % 2) s.Cells(row, 1).Font().SetFontStyle("Bold");
                     s.Cells(row, 2).Interior().SetColorIndex(fill);
                     s.Cells(row, 2).Font().SetColorIndex(color);
                     s.Cells(row, 2).Font().SetFontStyle(row % 2 ? "Italic" : "Bold Italic");
                 }
         }, "cell formats"},
        {"too many fonts", [](Worksheet& s) {
             // The sizes run from 8 to 33 points in steps of 0.05, the twentieth of a point in
             // which the legacy format stores heights, so all 501 fonts stay distinct after
             // rounding.
             for (long i = 0; i < 501; ++i) s.Cells(i + 1, 1).Font().SetSize(8 + i * 0.05);
         }, "fonts"},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.what);
        Workbook book;
        // This fixture needs the workbook, which a case's own function does not get, so it is
        // chosen by the case's text. The two strings must stay equal: if they differ, the case
        // checks a blank sheet and still passes.
        if (std::string(c.what) == "the writer's sheet") xlsfixtures::BuildSheet(book);
        c.build(book.Worksheets(1));
        const std::string reason = XlsDoesNotFit(book.Model());
        if (*c.reasonPart == '\0') {
            EXPECT_EQ(reason, "");
        } else {
            EXPECT_NE(reason.find(c.reasonPart), std::string::npos) << reason;
            EXPECT_NE(reason.find("\"Sheet1\""), std::string::npos) << reason;
        }
    }
}

// Only the last extension counts, so "PK1.xls.bak" is no match, and the dot is required: ".xls"
// matches, "xls" does not.
TEST(IsXlsFileName, ComparesTheExtensionWithoutCase) {
    const std::pair<const char*, bool> cases[] = {
        {"/tmp/PK1.xls", true}, {"PK1.XLS", true}, {"a.Xls", true}, {".xls", true},
        {"PK1.xlsx", false}, {"PK1.xls.bak", false}, {"xls", false}, {"PK1", false}, {"", false},
    };
    for (const auto& [name, expected] : cases) EXPECT_EQ(IsXlsFileName(name), expected) << name;
}

class XlsSaveFailures : public ::testing::Test {
protected:
    testsupport::TempFolder m_folder;
};

// The missing file matters as much as the error number: the refusal must leave no partial workbook
// behind.
TEST_F(XlsSaveFailures, ASheetThatDoesNotFitIsRefusedNotCut) {
    Workbook book;
    book.Worksheets(1).Cells(65537, 1).SetValue("lost?");
    const std::string path = (m_folder.Path() / "big.xls").string();
    EXPECT_EQ(ErrorNumberOf([&] { SaveXlsWorkbook(book.Model(), path); }), 1004);
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(XlsSaveFailures, AMissingFolderIsError1004) {
    Workbook book;
    book.Worksheets(1).Cells(1, 1).SetValue("x");
    // The folder "no" is not created beforehand, and saving must report that instead of making it.
    EXPECT_EQ(ErrorNumberOf([&] { SaveXlsWorkbook(book.Model(), (m_folder.Path() / "no" / "a.xls").string()); }), 1004);
}

TEST_F(XlsSaveFailures, AnEmptyWorkbookIsAWholeCompoundFile) {
    Workbook book;
    const std::string path = (m_folder.Path() / "empty.xls").string();
    SaveXlsWorkbook(book.Model(), path);
    std::ifstream file(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The sum is 5,632 bytes. The stream counts as 4,096 even for an empty workbook, because a
    // compound file keeps shorter streams in a separate mini stream unless they are padded. The
    // check is fatal so that the signature below is read only from a file of sufficient length.
    ASSERT_GE(bytes.size(), 512u + 4096u + 512u + 512u);  // header, padded stream, directory, table
    // The header and the sectors are 512 bytes each, so another remainder would mean an incomplete
    // last sector.
    EXPECT_EQ(bytes.size() % 512, 0u);
    EXPECT_EQ(bytes.substr(0, 8), std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
}

}  // namespace
