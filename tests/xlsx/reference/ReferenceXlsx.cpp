/*
 * Stores a workbook model through libxlsxwriter, one worksheet per sheet of the model.
 * WriteReferenceXlsx opens the library's workbook and runs a SheetCopy for each sheet, which reads
 * the model and issues the library calls in an order where later cell writes replace earlier ones.
 * Errors passed to Check become exceptions and end the run, while refused links and defined names
 * are gathered in the notes and copying goes on. The library writes the file when the workbook is
 * closed, so that last call reports errors too.
 */
#include "ReferenceXlsx.hpp"

#include <xlsxwriter.h>

#include <memory>
#include <stdexcept>
#include <unordered_map>

#include "CellAddress.hpp"
#include "XlsxFormat.hpp"

namespace sheetforge::xl::reference {
namespace {

// The model counts rows and columns from 1, the library from 0: row 1 becomes 0. The library's
// types are unsigned, so a row of 0 would wrap to a huge index instead of turning negative.
lxw_row_t Row0(long row) { return static_cast<lxw_row_t>(row - 1); }
lxw_col_t Col0(long col) { return static_cast<lxw_col_t>(col - 1); }

void Check(lxw_error error, const std::string& what) {
    if (error != LXW_NO_ERROR) throw std::runtime_error(what + ": " + lxw_strerror(error));
}

// Copies one sheet and is used up by a single Copy call. It owns neither the workbook nor the
// model, and its format cache ends with it, so two sheets with the same look each add a format to
// the workbook.
class SheetCopy {
public:
    SheetCopy(lxw_workbook* book, lxw_worksheet* sheet, const SheetModel& model, ReferenceNotes& notes)
        : m_book(book), m_sheet(sheet), m_model(model), m_notes(notes) {}

    // Later writes to a cell replace earlier ones: merges and links first,
    // so that the cells keep their own values and looks.
    void Copy() {
        CopyColumns();
        if (const auto height = m_model.SheetRowHeight()) worksheet_set_default_row(m_sheet, *height, LXW_FALSE);
        for (long row = 1; row <= m_model.LastRow(); ++row) CopyRow(row);
        // The library fills the whole area with blank cells in the look of its top-left cell;
        // CopyCells then puts back the cells that have values or looks of their own.
        for (const Area merge : m_model.Merges()) {
            Check(worksheet_merge_range(m_sheet, Row0(merge.row1), Col0(merge.col1), Row0(merge.row2), Col0(merge.col2),
                                        "", Look(m_model.Format(merge.row1, merge.col1))),
                  "merge");
        }
        // The library writes the URL as the cell's text, which is why the links come before
        // CopyCells.
        for (const Hyperlink& link : m_model.Hyperlinks()) CopyLink(link);
        for (long row = 1; row <= m_model.LastRow(); ++row) CopyCells(row);
        CopyNames();
        CopyPage();
    }

private:
    // Gives equal formats one shared library format: a thousand cells with the same look add one,
    // not a thousand. The null placed by try_emplace marks a new key and is replaced at once. The
    // workbook owns the result.
    lxw_format* Look(const CellFormat& format) {
        const auto [it, added] = m_looks.try_emplace(format, nullptr);
        if (added) it->second = AddLibraryFormat(m_book, format);
        return it->second;
    }

    void CopyColumns() {
        const long last = m_model.LastColumn();
        for (long col = 1; col <= last; ++col) {
            const auto width = m_model.ColumnWidth(col);
            if (!width && !m_model.HasColumnFormat(col)) continue;
            lxw_format* look = m_model.HasColumnFormat(col) ? Look(m_model.ColumnFormat(col)) : nullptr;
            // The library sets width and format in one call, so a column with just a format is
            // given the default width, and one with just a width a null format.
            Check(worksheet_set_column(m_sheet, Col0(col), Col0(col), width.value_or(kDefaultColumnWidth), look), "column");
        }
        // The sheet-wide settings cover the columns after the last used one in a single range:
        // with last = 3 it starts at column 4, index 3. Without the test on kMaxColumns, a sheet
        // used up to its last column would start that range beyond it.
        if (last < kMaxColumns && (m_model.SheetColumnWidth() || m_model.HasSheetFormat())) {
            lxw_format* look = m_model.SheetFormat().IsDefault() ? nullptr : Look(m_model.SheetFormat());
            Check(worksheet_set_column(m_sheet, Col0(last + 1), Col0(kMaxColumns),
                                       m_model.SheetColumnWidth().value_or(kDefaultColumnWidth), look),
                  "columns");
        }
    }

    void CopyRow(long row) {
        const auto setHeight = m_model.RowHeight(row);
        const double height = setHeight ? *setHeight : m_model.FittedRowHeight(row);
        const bool formatted = m_model.HasRowFormat(row);
        // A fitted height is stored when it exceeds the default, an explicit one even when it
        // equals the default.
        if (setHeight || formatted || height > kDefaultRowHeight) {
            Check(worksheet_set_row(m_sheet, Row0(row), height, formatted ? Look(m_model.RowFormat(row)) : nullptr),
                  "row");
        }
        if (!formatted) return;
        // An empty cell of a formatted row shows the row's look, unless a
        // column was formatted after the row.
        const CellFormat rowFormat = m_model.RowFormat(row);
        for (long col = 1; col <= m_model.LastColumn(); ++col) {
            if (!m_model.HasColumnFormat(col)) continue;
            const CellFormat format = m_model.Format(row, col);
            // In the file a row's format wins over a column's for a cell that is not stored. If
            // column C was formatted after row 2, C2 therefore needs a blank cell carrying the
            // column's look.
            if (!(format == rowFormat)) Check(worksheet_write_blank(m_sheet, Row0(row), Col0(col), Look(format)), "blank");
        }
    }

