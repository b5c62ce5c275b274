#include "XlsxRowPlanner.hpp"

#include <algorithm>

namespace sheetforge::xl {

XlsxRowPlanner::XlsxRowPlanner(const SheetModel& model, StyleTable& styles)
    : m_model(model), m_styles(styles), m_fitter(model) {
    if (const auto height = model.SheetRowHeight()) {
        m_outline.defaultRowHeight = *height;
        m_outline.customDefaultHeight = true;
    }
    for (long col = 1; col <= model.LastColumn(); ++col) {
        if (model.HasColumnFormat(col)) m_formattedColumns.push_back(col);
    }
    PlanColumns();
    PlanUsedRange();
}

void XlsxRowPlanner::PlanNext(RowBatch& batch) {
    // Out of memory, the rows are planned again from the same one.
    const long firstRow = m_nextRow;
    try {
        PlanBatch(batch);
    } catch (...) {
        m_nextRow = firstRow;
        throw;
    }
}

void XlsxRowPlanner::PlanBatch(RowBatch& batch) {
    batch.rows.clear();
    batch.cells.clear();
    // A batch ends past its cells' share by the last row's cells: room for
    // that row up front, so that the cells are not grown to twice the share.
    batch.cells.reserve(kCellsPerBatch + kCellsOverShare);
    const long lastRow = std::min(m_model.LastRow(), m_nextRow + kRowsPerBatch - 1);
    std::size_t textBytes = 0;
    // Wide rows or long texts end a batch early.
    while (m_nextRow <= lastRow && batch.cells.size() < kCellsPerBatch && textBytes < kTextBytesPerBatch) {
        const std::size_t firstCell = batch.cells.size();
        PlanRow(m_nextRow++, batch);
        for (std::size_t i = firstCell; i < batch.cells.size(); ++i) {
            const PlannedCell& cell = batch.cells[i];
            if (cell.kind == CellValue::Kind::Text || cell.kind == CellValue::Kind::Formula)
                textBytes += static_cast<std::size_t>(cell.value) + cell.formula.size();
        }
    }
    batch.lastRow = m_nextRow - 1;
}

// Runs of neighbouring columns alike, then all columns past the last one
// when the sheet as a whole was given a width or format.
void XlsxRowPlanner::PlanColumns() {
    const long last = m_model.LastColumn();
    long runStart = 1;
    for (long col = 1; col <= last; ++col) {
        const PlannedColumns spec = ColumnSpecOf(col);
        if (col < last) {
            const PlannedColumns next = ColumnSpecOf(col + 1);
            if (next.width == spec.width && next.style == spec.style) continue;
        }
        if (m_model.ColumnWidth(runStart) || spec.style) {
            m_outline.columns.push_back({runStart, col, spec.width, spec.width != kDefaultColumnWidth, spec.style});
        }
        runStart = col + 1;
    }
    if (last < kMaxColumns && (m_model.SheetColumnWidth() || m_model.HasSheetFormat())) {
        const double width = m_model.SheetColumnWidth().value_or(kDefaultColumnWidth);
        const StyleId style = m_model.HasSheetFormat() ? m_styles.Id(m_model.SheetFormat()) : 0;
        m_outline.columns.push_back({last + 1, kMaxColumns, width, width != kDefaultColumnWidth, style});
    }
}

PlannedColumns XlsxRowPlanner::ColumnSpecOf(long col) {
    const double width = m_model.ColumnWidth(col).value_or(kDefaultColumnWidth);
    const StyleId style = m_model.HasColumnFormat(col) ? m_styles.Id(m_model.ColumnFormat(col)) : 0;
    return {col, col, width, width != kDefaultColumnWidth, style};
}

// The used range spans the cells the rows hold, as a reader reports them. A
// column or sheet formatted as a whole holds no cell: readers that trust the
// range (a streaming reader walks it) would otherwise meet every column.
void XlsxRowPlanner::PlanUsedRange() {
    long lastRow = 0, lastCol = 0;
    for (long row = 1; row <= m_model.LastRow(); ++row) {
        if (const long col = LastWrittenColumn(row); col > 0) {
            lastRow = row;
            lastCol = std::max(lastCol, col);
        }
    }
    m_outline.used = {Area::Kind::Cells, 1, 1, std::max(1L, lastRow), std::max(1L, lastCol)};
}

// The last column PlanCells writes a cell in: a stored cell's, or that of a
// formatted column whose look differs from the formatted row's (0 for none).
long XlsxRowPlanner::LastWrittenColumn(long row) const {
    const long last = m_model.LastCellColumn(row);
    if (m_formattedColumns.empty() || m_formattedColumns.back() <= last || !m_model.HasRowFormat(row)) return last;
    const CellFormat rowFormat = m_model.RowFormat(row);
    for (auto col = m_formattedColumns.rbegin(); col != m_formattedColumns.rend() && *col > last; ++col) {
        if (m_model.Format(row, *col) != rowFormat) return *col;
    }
    return last;
}

void XlsxRowPlanner::PlanRow(long row, RowBatch& batch) {
    PlannedRow planned;
    planned.row = row;
    planned.customFormat = m_model.HasRowFormat(row);
    if (planned.customFormat) planned.style = m_styles.Id(m_model.RowFormat(row));
    const auto setHeight = m_model.RowHeight(row);
    planned.cellBegin = static_cast<std::uint32_t>(batch.cells.size());
    // A row given its height is not fitted.
    const double fittedHeight = PlanCells(row, planned, !setHeight, batch);
    planned.cellEnd = static_cast<std::uint32_t>(batch.cells.size());
    planned.height = setHeight ? *setHeight : fittedHeight;
    planned.customHeight = planned.height != m_outline.defaultRowHeight;
    if (planned.cellEnd > planned.cellBegin || planned.customFormat || planned.customHeight)
        batch.rows.push_back(planned);
}

// The row's cells in column order. In a formatted row an empty cell shows
// the row's look in the file; where a column was formatted later than the
// row, the model says otherwise, so such a cell is written with its own look.
// The row's fitted height comes from the same walk over its cells, when fit.
double XlsxRowPlanner::PlanCells(long row, const PlannedRow& planned, bool fit, RowBatch& batch) {
    double fittedHeight = kDefaultRowHeight;
    const bool crossing = planned.customFormat && !m_formattedColumns.empty();
    const CellFormat rowFormat = crossing ? m_model.RowFormat(row) : CellFormat{};
    std::size_t nextColumn = 0;
    auto blanksBefore = [&](long col) {
        for (; crossing && nextColumn < m_formattedColumns.size() && m_formattedColumns[nextColumn] <= col;
             ++nextColumn) {
            const long formatted = m_formattedColumns[nextColumn];
            if (formatted == col) continue;  // the cell is stored: it has its own look
            const CellFormat format = m_model.Format(row, formatted);
            if (format == rowFormat) continue;
            PlannedCell& blank = batch.cells.emplace_back();
            blank.col = static_cast<std::uint16_t>(formatted);
            blank.style = m_styles.Id(format);
        }
    };
    m_model.ForEachCellKeyed(row, [&](long col, const CellValue& value, const SheetModel::FormatKey& key) {
        blanksBefore(col);
        const KeptLook& look = LookOf(key);
        if (fit) fittedHeight = m_fitter.HeightWith(fittedHeight, row, col, value, look.format);
        PlannedCell& cell = batch.cells.emplace_back();
        cell.col = static_cast<std::uint16_t>(col);
        cell.style = look.style;
        if (value.kind == CellValue::Kind::Number) {
            cell.kind = CellValue::Kind::Number;
            cell.value = value.number;
        } else if (value.kind == CellValue::Kind::Text) {
            const std::string_view text = FileCellText(value.text);
            if (!text.empty()) {
                cell.kind = CellValue::Kind::Text;
                cell.text = text.data();
                cell.value = static_cast<std::int64_t>(text.size());
            }
        } else if (value.kind == CellValue::Kind::Formula) {
            const std::string_view text = FileCellText(value.text);
            cell.kind = CellValue::Kind::Formula;
            cell.formula = value.formula;
            cell.text = text.data();
            cell.value = static_cast<std::int64_t>(text.size());
        }
    });
    blanksBefore(kMaxColumns);
    return fittedHeight;
}

void XlsxRowPlanner::Keep(KeptLook& kept, const SheetModel::FormatKey& key) {
    const CellFormat format = m_model.FormatOf(key);
    kept = {key, true, m_styles.Id(format), format};
}

}  // namespace sheetforge::xl
