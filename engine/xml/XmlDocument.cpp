#include "XmlDocument.hpp"

#include "Utf8.hpp"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <algorithm>
#include <cstdio>
#include <functional>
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

// 1-based line and column (in code points) of a byte offset.
void SetPosition(std::string_view text, std::ptrdiff_t offset, XmlParseError& error) {
    std::size_t end = offset < 0 ? 0 : std::min(static_cast<std::size_t>(offset), text.size());
    error.line = 1;
    error.linepos = 1;
    for (std::size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++error.line;
            error.linepos = 1;
        } else if (!utf8::IsContinuation(text[i])) {
            ++error.linepos;
        }
    }
}

// Exports are mostly ASCII: whole words of it are passed over at once,
// four at a time while no byte of them is past ASCII.
std::size_t SkipAscii(const unsigned char* bytes, std::size_t i, std::size_t size) {
    constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
    std::uint64_t words[4];
    for (; i + sizeof words <= size; i += sizeof words) {
        std::memcpy(words, bytes + i, sizeof words);
        if ((words[0] | words[1] | words[2] | words[3]) & kHighBits) break;
    }
    for (std::uint64_t word = 0; i + sizeof word <= size; i += sizeof word) {
        std::memcpy(&word, bytes + i, sizeof word);
        if (word & kHighBits) break;
    }
    return i;
}

using utf8::Character;

// The UTF-8 character text starts with; none for a broken sequence.
Character DecodeUtf8(std::string_view text) { return text.empty() ? Character{} : utf8::Decode(text, 0); }

// Offset of the first byte that does not belong to a valid UTF-8 sequence
// (overlong forms, surrogates and code points past U+10FFFF included), or -1.
std::ptrdiff_t FirstInvalidUtf8(std::string_view text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    for (std::size_t i = 0; i < size;) {
        i = SkipAscii(bytes, i, size);
        if (i >= size) break;
        const Character c = DecodeUtf8(text.substr(i));
        if (c.bytes == 0) return static_cast<std::ptrdiff_t>(i);
        i += c.bytes;
    }
    return -1;
}

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// Appends up to `limit` bytes (all that are left without one); false on a
// read error. The bytes the content has room for are read straight into
// it (a whole file, once its size is reserved), the rest in blocks.
bool ReadInto(std::FILE* file, std::string& content, std::size_t limit = SIZE_MAX) {
    if (const std::size_t room = std::min(content.capacity() - content.size(), limit); room > 0) {
        const std::size_t held = content.size();
        content.resize(held + room);
        const std::size_t n = std::fread(content.data() + held, 1, room, file);
        content.resize(held + n);
        limit -= n;
        if (n < room) return !std::ferror(file);
    }
    char buffer[65536];
    std::size_t n = 0;
    while (limit > 0 && (n = std::fread(buffer, 1, std::min(sizeof buffer, limit), file)) > 0) {
        content.append(buffer, n);
        limit -= n;
    }
    return !std::ferror(file);
}

// ---- The first character of a file ----

enum class Encoding { Utf8, Utf16LE, Utf16BE };

Character Decode(std::string_view bytes, Encoding encoding) {
    if (encoding == Encoding::Utf8) return DecodeUtf8(bytes);
    if (bytes.size() < 2) return {};
    const auto byte = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(bytes[i])); };
    return {encoding == Encoding::Utf16LE ? byte(0) | (byte(1) << 8) : (byte(0) << 8) | byte(1), 2};
}

std::string Hex(unsigned long value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*lX", digits, value);
    return text;
}

// A document starts with "<" (after a byte-order mark and white space). A
// file that starts otherwise is refused from its first block, naming what
// it found there, so that a huge file of anything else is never read whole.
// An empty file, or a first block of white space only, is left to the parser.
bool RefuseForeignStart(std::string_view head, XmlParseError& error) {
    Encoding encoding = Encoding::Utf8;
    std::string_view name = "UTF-8";
    if (head.starts_with("\xEF\xBB\xBF")) {
        head.remove_prefix(3);
    } else if (head.starts_with("\xFF\xFE")) {
        encoding = Encoding::Utf16LE, name = "UTF-16LE";
        head.remove_prefix(2);
    } else if (head.starts_with("\xFE\xFF")) {
        encoding = Encoding::Utf16BE, name = "UTF-16BE";
        head.remove_prefix(2);
    } else if (head.starts_with(std::string_view("\0<", 2))) {
        encoding = Encoding::Utf16BE, name = "UTF-16BE";  // "<" without a byte-order mark
    }
    long line = 1, column = 1;
    for (;;) {
        if (head.empty()) return false;
        const Character c = Decode(head, encoding);
        if (c.bytes == 0) {
            error = {pugi::status_no_document_element,
                     "Not an XML document: it starts with the byte 0x" + Hex(static_cast<unsigned char>(head[0]), 2) +
                         ", which is no " + std::string(name) + " character, where \"<\" was expected",
                     line, column};
            return true;
        }
        if (c.codePoint == '<') return false;
        if (c.codePoint != ' ' && c.codePoint != '\t' && c.codePoint != '\r' && c.codePoint != '\n') {
            std::string found = "U+" + Hex(c.codePoint, 4);
            if (c.codePoint > 0x20 && c.codePoint < 0x7F)
                found = "\"" + std::string(1, static_cast<char>(c.codePoint)) + "\" (" + found + ")";
            error = {pugi::status_no_document_element,
                     "Not an XML document: it starts with " + found + " (" + std::string(name) +
                         "), where \"<\" was expected",
                     line, column};
            return true;
        }
        if (c.codePoint == '\n') ++line, column = 0;
        ++column;
        head.remove_prefix(c.bytes);
    }
}

