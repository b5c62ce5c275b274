#include "StyleTable.hpp"

namespace sheetforge::xl {

StyleId StyleTable::Id(const CellFormat& format) {
    for (const Recent& recent : m_recent) {
        if (recent.id && recent.format == format) return recent.id;
    }
    if (format.IsDefault()) return 0;
    const auto [it, added] = m_ids.try_emplace(format, static_cast<StyleId>(m_formats.size() + 1));
    if (added) m_formats.push_back(format);
    m_recent[m_nextRecent] = {format, it->second};
    m_nextRecent = (m_nextRecent + 1) % m_recent.size();
    return it->second;
}

}  // namespace sheetforge::xl
