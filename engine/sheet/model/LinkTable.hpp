// The hyperlinks of a sheet, at most one per cell, in the order first given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace sheetforge::xl {

struct Hyperlink {
    long row = 1, col = 1;
    std::string address;     // a file path, exactly as given; "" for an internal link
    std::string subAddress;  // a defined name (internal link); "" for a file link
};

class LinkTable {
public:
    const std::vector<Hyperlink>& All() const { return m_links; }
    const Hyperlink* At(long row, long col) const;
    // Adds the link, or replaces the one of its cell (keeping its place).
    void Put(Hyperlink link);

private:
    std::vector<Hyperlink> m_links;
    std::unordered_map<std::uint64_t, std::size_t> m_byCell;
};

}  // namespace sheetforge::xl
