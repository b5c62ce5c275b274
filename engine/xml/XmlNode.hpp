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

namespace sheetforge {

inline pugi::xml_node XmlNode::Node() const { return pugi::xml_node(m_node); }
inline pugi::xml_attribute XmlNode::Attribute() const { return pugi::xml_attribute(m_attribute); }

struct XmlNodeAccess {
    static XmlNode Of(pugi::xml_node node) { return XmlNode(node.internal_object(), nullptr); }
    static XmlNode Of(pugi::xml_attribute attribute, pugi::xml_node owner) {
        return XmlNode(owner.internal_object(), attribute.internal_object());
    }
    // The element or text node (an attribute's owner element).
    static pugi::xml_node Raw(const XmlNode& node) { return node.Node(); }
};

}  // namespace sheetforge
