#include "LinkTable.hpp"

namespace sheetforge::xl {
namespace {

std::uint64_t CellKey(long row, long col) {
    return (static_cast<std::uint64_t>(row) << 16) | static_cast<std::uint64_t>(col);
}

}  // namespace

// The index keeps only a digest of a cell's key, which cells far apart may
// share (row 65,537 column 2 and row 1 column 3): the link's own cell decides.
std::uint32_t LinkTable::PlaceOf(long row, long col) const {
    return m_byCell.Find(CellKey(row, col),
                         [&](std::uint32_t at) { return m_links[at].row == row && m_links[at].col == col; });
}

const Hyperlink* LinkTable::At(long row, long col) const {
    const std::uint32_t place = PlaceOf(row, col);
    return place == HashIndex::kNone ? nullptr : &m_links[place];
}

bool LinkTable::Put(long row, long col, std::string_view address, std::string_view subAddress, std::size_t limit) {
    const std::uint32_t place = PlaceOf(row, col);
    if (place == HashIndex::kNone && m_links.size() >= limit) return false;
    const Hyperlink link{row, col, Kept(address), Kept(subAddress)};
    if (place != HashIndex::kNone) {
        m_links[place] = link;
        return true;
    }
    m_links.push_back(link);
    try {
        m_byCell.Insert(CellKey(row, col), static_cast<std::uint32_t>(m_links.size() - 1));
    } catch (...) {
        m_links.pop_back();
        throw;
    }
    return true;
}

std::string_view LinkTable::Kept(std::string_view text) {
    if (text.empty()) return {};
    return m_texts.At(m_texts.Append(text));
}

}  // namespace sheetforge::xl
