#include "NameTable.hpp"

#include <cctype>

namespace sheetforge::xl {
namespace {

std::string FoldName(std::string_view name) {
    std::string folded(name);
    for (char& c : folded) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return folded;
}

}  // namespace

const DefinedName* NameTable::Find(std::string_view name) const {
    const auto found = m_index.find(FoldName(name));
    return found == m_index.end() ? nullptr : &m_names[found->second];
}

bool NameTable::Add(std::string_view name, const Area& refersTo, std::string_view refersToSheet) {
    if (!m_index.try_emplace(FoldName(name), m_names.size()).second) return false;
    m_names.push_back({std::string(name), refersTo, std::string(refersToSheet)});
    return true;
}

}  // namespace sheetforge::xl
