// Writing the package: a failed write anywhere raises 1004 with the system's
// reason, and the file's parts do not depend on how many threads made them.
#include <gtest/gtest.h>
#include <unzip.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>

#include "RuntimeError.hpp"
#include "BookModel.hpp"
#include "TempFolder.hpp"
#include "Workbook.hpp"
#include "XlsxFixtures.hpp"
#include "XlsxSerializer.hpp"
#include "ChildProcess.hpp"

namespace sheetforge::xl {
namespace {

namespace fs = std::filesystem;

// Enough rows for many pieces of the sheet part.
void BuildLongSheet(Workbook& book) {
    Worksheet& sheet = book.Worksheets(1);
    sheet.Cells().SetWrapText(true);
    for (long row = 1; row <= 20000; ++row) {
        sheet.Cells(row, 1).SetValue("item " + std::to_string(row * 7919 % 100003));
        sheet.Cells(row, 2).SetValue(row);
        sheet.Cells(row, 3).SetValue(row % 3 ? "a description long enough to wrap in its column" : "short");
        if (row % 50 == 0) sheet.Names().Add("ID_" + std::to_string(row), sheet.Rows(row));
        if (row % 40 == 0) sheet.Hyperlinks().Add(sheet.Cells(row, 4), "files/item " + std::to_string(row) + ".pdf", "");
    }
}

std::string FailureOf(const BookModel& book, const std::string& path) {
    try {
        WriteXlsx(book, path);
    } catch (const automation::RuntimeError& error) {
        return std::to_string(error.Number()) + " " + error.Description();
    }
    return "no failure";
}

TEST(XlsxWrite, AFileThatCannotBeWrittenRaises1004WithTheReason) {
    Workbook book;
    BuildLongSheet(book);
    const std::pair<std::string, std::string> cases[] = {
        {"/dev/full", std::strerror(ENOSPC)},
        {(fs::temp_directory_path() / "no such folder" / "a.xlsx").string(), std::strerror(ENOENT)},
    };
    for (const auto& [path, reason] : cases) {
        const std::string failure = FailureOf(book.Model(), path);
        EXPECT_EQ(failure.rfind("1004 ", 0), 0u) << failure;
        EXPECT_NE(failure.find(reason), std::string::npos) << failure;
    }
}

// A file-size limit stops the writes at several points of the package (the
// first parts, the sheet, the last parts): each save reports 1004 with the
// system's reason, in a child process (the limit is per process).
TEST(XlsxWrite, AWriteCutShortAnywhereRaises1004) {
    Workbook book;
    BuildLongSheet(book);
    const testsupport::TempFolder folder;
    const fs::path full = folder.Path() / "full.xlsx";
    WriteXlsx(book.Model(), full.string());
    const auto size = static_cast<rlim_t>(fs::file_size(full));
    for (rlim_t limit : {rlim_t{100}, rlim_t{4096}, size / 2, size - 100}) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            signal(SIGXFSZ, SIG_IGN);
            const rlimit cap{limit, limit};
            setrlimit(RLIMIT_FSIZE, &cap);
            const std::string failure = FailureOf(book.Model(), (folder.Path() / "cut.xlsx").string());
            const bool reported = failure.rfind("1004 ", 0) == 0 && failure.find(std::strerror(EFBIG)) != std::string::npos;
            _exit(reported ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "limit " << limit << " of " << size << " bytes";
    }
}

// The save tells its observer how far it got, batch by batch, up to the
// sheet's last row.
TEST(XlsxWrite, TheObserverHearsEveryBatchOfRows) {
    Workbook book;
    BuildLongSheet(book);
    std::vector<std::pair<long, long>> heard;
    book.Model().onRowsSaved = [&](long saved, long total) { heard.emplace_back(saved, total); };
    const testsupport::TempFolder folder;
    WriteXlsx(book.Model(), (folder.Path() / "observed.xlsx").string());
    ASSERT_GT(heard.size(), 2u) << "one call for the whole sheet";
    for (std::size_t i = 1; i < heard.size(); ++i) EXPECT_LT(heard[i - 1].first, heard[i].first);
    EXPECT_EQ(heard.back(), std::make_pair(20000L, 20000L));
}

// Each part's CRC, size and compressed size.
std::map<std::string, std::tuple<unsigned long, std::uint64_t, std::uint64_t>> Parts(const fs::path& file) {
    std::map<std::string, std::tuple<unsigned long, std::uint64_t, std::uint64_t>> parts;
    unzFile zip = unzOpen64(file.c_str());
    EXPECT_NE(zip, nullptr) << file;
    if (!zip) return parts;
    for (int step = unzGoToFirstFile(zip); step == UNZ_OK; step = unzGoToNextFile(zip)) {
        unz_file_info64 info{};
        char name[256];
        unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0);
        parts[name] = {info.crc, info.uncompressed_size, info.compressed_size};
    }
    unzClose(zip);
    return parts;
}

// The pieces and their compression do not depend on the threads: one thread
// or several give the same parts, byte for byte (the document's creation
// time aside).
TEST(XlsxWrite, ThePartsDoNotDependOnTheThreads) {
    const testsupport::TempFolder folder;
    std::vector<Workbook> books(2);
    BuildLongSheet(books[0]);
    xlsxfixtures::BuildScopes(books[1]);
    for (std::size_t i = 0; i < books.size(); ++i) {
        std::vector<std::map<std::string, std::tuple<unsigned long, std::uint64_t, std::uint64_t>>> saved;
        for (const unsigned threads : {1u, 5u}) {
            const fs::path file = folder.Path() / ("book" + std::to_string(i) + "-" + std::to_string(threads) + ".xlsx");
            WriteXlsx(books[i].Model(), file.string(), SaveOptions{threads});
            saved.push_back(Parts(file));
            saved.back().erase("docProps/core.xml");
        }
        EXPECT_EQ(saved[0], saved[1]) << "book " << i;
        // Book 0 has file links: a relationships part of its sheet.
        EXPECT_EQ(saved[0].size(), i == 0 ? 8u : 7u) << "book " << i;
    }
}

// A part over 4 GB gets zip64 sizes; the small parts beside it keep their
// plain headers. The sheet is one text of control characters (each written
// as _x0001_) in every row: quick to make and to compress. The test checks
// with Python's zip test and openpyxl's streaming reader, and removes the file.
TEST(XlsxWriteLarge, APartOverFourGigabytesGetsZip64Sizes) {
    const testsupport::TempFolder folder;
    const fs::path file = folder.Path() / "large.xlsx";
    constexpr long kRows = 18800;  // 229,400 bytes a row: 4.31 GB
    {
        Workbook book;
        Worksheet& sheet = book.Worksheets(1);
        sheet.RangeOf(sheet.Cells(1, 1), sheet.Cells(kRows, 1)).SetValue(std::string(kMaxCellCharacters, '\x01'));
        WriteXlsx(book.Model(), file.string());
    }
    const std::string check = R"(
import sys, zipfile, openpyxl
path, rows = sys.argv[1], int(sys.argv[2])
with zipfile.ZipFile(path) as package:
    assert package.testzip() is None
    for info in package.infolist():
        zip64 = info.extra[:2] == b"\x01\x00"
        large = info.filename == "xl/worksheets/sheet1.xml"
        assert zip64 == large, (info.filename, info.extra)
        assert (info.file_size > 2**32) == large, (info.filename, info.file_size)
book = openpyxl.load_workbook(path, read_only=True)
sheet = book.worksheets[0]
assert (sheet.max_row, sheet.max_column) == (rows, 1), (sheet.max_row, sheet.max_column)
first = next(sheet.iter_rows(max_row=1, values_only=True))
assert first == ("_x0001_" * 32767,), len(first[0])
book.close()
print("checked")
)";
    const testsupport::ProgramOutcome outcome =
        testsupport::RunProgram({SYSTEM_PYTHON, "-c", check, file.string(), std::to_string(kRows)});
    fs::remove(file);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "checked\n") << outcome.err;
}

}  // namespace
}  // namespace sheetforge::xl
