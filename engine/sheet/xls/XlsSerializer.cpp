/*
 * Turns a workbook model into the bytes of a legacy workbook and writes them to disk, and tells
 * beforehand why a sheet or workbook would not fit that format. Saving writes the worksheet
 * substreams first, each into its own buffer, because doing so fills the style and string tables
 * that the globals substream must carry ahead of them. The globals then follow with placeholder
 * sheet positions, which are patched as the sheets are appended. The fit checks return an empty
 * string for "fits" and otherwise a reason; the limits on rows, columns and links are enforced
 * again when saving.
 */
#include "XlsSerializer.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <unordered_map>

#include "RuntimeError.hpp"
#include "BookModel.hpp"
#include "CellAddress.hpp"
#include "XlsCompoundFile.hpp"
#include "XlsRecords.hpp"
#include "XlsSharedStrings.hpp"
#include "XlsStyles.hpp"

namespace sheetforge::xl {
namespace {

using namespace xls;

// Rows are stored in blocks: the rows' ROW records, then their cells.
constexpr long kRowsPerBlock = 32;
// The page margins of a new sheet, in inches, as the other format has them.
constexpr double kSideMargin = 0.7;
constexpr double kTopBottomMargin = 0.75;
constexpr std::uint16_t kDefaultColumnCharacters = 8;
// Built-in name codes.
constexpr std::uint8_t kPrintAreaName = 0x06;
constexpr std::uint8_t kPrintTitlesName = 0x07;

// The model counts from 1, the file from 0. Row 65,536 becomes 65,535, the largest value 16 bits
// hold; a row beyond it would wrap round to the top, so callers clamp or check first.
std::uint16_t Row0(long row) { return static_cast<std::uint16_t>(row - 1); }
std::uint16_t Col0(long col) { return static_cast<std::uint16_t>(col - 1); }

// A twip is a twentieth of a point, so 15 points become 300.
std::uint16_t Twips(double points) { return static_cast<std::uint16_t>(std::lround(points * 20)); }

// A column width in the file's units (1/256 of a character cell, padding
// included), computed as the other format's writer does for a width in
// characters of the default font (7 pixels a digit, 5 pixels padding).
std::uint16_t WidthUnits(double characters) {
    constexpr double kDigit = 7, kPadding = 5;
    // A width of zero or less gives 0 units, without the padding that the formula below would add.
    if (characters <= 0) return 0;
    // Widths are first rounded to whole pixels, then scaled. For 8.43 characters: 59.51 is cut to
    // 59, plus 5 is 64 pixels, and 64 / 7 * 256 gives 2340. Below one character the padding
    // shrinks in proportion: 0.5 gives 6 pixels and 219 units.
    const double pixels = characters < 1 ? static_cast<std::uint16_t>(characters * (kDigit + kPadding) + 0.5)
                                         : static_cast<std::uint16_t>(characters * kDigit + 0.5) + kPadding;
    return static_cast<std::uint16_t>(pixels / kDigit * 256);
}

bool AreaFits(const Area& area) {
    // Whole rows are judged by their rows alone and whole columns by their columns, since BlockOf
    // cuts the other direction to the file's edge. A whole sheet fits for the same reason.
    switch (area.kind) {
    case Area::Kind::Rows: return area.row2 <= kXlsMaxRows;
    case Area::Kind::Columns: return area.col2 <= kXlsMaxColumns;
    case Area::Kind::Sheet: return true;
    case Area::Kind::Cells: break;
    }
    return area.row2 <= kXlsMaxRows && area.col2 <= kXlsMaxColumns;
}

// An area of the model as the file stores it: whole rows and columns end at
// the file's last column and row.
CellBlock BlockOf(const Area& area) {
    // Just the ends are cut to the file's limits. The starts are narrowed as they stand, so an
    // area has to pass AreaFits before it comes here.
    return {Row0(area.row1), Row0(std::min(area.row2, kXlsMaxRows)), Col0(area.col1),
            Col0(std::min(area.col2, kXlsMaxColumns))};
}

std::u16string Utf16(std::string_view text) {
    std::u16string out;
    ToUtf16(text, out);
    return out;
}

// One cell record of a row, before it is written.
struct CellEntry {
    // The defaults matter: an entry built from a column and an XF alone is a blank cell that
    // carries nothing but its look.
    std::uint16_t col = 0;  // 0-based
    std::uint16_t xf = 0;
    CellValue::Kind kind = CellValue::Kind::Empty;
    // Index into the shared string table, meaningful for Text entries; number below is meaningful
    // for Number entries.
    std::uint32_t sst = 0;
    double number = 0;
};

// The substream of one worksheet.
class SheetStreamWriter {
public:
    // The style and string tables are shared by all sheets of the book and must outlive the
    // writer. One object writes one sheet once, because the merge index and the extent build up
    // and are not reset.
    SheetStreamWriter(const SheetModel& model, bool selected, XlsStyles& styles, XlsSharedStrings& strings)
        : m_model(model), m_bSelected(selected), m_styles(styles), m_strings(strings) {}

