// The engine's view of an XML node: the few DOM operations its readers use,
// over pugixml. A default-constructed node is "nothing".
//
// Values from data or callers never enter a query's text: they are passed as
// XPath variables ($name). Each distinct query text is compiled once per
// thread and reused.
#pragma once

#include <pugixml.hpp>

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace sheetforge {

class XmlNodeList;

// One XPath variable: $name bound to a text or a number.
struct XPathVar {
    std::string_view name;
    std::variant<std::string_view, double> value;
};
using XPathVars = std::initializer_list<XPathVar>;

class XmlNode {
public:
    XmlNode() = default;
    explicit XmlNode(pugi::xml_node node) : m_node(node) {}
    XmlNode(pugi::xml_attribute attribute, pugi::xml_node owner) : m_node(owner), m_attribute(attribute) {}

    bool IsNothing() const { return !m_node && !m_attribute; }
    explicit operator bool() const { return !IsNothing(); }
    bool IsElement() const;
    // True for an attribute selected by a query (its Text() is the value).
    bool IsAttribute() const { return static_cast<bool>(m_attribute); }

    // Element or attribute name; "#text", "#comment", "#cdata-section",
    // "#processing-instruction" for the other kinds. Raises 424 on nothing.
    std::string_view NodeName() const;
    XmlNode ParentNode() const;
    XmlNode FirstChild() const;
    XmlNode NextSibling() const;
    bool HasChildNodes() const;
    XmlNodeList ChildNodes() const;

    // Concatenated text of the node and its descendants.
    std::string Text() const;

    // First match in document order, or nothing. An invalid query raises 5.
    XmlNode SelectSingleNode(std::string_view query, XPathVars vars = {}) const;
    // All matches in document order; an empty list, never nothing.
    XmlNodeList SelectNodes(std::string_view query, XPathVars vars = {}) const;

    // The attribute's value, or nullopt when absent. Raises 424 on nothing
    // and 438 on a node that is not an element.
    std::optional<std::string_view> GetAttribute(std::string_view name) const;
    // The attribute as a node (named item of the attribute map), or nothing
    // when absent. Raises as GetAttribute.
    XmlNode GetAttributeNode(std::string_view name) const;

    // Child elements named `name`, in document order, without a query.
    template <class F>
    void ForEachChildElement(std::string_view name, F&& visit) const;

    // Where the node begins in the text it was parsed from (bytes), -1 when
    // that is not known; to tell how far a walk has got.
    long long SourceOffset() const { return m_node.offset_debug(); }

    pugi::xml_node Raw() const { return m_node; }

    friend bool operator==(const XmlNode& a, const XmlNode& b) {
        return a.m_node == b.m_node && a.m_attribute == b.m_attribute;
    }

private:
    void RequireNode() const;

    pugi::xml_node m_node;
    pugi::xml_attribute m_attribute;  // set when the node is an attribute
};

template <class F>
void XmlNode::ForEachChildElement(std::string_view name, F&& visit) const {
    RequireNode();
    if (m_attribute) return;
    for (pugi::xml_node child = m_node.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element && name == child.name()) visit(XmlNode(child));
}

}  // namespace sheetforge
