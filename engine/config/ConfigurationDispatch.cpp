/*
 * Lets callers drive a configuration reader by method name: a call is looked up in a constexpr
 * table, its Variant arguments are turned into plain values, and the result and by-reference
 * values are turned back. Elements and element lists leave as small dispatch objects of their own,
 * with their own tables. They share a flag, the lease, with the reader that made them; loading a
 * document or destroying the reader sets it to false, and a node checks it on each use. A load
 * therefore has to come before the nodes are fetched, not between fetching and using them.
 */
#include "ConfigurationDispatch.hpp"

#include "DispatchTable.hpp"
#include "RuntimeError.hpp"
#include "clsXMLIniData.hpp"

#include <array>
#include <string>

namespace sheetforge {
namespace {

using automation::Args;
using automation::CallByName;
using automation::DispatchObject;
using automation::Method;
using automation::Variant;
using automation::VariantArray;

// Omitted optional arguments read as their defaults ("", 0, False).
std::string Text(Args args, std::size_t i) { return i < args.size() ? args[i].AsString() : std::string(); }
long Number(Args args, std::size_t i) { return i < args.size() ? static_cast<long>(args[i].AsLong()) : 0; }
bool Flag(Args args, std::size_t i) { return i < args.size() && args[i].AsBoolean(); }
// Writes a result into the caller's argument slot. When the caller left that argument off there is
// no slot, and the result is dropped without an error.
void SetByRef(Args args, std::size_t i, Variant value) {
    if (i < args.size()) args[i] = std::move(value);
}

Variant ObjectVariant(std::shared_ptr<DispatchObject> object) { return Variant(std::move(object)); }

// Nodes handed out stay usable while their document is the reader's; a
// reload or the end of the reader revokes them rather than leaving them
// pointing into a released document.
using DocumentLease = std::shared_ptr<bool>;

// One element as callers see it. It may outlive the reader, because it owns a share of the lease
// and can still find out that its document is gone.
struct NodeDispatch : DispatchObject {
    NodeDispatch(XmlNode node, DocumentLease lease) : m_node(node), m_lease(std::move(lease)) {}

    // The table entries and ElementArgument reach the element through here, so the lease is tested
    // at each use and a stale node raises kObjectRequired instead of touching released memory.
    const XmlNode& Node() const {
        if (!*m_lease) automation::Raise(automation::kObjectRequired, "the node's document was released");
        return m_node;
    }
    Variant Invoke(std::string_view name, Args args) override;

    XmlNode m_node;
    DocumentLease m_lease;
};

constexpr std::array<Method<NodeDispatch>, 3> kNodeMethods{{
    {"nodeName", 0, 0, [](NodeDispatch& self, Args) { return Variant(self.Node().NodeName()); }},
    {"text", 0, 0, [](NodeDispatch& self, Args) { return Variant(self.Node().Text()); }},
    {"getAttribute", 1, 1,
     [](NodeDispatch& self, Args args) {
         // An absent attribute and an empty one stay distinct: the first gives an empty Variant,
         // the second a Variant holding "".
         auto value = self.Node().GetAttribute(Text(args, 0));
         return value ? Variant(*value) : Variant();  // null when absent
     }},
}};

Variant NodeDispatch::Invoke(std::string_view name, Args args) {
    return CallByName(*this, "node", kNodeMethods, name, args);
}

// A node that tests false becomes a null object, so a NodeDispatch made here holds a real element.
Variant NodeVariant(const XmlNode& node, const DocumentLease& lease) {
    if (!node) return ObjectVariant(nullptr);
    return ObjectVariant(std::make_shared<NodeDispatch>(node, lease));
}

struct NodeListDispatch : DispatchObject {
    NodeListDispatch(XmlNodeList list, DocumentLease lease) : m_list(std::move(list)), m_lease(std::move(lease)) {}

    Variant Invoke(std::string_view name, Args args) override;

