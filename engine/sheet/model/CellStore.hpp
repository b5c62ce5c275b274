// The cells of a sheet that were given a value or a format of their own,
// stored per row and sorted by column; their texts live in one arena
// (TextArena). Rows and columns are 1-based.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "Area.hpp"
#include "BlockPool.hpp"
#include "ChunkedVector.hpp"
#include "SheetLimits.hpp"
#include "TextArena.hpp"

namespace sheetforge::xl {

// What a cell holds.
struct CellValue {
    enum class Kind : std::uint8_t { Empty, Text, Number, Formula };
    Kind kind = Kind::Empty;
    std::string_view text;     // Kind::Text, and a formula's cached value; valid until the model changes
    long number = 0;           // Kind::Number
    std::string_view formula;  // Kind::Formula: without its leading "="
};

class CellStore {
public:
    // 12 bytes: a sheet holds millions of them. Without initialisers, so
    // that the pool's chunks are not written before their cells are stored.
    struct StoredCell {
        std::uint32_t payload;  // a number, the text's place in the arena, or a wide number's index
        std::uint32_t layer;    // the cell's format layer; 0 = no format of its own
        std::uint16_t col;      // 1..16384
        CellValue::Kind kind;
        bool wide;  // a number past 32 bits, kept aside

        // An empty cell without a format of its own.
        static StoredCell In(long col) {
            return {0, 0, static_cast<std::uint16_t>(col), CellValue::Kind::Empty, false};
        }
    };
    static_assert(std::is_trivially_default_constructible_v<StoredCell>);
    // What a cell is given (TextContent, NumberContent, FormulaContent).
    struct Content {
        CellValue::Kind kind = CellValue::Kind::Empty;
        std::uint32_t payload = 0;
        bool wide = false;
        std::uint64_t textBytes = 0;  // of its text, or its formula and cached text
    };
    // The cell of this store gets the content; the texts' total follows.
    void Put(StoredCell& cell, const Content& content) {
        if (cell.kind == CellValue::Kind::Text || cell.kind == CellValue::Kind::Formula)
            m_textBytes -= TextBytesOf(cell);
        m_textBytes += content.textBytes;
        cell.kind = content.kind;
        cell.payload = content.payload;
        cell.wide = content.wide;
    }
    // Most rows hold the six columns of the detail blocks, many of the rest
    // two to four: blocks of 3, 6, 12 ... cells fit both; a row never holds
    // more than the sheet's columns.
    using CellPool = BlockPool<StoredCell, 3, kMaxColumns>;
    // 12 bytes: a sheet has hundreds of thousands of rows.
    struct Row {
        CellPool::Handle block = 0;  // its cells by column, in the pool; none while capacity is 0
        std::uint16_t count = 0, capacity = 0;
        std::uint32_t layer = 0;  // the row's format layer; 0 = none

        StoredCell* Cells(CellPool& pool) { return capacity == 0 ? nullptr : pool.At(block); }
        std::span<const StoredCell> Cells(const CellPool& pool) const {
            return {capacity == 0 ? nullptr : pool.At(block), count};
        }
        StoredCell& Insert(CellPool& pool, std::size_t at, StoredCell cell);
        // Room for `needed` cells, in one block grown once.
        void Reserve(CellPool& pool, std::size_t needed);
    };
    static_assert(sizeof(Row) == 12);

    // The highest row holding a cell or used otherwise (RowAt); 0 if none.
    long LastRow() const { return static_cast<long>(m_rows.size()); }
    // The row, made (with every row before it) when missing.
    Row& RowAt(long row) {
        if (row > LastRow()) AddRowsUpTo(row);
        return m_rows[static_cast<std::size_t>(row - 1)];
    }
    std::uint32_t RowLayer(long row) const {
        return row >= 1 && row <= LastRow() ? m_rows[static_cast<std::size_t>(row - 1)].layer : 0;
    }
    // The stored cells of the row by ascending column; none beyond LastRow.
    std::span<const StoredCell> CellsOf(long row) const;

    // The cell, stored (empty, without a format) when missing. Inline for
    // what the writer does cell by cell: a cell of a row whose columns
    // follow each other without a gap (a bar, a header row: found by its
    // place), the row's last cell, or the cell after it while the row's
    // block has room.
    StoredCell& CellAt(long row, long col) {
        if (row <= LastRow()) {
            Row& stored = m_rows[static_cast<std::size_t>(row - 1)];
            StoredCell* const cells = stored.Cells(m_pool);
            const long first = stored.count == 0 ? col : cells[0].col;
            const long at = col - first;
            if (at >= 0 && at < stored.count && cells[at].col == col) return cells[at];
            StoredCell* const last = stored.count == 0 ? nullptr : &cells[stored.count - 1];
            if (last && last->col == col) return *last;  // its value, then its format
            if ((!last || last->col < col) && stored.count < stored.capacity) {
                StoredCell& cell = cells[stored.count++];
                cell = StoredCell::In(col);
                return cell;
            }
        }
        return StoredCellAt(row, col);
    }
    // Calls f(StoredCell&) for the cells col1..col2 of the row, by column,
    // storing the missing ones: one walk along the row, not a search per cell.
    template <class F>
    void ForEachCellIn(long row, long col1, long col2, F&& f);
    const StoredCell* FindCell(long row, long col) const;
    // Inline: the save reads every cell's value once.
    CellValue ValueOf(const StoredCell& cell) const {
        CellValue value;
        value.kind = cell.kind;
        if (cell.kind == CellValue::Kind::Text) value.text = m_texts.At(cell.payload);
        if (cell.kind == CellValue::Kind::Number) value.number = NumberOf(cell);
        if (cell.kind == CellValue::Kind::Formula) std::tie(value.formula, value.text) = m_texts.PairAt(cell.payload);
        return value;
    }