// ---- Character references ----

struct ReferenceScan {
    std::ptrdiff_t nulAt = -1;  // offset of the first reference to U+0000
    std::size_t nulLength = 0;
    bool surrogates = false;  // some reference names a surrogate code point
};

std::size_t PastEnd(std::string_view text, std::size_t from, std::string_view end) {
    const std::size_t at = text.find(end, from);
    return at == std::string_view::npos ? text.size() : at + end.size();
}

// At text[i] ("<"), the offset past the markup section that starts there and
// hides character references from the parser (a comment, a CDATA section, a
// processing instruction, the document type declaration); npos for other
// markup.
std::size_t PastHidingSection(std::string_view text, std::size_t i) {
    const std::string_view rest = text.substr(i);
    if (rest.starts_with("<!--")) return PastEnd(text, i + 4, "-->");
    if (rest.starts_with("<![CDATA[")) return PastEnd(text, i + 9, "]]>");
    if (rest.starts_with("<?")) return PastEnd(text, i + 2, "?>");
    if (rest.starts_with("<!")) {
        const std::size_t close = text.find_first_of("[>", i);
        return close < text.size() && text[close] == '[' ? PastEnd(text, PastEnd(text, close, "]"), ">")
                                                         : PastEnd(text, i, ">");
    }
    return std::string_view::npos;
}

// Where the parser decodes character references: element text and attribute
// values, not comments, CDATA sections, processing instructions or the
// document type declaration. Only the markup before a "&#" is looked at, so
// a text without references costs one search.
ReferenceScan ScanCharacterReferences(std::string_view text) {
    ReferenceScan scan;
    std::size_t classified = 0;  // the markup before it has been looked at
    for (std::size_t i = text.find("&#"); i < text.size(); i = text.find("&#", i)) {
        bool hidden = false;
        while (classified < i && !hidden) {
            const std::size_t lt = text.find('<', classified);
            if (lt >= i) {
                classified = i;
                break;
            }
            const std::size_t end = PastHidingSection(text, lt);
            classified = end == std::string_view::npos ? lt + 1 : end;
            hidden = end != std::string_view::npos && end > i;
        }
        if (hidden) {
            i = classified;
            continue;
        }
        const std::string_view rest = text.substr(i);
        const bool hex = rest.size() > 2 && rest[2] == 'x';
        std::size_t k = hex ? 3 : 2;
        char32_t value = 0;
        for (; k < rest.size() && std::isxdigit(static_cast<unsigned char>(rest[k])); ++k) {
            if (!hex && !std::isdigit(static_cast<unsigned char>(rest[k]))) break;
            const char32_t digit = std::isdigit(static_cast<unsigned char>(rest[k]))
                                       ? rest[k] - '0'
                                       : (std::tolower(static_cast<unsigned char>(rest[k])) - 'a' + 10);
            value = std::min<char32_t>(value * (hex ? 16 : 10) + digit, 0x110000);
        }
        const bool complete = k > (hex ? 3u : 2u) && k < rest.size() && rest[k] == ';';
        if (complete && value == 0 && scan.nulAt < 0) {
            scan.nulAt = static_cast<std::ptrdiff_t>(i);
            scan.nulLength = k + 1;
        }
        if (complete && value >= 0xD800 && value <= 0xDFFF) scan.surrogates = true;
        i += k;
        classified = i;
    }
    return scan;
}

// The parser writes a reference to a surrogate code point as the three bytes
// of its UTF-8 form, which no reader takes for a character: each becomes
// U+FFFD, as the workbook shows any other byte that is no UTF-8.
bool IsEncodedSurrogate(const char* at) {
    return static_cast<unsigned char>(at[0]) == 0xED && (static_cast<unsigned char>(at[1]) & 0xE0) == 0xA0;
}

template <class Text>
void ReplaceSurrogates(Text&& item) {
    const std::string_view value = item.value();
    if (std::none_of(value.begin(), value.end(), [](char c) { return static_cast<unsigned char>(c) == 0xED; })) return;
    std::string replaced;
    replaced.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (i + 2 < value.size() && IsEncodedSurrogate(value.data() + i)) {
            replaced += "\xEF\xBF\xBD";
            i += 2;
        } else {
            replaced += value[i];
        }
    }
    item.set_value(replaced.c_str());
}

