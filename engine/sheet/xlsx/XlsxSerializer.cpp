#include "XlsxSerializer.hpp"

#include <xlsxwriter.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "CellAddress.hpp"
#include "HandOver.hpp"
#include "XlsxFormat.hpp"
#include "XlsxPackage.hpp"
#include "RuntimeError.hpp"
#include "SheetModel.hpp"
#include "XlsxRowPlanner.hpp"

namespace sheetforge::xl {
namespace {

[[noreturn]] void Fail(std::string_view what, lxw_error error) {
    automation::Raise(automation::kSpreadsheetFailed,
                      std::string(what) + ": " + lxw_strerror(error));
}

void Check(lxw_error error, std::string_view what) {
    if (error != LXW_NO_ERROR) Fail(what, error);
}

lxw_row_t Row0(long row) { return static_cast<lxw_row_t>(row - 1); }
lxw_col_t Col0(long col) { return static_cast<lxw_col_t>(col - 1); }

// The library's format for each format the plan numbered, created in the
// order the plan met them.
class LibraryFormats {
public:
    explicit LibraryFormats(lxw_workbook* book) : m_book(book), m_formats{nullptr} {}

    void Add(const std::vector<CellFormat>& formats) {
        for (const CellFormat& format : formats) m_formats.push_back(AddLibraryFormat(m_book, format));
    }
    lxw_format* operator[](FormatId id) const { return m_formats[id]; }

private:
    lxw_workbook* m_book;
    std::vector<lxw_format*> m_formats;  // by FormatId; [0] none
};

// The library turns a file link's target into a URL (escaping blanks and
// brackets, prefixing "file:///", splitting at "#"), and refuses one whose
// escaped form is longer than its URL limit. The target must stay the data's
// file name exactly: the library is given a stand-in, and the stored link is
// set to the name. The library keeps the link as a cell of its hyperlink
// table, in the row it used last.
constexpr const char* kFileLinkStandIn = "external:file";

void KeepExactTarget(lxw_worksheet* sheet, const Hyperlink& link) {
    lxw_row* linkRow = sheet->hyperlinks ? sheet->hyperlinks->cached_row : nullptr;
    lxw_cell* cell = linkRow && linkRow->row_num == Row0(link.row) ? linkRow->cells->rbh_root : nullptr;
    while (cell && cell->col_num != Col0(link.col)) {
        cell = Col0(link.col) < cell->col_num ? cell->tree_pointers.rbe_left : cell->tree_pointers.rbe_right;
    }
    if (!cell) {
        automation::Raise(automation::kSpreadsheetFailed, "the file link in row " + std::to_string(link.row) +
                                                              ", column " + std::to_string(link.col) + " was not stored");
    }
    auto replace = [](char*& field, const std::string& text) {
        char* copy = text.empty() ? nullptr : strdup(text.c_str());
        if (!text.empty() && !copy) automation::Raise(automation::kOutOfMemory, "hyperlink");
        std::free(field);
        field = copy;
    };
    replace(cell->u.string, link.address);
    replace(cell->user_data1, link.subAddress);  // the location inside the file, if any
}

// Writes a sheet row by row, everything of a row together, so that the
// library can stream it: in constant-memory mode it keeps only the row being
// written. The rows are planned from the model on a second thread, a few
// batches ahead of the library's writing on this one.
class SheetWriter {
public:
    SheetWriter(lxw_worksheet* sheet, const SheetModel& model, LibraryFormats& formats,
                const std::function<void(long, long)>& onRowsSaved)
        : m_sheet(sheet), m_model(model), m_formats(formats), m_onRowsSaved(onRowsSaved) {}

    // A merged block over several rows would make the library write blanks
    // past the row it streams; such a sheet is written in ordinary mode.
    static bool CanStream(const SheetModel& model) {
        return std::none_of(model.Merges().begin(), model.Merges().end(),
                            [](const Area& merge) { return merge.row2 != merge.row1; });
    }

