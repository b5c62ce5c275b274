// A two-dimensional table of texts with rows 0..n and a fixed number of
// columns, as the caption, additional-tag and label tables are. A table
// variable that holds no table is Empty.
#pragma once

#include <string>
#include <vector>

namespace sheetforge {

class StringTable {
public:
    StringTable() = default;  // Empty
    // A table of rows 0..lastRow (lastRow + 1 rows) and `columns` columns.
    StringTable(long lastRow, int columns);

    bool IsEmpty() const { return m_columns == 0; }
    // Index of the last row; raises 13 on an Empty table.
    long UBound() const;
    // Cell (row, column); raises 13 on an Empty table, 9 outside the bounds.
    const std::string& At(long row, int column) const;
    std::string& At(long row, int column);

    void Clear() { *this = StringTable(); }

private:
    std::size_t Index(long row, int column) const;

    long m_rows = 0;
    int m_columns = 0;
    std::vector<std::string> m_cells;
};

}  // namespace sheetforge