    void Write(BiffStream& out) {
        // Must come before the rows, which look up the merged blocks crossing them.
        IndexMerges();
        BiffStream body;
        // The rows go to a buffer of their own because DIMENSIONS precedes them in the stream but
        // needs the extent that writing them finds out.
        WriteRowBlocks(body);
        WriteBof(out, SubstreamKind::Worksheet);
        WriteDefaultRowHeight(out, Twips(m_model.SheetRowHeight().value_or(kDefaultRowHeight)),
                              m_model.SheetRowHeight().has_value());
        WritePageSetup(out);
        WriteDefColWidth(out, kDefaultColumnCharacters);
        WriteColumns(out);
        // The ends are exclusive: cells in rows 0 to 9 and columns 0 to 3 are stored as 0, 10, 0,
        // 4. Rows that have a height or format but no cells do not widen the extent.
        WriteDimensions(out, m_firstRow, m_lastRow + 1, m_firstCol, m_lastCol + 1);
        out.Append(body);
        WriteWindow2(out, m_bSelected);
        WriteMerges(out);
        WriteHyperlinks(out);
        WriteEof(out);
    }

private:
    void WritePageSetup(BiffStream& out) {
        const PageSettings& page = m_model.Page();
        WriteWsBool(out, page.FitsToPages());
        // "&C" starts the centre section of a footer. Without a footer text the record is left
        // out.
        if (!page.centerFooter.empty()) WriteFooter(out, Utf16("&C" + page.centerFooter));
        WriteMargin(out, kLeftMargin, kSideMargin);
        WriteMargin(out, kRightMargin, kSideMargin);
        WriteMargin(out, kTopMargin, kTopBottomMargin);
        WriteMargin(out, kBottomMargin, kTopBottomMargin);
        // Without fitting, the fields keep the application's 1 x 1.
        const bool fit = page.FitsToPages();
        WriteSetup(out, page.orientation == xlLandscape, static_cast<std::uint16_t>(fit ? page.fitToPagesWide : 1),
                   static_cast<std::uint16_t>(fit ? page.fitToPagesTall : 1));
    }

    // Runs of equal columns become one COLINFO each; past the last column
    // of its own every column is as the sheet.
    void WriteColumns(BiffStream& out) {
        const long last = std::min(m_model.LastColumn(), kXlsMaxColumns);
        long runStart = 1;
        for (long col = 1; col <= last; ++col) {
            // The run goes on while the next column has the same width in file units and the same
            // XF; the test against last closes the final run. If columns 1 to 3 agree and 4
            // differs, column 3 writes one record for 0 to 2 and the next run starts at 4.
            if (col < last && ColumnSpecOf(col + 1) == ColumnSpecOf(col)) continue;
            const auto [width, xf] = ColumnSpecOf(runStart);
            // Columns with neither a width of their own nor a format other than the default need
            // no record.
            if (m_model.ColumnWidth(runStart) || xf != XlsStyles::DefaultXf()) {
                WriteColInfo(out, Col0(runStart), Col0(col), width, xf, m_model.ColumnWidth(runStart).has_value());
            }
            runStart = col + 1;
        }
        // One record carries the sheet-wide width and format over all remaining columns. When no
        // column has settings of its own, last is 0 and the record spans the whole width of the
        // file.
        if (last < kXlsMaxColumns && (m_model.SheetColumnWidth() || m_model.HasSheetFormat())) {
            const double width = m_model.SheetColumnWidth().value_or(kDefaultColumnWidth);
            WriteColInfo(out, Col0(last + 1), Col0(kXlsMaxColumns), WidthUnits(width),
                         m_styles.XfOf(m_model.SheetFormat()), m_model.SheetColumnWidth().has_value());
        }
    }

