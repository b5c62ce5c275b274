/*
 * Escapes texts and formats numbers for XML, straight onto the end of the caller's string. The
 * string is grown by the worst case, a writer fills it through a raw pointer, and it is then cut
 * back to the end the writer returns; the URI variant appends piece by piece instead. In element
 * text and plain attributes, runs of harmless bytes are found through a lookup table and copied
 * whole, and only the byte that stops a run is examined by itself.
 */
#include "XmlText.hpp"

#include "Utf8.hpp"

#include <array>
#include <charconv>
#include <cstring>

namespace sheetforge::xl {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
constexpr char kHex[] = "0123456789ABCDEF";

enum class Context { kText, kAttribute };

// Bytes copied as they are; every other byte goes through the slow path.
constexpr std::array<bool, 256> PlainBytes(Context context) {
    std::array<bool, 256> plain{};
    for (int c = 0x20; c <= 0x7F; ++c) plain[c] = true;  // DEL is a character of XML
    plain['&'] = plain['<'] = plain['>'] = false;
    if (context == Context::kText) {
        plain['\t'] = plain['\n'] = true;
        // Makes the copy loop stop at each underscore of a cell text, so that PutSpecial can check
        // whether it begins an escape.
        plain['_'] = false;
    } else {
        plain['"'] = false;
    }
    return plain;
}

constexpr std::array<bool, 256> kPlainText = PlainBytes(Context::kText);
constexpr std::array<bool, 256> kPlainAttribute = PlainBytes(Context::kAttribute);

char* Put(char* out, std::string_view bytes) {
    std::memcpy(out, bytes.data(), bytes.size());
    return out + bytes.size();
}

// There is room for four hex digits only, so the code point must not exceed 0xFFFF. The value 1
// gives _x0001_.
char* PutFormatEscape(char* out, char32_t codePoint) {
    const char escape[] = {'_',
                           'x',
                           kHex[codePoint >> 12 & 0xF],
                           kHex[codePoint >> 8 & 0xF],
                           kHex[codePoint >> 4 & 0xF],
                           kHex[codePoint & 0xF],
                           '_'};
    return Put(out, std::string_view(escape, sizeof escape));
}

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// "_x" + four hex digits + "_": a reader would take it for an escape.
bool LooksLikeEscape(std::string_view text, std::size_t i) {
    // The length test must come first: it covers the reads up to i + 6 that follow.
    if (i + 7 > text.size() || text[i + 1] != 'x' || text[i + 6] != '_') return false;
    for (std::size_t k = 2; k < 6; ++k) {
        if (!IsHexDigit(text[i + k])) return false;
    }
    return true;
}

// Writes text[i] and what belongs to it; advances i past it.
char* PutSpecial(char* out, std::string_view text, std::size_t& i) {
    // The index moves on here, so from now on the byte being handled is at i - 1.
    const auto c = static_cast<unsigned char>(text[i++]);
    switch (c) {
    case '&': return Put(out, "&amp;");
    case '<': return Put(out, "&lt;");
    case '>': return Put(out, "&gt;");
    case '"': return Put(out, "&quot;");
    // Only the underscore is consumed, and the closing one is tested in its turn: _x0001_ becomes
    // _x005F_x0001_.
    case '_': return LooksLikeEscape(text, i - 1) ? PutFormatEscape(out, '_') : Put(out, "_");
    case '\t': return Put(out, "&#9;");
    case '\n': return Put(out, "&#10;");
    case '\r': return Put(out, "&#13;");
    default: break;
    }
    if (c < 0x20) return PutFormatEscape(out, c);
    const auto [codePoint, length] = utf8::Decode(text, i - 1);
    // One undecodable byte gives one U+FFFD, and decoding starts afresh at the next byte.
    if (length == 0) return Put(out, kReplacement);
    const std::string_view sequence = text.substr(i - 1, length);
    // The first byte of the sequence was already counted above.
    i += length - 1;
    return codePoint == 0xFFFE || codePoint == 0xFFFF ? PutFormatEscape(out, codePoint) : Put(out, sequence);
}

char* PutEscaped(char* out, std::string_view text, Context context) {
    const std::array<bool, 256>& plain = context == Context::kText ? kPlainText : kPlainAttribute;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t start = i;
        while (i < text.size() && plain[static_cast<unsigned char>(text[i])]) ++i;
        out = Put(out, text.substr(start, i - start));
        if (i < text.size()) out = PutSpecial(out, text, i);
    }
    return out;
}

// Appends through a writer given room for the worst case.
template <class Write>
void AppendWritten(std::string& out, std::size_t room, Write write) {
    const std::size_t start = out.size();
    // This may move the buffer, so the text being written must not be a view into out. The pointer
    // for the writer is taken only afterwards.
    out.resize(start + room);
    char* end = write(out.data() + start);
    out.resize(static_cast<std::size_t>(end - out.data()));
}

void AppendPercentEncoded(std::string& out, unsigned char c) {
    out += '%';
    out += kHex[c >> 4];
    out += kHex[c & 0xF];
}

}  // namespace

char* WriteXmlText(char* out, std::string_view text) { return PutEscaped(out, text, Context::kText); }

void AppendXmlText(std::string& out, std::string_view text) {
    // The densest case is a control byte, one byte turned into seven; an ampersand needs five and
    // U+FFFD three.
    AppendWritten(out, kMaxEscapedBytesPerByte * text.size(), [&](char* at) { return WriteXmlText(at, text); });
}

void AppendXmlAttribute(std::string& out, std::string_view text) {
    AppendWritten(out, kMaxEscapedBytesPerByte * text.size(),
                  [&](char* at) { return PutEscaped(at, text, Context::kAttribute); });
}

void AppendUriAttribute(std::string& out, std::string_view target) {
    for (std::size_t i = 0; i < target.size();) {
        const auto c = static_cast<unsigned char>(target[i]);
        if (c >= 0x80) {
            const auto [codePoint, length] = utf8::Decode(target, i);
            const bool keep = length > 0 && codePoint != 0xFFFE && codePoint != 0xFFFF;
            // An undecodable byte is handled alone, while U+FFFE and U+FFFF have all three bytes
            // encoded: U+FFFE gives %EF%BF%BE. A percent sign already in the target passes
            // unchanged.
            for (std::size_t k = 0; k < (length > 0 ? length : 1); ++k) {
                if (keep)
                    out += target[i + k];
                else
                    AppendPercentEncoded(out, static_cast<unsigned char>(target[i + k]));
            }
            i += length > 0 ? length : 1;
            continue;
        }
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\t': out += "&#9;"; break;
        case '\n': out += "&#10;"; break;
        case '\r': out += "&#13;"; break;
        default:
            if (c < 0x20)
                AppendPercentEncoded(out, c);
            else
                out += static_cast<char>(c);
        }
        ++i;
    }
}

char* WriteDecimal(char* out, double value) {
    // Sixteen digits hide the noise of binary fractions: the sum of 0.1 and 0.2 is written as 0.3,
    // where seventeen would give 0.30000000000000004.
    return std::to_chars(out, out + kMaxDecimalBytes, value, std::chars_format::general, 16).ptr;
}

void AppendInteger(std::string& out, std::int64_t value) {
    // The lowest 64-bit value, a sign and 19 digits, fills the 20 bytes exactly.
    AppendWritten(out, kMaxIntegerBytes, [&](char* at) { return WriteInteger(at, value); });
}

void AppendDecimal(std::string& out, double value) {
    AppendWritten(out, kMaxDecimalBytes, [&](char* at) { return WriteDecimal(at, value); });
}

}  // namespace sheetforge::xl
