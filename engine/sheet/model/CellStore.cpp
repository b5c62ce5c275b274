#include "CellStore.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

namespace sheetforge::xl {

CellStore::StoredCell& CellStore::Row::Insert(CellPool& pool, std::size_t at, StoredCell cell) {
    if (count == capacity) Reserve(pool, static_cast<std::size_t>(count) + 1);
    StoredCell* const cells = Cells(pool);
    if (at < count) std::copy_backward(cells + at, cells + count, cells + count + 1);  // else the row grows at its end
    cells[at] = cell;
    ++count;
    return cells[at];
}

void CellStore::Row::Reserve(CellPool& pool, std::size_t needed) {
    if (needed <= capacity) return;
    const std::size_t grown = CellPool::CapacityFor(needed);
    const CellPool::Handle larger = pool.Allocate(grown);
    if (capacity > 0) {
        const StoredCell* const cells = pool.At(block);
        std::copy(cells, cells + count, pool.At(larger));
        pool.Release(block, capacity);
    }
    block = larger;
    capacity = static_cast<std::uint16_t>(grown);
}

namespace {

template <class Word>
std::uint64_t Load(const char* bytes) {
    Word word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// Calls visit(wordAt) for each word that covers the first `size` bytes,
// until it returns false; wordAt(bytes) reads that word of any text of at
// least `size` bytes. The last word overlaps the one before it, and fewer
// bytes than a word are read in overlapping halves: no byte is read outside
// the text and nothing is copied byte by byte.
template <class Visit>
bool ForEachWord(std::size_t size, Visit&& visit) {
    if (size >= 8) {
        for (std::size_t at = 0; at + 8 < size; at += 8) {
            if (!visit([at](const char* bytes) { return Load<std::uint64_t>(bytes + at); })) return false;
        }
        return visit([size](const char* bytes) { return Load<std::uint64_t>(bytes + size - 8); });
    }
    if (size >= 4) {
        return visit([size](const char* bytes) {
            return Load<std::uint32_t>(bytes) | Load<std::uint32_t>(bytes + size - 4) << 32;
        });
    }
    if (size > 0) {
        return visit([size](const char* bytes) {
            return Load<std::uint8_t>(bytes) << 16 | Load<std::uint8_t>(bytes + size / 2) << 8 |
                   Load<std::uint8_t>(bytes + size - 1);
        });
    }
    return true;
}

// A hash of the text, a word a step: hashing costs little beside the slot
// it leads to.
std::uint64_t HashOfBytes(std::string_view text) {
    constexpr std::uint64_t kMix = 0x9e3779b97f4a7c15ULL;
    std::uint64_t hash = text.size() * kMix;
    ForEachWord(text.size(), [&](auto wordAt) {
        hash = (hash ^ wordAt(text.data())) * kMix;
        hash ^= hash >> 29;
        return true;
    });
    return hash * kMix;
}

// Whether the first `size` bytes of both are the same, compared a word a
// step, inline: most texts are shorter than a slot's head.
bool SameBytes(const char* a, const char* b, std::size_t size) {
    return ForEachWord(size, [&](auto wordAt) { return wordAt(a) == wordAt(b); });
}

}  // namespace

TextArena::Place CellStore::PlaceOfBytes(std::string_view text) {
    TextByBytes& slot = m_textsByBytes[HashOfBytes(text) >> (64 - std::bit_width(kTextsByBytes - 1))];
    const auto size = static_cast<std::uint8_t>(std::min<std::size_t>(text.size(), TextByBytes::kLong));
    const std::size_t head = std::min(text.size(), TextByBytes::kHeadBytes);
    const bool found = slot.size == size && SameBytes(slot.head, text.data(), head) &&
                       (text.size() <= TextByBytes::kHeadBytes || m_texts.At(slot.place) == text);
    if (!found) {
        slot.place = m_texts.Append(text);
        slot.size = size;
        text.copy(slot.head, head);
    }
    return slot.place;
}

void CellStore::AddRowsUpTo(long row) { m_rows.resize(static_cast<std::size_t>(row)); }

std::span<const CellStore::StoredCell> CellStore::CellsOf(long row) const {
    if (row < 1 || row > LastRow()) return {};
    return m_rows[static_cast<std::size_t>(row - 1)].Cells(m_pool);
}

CellStore::StoredCell& CellStore::StoredCellAt(long row, long col) {
    Row& stored = RowAt(row);
    const std::span<StoredCell> cells{stored.Cells(m_pool), stored.count};
    if (cells.empty() || cells.back().col < col) {  // the writer fills rows left to right
        return stored.Insert(m_pool, cells.size(), StoredCell::In(col));
    }
    if (cells.back().col == col) return cells.back();  // a cell given its value, then its format
    auto at =
        std::lower_bound(cells.begin(), cells.end(), col, [](const StoredCell& cell, long c) { return cell.col < c; });
    if (at != cells.end() && at->col == col) return *at;
    return stored.Insert(m_pool, static_cast<std::size_t>(at - cells.begin()), StoredCell::In(col));
}

const CellStore::StoredCell* CellStore::FindCell(long row, long col) const {
    const std::span<const StoredCell> cells = CellsOf(row);
    const auto at =
        std::lower_bound(cells.begin(), cells.end(), col, [](const StoredCell& cell, long c) { return cell.col < c; });
    return at != cells.end() && at->col == col ? &*at : nullptr;
}

CellStore::Content CellStore::NumberContent(long number) {
    const auto narrow = static_cast<std::int32_t>(number);
    if (narrow == number) return {CellValue::Kind::Number, static_cast<std::uint32_t>(narrow), false};
    m_wideNumbers.push_back(number);
    return {CellValue::Kind::Number, static_cast<std::uint32_t>(m_wideNumbers.size() - 1), true};
}

CellStore::Content CellStore::FormulaContent(std::string_view formula, std::string_view cachedText) {
    // Never one kept earlier: the cached text must follow its formula.
    return {CellValue::Kind::Formula, m_texts.AppendPair(formula, cachedText), false,
            formula.size() + cachedText.size()};
}

void CellStore::Fill(const Area& area, const Content& content) {
    for (long row = area.row1; row <= area.row2; ++row)
        ForEachCellIn(row, area.col1, area.col2, [&](StoredCell& cell) { Put(cell, content); });
}

void CellStore::ClearAllButTopLeft(const Area& block) {
    const long lastRow = std::min(block.row2, LastRow());
    for (long row = block.row1; row <= lastRow; ++row) {
        Row& stored = m_rows[static_cast<std::size_t>(row - 1)];
        for (StoredCell& cell : std::span<StoredCell>{stored.Cells(m_pool), stored.count}) {
            if (cell.col < block.col1 || cell.col > block.col2) continue;
            if (row == block.row1 && cell.col == block.col1) continue;
            Put(cell, Content{});
        }
    }
}

std::uint64_t CellStore::Count() const {
    std::uint64_t count = 0;
    for (std::size_t row = 0; row < m_rows.size(); ++row) count += m_rows[row].count;
    return count;
}

std::uint64_t CellStore::TextBytesOf(const StoredCell& cell) const {
    const CellValue value = ValueOf(cell);
    return value.formula.size() + value.text.size();
}

}  // namespace sheetforge::xl