    std::pair<std::uint16_t, std::uint16_t> ColumnSpecOf(long col) {
        return {WidthUnits(m_model.ColumnWidth(col).value_or(kDefaultColumnWidth)),
                m_styles.XfOf(m_model.ColumnFormat(col))};
    }

    void IndexMerges() {
        const auto& merges = m_model.Merges();
        m_mergeXf.reserve(merges.size());
        for (std::size_t i = 0; i < merges.size(); ++i) {
            const Area merge = merges[i];
            // Entry i belongs to Merges()[i]. The look is that of the block's first cell, which
            // the other cells of the block take over.
            m_mergeXf.push_back(m_styles.XfOf(m_model.Format(merge.row1, merge.col1)));
            const long lastRow = std::min(merge.row2, kXlsMaxRows);
            // Each row lists the blocks that cross it: a block at index 0 over rows 2 to 4 is
            // entered under 2, 3 and 4. Rows past the file's limit are left out.
            for (long row = merge.row1; row <= lastRow; ++row) m_mergesByRow[row].push_back(i);
        }
    }

    void WriteRowBlocks(BiffStream& body) {
        const long lastRow = std::min(m_model.LastRow(), kXlsMaxRows);
        // ROW and cell records gather in two buffers so that one block's ROW records all precede
        // its cells. 70 rows give the blocks 1 to 32, 33 to 64 and 65 to 70.
        for (long first = 1; first <= lastRow; first += kRowsPerBlock) {
            m_rowRecords.Clear();
            m_cellRecords.Clear();
            const long blockEnd = std::min(first + kRowsPerBlock - 1, lastRow);
            for (long row = first; row <= blockEnd; ++row) WriteRow(row);
            body.Append(m_rowRecords);
            body.Append(m_cellRecords);
        }
    }

    void WriteRow(long row) {
        const bool rowFormatted = m_model.HasRowFormat(row);
        // -1 tells the ROW record that the row has no format of its own.
        const int rowXf = rowFormatted ? m_styles.XfOf(m_model.RowFormat(row)) : -1;
        CollectCells(row, rowFormatted);
        const auto setHeight = m_model.RowHeight(row);
        const double height = setHeight ? *setHeight : m_model.FittedRowHeight(row);
        // A row is left out when it has no cells, no set height and no format, and its fitted
        // height does not exceed the default. A taller fitted row is written even without cells.
        if (m_cells.empty() && !setHeight && !rowFormatted && height <= kDefaultRowHeight) return;

        std::uint16_t colStart = 0, colEnd = 0;
        // The cells are sorted by column, so the first and last give the row's span. colEnd is one
        // past the last cell; a row without cells keeps 0 and 0.
        if (!m_cells.empty()) {
            colStart = m_cells.front().col;
            colEnd = static_cast<std::uint16_t>(m_cells.back().col + 1);
            NoteExtent(Row0(row), colStart, m_cells.back().col);
        }
        // A height other than the default is kept as given, as in the other
        // format, so every program shows the same rows.
        xls::WriteRow(m_rowRecords, Row0(row), colStart, colEnd, Twips(height), height != kDefaultRowHeight, rowXf);
        for (const CellEntry& cell : m_cells) WriteCell(Row0(row), cell);
    }

