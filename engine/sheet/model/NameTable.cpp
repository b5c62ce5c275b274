#include "NameTable.hpp"

#include <algorithm>

namespace sheetforge::xl {
namespace {

// Letters a-z as A-Z, every other byte as it is (what toupper does in the
// "C" locale, without a call per byte).
char Folded(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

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
    const std::uint32_t place =
        m_index.Find(hash, [&](std::uint32_t at) { return SameFolded(m_names[at].name, name); });
    return place == HashIndex::kNone ? nullptr : &m_names[place];
}

bool NameTable::Add(std::string_view name, const Area& refersTo, std::string_view refersToSheet) {
    const std::uint64_t hash = FoldedHash(name);
    if (FindHashed(name, hash)) return false;
    m_names.push_back({std::string(name), refersTo, std::string(refersToSheet)});
    try {
        m_index.Insert(hash, static_cast<std::uint32_t>(m_names.size() - 1));
    } catch (...) {
        m_names.pop_back();
        throw;
    }
    return true;
}

}  // namespace sheetforge::xl
