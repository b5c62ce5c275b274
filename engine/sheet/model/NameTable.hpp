// The defined names of a sheet, found regardless of letter case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Area.hpp"
#include "HashIndex.hpp"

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
    const DefinedName* FindHashed(std::string_view name, std::uint64_t hash) const;

    std::vector<DefinedName> m_names;
    // By the hash of the name folded to upper case; names of one hash are
    // told apart by their letters.
    HashIndex m_index;
};

}  // namespace sheetforge::xl
