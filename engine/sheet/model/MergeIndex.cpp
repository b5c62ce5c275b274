/*
 * Keeps a sheet's merged blocks and finds those that touch a given row or area. Add stores a block
 * and Index files it by height: one-row blocks in the sorted m_oneRow, taller ones in chains per
 * row. At and RemoveOverlapping read both through ForEachCrossing. Both structures hold positions
 * in m_merges, so erasing a block must be followed by Rebuild. Look-ups move the m_lastFound hint
 * although they are const, so threads cannot share them without a lock.
 */
#include "MergeIndex.hpp"

#include <algorithm>

namespace sheetforge::xl {
namespace {

bool Overlaps(const MergedBlock& a, const Area& b) {
    return a.row1 <= b.row2 && b.row1 <= a.row2 && a.col1 <= b.col2 && b.col1 <= a.col2;
}

}  // namespace

// The first one-row block at or below the row. Rows are looked up top
// down: the search starts where the last one ended and gallops from there.
std::size_t MergeIndex::FirstOneRowFrom(long row) const {
    const std::size_t count = m_oneRow.size();
    const auto rowAt = [this](std::size_t at) { return m_merges[m_oneRow[at]].row1; };
    // The hint is usable if the entry before it still stands above the wanted row; as m_oneRow is
    // sorted, so do the earlier ones. Otherwise the search restarts at 0.
    std::size_t low = m_lastFound <= count && (m_lastFound == 0 || rowAt(m_lastFound - 1) < row) ? m_lastFound : 0;
    std::size_t step = 1;
    std::size_t high = low;
    while (high < count && rowAt(high) < row) {
        // With blocks on rows 1 to 20, row 9 wanted and a hint of 0, high goes 0, 2, 5, 10; the
        // block on row 11 stops it, and the binary search over places 6 to 9 lands on 8.
        low = high + 1;
        high = low + step;
        step *= 2;
    }
    high = std::min(high, count);
    const auto first = std::lower_bound(
        m_oneRow.begin() + static_cast<std::ptrdiff_t>(low), m_oneRow.begin() + static_cast<std::ptrdiff_t>(high), row,
        [this](std::uint32_t index, long wanted) { return m_merges[index].row1 < wanted; });
    m_lastFound = static_cast<std::size_t>(first - m_oneRow.begin());
    return m_lastFound;
}

template <class F>
void MergeIndex::ForEachCrossing(long firstRow, long lastRow, F&& f) const {
    for (std::size_t at = FirstOneRowFrom(firstRow); at < m_oneRow.size() && m_merges[m_oneRow[at]].row1 <= lastRow;
         ++at) {
        f(m_oneRow[at]);
    }
    const long last = std::min(lastRow, static_cast<long>(m_chainHead.size()));
    for (long row = std::max(1L, firstRow); row <= last; ++row) {
        for (std::uint32_t link = m_chainHead[static_cast<std::size_t>(row - 1)]; link != 0;
             link = m_chain[link - 1].next) {
            f(m_chain[link - 1].merge);
        }
    }
}

const MergedBlock* MergeIndex::At(long row, long col) const {
    const MergedBlock* found = nullptr;
    ForEachCrossing(row, row, [&](std::uint32_t index) {
        const MergedBlock& merge = m_merges[index];
        if (col >= merge.col1 && col <= merge.col2) found = &merge;
    });
    return found;
}

void MergeIndex::Add(const Area& block) {
    const auto index = static_cast<std::uint32_t>(m_merges.size());
    m_merges.push_back(MergedBlock::Of(block));
    Index(index);
}

void MergeIndex::RemoveOverlapping(const Area& area) {
    if (m_merges.empty()) return;
    std::vector<std::uint32_t> overlapping;
    auto collect = [&](std::uint32_t i) {
        if (Overlaps(m_merges[i], area)) overlapping.push_back(i);
    };
    const long long rowsCovered = static_cast<long long>(area.row2) - area.row1 + 1;
    // An area with more rows than the index has entries is checked against each block directly:
    // with 5 entries, 1,048,576 rows take the scan, 2 rows the walk.
    if (rowsCovered > static_cast<long long>(m_chain.size() + m_oneRow.size())) {
        for (std::uint32_t i = 0; i < m_merges.size(); ++i) collect(i);
    } else {
        ForEachCrossing(area.row1, area.row2, collect);
    }
    if (overlapping.empty()) return;
    // A tall block is collected once per row it crosses, so duplicates go first; erasing from the
    // highest index down keeps the lower ones right.
    std::sort(overlapping.begin(), overlapping.end());
    overlapping.erase(std::unique(overlapping.begin(), overlapping.end()), overlapping.end());
    for (auto it = overlapping.rbegin(); it != overlapping.rend(); ++it) m_merges.erase(m_merges.begin() + *it);
    Rebuild();
}

// Blocks come row after row: a one-row block joins the end of the index,
// unless it stands above the last one.
void MergeIndex::Index(std::uint32_t index) {
    const MergedBlock& merge = m_merges[index];
    if (merge.row1 != merge.row2) {
        LinkToRows(index);
        return;
    }
    auto at = m_oneRow.end();
    if (!m_oneRow.empty() && m_merges[m_oneRow.back()].row1 > merge.row1) {
        // upper_bound puts the block behind those of its own row: among rows 3, 5, 9 a new 5 goes
        // to place 2.
        at = std::upper_bound(m_oneRow.begin(), m_oneRow.end(), merge.row1,
                              [this](long row, std::uint32_t other) { return row < m_merges[other].row1; });
    }
    m_oneRow.insert(at, index);
}

void MergeIndex::LinkToRows(std::uint32_t index) {
    const MergedBlock& merge = m_merges[index];
    if (m_chainHead.size() < static_cast<std::size_t>(merge.row2)) {
        m_chainHead.resize(static_cast<std::size_t>(merge.row2), 0);
    }
    for (long row = merge.row1; row <= merge.row2; ++row) {
        std::uint32_t& head = m_chainHead[static_cast<std::size_t>(row - 1)];
        // The new link points to the row's old head, then becomes the head itself; size() after
        // the push is its index plus one.
        m_chain.push_back({index, head});
        head = static_cast<std::uint32_t>(m_chain.size());
    }
}

void MergeIndex::Rebuild() {
    m_lastFound = 0;
    m_oneRow.clear();
    m_chainHead.clear();
    m_chain.clear();
    for (std::uint32_t i = 0; i < m_merges.size(); ++i) Index(i);
}

}  // namespace sheetforge::xl