    // Adds a text to the arena; the content of a cell holding it. A text
    // met lately with the same bytes (a label, a status, a caption of many
    // records) is stored once.
    Content TextContent(std::string_view text) {
        return {CellValue::Kind::Text, PlaceOfBytes(text), false, text.size()};
    }
    Content NumberContent(long number);
    // Adds a formula and its cached value, back to back; the content of a
    // cell holding them.
    Content FormulaContent(std::string_view formula, std::string_view cachedText);
    // Every cell of a canonical block of cells gets the content.
    void Fill(const Area& area, const Content& content);
    // Empties the values of a block's cells but its top-left one.
    void ClearAllButTopLeft(const Area& block);

    std::uint64_t Count() const;
    // The bytes of every cell's text (a formula's with its cached text),
    // counted once per cell: kept as the cells change, not walked.
    std::uint64_t TextBytes() const { return m_textBytes; }

private:
    // A text's place found by its bytes: the arena's copy of the one met
    // last in its slot, else a new one. The slots are few and overwritten,
    // so that finding costs one hash and memory stays fixed; they fit a
    // processor's second-level cache, since a text repeated far apart (an
    // item's number in the main panel and again in its block) is rarely
    // still there, while the texts repeated most are. A slot holds its
    // text's length and first bytes: nearly every text is told apart or
    // found equal without reading its copy, far back in the arena.
    struct TextByBytes {
        static constexpr std::uint8_t kUnused = 0xFF;  // a size no text has
        static constexpr std::uint8_t kLong = 0xFE;    // the size of any text of kLong bytes or more
        static constexpr std::size_t kHeadBytes = 27;
        TextArena::Place place = 0;
        std::uint8_t size = kUnused;
        char head[kHeadBytes] = {};  // the text's first bytes, as many as it has
    };
    static_assert(sizeof(TextByBytes) == 32);  // two to a cache line
    static constexpr std::size_t kTextsByBytes = std::size_t{1} << 14;
    TextArena::Place PlaceOfBytes(std::string_view text);

    void AddRowsUpTo(long row);
    long NumberOf(const StoredCell& cell) const {
        return cell.wide ? m_wideNumbers[cell.payload] : static_cast<std::int32_t>(cell.payload);
    }
    std::uint64_t TextBytesOf(const StoredCell& cell) const;
    // CellAt for any place: a new row, a full block, a cell inside the row.
    StoredCell& StoredCellAt(long row, long col);

    CellPool m_pool;
    // Index row - 1; grown in chunks: a million rows, never copied.
    ChunkedVector<Row, 4096> m_rows;
    TextArena m_texts;                // every text the cells were given
    std::vector<long> m_wideNumbers;  // the numbers a payload cannot hold
    std::vector<TextByBytes> m_textsByBytes = std::vector<TextByBytes>(kTextsByBytes);  // by a hash of the bytes
    std::uint64_t m_textBytes = 0;                                                      // TextBytes
};

template <class F>
void CellStore::ForEachCellIn(long row, long col1, long col2, F&& f) {
    Row& stored = RowAt(row);
    if (stored.count == 0 || stored.Cells(m_pool)[stored.count - 1].col < col1) {  // rows are filled left to right
        stored.Reserve(m_pool, stored.count + static_cast<std::size_t>(col2 - col1 + 1));
        StoredCell* const cells = stored.Cells(m_pool);
        for (long col = col1; col <= col2; ++col) {
            StoredCell& cell = cells[stored.count++];
            cell = StoredCell::In(col);
            f(cell);
        }
        return;
    }
    const std::span<StoredCell> cells{stored.Cells(m_pool), stored.count};  // until the first insertion
    auto at = static_cast<std::size_t>(std::lower_bound(cells.begin(), cells.end(), col1,
                                                        [](const StoredCell& cell, long c) { return cell.col < c; }) -
                                       cells.begin());
    for (long col = col1; col <= col2; ++col, ++at) {
        if (at < stored.count && stored.Cells(m_pool)[at].col == col) {
            f(stored.Cells(m_pool)[at]);
        } else {
            f(stored.Insert(m_pool, at, StoredCell::In(col)));
        }
    }
}

}  // namespace sheetforge::xl