    void WriteCell(std::uint16_t row, const CellEntry& cell) {
        switch (cell.kind) {
        case CellValue::Kind::Text: WriteLabelSst(m_cellRecords, row, cell.col, cell.xf, cell.sst); break;
        case CellValue::Kind::Number: WriteNumber(m_cellRecords, row, cell.col, cell.xf, cell.number); break;
        case CellValue::Kind::Empty: WriteBlank(m_cellRecords, row, cell.col, cell.xf); break;
        case CellValue::Kind::Formula: break;  // collected as its cached text
        }
    }

    // The row's cells in column order: the stored ones, the rest of its
    // merged blocks (which show the look of their first cell) and, in a
    // formatted row, the cells where a column formatted later shows through.
    void CollectCells(long row, bool rowFormatted) {
        m_cells.clear();
        m_model.ForEachCell(row, [&](long col, const CellValue& value, const CellFormat& format) {
            // Columns past the limit would wrap in 16 bits and land on other cells, so they are
            // dropped.
            if (col > kXlsMaxColumns) return;
            CellEntry cell{Col0(col), m_styles.XfOf(format), value.kind, 0, 0};
            // An empty text leaves the cell empty, as in the application.
            if (value.kind == CellValue::Kind::Text && value.text.empty()) cell.kind = CellValue::Kind::Empty;
            // Formulas take Office Open XML (XlsDoesNotFit); a legacy save
            // made all the same keeps their cached texts.
            if (value.kind == CellValue::Kind::Formula) cell.kind = CellValue::Kind::Text;
            // This tests the entry's kind, not the model's: formula texts enter the string table,
            // while empty texts, turned into blanks above, do not.
            if (cell.kind == CellValue::Kind::Text) cell.sst = m_strings.Add(FileCellText(value.text));
            if (value.kind == CellValue::Kind::Number) cell.number = static_cast<double>(value.number);
            m_cells.push_back(cell);
        });
        // The entries up to here come from the model; the ones appended below are fill-ins and
        // stay outside the search in isStored.
        const std::size_t stored = m_cells.size();
        const auto isStored = [&](long col) {
            // The search relies on ForEachCell delivering cells in rising column order. begin() is
            // taken afresh at each call because the additions below may move the vector's storage.
            return std::binary_search(m_cells.begin(), m_cells.begin() + static_cast<std::ptrdiff_t>(stored),
                                      CellEntry{Col0(col)},
                                      [](const CellEntry& a, const CellEntry& b) { return a.col < b.col; });
        };
        if (auto merges = m_mergesByRow.find(row); merges != m_mergesByRow.end()) {
            for (std::size_t index : merges->second) {
                const Area merge = m_model.Merges()[index];
                for (long col = merge.col1; col <= std::min(merge.col2, kXlsMaxColumns); ++col) {
                    // A stored cell inside the block keeps its own record; adding a second one
                    // would put two records on the same cell.
                    if (!isStored(col)) m_cells.push_back({Col0(col), m_mergeXf[index]});
                }
            }
        }
        if (rowFormatted) AddColumnsCrossingRow(row, isStored);
        // Additions sit at the end, so the row is sorted again. WriteRow takes the row's span from
        // the first and last entries.
        if (m_cells.size() > stored) {
            std::sort(m_cells.begin(), m_cells.end(),
                      [](const CellEntry& a, const CellEntry& b) { return a.col < b.col; });
        }
    }

    template <class IsStored>
    void AddColumnsCrossingRow(long row, const IsStored& isStored) {
        const CellFormat rowFormat = m_model.RowFormat(row);
        const long last = std::min(m_model.LastColumn(), kXlsMaxColumns);
        for (long col = 1; col <= last; ++col) {
            // Stored cells and merged blocks already have their entries, so skipping them avoids
            // duplicates.
            if (!m_model.HasColumnFormat(col) || isStored(col) || m_model.MergeAt(row, col)) continue;
            const CellFormat format = m_model.Format(row, col);
            // Where the cell looks like the row, the ROW record's format is enough and no blank is
            // needed.
            if (format != rowFormat) m_cells.push_back({Col0(col), m_styles.XfOf(format)});
        }
    }

