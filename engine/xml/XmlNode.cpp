/*
 * Wraps pugixml nodes and attributes in one handle type for walking a tree, reading names and
 * text, and running XPath queries. An attribute handle also carries its owner element, so most
 * methods test for an attribute before they touch the node. Navigation, text and query methods
 * first call RequireNode, which raises an error on an empty handle, whereas a search without a
 * match returns an empty handle. Results go back through XmlNodeAccess::Of, so they can be used
 * for further steps.
 */
#include "XmlNode.hpp"

#include "RuntimeError.hpp"
#include "XmlNodeList.hpp"
#include "XmlQueryCache.hpp"

#include <string>
#include <vector>

namespace sheetforge {
namespace {

// The attribute is tested first because node() is empty for an attribute result; parent() then
// supplies its owner element.
XmlNode FromXPath(const pugi::xpath_node& found) {
    if (found.attribute()) return XmlNodeAccess::Of(found.attribute(), found.parent());
    return XmlNodeAccess::Of(found.node());
}

bool IsText(pugi::xml_node node) { return node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata; }

// Text of an element: its text and CDATA descendants in document order
// (comments and processing instructions are not text).
std::string DescendantText(pugi::xml_node node) {
    pugi::xml_node first = node.first_child();
    // The common case of a single text child needs no walk.
    if (first && IsText(first) && !first.next_sibling()) return first.value();
    std::string text;
    // Walks depth first without recursion, so deep nesting cannot exhaust the stack. For
    // <a>x<b>y</b>z</a> it collects "x", "y" and "z". The climb stops at the starting element,
    // which ends the loop before its own siblings are reached.
    for (pugi::xml_node cur = first; cur && cur != node;) {
        if (IsText(cur)) text += cur.value();
        if (cur.first_child()) {
            cur = cur.first_child();
            continue;
        }
        while (cur != node && !cur.next_sibling()) cur = cur.parent();
        if (cur != node) cur = cur.next_sibling();
    }
    return text;
}

// Never returns, which is why the catch blocks that call it need no return value.
[[noreturn]] void RaiseXPathFailure(std::string_view query, const pugi::xpath_exception& e) {
    automation::Raise(automation::kInvalidProcedureCall,
                      "invalid XPath query '" + std::string(query) + "': " + e.what());
}

}  // namespace

void XmlNode::RequireNode() const {
    if (IsNothing()) automation::Raise(automation::kObjectRequired, "the XML node is nothing");
}

// Without the attribute test, an attribute would pass for an element, since Node() is then its
// owner.
bool XmlNode::IsElement() const { return !m_attribute && Node().type() == pugi::node_element; }

std::string_view XmlNode::NodeName() const {
    RequireNode();
    if (m_attribute) return Attribute().name();
    switch (Node().type()) {
    case pugi::node_element: return Node().name();
    case pugi::node_pcdata: return "#text";
    case pugi::node_cdata: return "#cdata-section";
    case pugi::node_comment: return "#comment";
    case pugi::node_pi: return "#processing-instruction";
    case pugi::node_document: return "#document";
    default: return "#other";
    }
}

// An attribute reports no parent, children or siblings here, although its handle knows the owner
// element.
XmlNode XmlNode::ParentNode() const {
    RequireNode();
    return m_attribute ? XmlNode() : XmlNodeAccess::Of(Node().parent());
}

XmlNode XmlNode::FirstChild() const {
    RequireNode();
    return m_attribute ? XmlNode() : XmlNodeAccess::Of(Node().first_child());
}

XmlNode XmlNode::NextSibling() const {
    RequireNode();
    return m_attribute ? XmlNode() : XmlNodeAccess::Of(Node().next_sibling());
}

bool XmlNode::HasChildNodes() const {
    RequireNode();
    return !m_attribute && Node().first_child();
}

// The handles are collected up front, so the list does not follow later changes to the tree. An
// attribute gives an empty list.
XmlNodeList XmlNode::ChildNodes() const {
    RequireNode();
    std::vector<XmlNode> children;
    if (!m_attribute)
        for (pugi::xml_node child = Node().first_child(); child; child = child.next_sibling())
            children.push_back(XmlNodeAccess::Of(child));
    return XmlNodeList(std::move(children));
}

namespace {

// The given node itself may be the match, so NextSiblingElement passes the following sibling to
// avoid finding itself again. Without a match the result is an empty node.
pugi::xml_node NextElementNamed(pugi::xml_node node, std::string_view name) {
    while (IsSome(node) && !(node.type() == pugi::node_element && IsNamed(node.name(), name)))
        node = node.next_sibling();
    return node;
}

}  // namespace

// For an attribute this is the offset of its owner element.
long long XmlNode::SourceOffset() const { return Node().offset_debug(); }

XmlNode XmlNode::FirstChildElement(std::string_view name) const {
    RequireNode();
    if (m_attribute) return XmlNode();
    return XmlNodeAccess::Of(NextElementNamed(Node().first_child(), name));
}

XmlNode XmlNode::NextSiblingElement(std::string_view name) const {
    RequireNode();
    if (m_attribute) return XmlNode();
    return XmlNodeAccess::Of(NextElementNamed(Node().next_sibling(), name));
}

// Elements and the document join the text below them; a text, comment or other node gives just its
// own value.
std::string XmlNode::Text() const {
    RequireNode();
    if (m_attribute) return Attribute().value();
    switch (Node().type()) {
    case pugi::node_element:
    case pugi::node_document: return DescendantText(Node());
    default: return Node().value();
    }
}

XmlNode XmlNode::SelectSingleNode(std::string_view query, XPathVars vars) const {
    RequireNode();
    const pugi::xpath_query& compiled = CompiledQuery(query, vars);
    // The owner element goes along with an attribute so that a query such as ".." can leave it.
    pugi::xpath_node context = m_attribute ? pugi::xpath_node(Attribute(), Node()) : pugi::xpath_node(Node());
    try {
        return FromXPath(compiled.evaluate_node(context));
    } catch (const pugi::xpath_exception& e) {
        RaiseXPathFailure(query, e);
    }
}

XmlNodeList XmlNode::SelectNodes(std::string_view query, XPathVars vars) const {
    RequireNode();
    const pugi::xpath_query& compiled = CompiledQuery(query, vars);
    pugi::xpath_node context = m_attribute ? pugi::xpath_node(Attribute(), Node()) : pugi::xpath_node(Node());
    pugi::xpath_node_set found;
    try {
        found = compiled.evaluate_node_set(context);
    } catch (const pugi::xpath_exception& e) {
        RaiseXPathFailure(query, e);
    }
    // pugixml does not promise document order for an evaluated set, so it is sorted before the
    // handles are copied out.
    found.sort();
    std::vector<XmlNode> nodes;
    nodes.reserve(found.size());
    for (const pugi::xpath_node& node : found) nodes.push_back(FromXPath(node));
    return XmlNodeList(std::move(nodes));
}

// A missing attribute gives an empty handle, but asking a node that is no element raises an error.
XmlNode XmlNode::GetAttributeNode(std::string_view name) const {
    RequireNode();
    if (!IsElement()) automation::Raise(automation::kNotSupported, "attributes of a node that is not an element");
    for (pugi::xml_attribute attribute = Node().first_attribute(); IsSome(attribute);
         attribute = attribute.next_attribute())
        if (IsNamed(attribute.name(), name)) return XmlNodeAccess::Of(attribute, Node());
    return XmlNode();
}

// An absent attribute gives nullopt, a present but empty one an empty view. The view points into
// the document's memory and must not outlive it.
std::optional<std::string_view> XmlNode::GetAttribute(std::string_view name) const {
    XmlNode attribute = GetAttributeNode(name);
    if (!attribute) return std::nullopt;
    return std::string_view(attribute.Attribute().value());
}

}  // namespace sheetforge
