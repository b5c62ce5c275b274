// Sheetforge: turns an XML export of product data into a formatted workbook.
//
//     sheetforge::iclsExportExcel engine;
//     bool ok = engine.ParseMain("/data/export.xml", "/data/config.xml", setup, ".xlsx");
//
// Every failure is written to the log ExportExcel.log in the export folder;
// the caller learns success or failure, and can ask for the lines the run
// logged (LoggedLines, sheetforge_parse_main_logged). The same classes are
// creatable by programmatic identifier ("Sheetforge.iclsExportExcel",
// "Sheetforge.clsXMLIniData") and callable by name. By name the export entry
// also answers LogFile, LoggedLines, WorkbookFile and Version, takes an
// object whose Progress(phase, percent) it calls through
// SetProgressObserver(object), and offers Check(exportPath, configPath,
// setupString, extension) (an array: the status, then the report's lines),
// SetLogFile(path) and SetOutputFile(path) for the following runs.
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// The C interface (sheetforge_parse_main and the rest) and SHEETFORGE_API.
#include "sheetforge.h"

namespace pugi {
class xml_attribute;
class xml_node;
struct xml_attribute_struct;
struct xml_node_struct;
}  // namespace pugi

namespace sheetforge {

class XmlNodeList;

// One XPath variable: $name bound to a text or a number. Values from data or
// callers enter a query only this way, never as part of its text.
struct XPathVar {
    std::string_view name;
    std::variant<std::string_view, double> value;
};
using XPathVars = std::initializer_list<XPathVar>;

// A node of a document the engine has read (an element, a text, or an
// attribute a query selected), or nothing (default-constructed). A node is a
// small handle, valid while the reader that handed it out keeps its document.
//
//     for (const XmlNode& oEntry : oIni.GetOrderedAttrList("EXL_CAPTION_LBL", lCount, orderList))
//         std::cout << oEntry.NodeName() << " " << oEntry.Text() << "\n";
//
// Every member but IsNothing, IsElement, IsAttribute and the comparison raises
// "Object required" (424) on nothing; the attribute members raise 438 on a
// node that is not an element; an invalid query raises 5.
class SHEETFORGE_API XmlNode {
public:
    XmlNode() = default;

    bool IsNothing() const { return !m_node && !m_attribute; }
    explicit operator bool() const { return !IsNothing(); }
    bool IsElement() const;
    // True for an attribute selected by a query (its Text() is the value).
    bool IsAttribute() const { return m_attribute != nullptr; }

    // Element or attribute name; "#text", "#comment", "#cdata-section",
    // "#processing-instruction" for the other kinds.
    std::string_view NodeName() const;
    XmlNode ParentNode() const;
    XmlNode FirstChild() const;
    XmlNode NextSibling() const;
    bool HasChildNodes() const;
    XmlNodeList ChildNodes() const;
    // The first child element named `name` and the next sibling element of
    // that name, or nothing: a walk over child elements without a query.
    XmlNode FirstChildElement(std::string_view name) const;
    XmlNode NextSiblingElement(std::string_view name) const;

    // Concatenated text of the node and its descendants.
    std::string Text() const;

    // First match in document order, or nothing.
    XmlNode SelectSingleNode(std::string_view query, XPathVars vars = {}) const;
    // All matches in document order; an empty list, never nothing.
    XmlNodeList SelectNodes(std::string_view query, XPathVars vars = {}) const;

    // The attribute's value, or nullopt when absent.
    std::optional<std::string_view> GetAttribute(std::string_view name) const;
    // The attribute as a node (named item of the attribute map), or nothing.
    XmlNode GetAttributeNode(std::string_view name) const;

    // Where the node begins in the text it was parsed from (bytes), -1 when
    // that is not known; to tell how far a walk has got.
    long long SourceOffset() const;

    // Child elements named `name`, in document order.
    template <class F>
    void ForEachChildElement(std::string_view name, F&& visit) const {
        for (XmlNode child = FirstChildElement(name); child; child = child.NextSiblingElement(name)) visit(child);
    }

    friend bool operator==(const XmlNode& a, const XmlNode& b) {
        return a.m_node == b.m_node && a.m_attribute == b.m_attribute;
    }

private:
    // The engine's XML layer makes nodes from its parsed documents.
    friend struct XmlNodeAccess;
    XmlNode(pugi::xml_node_struct* node, pugi::xml_attribute_struct* attribute)
        : m_node(node), m_attribute(attribute) {}
    pugi::xml_node Node() const;
    pugi::xml_attribute Attribute() const;
    void RequireNode() const;

    pugi::xml_node_struct* m_node = nullptr;
    pugi::xml_attribute_struct* m_attribute = nullptr;  // set when the node is an attribute
};

// A list of nodes in document order, as a selection or a child list yields it.
class SHEETFORGE_API XmlNodeList {
public:
    XmlNodeList() = default;
    explicit XmlNodeList(std::vector<XmlNode> nodes) : m_nodes(std::move(nodes)) {}

