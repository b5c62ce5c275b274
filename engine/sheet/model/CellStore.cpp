#include "CellStore.hpp"

#include <algorithm>

namespace sheetforge::xl {

CellStore::StoredCell& CellStore::Row::Insert(CellPool& pool, std::size_t at, StoredCell cell) {
    if (count == capacity) Reserve(pool, static_cast<std::size_t>(count) + 1);
    if (at < count) std::copy_backward(cells + at, cells + count, cells + count + 1);  // else the row grows at its end
    cells[at] = cell;
    ++count;
    return cells[at];
}

void CellStore::Row::Reserve(CellPool& pool, std::size_t needed) {
    if (needed <= capacity) return;
    const std::size_t grown = CellPool::CapacityFor(needed);
    StoredCell* larger = pool.Allocate(grown);
    std::copy(cells, cells + count, larger);
    pool.Release(cells, capacity);
    cells = larger;
    capacity = static_cast<std::uint16_t>(grown);
}

void CellStore::AddRowsUpTo(long row) { m_rows.resize(static_cast<std::size_t>(row)); }

std::span<const CellStore::StoredCell> CellStore::CellsOf(long row) const {
    if (row < 1 || row > LastRow()) return {};
    return m_rows[static_cast<std::size_t>(row - 1)].Cells();
}

CellStore::StoredCell& CellStore::StoredCellAt(long row, long col) {
    Row& stored = RowAt(row);
    const std::span<StoredCell> cells = stored.Cells();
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

std::string_view CellStore::NextText(std::size_t& at) const {
    std::size_t length = 0;
    for (unsigned shift = 0;; shift += 7) {
        const auto byte = static_cast<unsigned char>(m_texts[at++]);
        length |= static_cast<std::size_t>(byte & 0x7F) << shift;
        if (byte < 0x80) break;
    }
    const std::string_view text = std::string_view(m_texts).substr(at, length);
    at += length;
    return text;
}

CellValue CellStore::ValueOf(const StoredCell& cell) const {
    CellValue value;
    value.kind = cell.kind;
    if (cell.kind == CellValue::Kind::Number) value.number = static_cast<long>(cell.payload);
    if (cell.kind == CellValue::Kind::Text) value.text = TextAt(cell.payload);
    if (cell.kind == CellValue::Kind::Formula) {
        auto at = static_cast<std::size_t>(cell.payload);
        value.formula = NextText(at);
        value.text = NextText(at);
    }
    return value;
}

std::string_view CellStore::TextAt(std::int64_t offset) const {
    auto at = static_cast<std::size_t>(offset);
    return NextText(at);
}

std::int64_t CellStore::AddText(std::string_view text) {
    KeptText& kept =
        m_keptTexts[(reinterpret_cast<std::uintptr_t>(text.data()) >> 3 ^ text.size()) % m_keptTexts.size()];
    // The caller's memory may hold another text by now: the bytes decide.
    if (kept.from != nullptr && kept.from == text.data() && kept.size == text.size() && TextAt(kept.offset) == text)
        return kept.offset;
    kept = {text.data(), text.size(), AppendText(text)};
    return kept.offset;
}

std::int64_t CellStore::AppendText(std::string_view text) {
    const std::size_t offset = m_texts.size();
    if (text.size() < 0x80) {  // most texts: a length of one byte
        m_texts.push_back(static_cast<char>(text.size()));
        m_texts.append(text);
        return static_cast<std::int64_t>(offset);
    }
    // The length goes in front of the text, seven bits a byte, lowest first.
    char length[10];
    std::size_t bytes = 0;
    for (std::size_t rest = text.size();; rest >>= 7) {
        const auto low = static_cast<unsigned char>(rest & 0x7F);
        if (rest < 0x80) {
            length[bytes++] = static_cast<char>(low);
            break;
        }
        length[bytes++] = static_cast<char>(low | 0x80);
    }
    m_texts.append(length, bytes);
    m_texts.append(text);
    return static_cast<std::int64_t>(offset);
}

std::int64_t CellStore::AddFormula(std::string_view formula, std::string_view cachedText) {
    // Never one kept earlier: the cached text must follow its formula.
    const std::int64_t offset = AppendText(formula);
    AppendText(cachedText);
    return offset;
}

void CellStore::Fill(const Area& area, CellValue::Kind kind, std::int64_t payload) {
    for (long row = area.row1; row <= area.row2; ++row) {
        ForEachCellIn(row, area.col1, area.col2, [&](StoredCell& cell) {
            cell.kind = kind;
            cell.payload = payload;
        });
    }
}

void CellStore::ClearAllButTopLeft(const Area& block) {
    const long lastRow = std::min(block.row2, LastRow());
    for (long row = block.row1; row <= lastRow; ++row) {
        for (StoredCell& cell : m_rows[static_cast<std::size_t>(row - 1)].Cells()) {
            if (cell.col < block.col1 || cell.col > block.col2) continue;
            if (row == block.row1 && cell.col == block.col1) continue;
            cell.kind = CellValue::Kind::Empty;
            cell.payload = 0;
        }
    }
}

std::uint64_t CellStore::Count() const {
    std::uint64_t count = 0;
    for (const Row& row : m_rows) count += row.count;
    return count;
}

std::uint64_t CellStore::TextBytes() const {
    std::uint64_t bytes = 0;
    for (const Row& row : m_rows) {
        for (const StoredCell& cell : row.Cells()) {
            if (cell.kind == CellValue::Kind::Text) bytes += ValueOf(cell).text.size();
            if (cell.kind == CellValue::Kind::Formula) {
                const CellValue value = ValueOf(cell);
                bytes += value.formula.size() + value.text.size();
            }
        }
    }
    return bytes;
}

}  // namespace sheetforge::xl
