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
#include <unordered_map>
#include <vector>

#include "CellAddress.hpp"
#include "Palette.hpp"
#include "XlsxPackage.hpp"
#include "RuntimeError.hpp"
#include "SheetModel.hpp"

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

// The library reads 0 as "no colour"; black has a value of its own.
lxw_color_t LibraryColor(long paletteIndex) {
    const std::int32_t rgb = PaletteColor(paletteIndex);
    return rgb == 0 ? static_cast<lxw_color_t>(LXW_COLOR_BLACK) : static_cast<lxw_color_t>(rgb);
}

uint8_t LibraryBorder(long lineStyle) {
    switch (lineStyle) {
    case xlContinuous: return LXW_BORDER_THIN;
    case xlDash: return LXW_BORDER_DASHED;
    case xlDot: return LXW_BORDER_DOTTED;
    case xlDouble: return LXW_BORDER_DOUBLE;
    case 4: return LXW_BORDER_DASH_DOT;
    case 5: return LXW_BORDER_DASH_DOT_DOT;
    case 13: return LXW_BORDER_SLANT_DASH_DOT;
    default: return LXW_BORDER_NONE;
    }
}

uint8_t LibraryHorizontal(long alignment) {
    switch (alignment) {
    case xlLeft: return LXW_ALIGN_LEFT;
    case xlCenter: return LXW_ALIGN_CENTER;
    case xlRight: return LXW_ALIGN_RIGHT;
    case 5: return LXW_ALIGN_FILL;
    case xlJustify: return LXW_ALIGN_JUSTIFY;
    case 7: return LXW_ALIGN_CENTER_ACROSS;
    case xlDistributed: return LXW_ALIGN_DISTRIBUTED;
    default: return LXW_ALIGN_NONE;
    }
}

uint8_t LibraryVertical(long alignment) {
    switch (alignment) {
    case xlTop: return LXW_ALIGN_VERTICAL_TOP;
    case xlCenter: return LXW_ALIGN_VERTICAL_CENTER;
    case xlJustify: return LXW_ALIGN_VERTICAL_JUSTIFY;
    case xlDistributed: return LXW_ALIGN_VERTICAL_DISTRIBUTED;
    default: return LXW_ALIGN_NONE;  // bottom, the file format's default
    }
}

// One lxw_format per distinct effective format, found by hash.
class FormatCache {
public:
    explicit FormatCache(lxw_workbook* book) : m_book(book) {}

    // The format of a written cell: always one, so that a cell showing the
    // default look does not take its column's or row's look instead.
    lxw_format* ForCell(const CellFormat& format) { return Lookup(format); }
    // The format of a whole row or column: none for the default look.
    lxw_format* ForScope(const CellFormat& format) { return format.IsDefault() ? nullptr : Lookup(format); }

private:
    // Neighbouring cells mostly cycle through a few looks (label, value,
    // header): those are compared before the table is searched.
    lxw_format* Lookup(const CellFormat& format) {
        for (const Recent& recent : m_recent) {
            if (recent.library && recent.format == format) return recent.library;
        }
        auto [it, added] = m_formats.try_emplace(format, nullptr);
        if (added) it->second = Create(format);
        m_recent[m_nextRecent] = {it->first, it->second};
        m_nextRecent = (m_nextRecent + 1) % m_recent.size();
        return it->second;
    }

    lxw_format* Create(const CellFormat& f) {
        lxw_format* format = workbook_add_format(m_book);
        if (!format) automation::Raise(automation::kOutOfMemory, "workbook format");
        if (f.bold) format_set_bold(format);
        if (f.italic) format_set_italic(format);
        if (f.underline) format_set_underline(format, LXW_UNDERLINE_SINGLE);
        if (f.fontColorIndex > 0) format_set_font_color(format, LibraryColor(f.fontColorIndex));
        if (f.fontSize != kDefaultFontSize) format_set_font_size(format, f.fontSize);
        if (f.interiorColorIndex > 0) {
            format_set_pattern(format, LXW_PATTERN_SOLID);
            format_set_bg_color(format, LibraryColor(f.interiorColorIndex));
        }
        if (f.borderLeft) format_set_left(format, LibraryBorder(f.borderLeft));
        if (f.borderTop) format_set_top(format, LibraryBorder(f.borderTop));
        if (f.borderBottom) format_set_bottom(format, LibraryBorder(f.borderBottom));
        if (f.borderRight) format_set_right(format, LibraryBorder(f.borderRight));
        if (uint8_t h = LibraryHorizontal(f.horizontalAlignment)) format_set_align(format, h);
        if (uint8_t v = LibraryVertical(f.verticalAlignment)) format_set_align(format, v);
        if (f.wrapText) format_set_text_wrap(format);
        if (f.numberFormat != "General") format_set_num_format(format, std::string(f.numberFormat).c_str());
        return format;
    }