    XmlNodeList m_list;
    DocumentLease m_lease;
};

constexpr std::array<Method<NodeListDispatch>, 2> kNodeListMethods{{
    {"length", 0, 0, [](NodeListDispatch& self, Args) { return Variant(self.m_list.Length()); }},
    {"item", 1, 1,
     [](NodeListDispatch& self, Args args) {
         // Items get the lease the list was made with, not the reader's current one, so they are
         // revoked together with the list's own document. The argument is read without a size
         // check because the entry asks for exactly one.
         return NodeVariant(self.m_list.Item(static_cast<long>(args[0].AsLong())), self.m_lease);
     }},
}};

Variant NodeListDispatch::Invoke(std::string_view name, Args args) {
    return CallByName(*this, "node list", kNodeListMethods, name, args);
}

// Accepts only node objects of this wrapper; another kind of object raises kTypeMismatch. The
// reference points into the object held by the argument, so use it only during the call.
const XmlNode& ElementArgument(const Variant& value) {
    auto* node = dynamic_cast<const NodeDispatch*>(&value.AsObject());
    if (!node) automation::Raise(automation::kTypeMismatch, "an XML element is required");
    return node->Node();
}

// Builds an array of arrays, one inner array per row, and rows may differ in length: {{2, 5}, {1}}
// becomes two arrays holding 2 and 1 numbers.
Variant OrderArray(const OrderTable& table) {
    VariantArray rows;
    for (const std::vector<long>& row : table) rows.emplace_back(VariantArray(row.begin(), row.end()));
    return Variant(std::move(rows));
}

struct XMLIniDataDispatch : DispatchObject {
    // Runs before the members are destroyed, so surviving nodes are revoked before their document
    // goes.
    ~XMLIniDataDispatch() override { *m_lease = false; }

    Variant Invoke(std::string_view name, Args args) override;

    // A new document revokes the nodes handed out from the old one.
    void RenewLease() {
        *m_lease = false;
        // A fresh flag is needed: setting the old one back to true would revive the nodes just
        // revoked.
        m_lease = std::make_shared<bool>(true);
    }

