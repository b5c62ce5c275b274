// What an export holds, counted by name: how many elements of each name, how
// many of them carry each attribute, and under which parent names each name
// occurs. One walk over the document, for the check's report and for the
// warnings of a run that most likely read the wrong thing (which first ask
// CarryingOf, a walk that mostly ends at the first objects).
//
//     ExportSurvey survey(doc);
//     if (survey.Elements("Part") > 0 && survey.WithAttribute("Part", "Number") == 0) ...
#pragma once

#include "XmlDocument.hpp"

#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace sheetforge {

class ExportSurvey {
public:
    ExportSurvey() = default;
    explicit ExportSurvey(const XmlDocument& doc);

    long Elements(std::string_view element) const;
    // Elements named element that carry the attribute.
    long WithAttribute(std::string_view element, std::string_view attribute) const;
    // The attribute names found on elements named element, most frequent first.
    std::vector<std::string> AttributesOf(std::string_view element) const;
    // Every element name with its count, by name.
    std::map<std::string, long> ElementCounts() const;
    // True when an element named element occurs as a child of one named parent.
    bool OccursUnder(std::string_view element, std::string_view parent) const;

    // Whether some element named element carries attribute, for each pair
    // asked. The walk ends as soon as every pair is carried, so an export
    // that carries them early is not walked whole.
    struct Carrier {
        std::string_view element;
        std::string_view attribute;
    };
    enum class Carrying { Carried, NoElement, NotCarried };
    static std::vector<Carrying> CarryingOf(const XmlDocument& doc, std::span<const Carrier> asked);

private:
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    using Counts = std::unordered_map<std::string, long, TextHash, std::equal_to<>>;
    // Adds number under the key of first and second (first alone when second is "").
    void Count(Counts& counts, std::string_view first, std::string_view second, long number);
    long CountOf(const Counts& counts, std::string_view first, std::string_view second) const;

    Counts m_elements;    // name
    Counts m_attributes;  // element NUL attribute
    Counts m_parents;     // element NUL parent
    mutable std::string m_key;
};

}  // namespace sheetforge
