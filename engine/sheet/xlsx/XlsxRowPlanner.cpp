#include "XlsxRowPlanner.hpp"

#include <algorithm>

namespace sheetforge::xl {

XlsxRowPlanner::XlsxRowPlanner(const SheetModel& model) : m_model(model) {
    m_merges.reserve(model.Merges().size());
    for (const Area& merge : model.Merges()) m_merges.push_back(&merge);
    std::stable_sort(m_merges.begin(), m_merges.end(), [](const Area* a, const Area* b) { return a->row1 < b->row1; });
    m_links.reserve(model.Hyperlinks().size());
    for (const Hyperlink& link : model.Hyperlinks()) m_links.push_back(&link);
    std::stable_sort(m_links.begin(), m_links.end(),
                     [](const Hyperlink* a, const Hyperlink* b) { return a->row < b->row; });
}

RowBatch XlsxRowPlanner::PlanNext() {
    RowBatch batch;
    const long lastRow = std::min(m_model.LastRow(), m_nextRow + kRowsPerBatch - 1);
    // Batches of a sheet are alike: each starts as large as the one before ended.
    batch.rows.reserve(static_cast<std::size_t>(std::max(0L, lastRow - m_nextRow + 1)));
    batch.cells.reserve(m_lastCells);
    batch.texts.reserve(m_lastTexts);
    // Wide rows or long texts end a batch early: the batches waiting between
    // the threads stay small whatever the sheet holds.
    while (m_nextRow <= lastRow && batch.cells.size() < kCellsPerBatch && batch.texts.size() < kTextBytesPerBatch) {
        PlanRow(m_nextRow++, batch);
    }
    m_lastCells = batch.cells.size();
    m_lastTexts = batch.texts.size();
    if (m_nextRow > m_model.LastRow()) {
        PlanRest(batch);
        PlanColumns(batch);
        batch.last = true;
    }
    return batch;
}

// Everything of a row together, in the order the library is told it: its
// height and format, the blanks of formatted columns crossing it, its merges
// and links (before the cells, which then give the link cells their own value
// and look), then its cells.
void XlsxRowPlanner::PlanRow(long row, RowBatch& batch) {
    PlannedRow& planned = batch.rows.emplace_back();
    planned.row = row;
    planned.format = m_model.HasRowFormat(row) ? ForScope(m_model.RowFormat(row), batch) : 0;
    const auto setHeight = m_model.RowHeight(row);
    planned.height = setHeight ? *setHeight : m_model.FittedRowHeight(row);
    planned.setRow = setHeight || planned.format || planned.height > kDefaultRowHeight;
    planned.cellBegin = static_cast<std::uint32_t>(batch.cells.size());
    if (planned.format) PlanColumnsCrossingRow(row, batch);
    planned.blankEnd = static_cast<std::uint32_t>(batch.cells.size());
    PlanMergesAndLinks(row, planned, batch);
    PlanCells(row, batch);
    planned.cellEnd = static_cast<std::uint32_t>(batch.cells.size());
}

// An empty cell of a formatted row shows the row's look in the file; where a
// column was formatted later than the row, the model says otherwise, so the
// cell is written with its own look.
void XlsxRowPlanner::PlanColumnsCrossingRow(long row, RowBatch& batch) {
    const CellFormat rowFormat = m_model.RowFormat(row);
    for (long col = 1; col <= m_model.LastColumn(); ++col) {
        if (!m_model.HasColumnFormat(col)) continue;
        const CellFormat format = m_model.Format(row, col);
        if (format == rowFormat) continue;
        PlannedCell& blank = batch.cells.emplace_back();
        blank.col = static_cast<std::uint16_t>(col);
        blank.format = ForCell(format, batch);
    }
}

void XlsxRowPlanner::PlanMergesAndLinks(long row, PlannedRow& planned, RowBatch& batch) {
    planned.mergeBegin = static_cast<std::uint32_t>(batch.merges.size());
    for (; m_nextMerge < m_merges.size() && (row == 0 || m_merges[m_nextMerge]->row1 == row); ++m_nextMerge) {
        const Area& area = *m_merges[m_nextMerge];
        batch.merges.push_back({area, ForCell(m_model.Format(area.row1, area.col1), batch)});
    }
    planned.mergeEnd = static_cast<std::uint32_t>(batch.merges.size());
    planned.linkBegin = static_cast<std::uint32_t>(batch.links.size());
    for (; m_nextLink < m_links.size() && (row == 0 || m_links[m_nextLink]->row == row); ++m_nextLink) {
        batch.links.push_back(m_links[m_nextLink]);
    }
    planned.linkEnd = static_cast<std::uint32_t>(batch.links.size());
}

void XlsxRowPlanner::PlanCells(long row, RowBatch& batch) {
    m_model.ForEachCell(row, [&](long col, const CellValue& value, const CellFormat& format) {
        PlannedCell& cell = batch.cells.emplace_back();
        cell.col = static_cast<std::uint16_t>(col);
        cell.kind = value.kind;
        cell.format = ForCell(format, batch);
        if (value.kind == CellValue::Kind::Number) {
            cell.value = value.number;
        } else if (value.kind == CellValue::Kind::Text) {
            // The library wants each text NUL-terminated.
            cell.value = static_cast<std::int64_t>(batch.texts.size());
            batch.texts.append(FileCellText(value.text)).push_back('\0');
        }
    });
}

// Blocks and links below the last row holding anything.
void XlsxRowPlanner::PlanRest(RowBatch& batch) {
    if (m_nextMerge == m_merges.size() && m_nextLink == m_links.size()) return;
    PlannedRow& planned = batch.rows.emplace_back();
    planned.cellBegin = planned.blankEnd = planned.cellEnd = static_cast<std::uint32_t>(batch.cells.size());
    PlanMergesAndLinks(0, planned, batch);
}

// Runs of neighbouring columns alike, then all columns past the last one
// when the sheet as a whole was given a width or format.
void XlsxRowPlanner::PlanColumns(RowBatch& batch) {
    const long last = m_model.LastColumn();
    long runStart = 1;
    for (long col = 1; col <= last; ++col) {
        const PlannedColumns spec = ColumnSpecOf(col, batch);
        if (col < last) {
            const PlannedColumns next = ColumnSpecOf(col + 1, batch);
            if (next.width == spec.width && next.format == spec.format) continue;
        }
        if (m_model.ColumnWidth(runStart) || spec.format) batch.columns.push_back({runStart, col, spec.width, spec.format});
        runStart = col + 1;
    }
    if (last < kMaxColumns && (m_model.SheetColumnWidth() || m_model.HasSheetFormat())) {
        batch.columns.push_back({last + 1, kMaxColumns, m_model.SheetColumnWidth().value_or(kDefaultColumnWidth),
                                 ForScope(m_model.SheetFormat(), batch)});
    }
}

PlannedColumns XlsxRowPlanner::ColumnSpecOf(long col, RowBatch& batch) {
    return {col, col, m_model.ColumnWidth(col).value_or(kDefaultColumnWidth), ForScope(m_model.ColumnFormat(col), batch)};
}

FormatId XlsxRowPlanner::ForCell(const CellFormat& format, RowBatch& batch) {
    for (const Recent& recent : m_recent) {
        if (recent.id && recent.format == format) return recent.id;
    }
    auto [it, added] = m_formatIds.try_emplace(format, static_cast<FormatId>(m_formatIds.size() + 1));
    if (added) batch.newFormats.push_back(format);
    m_recent[m_nextRecent] = {it->first, it->second};
    m_nextRecent = (m_nextRecent + 1) % m_recent.size();
    return it->second;
}

}  // namespace sheetforge::xl