    struct Recent {
        CellFormat format;
        lxw_format* library = nullptr;
    };

    lxw_workbook* m_book;
    std::unordered_map<CellFormat, lxw_format*, CellFormatHash> m_formats;
    std::array<Recent, 4> m_recent{};
    std::size_t m_nextRecent = 0;
};

// The library turns a file link's target into a URL (escaping blanks and
// brackets, prefixing "file:///", splitting at "#"). The target must stay the
// data's file name exactly, so the stored link is set back to it. The library
// keeps the link as a cell of its hyperlink table, in the row it used last.
void KeepExactTarget(lxw_worksheet* sheet, const Hyperlink& link) {
    lxw_row* linkRow = sheet->hyperlinks->cached_row;
    if (!linkRow || linkRow->row_num != Row0(link.row)) return;
    lxw_cell* cell = linkRow->cells->rbh_root;
    while (cell && cell->col_num != Col0(link.col)) {
        cell = Col0(link.col) < cell->col_num ? cell->tree_pointers.rbe_left : cell->tree_pointers.rbe_right;
    }
    if (!cell) return;
    auto replace = [](char*& field, const std::string& text) {
        char* copy = text.empty() ? nullptr : strdup(text.c_str());
        if (!text.empty() && !copy) automation::Raise(automation::kOutOfMemory, "hyperlink");
        std::free(field);
        field = copy;
    };
    replace(cell->u.string, link.address);
    replace(cell->user_data1, link.subAddress);  // the location inside the file, if any
}

// Writes a sheet row by row, everything of a row together (its height and
// format, the blanks of formatted columns crossing it, its merges and links,
// then its cells), so that the library can stream it: in constant-memory
// mode it keeps only the row being written.
class SheetWriter {
public:
    SheetWriter(lxw_worksheet* sheet, const SheetModel& model, FormatCache& formats)
        : m_sheet(sheet), m_model(model), m_formats(formats) {
        m_merges.reserve(model.Merges().size());
        for (const Area& merge : model.Merges()) m_merges.push_back(&merge);
        std::stable_sort(m_merges.begin(), m_merges.end(),
                         [](const Area* a, const Area* b) { return a->row1 < b->row1; });
        m_links.reserve(model.Hyperlinks().size());
        for (const Hyperlink& link : model.Hyperlinks()) m_links.push_back(&link);
        std::stable_sort(m_links.begin(), m_links.end(),
                         [](const Hyperlink* a, const Hyperlink* b) { return a->row < b->row; });
    }

    // A merged block over several rows would make the library write blanks
    // past the row it streams; such a sheet is written in ordinary mode.
    static bool CanStream(const SheetModel& model) {
        return std::none_of(model.Merges().begin(), model.Merges().end(),
                            [](const Area& merge) { return merge.row2 != merge.row1; });
    }

    void Write() {
        if (auto height = m_model.SheetRowHeight()) worksheet_set_default_row(m_sheet, *height, LXW_FALSE);
        auto merge = m_merges.begin();
        auto link = m_links.begin();
        for (long row = 1; row <= m_model.LastRow(); ++row) {
            WriteRowFormat(row);
            for (; merge != m_merges.end() && (*merge)->row1 == row; ++merge) WriteMerge(**merge);
            // Before the cells, which then give the link cells their own value and look.
            for (; link != m_links.end() && (*link)->row == row; ++link) WriteHyperlink(**link);
            WriteCells(row);
        }
        for (; merge != m_merges.end(); ++merge) WriteMerge(**merge);
        for (; link != m_links.end(); ++link) WriteHyperlink(**link);
        // Columns last: the library writes them at the top of the sheet when
        // it closes the file, and in constant-memory mode a formatted column
        // written first would widen every row it streams to all columns.
        WriteColumns();
        WritePageSetup();
    }

private:
    void WriteColumns() {
        const long last = m_model.LastColumn();
        long runStart = 1;
        for (long col = 1; col <= last; ++col) {
            if (col == last || ColumnSpecOf(col + 1) != ColumnSpecOf(col)) {
                WriteColumnRun(runStart, col);
                runStart = col + 1;
            }
        }
        if (last < kMaxColumns && (m_model.SheetColumnWidth() || m_model.HasSheetFormat())) {
            const double width = m_model.SheetColumnWidth().value_or(kDefaultColumnWidth);
            Check(worksheet_set_column(m_sheet, Col0(last + 1), Col0(kMaxColumns), width,
                                       m_formats.ForScope(m_model.SheetFormat())),
                  "column width");
        }
    }

