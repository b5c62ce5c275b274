#include "XmlDocument.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>
#include <string>

namespace sheetforge {
namespace {

// Whitespace-only text between elements, comments and processing
// instructions are dropped (pugixml's default): they carry no data, and a
// comment must never stand where a reader looks for an object. A DOCTYPE is
// skipped unparsed, so no entity it defines is ever expanded and nothing
// external is fetched.
constexpr unsigned kFileOptions = pugi::parse_default;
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

// Offset of the first byte that does not belong to a valid UTF-8 sequence
// (overlong forms, surrogates and code points past U+10FFFF included), or -1.
// Exports are mostly ASCII: whole words of it are passed over at once.
std::size_t SkipAscii(const unsigned char* bytes, std::size_t i, std::size_t size) {
    for (std::uint64_t word = 0; i + sizeof word <= size; i += sizeof word) {
        std::memcpy(&word, bytes + i, sizeof word);
        if (word & 0x8080808080808080ULL) break;
    }
    return i;
}

std::ptrdiff_t FirstInvalidUtf8(std::string_view text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    for (std::size_t i = 0; i < size;) {
        i = SkipAscii(bytes, i, size);
        if (i >= size) break;
        const unsigned char lead = bytes[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        const std::size_t length = (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > size) return static_cast<std::ptrdiff_t>(i);
        char32_t cp = lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            if ((bytes[i + k] & 0xC0) != 0x80) return static_cast<std::ptrdiff_t>(i);
            cp = (cp << 6) | (bytes[i + k] & 0x3F);
        }
        constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kSmallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return static_cast<std::ptrdiff_t>(i);
        i += length;
    }
    return -1;
}

bool ReadFile(std::string_view path, std::string& content, std::string& failure) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(std::string(path).c_str(), "rb"), std::fclose);
    struct stat status {};
    if (file && ::fstat(::fileno(file.get()), &status) == 0 && S_ISREG(status.st_mode)) {
        content.reserve(static_cast<std::size_t>(status.st_size));
    }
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
    m_sourceSize = text.size();
    pugi::xml_parse_result result = m_doc.load_buffer(text.data(), text.size(), options, pugi::encoding_auto);
    const auto fail = [&](long code, std::string reason, std::ptrdiff_t offset) {
        // A failed parse leaves no partial tree behind.
        m_doc.reset();
        m_parseError.errorCode = code;
        m_parseError.reason = std::move(reason);
        SetPosition(text, offset, m_parseError);
        return false;
    };
    if (!result) return fail(result.status, result.description(), result.offset);
    // pugixml passes malformed UTF-8 through; such text makes the document
    // not well-formed, and would corrupt the workbook it reaches.
    if (result.encoding == pugi::encoding_utf8)
        if (std::ptrdiff_t bad = FirstInvalidUtf8(text); bad >= 0)
            return fail(pugi::status_bad_pcdata, "Invalid UTF-8 byte sequence", bad);
    return true;
}

XmlNode XmlDocument::DocumentElement() const {
    pugi::xml_node root = m_doc.document_element();
    return root ? XmlNodeAccess::Of(root) : XmlNode();
}

}  // namespace sheetforge
