#include "XmlDocument.hpp"

#include <cerrno>
#include <cstring>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

namespace sheetforge {
namespace {

// Whitespace-only text between elements is dropped (pugixml's default);
// comments and processing instructions stay nodes. A DOCTYPE is skipped
// unparsed, so no entity it defines is ever expanded and nothing external
// is fetched.
constexpr unsigned kFileOptions = pugi::parse_default | pugi::parse_comments | pugi::parse_pi;
// The setup string's values are read trimmed.
constexpr unsigned kStringOptions = kFileOptions | pugi::parse_trim_pcdata;

bool IsUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// 1-based line and column (in code points) of a byte offset.
void SetPosition(std::string_view text, std::ptrdiff_t offset, XmlParseError& error) {
    std::size_t end = offset < 0 ? 0 : std::min(static_cast<std::size_t>(offset), text.size());
    error.line = 1;
    error.linepos = 1;
    for (std::size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++error.line;
            error.linepos = 1;
        } else if (!IsUtf8Continuation(text[i])) {
            ++error.linepos;
        }
    }
}

bool ReadFile(std::string_view path, std::string& content, std::string& failure) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(std::string(path).c_str(), "rb"), std::fclose);
    char buffer[65536];
    std::size_t n = 0;
    while (file && (n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) content.append(buffer, n);
    if (file && !std::ferror(file.get())) return true;
    failure = std::strerror(errno);
    return false;
}

}  // namespace

bool XmlDocument::Load(std::string_view path) {
    std::string content, failure;
    errno = 0;
    if (!ReadFile(path, content, failure)) {
        m_doc.reset();
        m_parseError = {pugi::status_file_not_found, "Cannot read the file " + std::string(path) + ": " + failure, 0, 0};
        return false;
    }
    return Parse(content, kFileOptions);
}

bool XmlDocument::LoadXml(std::string_view text) { return Parse(text, kStringOptions); }

bool XmlDocument::Parse(std::string_view text, unsigned options) {
    m_doc.reset();
    m_parseError = {};
    pugi::xml_parse_result result = m_doc.load_buffer(text.data(), text.size(), options, pugi::encoding_auto);
    if (result) return true;
    // A failed parse leaves no partial tree behind.
    m_doc.reset();
    m_parseError.errorCode = result.status;
    m_parseError.reason = result.description();
    SetPosition(text, result.offset, m_parseError);
    return false;
}

XmlNode XmlDocument::DocumentElement() const {
    pugi::xml_node root = m_doc.document_element();
    return root ? XmlNode(root) : XmlNode();
}

}  // namespace sheetforge
