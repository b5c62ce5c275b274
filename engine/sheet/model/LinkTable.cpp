#include "LinkTable.hpp"

#include <utility>

namespace sheetforge::xl {
namespace {

std::uint64_t CellKey(long row, long col) {
    return (static_cast<std::uint64_t>(row) << 16) | static_cast<std::uint64_t>(col);
}

}  // namespace

const Hyperlink* LinkTable::At(long row, long col) const {
    const auto found = m_byCell.find(CellKey(row, col));
    return found == m_byCell.end() ? nullptr : &m_links[found->second];
}

void LinkTable::Put(Hyperlink link) {
    const auto [it, added] = m_byCell.try_emplace(CellKey(link.row, link.col), m_links.size());
    if (added) {
        m_links.push_back(std::move(link));
    } else {
        m_links[it->second] = std::move(link);
    }
}

}  // namespace sheetforge::xl
