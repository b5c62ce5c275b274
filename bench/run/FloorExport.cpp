/*
 * Copies a finished sheet into flat vectors once, then writes it out through libxlsxwriter on
 * request. The constructor does the copying: cells go into one vector that rows index by range,
 * texts into one string, and formats into a list that the rest refers to by position. Run changes
 * none of this; it loads the export document and drops it, then walks rows, merges and links side
 * by side in row order, since constant-memory mode cannot return to an earlier row.
 */
#include "FloorExport.hpp"

#include <pugixml.hpp>
#include <xlsxwriter.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <unordered_map>

#include "CellAddress.hpp"
#include "XlsxFormat.hpp"

namespace sheetforge::bench {
namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The sheet model counts from 1 and libxlsxwriter from 0: row 1 becomes 0.
lxw_row_t Row0(long row) { return static_cast<lxw_row_t>(row - 1); }
lxw_col_t Col0(long col) { return static_cast<lxw_col_t>(col - 1); }

}  // namespace

FloorExport::FloorExport(const xl::SheetModel& sheet) : m_page(sheet.Page()) {
    CopyColumns(sheet);
    CopyRows(sheet);
    CopyLinksAndNames(sheet);
    m_merges.assign(sheet.Merges().begin(), sheet.Merges().end());
    std::stable_sort(m_merges.begin(), m_merges.end(),
                     [](const xl::Area& a, const xl::Area& b) { return a.row1 < b.row1; });
    // From here on the formats are views of their own number format text.
    m_formatIds.clear();
    // Done only once the list has stopped growing: a push_back that moves the strings could leave
    // a view pointing at the old place.
    for (Format& format : m_formats) format.look.numberFormat = format.numberFormat;
}

// Returns the position of look in m_formats, adding it on first sight. The size before the
// push_back is the new entry's index: the first look gets 0, the next different one 1, and a
// repeat of the first gets 0 again.
std::size_t FloorExport::FormatId(const xl::CellFormat& look) {
    const auto [it, added] = m_formatIds.try_emplace(look, m_formats.size());
    if (added) m_formats.push_back({look, std::string(look.numberFormat)});
    return it->second;
}

void FloorExport::CopyColumns(const xl::SheetModel& sheet) {
    for (long col = 1; col <= sheet.LastColumn(); ++col) {
        ColumnRun run{col, col, sheet.ColumnWidth(col).value_or(xl::kDefaultColumnWidth), {}};
        if (sheet.HasColumnFormat(col)) run.format = FormatId(sheet.ColumnFormat(col));
        m_columns.push_back(run);
    }
    // One more run covers the columns past the last used one: with LastColumn 5 it starts at 6 and
    // reaches kMaxColumns.
    if (sheet.SheetColumnWidth() || sheet.HasSheetFormat()) {
        ColumnRun rest{
            sheet.LastColumn() + 1, xl::kMaxColumns, sheet.SheetColumnWidth().value_or(xl::kDefaultColumnWidth), {}};
        if (!sheet.SheetFormat().IsDefault()) rest.format = FormatId(sheet.SheetFormat());
        m_columns.push_back(rest);
    }
}

void FloorExport::CopyRows(const xl::SheetModel& sheet) {
    for (long r = 1; r <= sheet.LastRow(); ++r) {
        Row row;
        row.row = r;
        if (auto height = sheet.RowHeight(r)) {
            row.height = *height;
            row.heightSet = true;
        } else {
            row.height = sheet.FittedRowHeight(r);
        }
        if (sheet.HasRowFormat(r)) row.format = FormatId(sheet.RowFormat(r));
        // firstCell and endCell form a half-open range: a row of three cells after ten stored ones
        // gets 10 and 13, an empty row two equal numbers.
        row.firstCell = m_cells.size();
        sheet.ForEachCell(r, [&](long col, const xl::CellValue& value, const xl::CellFormat& look) {
            Cell cell;
            cell.col = col;
            // A formula link counts as the text it shows.
            cell.kind = value.kind == xl::CellValue::Kind::Formula ? xl::CellValue::Kind::Text : value.kind;
            cell.number = value.number;
            if (cell.kind == xl::CellValue::Kind::Text) {
                // An offset, not a pointer, because m_texts may move as it grows. The texts "AB"
                // and "C" start at 0 and 3, and the NUL after each lets Run pass it as a C string.
                cell.textOffset = m_texts.size();
                cell.textLength = value.text.size();
                m_texts.append(value.text).push_back('\0');
            }
            cell.format = FormatId(look);
            m_cells.push_back(cell);
        });
        row.endCell = m_cells.size();
        // A row is left out when it has no set height, no format, no cells and a fitted height no
        // greater than the default.
        if (row.heightSet || row.format || row.height > xl::kDefaultRowHeight || row.endCell > row.firstCell) {
            m_rows.push_back(row);
        }
    }
}