    void CopyCells(long row) {
        m_model.ForEachCell(row, [&](long col, const CellValue& value, const CellFormat& format) {
            lxw_format* look = Look(format);
            switch (value.kind) {
            case CellValue::Kind::Text:
                Check(worksheet_write_string(m_sheet, Row0(row), Col0(col), std::string(FileCellText(value.text)).c_str(),
                                             look),
                      "text");
                break;
            case CellValue::Kind::Number:
                Check(worksheet_write_number(m_sheet, Row0(row), Col0(col), static_cast<double>(value.number), look),
                      "number");
                break;
            case CellValue::Kind::Empty:
                // A blank cell is stored for the sake of its format.
                Check(worksheet_write_blank(m_sheet, Row0(row), Col0(col), look), "blank");
                break;
            case CellValue::Kind::Formula:
                // The library does not calculate, so the model's text goes along as the formula's
                // stored result.
                Check(worksheet_write_formula_str(m_sheet, Row0(row), Col0(col), ("=" + std::string(value.formula)).c_str(),
                                                  look, std::string(value.text).c_str()),
                      "formula");
                break;
            }
        });
    }

    void CopyLink(const Hyperlink& link) {
        // A link without an address points into this workbook: subAddress "Data!A1" gives
        // "internal:Data!A1". With address "b.xlsx" as well it becomes "external:b.xlsx#Data!A1".
        std::string url = link.address.empty() ? "internal:" + std::string(link.subAddress)
                                               : "external:" + std::string(link.address);
        if (!link.address.empty() && !link.subAddress.empty()) url.append("#").append(link.subAddress);
        const lxw_error error = worksheet_write_url(m_sheet, Row0(link.row), Col0(link.col), url.c_str(), nullptr);
        if (error != LXW_NO_ERROR) m_notes.refusedLinks.push_back(url + ": " + lxw_strerror(error));
    }

    void CopyNames() {
        const std::string prefix = SheetPrefix(m_model.Name());
        for (const DefinedName& name : m_model.Names()) {
            // A sheet name in front makes the name local to that sheet: Total on sheet Data is
            // defined as "Data!Total". Its target may lie on another sheet, given by
            // refersToSheet.
            const std::string local = m_model.Name() + "!" + name.name;
            const std::string formula = "=" + (name.refersToSheet.empty() ? prefix : SheetPrefix(name.refersToSheet)) +
                                        AbsoluteAddress(name.refersTo);
            const lxw_error error = workbook_define_name(m_book, local.c_str(), formula.c_str());
            if (error != LXW_NO_ERROR) m_notes.refusedNames.push_back(name.name + ": " + lxw_strerror(error));
        }
    }

    void CopyPage() {
        const PageSettings& page = m_model.Page();
        if (page.orientation == xlLandscape) worksheet_set_landscape(m_sheet);
        if (page.printTitleRows) {
            Check(worksheet_repeat_rows(m_sheet, Row0(page.printTitleRows->row1), Row0(page.printTitleRows->row2)),
                  "print titles");
        }
        if (const auto& area = page.printArea) {
            Check(worksheet_print_area(m_sheet, Row0(area->row1), Col0(area->col1), Row0(area->row2), Col0(area->col2)),
                  "print area");
        }
        // "&C" puts the text into the centre section of the footer.
        if (!page.centerFooter.empty()) Check(worksheet_set_footer(m_sheet, ("&C" + page.centerFooter).c_str()), "footer");
        if (page.FitsToPages()) {
            worksheet_fit_to_pages(m_sheet, static_cast<std::uint16_t>(page.fitToPagesWide),
                                   static_cast<std::uint16_t>(page.fitToPagesTall));
        }
    }

    lxw_workbook* m_book;
    lxw_worksheet* m_sheet;
    const SheetModel& m_model;
    ReferenceNotes& m_notes;
    std::unordered_map<CellFormat, lxw_format*, CellFormatHash> m_looks;
};

}  // namespace

ReferenceNotes WriteReferenceXlsx(const BookModel& book, const std::string& fileName) {
    ReferenceNotes notes;
    lxw_workbook* workbook = workbook_new(fileName.c_str());
    if (!workbook) throw std::runtime_error("cannot start " + fileName);
    // Closing also frees the workbook, so a failed copy must close it as well. The result of that
    // close is dropped to let the first error reach the caller.
    try {
        for (const auto& sheet : book.sheets) {
            lxw_worksheet* target = workbook_add_worksheet(workbook, sheet->Name().c_str());
            if (!target) throw std::runtime_error("cannot add worksheet " + sheet->Name());
            SheetCopy(workbook, target, *sheet, notes).Copy();
        }
    } catch (...) {
        workbook_close(workbook);
        throw;
    }
    // Stands outside the try block: a failure here must not lead to the handler, which would close
    // a workbook already freed.
    Check(workbook_close(workbook), "closing " + fileName);
    return notes;
}

}  // namespace sheetforge::xl::reference