// Every node in document order, without recursion: a document may nest
// deeper than the stack allows.
void ReplaceSurrogatesInTree(pugi::xml_node document) {
    pugi::xml_node node = document.first_child();
    while (node) {
        for (pugi::xml_attribute attribute : node.attributes()) ReplaceSurrogates(attribute);
        if (node.type() == pugi::node_pcdata) ReplaceSurrogates(node);
        if (node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node && !node.next_sibling()) node = node.parent();
        if (node) node = node.next_sibling();
    }
}

}  // namespace

bool XmlDocument::Load(std::string_view path) {
    m_doc.reset();
    m_text = std::string();
    std::string content;
    errno = 0;
    File file(std::fopen(std::string(path).c_str(), "rb"), std::fclose);
    const bool headRead = file && ReadInto(file.get(), content, 4096);
    if (headRead && RefuseForeignStart(content, m_parseError)) return false;
    if (headRead) {
        struct stat status {};
        if (::fstat(::fileno(file.get()), &status) == 0 && S_ISREG(status.st_mode))
            content.reserve(static_cast<std::size_t>(status.st_size));
    }
    if (!headRead || !ReadInto(file.get(), content)) {
        m_parseError = {pugi::status_file_not_found,
                        "Cannot read the file " + std::string(path) + ": " + std::strerror(errno), 0, 0};
        return false;
    }
    file.reset();
    return Parse(std::move(content), kFileOptions, [&] {
        std::string again;
        if (File reread(std::fopen(std::string(path).c_str(), "rb"), std::fclose); reread)
            ReadInto(reread.get(), again);
        return again;
    });
}

bool XmlDocument::LoadXml(std::string_view text) {
    return Parse(std::string(text), kStringOptions, [&] { return std::string(text); });
}

// The parse works in place on the document's own copy of the text, so the
// checks read the text before it, and a parse error's position is counted
// in the text as it was given.
bool XmlDocument::Parse(std::string text, unsigned options, const std::function<std::string()>& originalText) {
    m_doc.reset();
    m_parseError = {};
    m_parsedInPlace = false;
    m_text = std::move(text);
    m_sourceSize = m_text.size();
    const auto fail = [&](XmlParseError error) {
        // A failed parse leaves no partial tree behind.
        m_doc.reset();
        m_text = std::string();
        m_parseError = std::move(error);
        return false;
    };
    const auto errorAt = [](std::string_view in, long code, std::string reason, std::ptrdiff_t offset) {
        XmlParseError error{code, std::move(reason), 0, 0};
        SetPosition(in, offset, error);
        return error;
    };

    // pugixml passes malformed UTF-8 through; such text makes the document
    // not well-formed, and would corrupt the workbook it reaches. It would
    // also cut the text at a reference to U+0000 and go on.
    XmlParseError notWellFormed;
    const ReferenceScan scan = ScanCharacterReferences(m_text);
    if (const std::ptrdiff_t bad = FirstInvalidUtf8(m_text); bad >= 0)
        notWellFormed = errorAt(m_text, pugi::status_bad_pcdata, "Invalid UTF-8 byte sequence", bad);
    else if (scan.nulAt >= 0)
        notWellFormed = errorAt(m_text, pugi::status_bad_pcdata,
                                "Invalid character reference " +
                                    std::string(std::string_view(m_text).substr(scan.nulAt, scan.nulLength)) +
                                    ": XML has no character U+0000",
                                scan.nulAt);

    const pugi::xml_parse_result result =
        m_doc.load_buffer_inplace(m_text.data(), m_text.size(), options, pugi::encoding_auto);
    if (!result) return fail(errorAt(originalText(), result.status, result.description(), result.offset));
    m_parsedInPlace = result.encoding == pugi::encoding_utf8;
    if (result.encoding == pugi::encoding_utf8) {
        if (notWellFormed.errorCode != 0) return fail(std::move(notWellFormed));
        if (scan.surrogates) ReplaceSurrogatesInTree(m_doc);
    }
    return true;
}

void XmlDocument::ReleaseNodes() {
    if (m_parsedInPlace) m_doc.reset();
}

// Leaf by leaf, without recursion (pugixml's removal of a node recurses
// into its children): a document may nest deeper than the stack allows.
void XmlDocument::FreeSubtree(const XmlNode& element) {
    if (!element.IsElement()) return;
    const pugi::xml_node top = XmlNodeAccess::Raw(element);
    if (top == m_doc.document_element()) return;
    for (pugi::xml_node node = top;;) {
        for (pugi::xml_node child = node.first_child(); IsSome(child); child = node.first_child()) node = child;
        pugi::xml_node parent = node.parent();
        parent.remove_child(node);
        if (node == top) return;
        node = parent;
    }
}

XmlNode XmlDocument::DocumentElement() const {
    pugi::xml_node root = m_doc.document_element();
    return root ? XmlNodeAccess::Of(root) : XmlNode();
}

}  // namespace sheetforge
