#include "XmlText.hpp"

#include <array>
#include <charconv>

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
        plain['_'] = false;
    } else {
        plain['"'] = false;
    }
    return plain;
}

constexpr std::array<bool, 256> kPlainText = PlainBytes(Context::kText);
constexpr std::array<bool, 256> kPlainAttribute = PlainBytes(Context::kAttribute);

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 sequence starting at text[i] (a byte of
// 0x80 or above) and its code point; 0 when the bytes are not UTF-8.
std::size_t DecodeUtf8(std::string_view text, std::size_t i, char32_t& codePoint) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (i + length > text.size() || byte(1) < low || byte(1) > high) return 0;
    for (std::size_t k = 2; k < length; ++k) {
        if (!IsContinuation(byte(k))) return 0;
    }
    codePoint = lead & (0xFF >> (length + 1));
    for (std::size_t k = 1; k < length; ++k) codePoint = codePoint << 6 | (byte(k) & 0x3F);
    return length;
}

void AppendFormatEscape(std::string& out, char32_t codePoint) {
    const char escape[] = {'_', 'x', kHex[codePoint >> 12 & 0xF], kHex[codePoint >> 8 & 0xF],
                           kHex[codePoint >> 4 & 0xF], kHex[codePoint & 0xF], '_'};
    out.append(escape, sizeof escape);
}

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// "_x" + four hex digits + "_": a reader would take it for an escape.
bool LooksLikeEscape(std::string_view text, std::size_t i) {
    if (i + 7 > text.size() || text[i + 1] != 'x' || text[i + 6] != '_') return false;
    for (std::size_t k = 2; k < 6; ++k) {
        if (!IsHexDigit(text[i + k])) return false;
    }
    return true;
}

// Appends text[i] and what belongs to it; returns the index after it.
std::size_t AppendSpecial(std::string& out, std::string_view text, std::size_t i, Context context) {
    const auto c = static_cast<unsigned char>(text[i]);
    switch (c) {
    case '&': out += "&amp;"; return i + 1;
    case '<': out += "&lt;"; return i + 1;
    case '>': out += "&gt;"; return i + 1;
    case '"': out += "&quot;"; return i + 1;
    case '_':
        if (LooksLikeEscape(text, i)) AppendFormatEscape(out, '_');
        else out += '_';
        return i + 1;
    case '\t': out += "&#9;"; return i + 1;
    case '\n': out += "&#10;"; return i + 1;
    case '\r': out += "&#13;"; return i + 1;
    default:
        break;
    }
    if (c < 0x20) {
        AppendFormatEscape(out, c);
        return i + 1;
    }
    char32_t codePoint = 0;
    const std::size_t length = DecodeUtf8(text, i, codePoint);
    if (length == 0) {
        out += kReplacement;
        return i + 1;
    }
    if (codePoint == 0xFFFE || codePoint == 0xFFFF) AppendFormatEscape(out, codePoint);
    else out.append(text.substr(i, length));
    return i + length;
}

void AppendEscaped(std::string& out, std::string_view text, Context context) {
    const std::array<bool, 256>& plain = context == Context::kText ? kPlainText : kPlainAttribute;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t run = i;
        while (run < text.size() && plain[static_cast<unsigned char>(text[run])]) ++run;
        out.append(text.data() + i, run - i);
        if (run < text.size()) run = AppendSpecial(out, text, run, context);
        i = run;
    }
}

void AppendPercentEncoded(std::string& out, unsigned char c) {
    out += '%';
    out += kHex[c >> 4];
    out += kHex[c & 0xF];
}

}  // namespace

void AppendXmlText(std::string& out, std::string_view text) { AppendEscaped(out, text, Context::kText); }

void AppendXmlAttribute(std::string& out, std::string_view text) { AppendEscaped(out, text, Context::kAttribute); }

void AppendUriAttribute(std::string& out, std::string_view target) {
    for (std::size_t i = 0; i < target.size();) {
        const auto c = static_cast<unsigned char>(target[i]);
        if (c >= 0x80) {
            char32_t codePoint = 0;
            const std::size_t length = DecodeUtf8(target, i, codePoint);
            const bool keep = length > 0 && codePoint != 0xFFFE && codePoint != 0xFFFF;
            for (std::size_t k = 0; k < (length > 0 ? length : 1); ++k) {
                if (keep) out += target[i + k];
                else AppendPercentEncoded(out, static_cast<unsigned char>(target[i + k]));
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
            if (c < 0x20) AppendPercentEncoded(out, c);
            else out += static_cast<char>(c);
        }
        ++i;
    }
}

bool NeedsSpacePreserved(std::string_view text) {
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    return !text.empty() && (isSpace(text.front()) || isSpace(text.back()));
}

void AppendInteger(std::string& out, std::int64_t value) {
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr);
}

void AppendDecimal(std::string& out, double value) {
    char digits[32];
    const auto result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general, 16);
    out.append(digits, result.ptr);
}

}  // namespace sheetforge::xl
