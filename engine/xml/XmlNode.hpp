// The engine's side of XmlNode and XmlNodeList (public in sheetforge.hpp):
// nodes made from pugixml's parsed tree and taken back to it. Only the XML
// layer and the readers' hot paths need this; callers outside the engine use
// the public members alone.
//
// Values from data or callers never enter a query's text: they are passed as
// XPath variables ($name). Each distinct query text is compiled once per
// thread and reused.
#pragma once

#include "sheetforge.hpp"

#include <pugixml.hpp>

#include <bit>
#include <cstring>
#include <string_view>

namespace sheetforge {

// pugixml's handles are one pointer each, and their constructors and
// internal_object() are calls into the library: the readers convert on every
// step of every walk, so the conversion is a plain copy of that pointer.
static_assert(sizeof(pugi::xml_node) == sizeof(pugi::xml_node_struct*));
static_assert(sizeof(pugi::xml_attribute) == sizeof(pugi::xml_attribute_struct*));

inline pugi::xml_node XmlNode::Node() const { return std::bit_cast<pugi::xml_node>(m_node); }
inline pugi::xml_attribute XmlNode::Attribute() const { return std::bit_cast<pugi::xml_attribute>(m_attribute); }

struct XmlNodeAccess {
    static XmlNode Of(pugi::xml_node node) { return XmlNode(std::bit_cast<pugi::xml_node_struct*>(node), nullptr); }
    static XmlNode Of(pugi::xml_attribute attribute, pugi::xml_node owner) {
        return XmlNode(std::bit_cast<pugi::xml_node_struct*>(owner),
                       std::bit_cast<pugi::xml_attribute_struct*>(attribute));
    }
    // The element or text node (an attribute's owner element).
    static pugi::xml_node Raw(const XmlNode& node) { return node.Node(); }
};

// Whether a handle is something, without the call its conversion to bool is.
inline bool IsSome(pugi::xml_node node) { return std::bit_cast<pugi::xml_node_struct*>(node) != nullptr; }
inline bool IsSome(pugi::xml_attribute attribute) {
    return std::bit_cast<pugi::xml_attribute_struct*>(attribute) != nullptr;
}

// True when the parser's name text equals name; it stops at the first
// difference, without measuring text first.
inline bool IsNamed(const char* text, std::string_view name) {
    if (name.empty()) return text[0] == '\0';
    return text[0] == name[0] && std::strncmp(text, name.data(), name.size()) == 0 && text[name.size()] == '\0';
}

}  // namespace sheetforge
