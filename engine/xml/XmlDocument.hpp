// An XML document loaded from a file or parsed from a string.
//
// - Text nodes holding only white space between elements, comments and
//   processing instructions are dropped; real text is a node.
// - A document loaded from a file returns element text as it is; one parsed
//   from a string returns element text trimmed of leading and trailing blanks.
// - No DTD processing and no external entities, ever.
#pragma once

#include "XmlNode.hpp"

#include <functional>
#include <string>
#include <string_view>

namespace sheetforge {

struct XmlParseError {
    long errorCode = 0;  // 0 when the last load succeeded
    std::string reason;
    long line = 0;     // 1-based
    long linepos = 0;  // 1-based column
};

class XmlDocument {
public:
    XmlDocument() = default;
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    // Loads the file; a file that cannot be read is reported as a parse error.
    bool Load(std::string_view path);
    // Parses the text.
    bool LoadXml(std::string_view text);

    const XmlParseError& ParseError() const { return m_parseError; }

    // The document element, or nothing when the document has none.
    XmlNode DocumentElement() const;

    // Bytes of the text the document was parsed from.
    std::size_t SourceSize() const { return m_sourceSize; }

    // Frees the nodes and keeps the text that views of their names and
    // values point into: the document then has no element. A document that
    // was not parsed in place (its text converted from another encoding)
    // keeps its nodes, since such views point into its converted copy.
    void ReleaseNodes();
    // Whether the views of the nodes' names and values point into the text
    // the document keeps (it was parsed in place), so that they outlive the
    // nodes.
    bool ViewsOutliveNodes() const { return m_parsedInPlace; }
    // Frees the element and everything below it, so that what is allocated
    // next may take their memory. Nothing for the document element, for
    // nothing or for a node that is no element.
    void FreeSubtree(const XmlNode& element);

private:
    // originalText gives the text again for the position of a parse error.
    bool Parse(std::string text, unsigned options, const std::function<std::string()>& originalText);

    // The text the nodes point into: the document is parsed in place.
    std::string m_text;
    pugi::xml_document m_doc;
    XmlParseError m_parseError;
    std::size_t m_sourceSize = 0;
    bool m_parsedInPlace = false;  // the nodes point into m_text
};

}  // namespace sheetforge