    void Write() {
        if (auto height = m_model.SheetRowHeight()) worksheet_set_default_row(m_sheet, *height, LXW_FALSE);
        HandOver<RowBatch> planned(kBatchesAhead);
        std::thread planning([&] { PlanAll(planned); });
        try {
            while (std::optional<RowBatch> batch = planned.Pop()) {
                Write(*batch);
                if (m_onRowsSaved && !batch->rows.empty()) m_onRowsSaved(batch->rows.back().row, m_model.LastRow());
            }
        } catch (...) {
            planned.Cancel();
            planning.join();
            throw;
        }
        planning.join();
        WritePageSetup();
    }

private:
    static constexpr std::size_t kBatchesAhead = 4;

    void PlanAll(HandOver<RowBatch>& planned) {
        try {
            XlsxRowPlanner planner(m_model);
            for (bool more = true; more;) {
                RowBatch batch = planner.PlanNext();
                more = !batch.last;
                if (!planned.Push(std::move(batch))) return;
            }
            planned.Finish();
        } catch (...) {
            planned.Finish(std::current_exception());
        }
    }

    void Write(const RowBatch& batch) {
        m_formats.Add(batch.newFormats);
        for (const PlannedRow& row : batch.rows) {
            if (row.setRow) Check(worksheet_set_row(m_sheet, Row0(row.row), row.height, m_formats[row.format]), "row height");
            for (std::uint32_t i = row.cellBegin; i < row.blankEnd; ++i) {
                Check(worksheet_write_blank(m_sheet, Row0(row.row), Col0(batch.cells[i].col), m_formats[batch.cells[i].format]),
                      "cell");
            }
            for (std::uint32_t i = row.mergeBegin; i < row.mergeEnd; ++i) WriteMerge(batch.merges[i]);
            for (std::uint32_t i = row.linkBegin; i < row.linkEnd; ++i) WriteHyperlink(*batch.links[i]);
            for (std::uint32_t i = row.blankEnd; i < row.cellEnd; ++i) WriteCell(row.row, batch.cells[i], batch.texts);
        }
        // Columns last: the library writes them at the top of the sheet when
        // it closes the file, and in constant-memory mode a formatted column
        // written first would widen every row it streams to all columns.
        for (const PlannedColumns& columns : batch.columns) {
            Check(worksheet_set_column(m_sheet, Col0(columns.first), Col0(columns.last), columns.width,
                                       m_formats[columns.format]),
                  "column width");
        }
    }

    void WriteMerge(const PlannedMerge& merge) {
        const Area& area = merge.area;
        Check(worksheet_merge_range(m_sheet, Row0(area.row1), Col0(area.col1), Row0(area.row2), Col0(area.col2), "",
                                    m_formats[merge.format]),
              "merged cells");
    }

    void WriteHyperlink(const Hyperlink& link) {
        const bool internal = link.address.empty();
        if (internal) m_url.assign("internal:").append(link.subAddress);
        Check(worksheet_write_url_opt(m_sheet, Row0(link.row), Col0(link.col), internal ? m_url.c_str() : kFileLinkStandIn,
                                      nullptr, nullptr, nullptr),
              "hyperlink");
        if (!internal) KeepExactTarget(m_sheet, link);
    }

    void WriteCell(long row, const PlannedCell& cell, const std::string& texts) {
        lxw_format* look = m_formats[cell.format];
        switch (cell.kind) {
        case CellValue::Kind::Text:
            Check(worksheet_write_string(m_sheet, Row0(row), Col0(cell.col), texts.data() + cell.value, look),
                  "cell text");
            break;
        case CellValue::Kind::Number:
            Check(worksheet_write_number(m_sheet, Row0(row), Col0(cell.col), static_cast<double>(cell.value), look),
                  "cell number");
            break;
        case CellValue::Kind::Empty:
            Check(worksheet_write_blank(m_sheet, Row0(row), Col0(cell.col), look), "cell");
            break;
        }
    }

