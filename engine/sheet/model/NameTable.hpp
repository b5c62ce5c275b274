// The defined names of a sheet, found regardless of letter case.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Area.hpp"

namespace sheetforge::xl {

struct DefinedName {
    std::string name;
    Area refersTo;              // canonical; a whole row as the writer uses it
    std::string refersToSheet;  // the sheet of refersTo; "" for the name's own sheet
};

class NameTable {
public:
    const std::vector<DefinedName>& All() const { return m_names; }
    const DefinedName* Find(std::string_view name) const;  // case-insensitive
    // False, adding nothing, when the name exists already.
    bool Add(std::string_view name, const Area& refersTo, std::string_view refersToSheet = {});

private:
    std::vector<DefinedName> m_names;
    std::unordered_map<std::string, std::size_t> m_index;  // folded to upper case
};

}  // namespace sheetforge::xl
