// Saving: a workbook stored by the model and read back by an independent
// reader shows what the model holds; a save that cannot happen raises 1004
// and leaves no truncated workbook behind.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "ErrorNumber.hpp"
#include "ParallelDeflate.hpp"
#include "RuntimeError.hpp"
#include "SheetModel.hpp"
#include "TempFolder.hpp"
#include "Workbook.hpp"
#include "WorkbookReader.hpp"

namespace sheetforge::xl {
namespace {

namespace fs = std::filesystem;

using testsupport::ErrorNumberOf;
using testsupport::TempFolder;

// What the independent reader prints for the workbook and the cells named in
// `cells` (separated by blanks).
std::string ReadBack(const fs::path& file, const std::string& cells) {
    std::vector<std::string> refs;
    std::istringstream words(cells);
    for (std::string ref; words >> ref;) refs.push_back(ref);
    return testsupport::ReadWorkbook("cells", file, refs);
}

long SaveError(Workbook& book) { return ErrorNumberOf([&] { book.Save(); }); }

long SaveAsError(Workbook& book, const std::string& path) {
    return ErrorNumberOf([&] { book.SaveAs(path, xlNoChange); });
}

// A workbook already stored under its name in a temporary folder, as the
// writer's start leaves it.
struct StoredBook {
    explicit StoredBook(const std::string& name) : file(folder.Path() / name), book(app.AddWorkbook()) {
        book.SaveAs(file.string(), xlNoChange);
    }
    Worksheet& Sheet() { return book.Worksheets(1); }

