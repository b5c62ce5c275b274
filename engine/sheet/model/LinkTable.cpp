#include "LinkTable.hpp"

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

void LinkTable::Put(long row, long col, std::string_view address, std::string_view subAddress) {
    const Hyperlink link{row, col, Kept(address), Kept(subAddress)};
    const auto [it, added] = m_byCell.try_emplace(CellKey(row, col), m_links.size());
    if (added) {
        m_links.push_back(link);
    } else {
        m_links[it->second] = link;
    }
}

std::string_view LinkTable::Kept(std::string_view text) {
    if (text.empty()) return {};
    return m_texts.At(m_texts.Append(text));
}

}  // namespace sheetforge::xl
