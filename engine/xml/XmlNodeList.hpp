// A list of nodes in document order, as a selection or a child list yields it.
#pragma once

#include "XmlNode.hpp"

#include <cstddef>
#include <vector>

namespace sheetforge {

class XmlNodeList {
public:
    XmlNodeList() = default;
    explicit XmlNodeList(std::vector<XmlNode> nodes) : m_nodes(std::move(nodes)) {}

    long Length() const { return static_cast<long>(m_nodes.size()); }
    // Item by 0-based index; nothing past the end (or below 0).
    XmlNode Item(long index) const {
        return index >= 0 && index < Length() ? m_nodes[static_cast<std::size_t>(index)] : XmlNode();
    }

    auto begin() const { return m_nodes.begin(); }
    auto end() const { return m_nodes.end(); }

private:
    std::vector<XmlNode> m_nodes;
};

}  // namespace sheetforge
