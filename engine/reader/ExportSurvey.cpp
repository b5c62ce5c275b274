/*
 * Counts how often each element name occurs in a document, which attributes it carries and under
 * which parents it stands, and answers questions about these counts. The constructor walks the
 * parsed tree once, gathers the counts by element name and then moves them into three maps, which
 * the other queries read without needing the document again. In the maps for attributes and
 * parents both names form one key, so storing and looking up must build it alike. CarryingOf
 * stands apart: it uses no counts, walks the document itself and stops as soon as everything asked
 * for was found.
 */
#include "ExportSurvey.hpp"

#include "XmlNode.hpp"

#include <algorithm>
#include <cstring>

namespace sheetforge {

namespace {

// The counts of one element name while the document is walked. Elements of
// one name mostly carry their attributes in the same order and stand under
// few parent names, so each is matched without a look-up by key.
struct NameCounts {
    // Parents are told apart by the address of their name, not by its text, which works because
    // each name is stored once, as a key of the map that holds these counts.
    long elements = 0;
    std::vector<std::pair<std::string, long>> attributes;
    std::vector<std::pair<const std::string*, long>> parents;
    std::size_t nextAttribute = 0;  // where the next attribute is likely to stand

    // The search begins behind the last match and wraps round. With a, b and c known and c just
    // counted, the next element's a is tried at 3 % 3 = 0 and found at once; if that element lacks
    // b, c is found at the second try. A new name goes to the end of the list.
    void CountAttribute(const char* name) {
        for (std::size_t tried = 0; tried < attributes.size(); ++tried) {
            const std::size_t at = (nextAttribute + tried) % attributes.size();
            if (std::strcmp(attributes[at].first.c_str(), name) == 0) {
                ++attributes[at].second;
                nextAttribute = at + 1;
                return;
            }
        }
        attributes.emplace_back(name, 1);
        nextAttribute = attributes.size();
    }

    void CountParent(const std::string* parent) {
        for (auto& [name, count] : parents)
            if (name == parent) {
                ++count;
                return;
            }
        parents.emplace_back(parent, 1);
    }
};

}  // namespace

ExportSurvey::ExportSurvey(const XmlDocument& doc) {
    const XmlNode rootNode = doc.DocumentElement();
    // Without a document element the maps stay empty and every count is answered with 0.
    if (!rootNode) return;
    std::unordered_map<std::string, NameCounts, TextHash, std::equal_to<>> byName;
    const auto countsOf = [&](std::string_view name) -> std::pair<const std::string*, NameCounts*> {
        auto found = byName.find(name);
        if (found == byName.end()) found = byName.emplace(std::string(name), NameCounts{}).first;
        // These pointers outlive later insertions: an unordered_map may rehash, but its entries do
        // not move. Both open and the parent lists rely on that.
        return {&found->first, &found->second};
    };
    // Depth first without recursion: an export can be deep. open holds the
    // names of the elements the walk is inside.
    std::vector<const std::string*> open;
    pugi::xml_node node = XmlNodeAccess::Raw(rootNode);
    const pugi::xml_node top = node;
    while (node) {
        if (node.type() == pugi::node_element) {
            const auto [name, counts] = countsOf(node.name());
            ++counts->elements;
            for (pugi::xml_attribute attribute = node.first_attribute(); attribute;
                 attribute = attribute.next_attribute())
                counts->CountAttribute(attribute.name());
            if (!open.empty()) counts->CountParent(open.back());
            if (pugi::xml_node child = node.first_child()) {
                // A name is pushed just when the walk goes down and popped when it climbs, so
                // open.back() is always the parent of the current node. Leaving out either step
                // would credit elements to the wrong parent.
                open.push_back(name);
                node = child;
                continue;
            }
        }
        while (node != top && !node.next_sibling()) {
            node = node.parent();
            open.pop_back();
        }
        // The walk ends at the document element, before its siblings, so comments behind it are
        // not visited.
        if (node == top) break;
        node = node.next_sibling();
    }

    for (const auto& [name, counts] : byName) {
        Count(m_elements, name, {}, counts.elements);
        for (const auto& [attribute, count] : counts.attributes) Count(m_attributes, name, attribute, count);
        for (const auto& [parent, count] : counts.parents) Count(m_parents, name, *parent, count);
    }
}

// A NUL separates the two names, and no XML name can contain one: "ab" with "c" and "a" with "bc"
// give different keys. An empty second name leaves the key as the first name alone.
void ExportSurvey::Count(Counts& counts, std::string_view first, std::string_view second, long number) {
    m_key.assign(first);
    if (!second.empty()) m_key.append(1, '\0').append(second);
    counts[m_key] += number;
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

// The part before the NUL is compared as a whole, so "part" does not pick up "partlist". Counts
// are stored negated to sort the most frequent first and equal ones by name: c with 9, b and a
// with 5 each come out as c, a, b.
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

// This asks about the direct parent, not about ancestors further up.
bool ExportSurvey::OccursUnder(std::string_view element, std::string_view parent) const {
    return CountOf(m_parents, element, parent) > 0;
}

std::vector<ExportSurvey::Carrying> ExportSurvey::CarryingOf(const XmlDocument& doc, std::span<const Carrier> asked) {
    std::vector<Carrying> found(asked.size(), Carrying::NoElement);
    // open counts the questions not yet answered with Carried. The walk can end early at 0, while
    // a NotCarried may still change at a later element and so needs the whole document.
    std::size_t open = asked.size();
    const auto note = [&](pugi::xml_node element) {
        const char* name = element.name();
        for (std::size_t i = 0; i < asked.size(); ++i) {
            if (found[i] == Carrying::Carried || !IsNamed(name, asked[i].element)) continue;
            // One element without the attribute does not settle the matter; a later one that has
            // it raises the answer to Carried, which is never taken back.
            found[i] = Carrying::NotCarried;
            for (pugi::xml_attribute attribute = element.first_attribute(); attribute;
                 attribute = attribute.next_attribute())
                if (IsNamed(attribute.name(), asked[i].attribute)) {
                    found[i] = Carrying::Carried;
                    --open;
                    break;
                }
        }
    };
    const XmlNode rootNode = doc.DocumentElement();
    if (!rootNode) return found;
    // Depth first without recursion, as the survey walks.
    const pugi::xml_node top = XmlNodeAccess::Raw(rootNode);
    pugi::xml_node node = top;
    while (node && open > 0) {
        if (node.type() == pugi::node_element) {
            note(node);
            if (pugi::xml_node child = node.first_child()) {
                node = child;
                continue;
            }
        }
        while (node != top && !node.next_sibling()) node = node.parent();
        if (node == top) break;
        node = node.next_sibling();
    }
    return found;
}

}  // namespace sheetforge
