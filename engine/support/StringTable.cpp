/*
 * Keeps a table's cells in one vector, row after row. Both forms of At go through Index, which
 * checks the position before turning it into an offset.
 */
#include "StringTable.hpp"

#include "RuntimeError.hpp"

namespace sheetforge {

using automation::Raise;

StringTable::StringTable(long lastRow, int columns) : m_rows(lastRow + 1), m_columns(columns) {
    if (lastRow < 0 || columns <= 0) Raise(automation::kSubscriptOutOfRange);
    m_cells.resize(static_cast<std::size_t>(m_rows) * static_cast<std::size_t>(columns));
}

long StringTable::UBound() const {
    if (IsEmpty()) Raise(automation::kTypeMismatch);
    return m_rows - 1;
}

std::size_t StringTable::Index(long row, int column) const {
    // Tested before the bounds, since an Empty table would fail those too and raise 9 instead of
    // 13.
    if (IsEmpty()) Raise(automation::kTypeMismatch);
    if (row < 0 || row >= m_rows || column < 0 || column >= m_columns) Raise(automation::kSubscriptOutOfRange);
    // With 3 columns, row 2 and column 1 give 2 * 3 + 1 = 7.
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(m_columns) + static_cast<std::size_t>(column);
}

const std::string& StringTable::At(long row, int column) const { return m_cells[Index(row, column)]; }
std::string& StringTable::At(long row, int column) { return m_cells[Index(row, column)]; }

}  // namespace sheetforge