    clsXMLIniData m_configuration;
    DocumentLease m_lease = std::make_shared<bool>(true);
};

using Self = XMLIniDataDispatch;

// The fifteen members in the order of the interface.
constexpr std::array<Method<Self>, 15> kIniMethods{{
    {"LoadXDoc", 2, 2,
     [](Self& self, Args args) {
         // Comes before the load, so nodes of the old document are revoked even when the load
         // fails.
         self.RenewLease();
         std::string errorText = Text(args, 1);
         bool loaded = self.m_configuration.LoadXDoc(Text(args, 0), errorText);
         SetByRef(args, 1, errorText);
         return Variant(loaded);
     }},
    {"LoadXString", 2, 2,
     [](Self& self, Args args) {
         self.RenewLease();
         std::string errorText = Text(args, 1);
         bool loaded = self.m_configuration.LoadXString(Text(args, 0), errorText);
         SetByRef(args, 1, errorText);
         return Variant(loaded);
     }},
    {"SetCurNode", 1, 1, [](Self& self, Args args) { return Variant(self.m_configuration.SetCurNode(Text(args, 0))); }},
    {"CurNodeChildNumber", 0, 0, [](Self& self, Args) { return Variant(self.m_configuration.CurNodeChildNumber()); }},
    {"GetLabelUseCurNode", 1, 3,
     [](Self& self, Args args) {
         // The value passes through a local string and is written back afterwards, so args[1] then
         // holds a string whatever type it came in as.
         std::string indexValue = Text(args, 1);
         std::string result = self.m_configuration.GetLabelUseCurNode(Text(args, 0), indexValue, Text(args, 2));
         SetByRef(args, 1, indexValue);
         return Variant(result);
     }},
    {"GetLabelUseCurNodeByID", 1, 3,
     [](Self& self, Args args) {
         std::string indexValue = Text(args, 1);
         std::string result = self.m_configuration.GetLabelUseCurNodeByID(Number(args, 0), indexValue, Text(args, 2));
         SetByRef(args, 1, indexValue);
         return Variant(result);
     }},
    {"GetLabelUsePath", 1, 3,
     [](Self& self, Args args) {
         std::string indexValue = Text(args, 1);
         std::string result = self.m_configuration.GetLabelUsePath(Text(args, 0), indexValue, Text(args, 2));
         SetByRef(args, 1, indexValue);
         return Variant(result);
     }},
    {"GetLabelUsePathByID", 2, 3,
     [](Self& self, Args args) {
         std::string indexValue = Text(args, 2);
         // The by-reference value is the third argument here, hence index 2 in the write-back.
         std::string result = self.m_configuration.GetLabelUsePathByID(Text(args, 0), Number(args, 1), indexValue);
         SetByRef(args, 2, indexValue);
         return Variant(result);
     }},
    {"GetFieldNameUseCurNodeByID", 1, 2,
     [](Self& self, Args args) {
         return Variant(self.m_configuration.GetFieldNameUseCurNodeByID(Number(args, 0), Text(args, 1)));
     }},
    {"GetNodeNameUseCurNodeByLabel", 1, 4,
     [](Self& self, Args args) {
         // With only the label given, the flag is False and both the position and the last text
         // are "".
         std::string position = Text(args, 2);
         std::string result =
             self.m_configuration.GetNodeNameUseCurNodeByLabel(Text(args, 0), Flag(args, 1), position, Text(args, 3));
         SetByRef(args, 2, position);
         return Variant(result);
     }},
    {"GetFieldNameUseCurNodeByLabel", 1, 4,
     [](Self& self, Args args) {
         std::string position = Text(args, 2);
         std::string result =
             self.m_configuration.GetFieldNameUseCurNodeByLabel(Text(args, 0), Flag(args, 1), position, Text(args, 3));
         SetByRef(args, 2, position);
         return Variant(result);
     }},
    {"GetNodeNameUsePathByLabel", 2, 2,
     [](Self& self, Args args) {
         return Variant(self.m_configuration.GetNodeNameUsePathByLabel(Text(args, 0), Text(args, 1)));
     }},
    {"GetAttrValue", 2, 2,
     [](Self& self, Args args) {
         return Variant(self.m_configuration.GetAttrValue(ElementArgument(args[0]), Text(args, 1)));
     }},
    {"GetAttrRows", 3, 3,
     [](Self& self, Args args) {
         return Variant(self.m_configuration.GetAttrRows(Text(args, 0), Text(args, 1), Number(args, 2)));
     }},
    {"GetOrderedAttrList", 3, 3,
     [](Self& self, Args args) {
         // Starts at -1 and ignores what the caller passed in args[1]. If it is still negative
         // after the call, args[1] receives that number and a null object is returned; with a
         // count of 3, args[1] becomes 3, args[2] the order rows, and the list is returned.
         long attrCount = -1;
         OrderTable order;
         XmlNodeList list = self.m_configuration.GetOrderedAttrList(Text(args, 0), attrCount, order);
         SetByRef(args, 1, attrCount);
         if (attrCount < 0) return ObjectVariant(nullptr);  // order keeps what it held
         SetByRef(args, 2, OrderArray(order));
         return ObjectVariant(std::make_shared<NodeListDispatch>(std::move(list), self.m_lease));
     }},
}};

Variant XMLIniDataDispatch::Invoke(std::string_view name, Args args) {
    return CallByName(*this, "clsXMLIniData", kIniMethods, name, args);
}

}  // namespace

// Each call makes a separate reader with its own lease, owned by the caller.
std::unique_ptr<DispatchObject> NewConfigurationDispatch() { return std::make_unique<XMLIniDataDispatch>(); }

}  // namespace sheetforge