    void NoteExtent(std::uint32_t row, std::uint16_t col1, std::uint16_t col2) {
        // The first call sets the whole extent; otherwise the initial zeros would hold the minimum
        // column at 0.
        if (!m_bAnyCell) m_firstRow = row, m_firstCol = col1, m_lastCol = col2, m_bAnyCell = true;
        // Rows arrive in rising order, so the latest one is the last and m_firstRow needs no
        // further update.
        m_lastRow = row;
        m_firstCol = std::min(m_firstCol, col1);
        m_lastCol = std::max(m_lastCol, col2);
    }

    void WriteMerges(BiffStream& out) {
        std::vector<CellBlock> blocks;
        blocks.reserve(m_model.Merges().size());
        for (const Area merge : m_model.Merges()) blocks.push_back(BlockOf(merge));
        WriteMergedCells(out, blocks);
    }

    void WriteHyperlinks(BiffStream& out) {
        for (const Hyperlink& link : m_model.Hyperlinks()) {
            // A link without an address points to a place in this workbook; one with an address
            // points to a file and optionally a place in it.
            if (link.address.empty()) {
                WriteHlinkToLocation(out, Row0(link.row), Col0(link.col), Utf16(link.subAddress));
            } else {
                WriteHlinkToFile(out, Row0(link.row), Col0(link.col), Utf16(link.address), Utf16(link.subAddress));
            }
        }
    }