    void WritePageSetup() {
        const PageSettings& page = m_model.Page();
        if (page.orientation == xlLandscape) worksheet_set_landscape(m_sheet);
        if (page.printTitleRows) {
            Check(worksheet_repeat_rows(m_sheet, Row0(page.printTitleRows->row1), Row0(page.printTitleRows->row2)),
                  "print titles");
        }
        if (page.printArea) {
            const Area& area = *page.printArea;
            Check(worksheet_print_area(m_sheet, Row0(area.row1), Col0(area.col1), Row0(area.row2), Col0(area.col2)),
                  "print area");
        }
        if (!page.centerFooter.empty()) {
            Check(worksheet_set_footer(m_sheet, ("&C" + page.centerFooter).c_str()), "footer");
        }
        if (page.FitsToPages()) {
            worksheet_fit_to_pages(m_sheet, static_cast<std::uint16_t>(page.fitToPagesWide),
                                   static_cast<std::uint16_t>(page.fitToPagesTall));
        }
    }

    lxw_worksheet* m_sheet;
    const SheetModel& m_model;
    LibraryFormats& m_formats;
    const std::function<void(long, long)>& m_onRowsSaved;
    std::string m_url;
};

// The library reports most write failures, but a zip whose end record is
// missing is the sure sign of a file that was cut short.
void CheckComplete(const std::string& fileName) {
    constexpr long kEndRecordSize = 22;
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(fileName.c_str(), "rb"), &std::fclose);
    unsigned char record[4] = {};
    const bool complete = file && std::fseek(file.get(), -kEndRecordSize, SEEK_END) == 0 &&
                          std::fread(record, 1, 4, file.get()) == 4 && record[0] == 'P' && record[1] == 'K' &&
                          record[2] == 5 && record[3] == 6;
    if (!complete) automation::Raise(automation::kSpreadsheetFailed, "the workbook file was not written completely");
}

// The library's own package, beside the file being written; always removed.
class ScratchFile {
public:
    explicit ScratchFile(const std::string& beside) {
        std::string pattern = beside + ".pkg.XXXXXX";
        const int fd = ::mkstemp(pattern.data());
        if (fd < 0) automation::Raise(automation::kSpreadsheetFailed, "cannot create a file beside " + beside);
        ::close(fd);
        m_path = pattern;
    }
    ~ScratchFile() { ::unlink(m_path.c_str()); }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

struct BookCloser {
    void operator()(lxw_workbook* book) const { lxw_workbook_free(book); }
};

}  // namespace

void WriteXlsx(const BookModel& book, const std::string& fileName) {
    const ScratchFile package(fileName);
    {
        lxw_workbook_options options{};
        options.constant_memory = std::all_of(book.sheets.begin(), book.sheets.end(), [](const auto& sheet) {
            return SheetWriter::CanStream(sheet->Model());
        });
        std::unique_ptr<lxw_workbook, BookCloser> workbook(workbook_new_opt(package.Path().c_str(), &options));
        if (!workbook) automation::Raise(automation::kSpreadsheetFailed, "cannot start the workbook file");
        LibraryFormats formats(workbook.get());
        for (const auto& sheet : book.sheets) {
            lxw_worksheet* target = workbook_add_worksheet(workbook.get(), sheet->Name().c_str());
            if (!target) automation::Raise(automation::kSpreadsheetFailed, "cannot add worksheet " + sheet->Name());
            SheetWriter(target, sheet->Model(), formats, book.onRowsSaved).Write();
        }
        // libxlsxwriter stamps the document with gmtime(), whose buffer is
        // shared by the whole process: runs on other threads wait here.
        static std::mutex closing;
        std::lock_guard lock(closing);
        Check(workbook_close(workbook.release()), "saving the workbook");
    }
    CheckComplete(package.Path());
    FinishPackage(package.Path(), fileName, book);
    CheckComplete(fileName);
}

}  // namespace sheetforge::xl
