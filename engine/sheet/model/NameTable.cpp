#include "NameTable.hpp"

#include <algorithm>
#include <cctype>

namespace sheetforge::xl {
namespace {

char Folded(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// FNV-1a over the name folded to upper case: no folded copy is made.
std::uint64_t FoldedHash(std::string_view name) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (char c : name) hash = (hash ^ static_cast<unsigned char>(Folded(c))) * 0x100000001b3ULL;
    return hash;
}

bool SameFolded(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Folded(x) == Folded(y); });
}

}  // namespace

const DefinedName* NameTable::Find(std::string_view name) const { return FindHashed(name, FoldedHash(name)); }

const DefinedName* NameTable::FindHashed(std::string_view name, std::uint64_t hash) const {
    const auto [first, last] = m_index.equal_range(hash);
    for (auto it = first; it != last; ++it) {
        if (SameFolded(m_names[it->second].name, name)) return &m_names[it->second];
    }
    return nullptr;
}

bool NameTable::Add(std::string_view name, const Area& refersTo, std::string_view refersToSheet) {
    const std::uint64_t hash = FoldedHash(name);
    if (FindHashed(name, hash)) return false;
    m_index.emplace(hash, m_names.size());
    m_names.push_back({std::string(name), refersTo, std::string(refersToSheet)});
    return true;
}

}  // namespace sheetforge::xl
