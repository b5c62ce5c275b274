#include "ExportSurvey.hpp"

#include "XmlNode.hpp"

#include <algorithm>

namespace sheetforge {

ExportSurvey::ExportSurvey(const XmlDocument& doc) {
    const XmlNode rootNode = doc.DocumentElement();
    if (!rootNode) return;
    // Depth first without recursion: an export can be deep.
    pugi::xml_node node = XmlNodeAccess::Raw(rootNode);
    const pugi::xml_node top = node;
    while (node) {
        if (node.type() == pugi::node_element) {
            const std::string_view name = node.name();
            Count(m_elements, name, {});
            for (pugi::xml_attribute attribute : node.attributes()) Count(m_attributes, name, attribute.name());
            if (node != top) Count(m_parents, name, node.parent().name());
            if (pugi::xml_node child = node.first_child()) {
                node = child;
                continue;
            }
        }
        while (node != top && !node.next_sibling()) node = node.parent();
        if (node == top) break;
        node = node.next_sibling();
    }
}

void ExportSurvey::Count(Counts& counts, std::string_view first, std::string_view second) {
    m_key.assign(first);
    if (!second.empty()) m_key.append(1, '\0').append(second);
    const auto found = counts.find(std::string_view(m_key));
    if (found != counts.end())
        ++found->second;
    else
        counts.emplace(m_key, 1);
}

long ExportSurvey::CountOf(const Counts& counts, std::string_view first, std::string_view second) const {
    m_key.assign(first);
    if (!second.empty()) m_key.append(1, '\0').append(second);
    const auto found = counts.find(std::string_view(m_key));
    return found == counts.end() ? 0 : found->second;
}

long ExportSurvey::Elements(std::string_view element) const {
    return element.empty() ? 0 : CountOf(m_elements, element, {});
}

long ExportSurvey::WithAttribute(std::string_view element, std::string_view attribute) const {
    return element.empty() || attribute.empty() ? 0 : CountOf(m_attributes, element, attribute);
}

std::vector<std::string> ExportSurvey::AttributesOf(std::string_view element) const {
    std::vector<std::pair<long, std::string>> found;
    for (const auto& [key, count] : m_attributes) {
        const std::size_t nul = key.find('\0');
        if (std::string_view(key).substr(0, nul) == element) found.emplace_back(-count, key.substr(nul + 1));
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> names;
    for (auto& entry : found) names.push_back(std::move(entry.second));
    return names;
}

std::map<std::string, long> ExportSurvey::ElementCounts() const {
    return std::map<std::string, long>(m_elements.begin(), m_elements.end());
}

bool ExportSurvey::OccursUnder(std::string_view element, std::string_view parent) const {
    return CountOf(m_parents, element, parent) > 0;
}

}  // namespace sheetforge
