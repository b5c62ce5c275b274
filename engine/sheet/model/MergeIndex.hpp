// The merged blocks of a sheet (canonical areas, never overlapping), in
// creation order. Blocks of one row (a sheet's bars, nearly all of them) are
// found through their indices in row order, four bytes a block; taller ones
// through chains of the blocks crossing each row.
#pragma once

#include <cstdint>
#include <vector>

#include "Area.hpp"

namespace sheetforge::xl {

// A merged block as kept: 12 bytes instead of an Area's 40, for the
// hundreds of thousands of bars a large sheet merges.
struct MergedBlock {
    std::uint32_t row1 = 1, row2 = 1;
    std::uint16_t col1 = 1, col2 = 1;

    static MergedBlock Of(const Area& block) {
        return {static_cast<std::uint32_t>(block.row1), static_cast<std::uint32_t>(block.row2),
                static_cast<std::uint16_t>(block.col1), static_cast<std::uint16_t>(block.col2)};
    }
    operator Area() const { return {Area::Kind::Cells, row1, col1, row2, col2}; }
};

class MergeIndex {
public:
    const std::vector<MergedBlock>& All() const { return m_merges; }
    const MergedBlock* At(long row, long col) const;
    // A canonical block overlapping none of the others.
    void Add(const Area& block);
    void RemoveOverlapping(const Area& area);

private:
    // Calls f(index into m_merges) for each block crossing a row of
    // [firstRow, lastRow], a tall block once per row it crosses there.
    template <class F>
    void ForEachCrossing(long firstRow, long lastRow, F&& f) const;
    std::size_t FirstOneRowFrom(long row) const;
    void Index(std::uint32_t index);
    void LinkToRows(std::uint32_t index);
    void Rebuild();

    std::vector<MergedBlock> m_merges;
    // The one-row blocks, ascending by row (in creation order within a row).
    std::vector<std::uint32_t> m_oneRow;
    mutable std::size_t m_lastFound = 0;  // where the last look-up ended in m_oneRow
    // The taller blocks crossing each row, as chains: m_chainHead[row - 1]
    // is 1 + the index in m_chain of the row's first link, 0 for none.
    struct Link {
        std::uint32_t merge;  // index into m_merges
        std::uint32_t next;   // 1 + index in m_chain; 0 ends the chain
    };
    std::vector<std::uint32_t> m_chainHead;
    std::vector<Link> m_chain;
};

}  // namespace sheetforge::xl
