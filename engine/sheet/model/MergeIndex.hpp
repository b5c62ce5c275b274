// The merged blocks of a sheet (canonical areas, never overlapping), in
// creation order, with the blocks crossing each row chained for look-ups.
#pragma once

#include <cstdint>
#include <vector>

#include "Area.hpp"

namespace sheetforge::xl {

class MergeIndex {
public:
    const std::vector<Area>& All() const { return m_merges; }
    const Area* At(long row, long col) const;
    // A canonical block overlapping none of the others.
    void Add(const Area& block);
    void RemoveOverlapping(const Area& area);

private:
    // Calls f(index into m_merges) for each block crossing the row.
    template <class F>
    void ForEachCrossing(long row, F&& f) const;
    void LinkToRows(std::uint32_t index);
    void Rebuild();

    std::vector<Area> m_merges;
    // The blocks crossing each row, as chains: m_chainHead[row - 1] is
    // 1 + the index in m_chain of the row's first link, 0 for none.
    struct Link {
        std::uint32_t merge;  // index into m_merges
        std::uint32_t next;   // 1 + index in m_chain; 0 ends the chain
    };
    std::vector<std::uint32_t> m_chainHead;
    std::vector<Link> m_chain;
};

}  // namespace sheetforge::xl