    std::pair<double, lxw_format*> ColumnSpecOf(long col) {
        return {m_model.ColumnWidth(col).value_or(kDefaultColumnWidth), m_formats.ForScope(m_model.ColumnFormat(col))};
    }

    void WriteColumnRun(long first, long last) {
        const auto [width, format] = ColumnSpecOf(first);
        if (!m_model.ColumnWidth(first) && !format) return;
        Check(worksheet_set_column(m_sheet, Col0(first), Col0(last), width, format), "column width");
    }

    void WriteRowFormat(long row) {
        lxw_format* format = m_model.HasRowFormat(row) ? m_formats.ForScope(m_model.RowFormat(row)) : nullptr;
        const auto setHeight = m_model.RowHeight(row);
        const double height = setHeight ? *setHeight : m_model.FittedRowHeight(row);
        if (setHeight || format || height > kDefaultRowHeight) {
            Check(worksheet_set_row(m_sheet, Row0(row), height, format), "row height");
        }
        if (format) WriteColumnsCrossingRow(row);
    }

    // An empty cell of a formatted row shows the row's look in the file; where
    // a column was formatted later than the row, the model says otherwise, so
    // the cell is written with its own look.
    void WriteColumnsCrossingRow(long row) {
        const CellFormat rowFormat = m_model.RowFormat(row);
        for (long col = 1; col <= m_model.LastColumn(); ++col) {
            if (!m_model.HasColumnFormat(col)) continue;
            const CellFormat format = m_model.Format(row, col);
            if (format != rowFormat) {
                Check(worksheet_write_blank(m_sheet, Row0(row), Col0(col), m_formats.ForCell(format)), "cell");
            }
        }
    }

    void WriteMerge(const Area& merge) {
        lxw_format* format = m_formats.ForCell(m_model.Format(merge.row1, merge.col1));
        Check(worksheet_merge_range(m_sheet, Row0(merge.row1), Col0(merge.col1), Row0(merge.row2), Col0(merge.col2),
                                    "", format),
              "merged cells");
    }

    void WriteHyperlink(const Hyperlink& link) {
        const bool internal = link.address.empty();
        m_url.assign(internal ? "internal:" : "external:").append(internal ? link.subAddress : link.address);
        Check(worksheet_write_url_opt(m_sheet, Row0(link.row), Col0(link.col), m_url.c_str(), nullptr, nullptr,
                                      nullptr),
              "hyperlink");
        if (!internal) KeepExactTarget(m_sheet, link);
    }

    void WriteCells(long row) {
        m_model.ForEachCell(row, [&](long col, const CellValue& value, const CellFormat& format) {
            lxw_format* look = m_formats.ForCell(format);
            switch (value.kind) {
            case CellValue::Kind::Text:
                m_text.assign(FileCellText(value.text));
                Check(worksheet_write_string(m_sheet, Row0(row), Col0(col), m_text.c_str(), look), "cell text");
                break;
            case CellValue::Kind::Number:
                Check(worksheet_write_number(m_sheet, Row0(row), Col0(col), static_cast<double>(value.number), look),
                      "cell number");
                break;
            case CellValue::Kind::Empty:
                Check(worksheet_write_blank(m_sheet, Row0(row), Col0(col), look), "cell");
                break;
            }
        });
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
    FormatCache& m_formats;
    std::vector<const Area*> m_merges;        // by first row
    std::vector<const Hyperlink*> m_links;    // by row
    std::string m_text;  // reused: the library wants each text NUL-terminated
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
        FormatCache formats(workbook.get());
        for (const auto& sheet : book.sheets) {
            lxw_worksheet* target = workbook_add_worksheet(workbook.get(), sheet->Name().c_str());
            if (!target) automation::Raise(automation::kSpreadsheetFailed, "cannot add worksheet " + sheet->Name());
            SheetWriter(target, sheet->Model(), formats).Write();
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