void FloorExport::CopyLinksAndNames(const xl::SheetModel& sheet) {
    for (const xl::Hyperlink& link : sheet.Hyperlinks()) {
        m_links.push_back({link.row, link.col,
                           link.address.empty() ? "internal:" + std::string(link.subAddress)
                                                : "external:" + std::string(link.address)});
    }
    // Run moves through the links with one cursor, so they must be in row order; links of one row
    // keep the sheet's order.
    std::stable_sort(m_links.begin(), m_links.end(), [](const Link& a, const Link& b) { return a.row < b.row; });
    const std::string prefix = xl::SheetPrefix(sheet.Name());
    for (const xl::DefinedName& name : sheet.Names()) {
        m_names.push_back({sheet.Name() + "!" + name.name, "=" + prefix + xl::AbsoluteAddress(name.refersTo)});
    }
    // The library keeps its names sorted by inserting each one after the
    // names that sort before it, case-insensitively: given in descending
    // order, every name goes straight to the front.
    auto folded = [](std::string text) {
        for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    };
    std::sort(m_names.begin(), m_names.end(),
              [&](const Name& a, const Name& b) { return folded(a.name) > folded(b.name); });
}

// Kept out of line, so that callgrind can collect exactly this call.
[[gnu::noinline]] FloorTimes FloorExport::Run(const std::string& exportPath, const std::string& workbookPath) const {
    FloorTimes times;
    Clock::time_point start = Clock::now();
    {
        // The inner scope frees the document before the clock is read, so its release counts as
        // loading and the tree takes no memory during writing. A failed load returns with both
        // times 0 and written false.
        pugi::xml_document doc;
        if (!doc.load_file(exportPath.c_str())) return times;
    }
    times.loading = SecondsSince(start);

    start = Clock::now();
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* book = workbook_new_opt(workbookPath.c_str(), &options);
    if (!book) return times;
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Sheet1");
    std::vector<lxw_format*> formats;
    formats.reserve(m_formats.size());
    // Made in the order of m_formats, so that a stored format number indexes this vector directly.
    // The workbook owns them.
    for (const Format& format : m_formats) formats.push_back(xl::AddLibraryFormat(book, format.look));
    auto optional = [&](const std::optional<std::size_t>& id) { return id ? formats[*id] : nullptr; };

    auto merge = m_merges.begin();
    auto link = m_links.begin();
    for (const Row& row : m_rows) {
        worksheet_set_row(sheet, Row0(row.row), row.height, optional(row.format));
        for (; merge != m_merges.end() && merge->row1 <= row.row; ++merge) {
            worksheet_merge_range(sheet, Row0(merge->row1), Col0(merge->col1), Row0(merge->row2), Col0(merge->col2), "",
                                  formats[m_cells[row.firstCell].format]);
        }
        // Links go before the row's cells: worksheet_write_url also puts text into the cell, and
        // the cell written afterwards replaces that text and its format while the link stays.
        for (; link != m_links.end() && link->row <= row.row; ++link) {
            worksheet_write_url(sheet, Row0(link->row), Col0(link->col), link->url.c_str(), nullptr);
        }
        for (std::size_t i = row.firstCell; i < row.endCell; ++i) {
            const Cell& cell = m_cells[i];
            lxw_format* look = formats[cell.format];
            switch (cell.kind) {
            case xl::CellValue::Kind::Text:
                worksheet_write_string(sheet, Row0(row.row), Col0(cell.col), m_texts.c_str() + cell.textOffset, look);
                break;
            case xl::CellValue::Kind::Number:
                worksheet_write_number(sheet, Row0(row.row), Col0(cell.col), static_cast<double>(cell.number), look);
                break;
            case xl::CellValue::Kind::Empty: worksheet_write_blank(sheet, Row0(row.row), Col0(cell.col), look); break;
            case xl::CellValue::Kind::Formula:  // collected as its text
                break;
            }
        }
    }
    // Columns last: in constant-memory mode a formatted column widens the
    // range of columns the library scans at every row it writes.
    for (const ColumnRun& run : m_columns) {
        worksheet_set_column(sheet, Col0(run.first), Col0(run.last), run.width, optional(run.format));
    }
    for (const Name& name : m_names) {
        if (workbook_define_name(book, name.name.c_str(), name.formula.c_str()) != LXW_NO_ERROR) ++times.namesRefused;
    }
    if (m_page.orientation == xl::xlLandscape) worksheet_set_landscape(sheet);
    if (m_page.printTitleRows)
        worksheet_repeat_rows(sheet, Row0(m_page.printTitleRows->row1), Row0(m_page.printTitleRows->row2));
    if (m_page.printArea) {
        const xl::Area& area = *m_page.printArea;
        worksheet_print_area(sheet, Row0(area.row1), Col0(area.col1), Row0(area.row2), Col0(area.col2));
    }
    if (!m_page.centerFooter.empty()) worksheet_set_footer(sheet, ("&C" + m_page.centerFooter).c_str());
    // Closing assembles the file and frees the workbook with its sheet and formats, so it belongs
    // inside the clock and nothing may use them afterwards.
    times.written = workbook_close(book) == LXW_NO_ERROR;
    times.writing = SecondsSince(start);
    return times;
}

}  // namespace sheetforge::bench
