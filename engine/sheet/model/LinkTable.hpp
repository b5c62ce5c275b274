// The hyperlinks of a sheet, at most one per cell, in the order first given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "HashIndex.hpp"
#include "TextArena.hpp"

namespace sheetforge::xl {

struct Hyperlink {
    long row = 1, col = 1;
    std::string_view address;     // a file path, exactly as given; "" for an internal link
    std::string_view subAddress;  // a defined name (internal link); "" for a file link
};

class LinkTable {
public:
    const std::vector<Hyperlink>& All() const { return m_links; }
    const Hyperlink* At(long row, long col) const;
    // Adds the link, or replaces the one of its cell (keeping its place);
    // the table keeps its own copy of both texts. False, changing nothing,
    // when the cell has no link and the table holds `limit` links already.
    bool Put(long row, long col, std::string_view address, std::string_view subAddress, std::size_t limit);

private:
    // The link's place in m_links; HashIndex::kNone when the cell has none.
    std::uint32_t PlaceOf(long row, long col) const;
    // The text as the table holds it: in its arena, whose chunks never move.
    std::string_view Kept(std::string_view text);

    std::vector<Hyperlink> m_links;
    HashIndex m_byCell;  // by the cell's row and column
    TextArena m_texts;
};

}  // namespace sheetforge::xl