    const SheetModel& m_model;
    bool m_bSelected;
    XlsStyles& m_styles;
    XlsSharedStrings& m_strings;
    std::vector<std::uint16_t> m_mergeXf;
    // Keyed by the model's 1-based row; the values index both Merges() and m_mergeXf.
    std::unordered_map<long, std::vector<std::size_t>> m_mergesByRow;
    std::vector<CellEntry> m_cells;          // of the current row, reused
    BiffStream m_rowRecords, m_cellRecords;  // of the current block, reused
    bool m_bAnyCell = false;
    // The extent of the written cells, 0-based and inclusive. The row is 32 bits wide so that
    // adding 1 to row 65,535 does not overflow.
    std::uint32_t m_firstRow = 0, m_lastRow = 0;
    std::uint16_t m_firstCol = 0, m_lastCol = 0;
};

bool HasNames(const BookModel& book) {
    return std::any_of(book.sheets.begin(), book.sheets.end(), [](const auto& sheet) {
        const SheetModel& model = *sheet;
        // These must be the same three sources that WriteNames writes, since this test decides
        // whether the SUPBOOK and EXTERNSHEET records behind the names exist at all.
        return !model.Names().empty() || model.Page().printArea || model.Page().printTitleRows;
    });
}

// The sheet-local names of every sheet: print area and print titles as the
// built-in names, then the names the sheet was given. They refer to their
// sheet through the EXTERNSHEET entry of the same index.
void WriteNames(BiffStream& s, const BookModel& book) {
    const auto sheetCount = static_cast<std::uint16_t>(book.sheets.size());
    // The names' references go through the EXTERNSHEET entries, so both records are written before
    // the first name.
    WriteSupBookSelf(s, sheetCount);
    WriteExternSheet(s, sheetCount);
    for (std::uint16_t i = 0; i < sheetCount; ++i) {
        const SheetModel& model = *book.sheets[i];
        // An empty name makes WriteName store the built-in code instead of characters; the sheet's
        // own names below pass 0 as an unused code.
        if (const auto& area = model.Page().printArea) WriteName(s, {}, kPrintAreaName, i, BlockOf(*area));
        if (const auto& rows = model.Page().printTitleRows) WriteName(s, {}, kPrintTitlesName, i, BlockOf(*rows));
        for (const DefinedName& name : model.Names()) WriteName(s, Utf16(name.name), 0, i, BlockOf(name.refersTo));
    }
}

// A file link stores its path three bytes a character (8-bit and UTF-16
// copies), a place two; a UTF-8 byte count bounds the characters.
bool HyperlinkFitsRecord(const Hyperlink& link) {
    // The fixed fields of a file link with a place come to 95 bytes, which 100 covers. An address
    // of 2,708 bytes with no place just fits: 100 + 8,124 = 8,224; one byte more does not.
    constexpr std::size_t kFixedPart = 100;
    return kFixedPart + 3 * link.address.size() + 2 * link.subAddress.size() <= kMaxRecordData;
}

std::string SheetReason(const SheetModel& sheet, const std::string& what) {
    return "the sheet \"" + sheet.Name() + "\" " + what;
}

std::string GeometryReason(const SheetModel& sheet) {
    // The limits are tested in turn and the first one broken gives the message. No cells are
    // visited here, which keeps this cheap enough to repeat at each save.
    if (sheet.LastRow() > kXlsMaxRows) {
        return SheetReason(
            sheet, "uses row " + std::to_string(sheet.LastRow()) + ", past the 65,536 rows of a legacy workbook");
    }
    if (sheet.LastColumn() > kXlsMaxColumns) {
        return SheetReason(
            sheet, "uses column " + std::to_string(sheet.LastColumn()) + ", past the 256 columns of a legacy workbook");
    }
    // Merged blocks, names, print area and title rows share one message, so the reason does not
    // say which of them reaches too far.
    const auto areaOutside = [](const Area& area) { return !AreaFits(area); };
    const PageSettings& page = sheet.Page();
    if (std::any_of(sheet.Merges().begin(), sheet.Merges().end(), areaOutside) ||
        std::any_of(sheet.Names().begin(), sheet.Names().end(),
                    [&](const DefinedName& name) { return areaOutside(name.refersTo); }) ||
        (page.printArea && areaOutside(*page.printArea)) ||
        (page.printTitleRows && areaOutside(*page.printTitleRows))) {
        return SheetReason(sheet, "refers to cells past the 65,536 rows and 256 columns of a legacy workbook");
    }
    for (const Hyperlink& link : sheet.Hyperlinks()) {
        if (link.row > kXlsMaxRows || link.col > kXlsMaxColumns) {
            return SheetReason(sheet, "has a hyperlink past the 65,536 rows and 256 columns of a legacy workbook");
        }
        // A link is written as a single record, and BiffStream::End raises an error for one that
        // is too long; this finds it before anything is written.
        if (!HyperlinkFitsRecord(link)) {
            return SheetReason(sheet, "has a hyperlink too long for one record of a legacy workbook");
        }
    }
    return {};
}

// The cells and their formats, as the save would meet them.
std::string ContentReason(const SheetModel& sheet) {
    // A trial style table, discarded on return. The XF indices are ignored; the formats are passed
    // through it to learn whether the table overflows.
    XlsStyles styles;
    long wideColumn = 0;
    std::optional<Area> formulaCell;
    for (long row = 1; row <= sheet.LastRow(); ++row) {
        if (sheet.HasRowFormat(row)) styles.XfOf(sheet.RowFormat(row));
        sheet.ForEachCell(row, [&](long col, const CellValue& value, const CellFormat& format) {
            // Cells need a test of their own because GeometryReason looks at LastColumn() and not
            // at the cells. The furthest column is the one reported.
            if (col > kXlsMaxColumns) wideColumn = std::max(wideColumn, col);
            // Rows are walked downwards and the first formula met is kept, so the message names
            // one in the topmost row that has any.
            if (value.kind == CellValue::Kind::Formula && !formulaCell)
                formulaCell = Area{Area::Kind::Cells, row, col, row, col};
            styles.XfOf(format);
        });
    }
    if (wideColumn) {
        return SheetReason(sheet, "has a cell in column " + std::to_string(wideColumn) +
                                      ", past the 256 columns of a legacy workbook");
    }
    if (formulaCell) {
        std::string cell = AbsoluteAddress(*formulaCell);
        // The message shows a plain address: $B$7 becomes B7.
        std::erase(cell, '$');
        return SheetReason(sheet, "has a formula in cell " + cell + "; a legacy workbook is written without formulas");
    }
    // Column formats take up style entries too, even in columns without cells, so they are counted
    // before asking for an overflow.
    for (long col = 1; col <= sheet.LastColumn(); ++col) styles.XfOf(sheet.ColumnFormat(col));
    if (std::string overflow = styles.Overflow(); !overflow.empty()) return SheetReason(sheet, "uses " + overflow);
    return {};
}

}  // namespace

std::string XlsDoesNotFit(const SheetModel& sheet) {
    // The geometry goes first because it is cheap and bounds the row walk in ContentReason to the
    // file's 65,536 rows.
    if (std::string reason = GeometryReason(sheet); !reason.empty()) return reason;
    return ContentReason(sheet);
}

std::string XlsDoesNotFit(const BookModel& book) {
    for (const auto& sheet : book.sheets) {
        // The first sheet with a problem decides the message, ahead of the count of sheets.
        if (std::string reason = XlsDoesNotFit(*sheet); !reason.empty()) return reason;
    }
    // A sheet continued on the next refers to it by names and links.
    if (book.sheets.size() > 1)
        return "the workbook has " + std::to_string(book.sheets.size()) +
               " worksheets; a legacy workbook is written with one";
    return {};
}

bool IsXlsFileName(std::string_view fileName) {
    constexpr std::string_view kExtension = ".xls";
    if (fileName.size() < kExtension.size()) return false;
    const std::string_view tail = fileName.substr(fileName.size() - kExtension.size());
    // The last four characters are compared without regard to case: "Book.XLS" matches, while
    // "book.xlsx" ends in "xlsx" and does not. The cast is needed because tolower is undefined for
    // negative char values.
    return std::equal(tail.begin(), tail.end(), kExtension.begin(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

void SaveXlsWorkbook(const BookModel& book, const std::string& path) {
    for (const auto& sheet : book.sheets) {
        // Checked here whatever the caller did before, because the writers narrow rows and columns
        // to 16 bits. Formulas and the number of sheets are not grounds for refusal at this point.
        if (std::string reason = GeometryReason(*sheet); !reason.empty()) {
            automation::Raise(automation::kSpreadsheetFailed, reason);
        }
    }
    XlsStyles styles;
    XlsSharedStrings strings;
    std::vector<BiffStream> sheetStreams(book.sheets.size());
    for (std::size_t i = 0; i < book.sheets.size(); ++i) {
        // The first sheet is the selected one, matching the active tab 0 that WriteWindow1 stores.
        SheetStreamWriter(*book.sheets[i], i == 0, styles, strings).Write(sheetStreams[i]);
    }
    // Whether the formats fit is known once every sheet has registered its own in the shared
    // table.
    if (std::string overflow = styles.Overflow(); !overflow.empty()) {
        automation::Raise(automation::kSpreadsheetFailed, "the workbook uses " + overflow);
    }

    BiffStream stream;
    WriteBof(stream, SubstreamKind::Workbook);
    WriteCodepage(stream);
    WriteWindow1(stream);
    WriteDateMode(stream);
    styles.Write(stream);
    std::vector<std::size_t> sheetPositions;
    // Keeps the offset of each sheet's position field, in sheet order, for the patching below.
    for (const auto& sheet : book.sheets) sheetPositions.push_back(WriteBoundSheet(stream, Utf16(sheet->Name())));
    if (HasNames(book)) WriteNames(stream, book);
    strings.Write(stream);
    WriteEof(stream);
    for (std::size_t i = 0; i < sheetStreams.size(); ++i) {
        // The position is the offset of the sheet's BOF from the start of the stream, which is the
        // stream's size just before the sheet is appended; the patch therefore has to precede
        // Append.
        stream.PatchU32(sheetPositions[i], static_cast<std::uint32_t>(stream.Size()));
        stream.Append(sheetStreams[i]);
        // Releases the sheet's buffer once copied, so the data of all sheets is not held twice.
        sheetStreams[i] = BiffStream{};
    }
    // BuildCompoundFile requires at least this length; a small workbook gets zeros after its last
    // EOF record.
    stream.PadTo(kMiniStreamCutoff);
    // The target path is first touched here, so an error raised in any earlier step leaves an
    // existing file as it was.
    WriteFileBytes(path, BuildCompoundFile(u"Workbook", stream.Bytes()));
}

}  // namespace sheetforge::xl