    long Length() const { return static_cast<long>(m_nodes.size()); }
    // Item by 0-based index; nothing past the end (or below 0).
    XmlNode Item(long index) const {
        return index >= 0 && index < Length() ? m_nodes[static_cast<std::size_t>(index)] : XmlNode();
    }

    auto begin() const { return m_nodes.begin(); }
    auto end() const { return m_nodes.end(); }

private:
    std::vector<XmlNode> m_nodes;
};

// The export entry: one call runs one complete export.
class SHEETFORGE_API iclsExportExcel {
public:
    // exportPath: the export data file (the workbook goes beside it);
    // configPath: the configuration; setupString: the setup XML string;
    // extension: "" or ".xls" legacy, ".xlsx" Office Open XML (any case, the
    // dot may be left out; others fail the run). sheetforge.h describes the
    // setup string and the extension. True only when the workbook was built.
    bool ParseMain(std::string_view exportPath, std::string_view configPath, std::string_view setupString,
                   std::string_view extension);

    // The lines the last ParseMain on this thread appended to the log (its
    // reasons when it failed, its notes when it succeeded), without line
    // ends. A line that could not be appended went to stderr instead.
    std::vector<std::string> LoggedLines() const;
};

// Order table of GetOrderedAttrList: [0][k] the position in the returned
// list of the k-th entry in ORDER, [1][k] its ORDER number.
using OrderTable = std::array<std::vector<long>, 2>;

// Reader of configuration-style XML (the configuration document and the
// setup string). Most look-ups are relative to a current node chosen with
// SetCurNode. Labels and keys enter queries as literals, never as query text.
class SHEETFORGE_API clsXMLIniData {
public:
    clsXMLIniData();
    ~clsXMLIniData();
    clsXMLIniData(const clsXMLIniData&) = delete;
    clsXMLIniData& operator=(const clsXMLIniData&) = delete;

    // Loads a file; on a parse error errorText = date-time, " IniDoc Load Parse
    // error: ", reason, " On Line: ", line, " At Position: ", column.
    bool LoadXDoc(std::string_view documentPath, std::string& errorText);
    // Parses a string (texts are trimmed), with " String Load Parse error: ".
    bool LoadXString(std::string_view xmlText, std::string& errorText);

    // Selects the first element matching nodePath from the document element;
    // False (and no current node) when there is none or it has no child.
    bool SetCurNode(std::string_view nodePath);
    long CurNodeChildNumber() const;

    // Text of the first element matching labelCaption from the current node. When
    // indexValue is non-empty on entry it receives that element's indexAttribute.
    std::string GetLabelUseCurNode(std::string_view labelCaption);
    std::string GetLabelUseCurNode(std::string_view labelCaption, std::string& indexValue,
                                   std::string_view indexAttribute = "");
    // The same for the entry whose ORDER is order.
    std::string GetLabelUseCurNodeByID(long order);
    std::string GetLabelUseCurNodeByID(long order, std::string& indexValue, std::string_view indexAttribute = "");
    // The same from the document element; the current node is not used.
    std::string GetLabelUsePath(std::string_view labelPath);
    std::string GetLabelUsePath(std::string_view labelPath, std::string& indexValue,
                                std::string_view indexAttribute = "");
    // SetCurNode(parentPath), then GetLabelUseCurNodeByID.
    std::string GetLabelUsePathByID(std::string_view parentPath, long order);
    std::string GetLabelUsePathByID(std::string_view parentPath, long order, std::string& indexValue);

    // FIELD of the entry whose ORDER is order; alterName when there is none.
    std::string GetFieldNameUseCurNodeByID(long order, std::string_view alterName = "");

    // Element name (or FIELD) of the first entry whose text is label.
    std::string GetNodeNameUseCurNodeByLabel(std::string_view label, bool withPosition = false);
    std::string GetNodeNameUseCurNodeByLabel(std::string_view label, bool withPosition, std::string& position,
                                             std::string_view positionAttribute = "");
    std::string GetFieldNameUseCurNodeByLabel(std::string_view label, bool withPosition = false);
    std::string GetFieldNameUseCurNodeByLabel(std::string_view label, bool withPosition, std::string& position,
                                              std::string_view positionAttribute = "");
    std::string GetNodeNameUsePathByLabel(std::string_view parentPath, std::string_view label);

    // Attribute attrName of element, "" when absent.
    std::string GetAttrValue(const XmlNode& element, std::string_view attrName);

    // Rows needed to show the visible entries of an attribute list, two
    // columns an entry, columnsPerRow columns a row.
    long GetAttrRows(std::string_view attrXPath, std::string_view visibility, long columnsPerRow);

    // The entries (ORDER > 0) of the section attrPath in document order;
    // attrCount their count less one (-1 when none); orderList sorted by
    // ORDER with the exchange sort the lists have always used.
    XmlNodeList GetOrderedAttrList(std::string_view attrPath, long& attrCount, OrderTable& orderList);

private:
    struct State;
    std::unique_ptr<State> m_p;
};

}  // namespace sheetforge
