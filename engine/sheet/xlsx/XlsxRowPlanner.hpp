// What the worksheet part says about a sheet, worked out from the model: the
// outline before the rows (used range, default row height, columns), then
// the rows a batch at a time, each row with its height and look and its
// cells in column order, every look numbered in the workbook's StyleTable.
//
// The planner is the only reader of the model's formats while a sheet is
// saved (the model's resolved-format cache is not shared between threads),
// so it runs on the saving thread; the batches it hands out hold no
// reference into the planner and can be rendered on any thread. Their texts
// point into the model, which stays unchanged until the save is done.
//
//     XlsxRowPlanner planner(model, styles);
//     AppendSheetHead(xml, planner.Outline(), ...);
//     while (!planner.Done()) { planner.PlanNext(batch); ... }
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "RowFitter.hpp"
#include "SheetModel.hpp"
#include "StyleTable.hpp"

namespace sheetforge::xl {

struct PlannedCell {
    const char* text = nullptr;  // Text and Formula: the (cached) text's bytes (in the model)
    std::int64_t value = 0;      // Number: the number; Text and Formula: the text's length in bytes
    StyleId style = 0;
    std::uint16_t col = 0;
    CellValue::Kind kind = CellValue::Kind::Empty;  // Empty: a cell with a look only
    std::string_view formula;                       // Formula: its text without "=" (in the model)
};

// One row and its share [cellBegin, cellEnd) of the batch's cells.
struct PlannedRow {
    long row = 0;
    bool customFormat = false;  // the row was formatted as a whole ...
    StyleId style = 0;          // ... with this look for its cells that are not written
    double height = 0;
    bool customHeight = false;  // the height differs from the sheet's default
    std::uint32_t cellBegin = 0, cellEnd = 0;
};

struct RowBatch {
    std::vector<PlannedRow> rows;
    std::vector<PlannedCell> cells;
    long lastRow = 0;  // the last row of the sheet the batch covers, written or not
};

// A run of neighbouring columns alike.
struct PlannedColumns {
    long first = 0, last = 0;
    double width = kDefaultColumnWidth;  // characters, as the model keeps it
    bool customWidth = false;
    StyleId style = 0;
};

struct SheetOutline {
    Area used;  // from A1 to the last row and column holding a cell
    double defaultRowHeight = kDefaultRowHeight;
    bool customDefaultHeight = false;  // all rows were given a height
    std::vector<PlannedColumns> columns;
};

class XlsxRowPlanner {
public:
    static constexpr long kRowsPerBatch = 4096;
    // A batch is rendered and compressed as one piece: large enough that
    // priming its compression costs little, small enough that the pieces in
    // flight stay small whatever the sheet holds.
    static constexpr std::size_t kCellsPerBatch = 8192;
    static constexpr std::size_t kTextBytesPerBatch = 256 * 1024;
    // Cells a batch's last row may take past kCellsPerBatch without growing it.
    static constexpr std::size_t kCellsOverShare = 64;

    XlsxRowPlanner(const SheetModel& model, StyleTable& styles);

    const SheetOutline& Outline() const { return m_outline; }
    bool Done() const { return m_nextRow > m_model.LastRow(); }
    // Fills batch with the next rows, keeping its buffers: a batch used over
    // and over keeps its memory allocated and warm. A failure (out of
    // memory) leaves the planner where it was.
    void PlanNext(RowBatch& batch);

private:
    void PlanBatch(RowBatch& batch);
    void PlanColumns();
    PlannedColumns ColumnSpecOf(long col);
    void PlanUsedRange();
    long LastWrittenColumn(long row) const;
    void PlanRow(long row, RowBatch& batch);
    double PlanCells(long row, const PlannedRow& planned, bool fit, RowBatch& batch);

    // A format met lately, by the model's key, with its style.
    struct KeptLook {
        SheetModel::FormatKey key;
        bool used = false;
        StyleId style = 0;
        CellFormat format;
    };
    // Inline: asked once per cell, and almost always kept.
    const KeptLook& LookOf(const SheetModel::FormatKey& key) {
        const std::size_t slot =
            (key.cellLayer * 0x9e3779b1U ^ key.rowLayer * 0x85ebca6bU ^ key.colLayer * 0xc2b2ae35U) >> 26;
        KeptLook& kept = m_looks[slot % m_looks.size()];
        if (!kept.used || !(kept.key == key)) Keep(kept, key);
        return kept;
    }
    void Keep(KeptLook& kept, const SheetModel::FormatKey& key);

    const SheetModel& m_model;
    StyleTable& m_styles;
    const RowFitter m_fitter;
    // Cells show a handful of formats over and over: each is resolved and
    // numbered once, not once per cell.
    std::array<KeptLook, 64> m_looks{};
    SheetOutline m_outline;
    std::vector<long> m_formattedColumns;  // ascending
    long m_nextRow = 1;
};

}  // namespace sheetforge::xl
