// What the .xlsx serialiser tells the file library about a sheet, worked out
// from the model a batch of rows at a time: each row's height and look, the
// blanks of formatted columns crossing it, its merged blocks and links, its
// cells with their texts ready to hand over; after the last row, the columns.
//
// The planner is the only reader of the model while a sheet is saved (the
// model's resolved-format cache is not shared between threads), so it can
// run on a thread of its own while the library writes the batch planned
// before: the two halves of the save then take the time of the slower one.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "SheetModel.hpp"

namespace sheetforge::xl {

// The plan numbers the effective formats it meets: 0 is "none" (a row or
// column of the default look), any other number one distinct format.
using FormatId = std::uint32_t;

struct PlannedCell {
    std::int64_t value = 0;  // Number: the number; Text: offset of its NUL-terminated text in RowBatch::texts
    FormatId format = 0;
    std::uint16_t col = 0;
    CellValue::Kind kind = CellValue::Kind::Empty;
};

struct PlannedMerge {
    Area area;
    FormatId format = 0;  // the look of its top-left cell
};

struct PlannedColumns {
    long first = 0, last = 0;
    double width = kDefaultColumnWidth;
    FormatId format = 0;
};

// One row's share of a batch's lists: blanks [cellBegin, blankEnd), cells
// [blankEnd, cellEnd), merges [mergeBegin, mergeEnd), links [linkBegin, linkEnd).
struct PlannedRow {
    long row = 0;          // 0: the blocks and links lying past the last row
    bool setRow = false;   // the library is given the row's height and format
    double height = kDefaultRowHeight;
    FormatId format = 0;
    std::uint32_t cellBegin = 0, blankEnd = 0, cellEnd = 0;
    std::uint32_t mergeBegin = 0, mergeEnd = 0;
    std::uint32_t linkBegin = 0, linkEnd = 0;
};

struct RowBatch {
    // Formats first met in this batch; they take the numbers following the
    // ones of the batches before.
    std::vector<CellFormat> newFormats;
    std::vector<PlannedRow> rows;
    std::vector<PlannedCell> cells;
    std::vector<PlannedMerge> merges;
    std::vector<const Hyperlink*> links;  // the model's, unchanged while it is saved
    std::string texts;
    std::vector<PlannedColumns> columns;  // the last batch only
    bool last = false;
};

class XlsxRowPlanner {
public:
    static constexpr long kRowsPerBatch = 512;
    static constexpr std::size_t kCellsPerBatch = 16384;
    static constexpr std::size_t kTextBytesPerBatch = 1 << 20;

    explicit XlsxRowPlanner(const SheetModel& model);

    // The next rows; after the last one the batch also holds the columns and
    // says it is the last.
    RowBatch PlanNext();

private:
    void PlanRow(long row, RowBatch& batch);
    void PlanColumnsCrossingRow(long row, RowBatch& batch);
    void PlanMergesAndLinks(long row, PlannedRow& planned, RowBatch& batch);
    void PlanCells(long row, RowBatch& batch);
    void PlanRest(RowBatch& batch);
    void PlanColumns(RowBatch& batch);
    PlannedColumns ColumnSpecOf(long col, RowBatch& batch);

    // A written cell always has a format, so that a cell of the default look
    // does not show its column's or row's look instead; a row or column of
    // the default look has none.
    FormatId ForCell(const CellFormat& format, RowBatch& batch);
    FormatId ForScope(const CellFormat& format, RowBatch& batch) {
        return format.IsDefault() ? 0 : ForCell(format, batch);
    }

    struct Recent {
        CellFormat format;
        FormatId id = 0;
    };

    const SheetModel& m_model;
    long m_nextRow = 1;
    std::vector<const Area*> m_merges;      // by first row
    std::vector<const Hyperlink*> m_links;  // by row
    std::size_t m_nextMerge = 0, m_nextLink = 0;
    std::size_t m_lastCells = 0, m_lastTexts = 0;  // the sizes the batch before reached
    std::unordered_map<CellFormat, FormatId, CellFormatHash> m_formatIds;
    // Neighbouring cells mostly cycle through a few looks (label, value,
    // header): those are compared before the table is searched.
    std::array<Recent, 4> m_recent{};
    std::size_t m_nextRecent = 0;
};

}  // namespace sheetforge::xl