    TempFolder folder;
    fs::path file;
    Application app;
    Workbook& book;
};

// Every expected line is among the facts read back.
void ExpectLines(const std::string& facts, std::span<const std::string> lines) {
    for (const std::string& line : lines) {
        EXPECT_NE(facts.find(line + "\n"), std::string::npos) << "missing: " << line << "\nread back:\n" << facts;
    }
}

// A file name within the application's address limit whose URL-escaped form
// (each blank three characters) is well beyond it.
std::string LongFileTarget() {
    std::string target = "data files/";
    for (int i = 0; i < 150; ++i) target += "a b c d e ";
    return target + ".pdf";
}

// The sheet skeleton as the writer lays it out, with a link of each kind.
void FillSkeleton(Worksheet& ws) {
    ws.Columns().SetColumnWidth(21);
    ws.Cells().SetHorizontalAlignment(xlLeft);
    ws.Cells().SetWrapText(true);
    ws.Cells().SetNumberFormat("@");
    ws.Rows(1).Font().SetFontStyle("Bold");
    ws.Cells(1, 1).SetValue("Package");
    ws.Cells(2, 1).SetValue("A caption value long enough to need three lines of its column");
    ws.Cells(2, 2).SetValue(7L);
    Range bar = ws.RangeOf(ws.Cells(4, 1), ws.Cells(4, 6));
    ws.Rows(4).SetRowHeight(18);
    bar.SetMergeCells(true);
    bar.SetHorizontalAlignment(xlLeft);
    bar.SetVerticalAlignment(xlBottom);
    bar.Interior().SetColorIndex(1);
    bar.Font().SetColorIndex(2);
    bar.Font().SetSize(14);
    bar.Borders(xlEdgeTop).SetLineStyle(xlContinuous);
    bar.Borders(xlEdgeBottom).SetLineStyle(xlContinuous);
    ws.Cells(4, 1).SetValue("Main Panel");
    ws.Cells(4, 1).Font().SetFontStyle("Bold");
    ws.Cells(5, 2).SetValue("Level");
    ws.Cells(5, 2).Font().SetFontStyle("Bold Italic");
    ws.Cells(5, 3).Interior().SetColorIndex(15);
    ws.Cells(5, 4).Interior().SetColorIndex(48);
    ws.Cells(6, 1).SetValue("ITEM-1");
    const std::string longName = "ID_" + std::string(240, 'L');
    ws.Names().Add("ID_ITEM_1_0", ws.Rows(10));
    ws.Names().Add(longName, ws.Rows(12));
    ws.Hyperlinks().Add(ws.Cells(6, 1), "", "ID_ITEM_1_0");
    ws.Hyperlinks().Add(ws.Cells(7, 1), "", longName);
    ws.Hyperlinks().Add(ws.Cells(11, 2), "data files/a [1] #2.pdf", "", "a [1] #2.pdf");
    ws.Hyperlinks().Add(ws.Cells(12, 2), LongFileTarget(), "", "long");
    ws.Cells().SetVerticalAlignment(xlTop);
    ws.PageSetup().SetOrientation(xlLandscape);
    ws.PageSetup().SetPrintTitleRows(ws.RangeOf(ws.Cells(1, 1), ws.Cells(3, 4)).Address());
    ws.PageSetup().SetCenterFooter("&P");
    ws.PageSetup().SetPrintArea(ws.RangeOf(ws.Cells(1, 1), ws.Cells(12, 6)).Address());
    ws.PageSetup().SetFitToPages(1, 0);
}

// The save's options reach the serialiser: the thread count asked for caps
// the threads planned for the compression; 0 leaves them to the processors.
// A legacy save plans none.
TEST(SheetSave, TheThreadOptionReachesTheSave) {
    const unsigned machine = CompressionThreads();
    const struct {
        const char* name;
        unsigned maxThreads;
        unsigned planned;
    } cases[] = {{"PK1.xlsx", 1, 1}, {"PK1.xlsx", 2, std::min(2u, machine)}, {"PK1.xlsx", 0, machine},
                 {"PK1.xls", 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " with " + std::to_string(c.maxThreads));
        StoredBook stored(c.name);
        FillSkeleton(stored.Sheet());
        EXPECT_EQ(stored.book.Save({}, SaveOptions{c.maxThreads}).plannedThreads, c.planned);
    }
}

TEST(SheetSave, ARoundTripShowsValuesFormatsMergesNamesLinksAndPageSetup) {
    StoredBook stored("PK1.xlsx");
    FillSkeleton(stored.Sheet());
    stored.book.Save();
    stored.book.Close();
    stored.app.Quit();

    const std::string facts = ReadBack(stored.file, "A1 A2 B2 A4 B5 C5 D5 A6 B11");
    const std::string longName = "ID_" + std::string(240, 'L');
    const std::string expected[] = {
        "sheets Sheet1",
        "cell A1 'Package' bold - - - 11 nofill - - left top wrap @",
        "cell A2 'A caption value long enough to need three lines of its column' - - - - 11 nofill - - left top wrap @",
        "cell B2 7 - - - - 11 nofill - - left top wrap @",
        "cell A4 'Main Panel' bold - - FFFFFF 14 000000 thin thin left top wrap @",
        "cell B5 'Level' bold italic - - 11 nofill - - left top wrap @",
        "cell C5 None - - - - 11 C0C0C0 - - left top wrap @",
        "cell D5 None - - - - 11 969696 - - left top wrap @",
        "cell A6 'ITEM-1' - - underline 0000FF 11 nofill - - left top wrap @",
        "cell B11 'a [1] #2.pdf' - - underline 0000FF 11 nofill - - left top wrap @",
        "merges A4:F4",
        "height 2 45",
        "height 4 18",
        "width A 1 16384 21.71",
        "name ID_ITEM_1_0 0 Sheet1!$10:$10",
        "name " + longName + " 0 Sheet1!$12:$12",
        "link A6 ID_ITEM_1_0 -",
        "link A7 " + longName + " -",
        "link B11 - data files/a [1] #2.pdf",
        "link B12 - " + LongFileTarget(),
        "orientation landscape",
        "titles $1:$3",
        "area ['$A$1:$F$12']",
        "footer &P",
        "fit True 1 0",
    };
    ExpectLines(facts, expected);
    EXPECT_EQ(stored.folder.Entries(), std::set<std::string>{"PK1.xlsx"});
}

// A block merged over several rows beside file links: the block and every
// target come back exactly.
TEST(SheetSave, FileLinksKeepTheirTargetsBesideABlockMergedOverRows) {
    StoredBook stored("tall.xlsx");
    Worksheet& ws = stored.Sheet();
    ws.RangeOf(ws.Cells(2, 1), ws.Cells(4, 2)).SetMergeCells(true);
    ws.Hyperlinks().Add(ws.Cells(6, 2), "data files/a [1] #2.pdf", "", "a");
    ws.Hyperlinks().Add(ws.Cells(7, 3), LongFileTarget(), "", "long");
    stored.book.Save();
    const std::string expected[] = {"merges A2:B4", "link B6 - data files/a [1] #2.pdf", "link C7 - " + LongFileTarget()};
    ExpectLines(ReadBack(stored.file, "B6"), expected);
}

// Wide rows end the save's batches of rows early: every row still arrives
// whole, with its links and merges, across the batch boundaries.
TEST(SheetSave, WideRowsArriveWholeAcrossBatches) {
    StoredBook stored("wide.xlsx");
    Worksheet& ws = stored.Sheet();
    for (long row = 1; row <= 300; ++row) {
        for (long col = 1; col <= 120; ++col) ws.Cells(row, col).SetValue(std::to_string(row * 1000 + col));
    }
    ws.Hyperlinks().Add(ws.Cells(138, 1), "next.pdf", "", "138001");
    ws.RangeOf(ws.Cells(275, 2), ws.Cells(275, 3)).SetMergeCells(true);
    stored.book.Save();
    const std::string expected[] = {
        "cell A137 '137001'", "cell DP137 '137120'", "cell A138 '138001'", "cell DP274 '274120'",
        "cell A275 '275001'", "cell DP300 '300120'", "merges B275:C275", "link A138 - next.pdf",
    };
    const std::string facts = ReadBack(stored.file, "A137 DP137 A138 DP274 A275 DP300");
    for (const std::string& line : expected) EXPECT_NE(facts.find(line), std::string::npos) << line << "\n" << facts;
}

// The file's format follows its name: a legacy workbook for ".xls" in any
// case while the sheet fits the legacy limits, Office Open XML otherwise.
TEST(SheetSave, TheExtensionChoosesTheFormat) {
    constexpr std::string_view kCompoundFile = "\xD0\xCF\x11\xE0";
    constexpr std::string_view kZip = "PK";
    struct Case {
        const char* name;
        long lastRow;
        std::string_view signature;
    } cases[] = {
        {"PK1.xls", 10, kCompoundFile},
        {"PK1.XLS", 10, kCompoundFile},
        {"PK1.xlsx", 10, kZip},
        {"PK1", 10, kZip},
        {"tall.xls", 70000, kZip},  // past 65,536 rows: nothing is cut off
    };
    for (const Case& c : cases) {
        TempFolder folder;
        const fs::path file = folder.Path() / c.name;
        Application app;
        Workbook& book = app.AddWorkbook();
        book.SaveAs(file.string(), xlNoChange);
        book.Worksheets(1).Cells(c.lastRow, 1).SetValue("last");
        book.Save();
        std::ifstream in(file, std::ios::binary);
        std::string head(kCompoundFile.size(), '\0');
        in.read(head.data(), static_cast<std::streamsize>(head.size()));
        EXPECT_EQ(head.substr(0, c.signature.size()), c.signature) << c.name;
    }
}

// A sheet continued on a second one, and a link made as a formula: names
// refer to the other sheet, the formula keeps the text it shows as its
// value, and a legacy name gets Office Open XML saying why.
TEST(SheetSave, ASecondSheetOrAFormulaLinkIsSavedAsOfficeOpenXmlUnderAnXlsName) {
    struct Case {
        const char* name;
        bool secondSheet;
        bool formula;
        const char* whyNotLegacy;
    } cases[] = {
        {"two sheets", true, false, "the workbook has 2 worksheets; a legacy workbook is written with one"},
        {"a formula link", false, true,
         "the sheet \"Sheet1\" has a formula in cell B6; a legacy workbook is written without formulas"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoredBook stored("PK1.xls");
        Worksheet& first = stored.Sheet();
        first.Cells(6, 2).SetValue("PRT-1");
        if (c.secondSheet) {
            Worksheet& second = stored.book.AddWorksheet();
            EXPECT_EQ(second.Name(), "Sheet2");
            second.Cells(5, 2).SetValue("PRT-1");
            first.Names().Add("ID_PRT_1_0", second.Rows(5));
            first.Hyperlinks().Add(first.Cells(6, 2), "", "ID_PRT_1_0");
        }
        if (c.formula) first.Hyperlinks().AddFormula(first.Cells(6, 2), "#'Sheet1'!A9", "PRT-\"1\"");
        const SaveReport report = stored.book.Save();
        EXPECT_EQ(report.format, SaveReport::Format::Xlsx);
        EXPECT_EQ(report.whyNotLegacy, c.whyNotLegacy);
        const std::string facts = testsupport::ReadWorkbook("content", stored.file, {});
        if (c.secondSheet) {
            ExpectLines(facts, std::vector<std::string>{"SHEET\tSheet1\t2", "NAME\tID_PRT_1_0\tSheet2!$5:$5",
                                                        "LINK\tB6\tID_PRT_1_0\t"});
        }
        if (c.formula) {
            ExpectLines(facts, std::vector<std::string>{"CELL\tB6\t'=HYPERLINK(\"#\\'Sheet1\\'!A9\",\"PRT-\"\"1\"\"\")'"});
        }
    }
}

// Past a formula's text limit a link cannot be a formula: 1004, the cell
// as it was.
TEST(SheetSave, AFormulaLinkRefusesTextsPastTheFormulaTextLimit) {
    Worksheet ws("Sheet1");
    ws.Cells(2, 2).SetValue("kept");
    const std::string longest(kMaxFormulaTextCharacters, 'x');
    const std::string tooLong(kMaxFormulaTextCharacters + 1, 'x');
    EXPECT_EQ(ErrorNumberOf([&] { ws.Hyperlinks().AddFormula(ws.Cells(2, 2), tooLong, "text"); }), 1004);
    EXPECT_EQ(ErrorNumberOf([&] { ws.Hyperlinks().AddFormula(ws.Cells(2, 2), "#A1", tooLong); }), 1004);
    EXPECT_EQ(ws.Model().Value(2, 2).text, "kept");
    ws.Hyperlinks().AddFormula(ws.Cells(2, 2), longest, longest);
    const CellValue value = ws.Model().Value(2, 2);
    EXPECT_EQ(value.kind, CellValue::Kind::Formula);
    EXPECT_EQ(value.text, longest);
    EXPECT_EQ(value.formula, "HYPERLINK(\"" + longest + "\",\"" + longest + "\")");
    EXPECT_TRUE(ws.Model().Hyperlinks().empty());
}

TEST(SheetSave, SaveAsRefusesAPathWhereNoWorkbookCanBeStored) {
    TempFolder folder;
    fs::create_directory(folder.Path() / "folder.xls");
    const std::string paths[] = {
        (folder.Path() / "missing" / "a.xls").string(),
        (folder.Path() / "folder.xls").string(),
        "",
    };
    for (const std::string& path : paths) {
        Application app;
        Workbook& book = app.AddWorkbook();
        EXPECT_EQ(SaveAsError(book, path), automation::kSpreadsheetFailed) << path;
    }
    EXPECT_EQ(folder.Entries(), std::set<std::string>{"folder.xls"});
}

TEST(SheetSave, AReadOnlyFolderIsRefused) {
    TempFolder folder;
    const fs::path locked = folder.Path() / "locked";
    fs::create_directory(locked);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    if (access(locked.c_str(), W_OK) == 0) GTEST_SKIP() << "this user writes into read-only folders";
    Application app;
    EXPECT_EQ(SaveAsError(app.AddWorkbook(), (locked / "a.xls").string()), automation::kSpreadsheetFailed);
    EXPECT_TRUE(fs::is_empty(locked));
}

// A full disk, simulated by a file-size limit in a child process (SIGXFSZ
// ignored, so writes fail with EFBIG): the save raises 1004, the workbook
// stored before stays complete and no temporary file is left over.
TEST(SheetSave, AFailedSaveLeavesTheEarlierWorkbookAndNoTemporaryFile) {
    TempFolder folder;
    const fs::path file = folder.Path() / "full.xlsx";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Application app;
        Workbook& book = app.AddWorkbook();
        book.SaveAs(file.string(), xlNoChange);
        Worksheet& ws = book.Worksheets(1);
        std::string text;
        for (long row = 1; row <= 20000; ++row) {
            text = std::to_string(row * 7919L) + " item " + std::to_string(row * 104729L);
            ws.Cells(row, 1).SetValue(text);
        }
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{64 * 1024, 64 * 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        _exit(SaveError(book) == automation::kSpreadsheetFailed ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the save did not report error 1004";
    EXPECT_EQ(folder.Entries(), std::set<std::string>{"full.xlsx"});
    const std::string facts = ReadBack(file, "A1");
    EXPECT_NE(facts.find("cell A1 None"), std::string::npos) << facts;
}

// A save removes the hidden temporary entries beside it whose run is gone
// (their lock is free), and only those: an entry a live save holds stays, as
// does anything of that name that is no file or folder; no link is followed.
TEST(SheetSave, ASaveRemovesTheTemporaryEntriesOfRunsThatAreGone) {
    StoredBook stored("book.xlsx");
    const fs::path dir = stored.folder.Path();
    fs::create_directories(dir / ".sheetforge-gone" / "scratch");
    std::ofstream(dir / ".sheetforge-gone" / "workbook") << "half a workbook";
    std::ofstream(dir / ".sheetforge-probe") << "";
    fs::create_directory(dir / ".sheetforge-live");
    const int live = open((dir / ".sheetforge-live").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_EQ(flock(live, LOCK_EX), 0);
    fs::create_directory(dir / "kept");
    std::ofstream(dir / "kept" / "file") << "not a temporary file";
    fs::create_directory_symlink(dir / "kept", dir / ".sheetforge-link");
    ASSERT_EQ(mkfifo((dir / ".sheetforge-fifo").c_str(), 0600), 0);

    stored.book.Save();
    EXPECT_EQ(stored.folder.Entries(),
              (std::set<std::string>{"book.xlsx", ".sheetforge-live", "kept", ".sheetforge-link", ".sheetforge-fifo"}));
    EXPECT_TRUE(fs::exists(dir / "kept" / "file"));

    // Its run gone, the next save removes it too.
    close(live);
    stored.book.Save();
    EXPECT_FALSE(fs::exists(dir / ".sheetforge-live"));
}

}  // namespace
}  // namespace sheetforge::xl
