#include "MergeIndex.hpp"

#include <algorithm>

namespace sheetforge::xl {
namespace {

bool Overlaps(const Area& a, const Area& b) {
    return a.row1 <= b.row2 && b.row1 <= a.row2 && a.col1 <= b.col2 && b.col1 <= a.col2;
}

}  // namespace

template <class F>
void MergeIndex::ForEachCrossing(long row, F&& f) const {
    if (row < 1 || static_cast<std::size_t>(row) > m_chainHead.size()) return;
    for (std::uint32_t link = m_chainHead[static_cast<std::size_t>(row - 1)]; link != 0;
         link = m_chain[link - 1].next) {
        f(m_chain[link - 1].merge);
    }
}

const Area* MergeIndex::At(long row, long col) const {
    const Area* found = nullptr;
    ForEachCrossing(row, [&](std::uint32_t index) {
        const Area& merge = m_merges[index];
        if (col >= merge.col1 && col <= merge.col2) found = &merge;
    });
    return found;
}

void MergeIndex::Add(const Area& block) {
    const auto index = static_cast<std::uint32_t>(m_merges.size());
    m_merges.push_back(block);
    LinkToRows(index);
}

void MergeIndex::RemoveOverlapping(const Area& area) {
    if (m_merges.empty()) return;
    std::vector<std::uint32_t> overlapping;
    auto collect = [&](std::uint32_t i) {
        if (Overlaps(m_merges[i], area)) overlapping.push_back(i);
    };
    const long long rowsCovered = static_cast<long long>(area.row2) - area.row1 + 1;
    if (rowsCovered > static_cast<long long>(m_chain.size())) {
        for (std::uint32_t i = 0; i < m_merges.size(); ++i) collect(i);
    } else {
        for (long row = area.row1; row <= area.row2; ++row) ForEachCrossing(row, collect);
    }
    if (overlapping.empty()) return;
    std::sort(overlapping.begin(), overlapping.end());
    overlapping.erase(std::unique(overlapping.begin(), overlapping.end()), overlapping.end());
    for (auto it = overlapping.rbegin(); it != overlapping.rend(); ++it) m_merges.erase(m_merges.begin() + *it);
    Rebuild();
}

void MergeIndex::LinkToRows(std::uint32_t index) {
    const Area& merge = m_merges[index];
    if (m_chainHead.size() < static_cast<std::size_t>(merge.row2)) {
        m_chainHead.resize(static_cast<std::size_t>(merge.row2), 0);
    }
    for (long row = merge.row1; row <= merge.row2; ++row) {
        std::uint32_t& head = m_chainHead[static_cast<std::size_t>(row - 1)];
        m_chain.push_back({index, head});
        head = static_cast<std::uint32_t>(m_chain.size());
    }
}

void MergeIndex::Rebuild() {
    m_chainHead.clear();
    m_chain.clear();
    for (std::uint32_t i = 0; i < m_merges.size(); ++i) LinkToRows(i);
}

}  // namespace sheetforge::xl
