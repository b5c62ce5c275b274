// Texts and numbers appended to an XML part as the workbook format wants
// them, straight into the part's buffer.
//
// A cell text may hold anything the model was given. XML 1.0 forbids most
// control characters and U+FFFE/U+FFFF even as character references: the
// format's own escape, _xHHHH_, carries them, and in element text an
// underscore that would read as the start of such an escape is itself
// escaped (_x005F_). A carriage return, which a reader would turn into a
// line feed, goes as a character reference. Bytes that are not UTF-8 become
// U+FFFD, as in the legacy serialiser.
//
//     std::string xml = "<t>";
//     AppendXmlText(xml, "a < b\r\n\x01");   // <t>a &lt; b&#13;\n_x0001_
#pragma once

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

namespace sheetforge::xl {

// Element content of the format's string type.
void AppendXmlText(std::string& out, std::string_view text);
// The same into a buffer with room for kMaxEscapedBytesPerByte bytes per
// byte of the text; returns the end of what it wrote.
char* WriteXmlText(char* out, std::string_view text);
constexpr std::size_t kMaxEscapedBytesPerByte = 7;  // a byte as _xHHHH_

// An attribute value (between double quotes): tabs and line ends as
// character references, so that they survive a reader's attribute
// normalisation. Readers take underscores in attributes (names, link
// locations) literally, so they stay as they are.
void AppendXmlAttribute(std::string& out, std::string_view text);

// A relationship target (between double quotes), kept as given; only what XML
// cannot hold at all (control characters other than tab and line ends, bytes
// that are not UTF-8, U+FFFE and U+FFFF) is percent-encoded, as a URI would
// carry it.
void AppendUriAttribute(std::string& out, std::string_view target);

// True when a reader would drop the text's leading or trailing white space
// unless the element says xml:space="preserve". Inline, as the next one: every
// cell of a sheet asks.
inline bool NeedsSpacePreserved(std::string_view text) {
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    return !text.empty() && (isSpace(text.front()) || isSpace(text.back()));
}

void AppendInteger(std::string& out, std::int64_t value);
constexpr std::size_t kMaxIntegerBytes = 20;
inline char* WriteInteger(char* out, std::int64_t value) {  // room for kMaxIntegerBytes
    return std::to_chars(out, out + kMaxIntegerBytes, value).ptr;
}

// The shortest decimal of at most 16 significant digits ("15", "21.7109375").
void AppendDecimal(std::string& out, double value);
char* WriteDecimal(char* out, double value);  // room for kMaxDecimalBytes
constexpr std::size_t kMaxDecimalBytes = 24;

}  // namespace sheetforge::xl
