#include "XlsRecords.hpp"

#include "Utf8.hpp"

#include <algorithm>
#include <cstring>

#include "RuntimeError.hpp"

namespace sheetforge::xl::xls {
namespace {

// The class identifiers a hyperlink record names, as the file stores them.
constexpr std::uint8_t kStdHlinkClsid[16] = {0xD0, 0xC9, 0xEA, 0x79, 0xF9, 0xBA, 0xCE, 0x11,
                                             0x8C, 0x82, 0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B};
constexpr std::uint8_t kFileMonikerClsid[16] = {0x03, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                                0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

// Hyperlink flags.
constexpr std::uint32_t kLinkHasMoniker = 0x01;
constexpr std::uint32_t kLinkIsAbsolute = 0x02;
constexpr std::uint32_t kLinkHasLocation = 0x08;

constexpr std::size_t kMergesPerRecord = 1026;

std::uint16_t U16(std::size_t v) { return static_cast<std::uint16_t>(v); }

// A code point from UTF-8 at text[i], advancing i; U+FFFD for each byte that
// starts no valid character, as the Office Open XML serialiser writes it.
char32_t NextCodePoint(std::string_view text, std::size_t& i) {
    const utf8::Character c = utf8::Decode(text, i);
    i += c.bytes ? c.bytes : 1;
    return c.bytes ? c.codePoint : 0xFFFD;
}

void LinkHeader(BiffStream& s, std::uint16_t row, std::uint16_t col, std::uint32_t flags) {
    s.Begin(0x01B8);
    s.U16(row), s.U16(row), s.U16(col), s.U16(col);
    s.Raw(kStdHlinkClsid, sizeof kStdHlinkClsid);
    s.U32(2);  // stream version
    s.U32(flags);
}

// A counted, NUL-terminated UTF-16 string as hyperlinks store them.
void LinkString(BiffStream& s, std::u16string_view text) {
    s.U32(static_cast<std::uint32_t>(text.size() + 1));
    s.Chars16(text);
    s.U16(0);
}

bool IsAbsolutePath(std::u16string_view path) {
    if (!path.empty() && (path[0] == u'/' || path[0] == u'\\')) return true;
    return path.size() >= 2 && path[1] == u':' &&
           ((path[0] >= u'A' && path[0] <= u'Z') || (path[0] >= u'a' && path[0] <= u'z'));
}

// A reference to a block through the sheet's EXTERNSHEET entry, absolute.
void Area3d(BiffStream& s, std::uint16_t sheetIndex, const CellBlock& block) {
    s.U8(0x3B);
    s.U16(sheetIndex);
    s.U16(block.row1), s.U16(block.row2), s.U16(block.col1), s.U16(block.col2);
}

}  // namespace

bool FitsInEightBits(std::u16string_view text) {
    return std::all_of(text.begin(), text.end(), [](char16_t c) { return c <= 0xFF; });
}

void ToUtf16(std::string_view utf8, std::u16string& out) {
    out.clear();
    for (std::size_t i = 0; i < utf8.size();) {
        const char32_t cp = NextCodePoint(utf8, i);
        if (cp < 0x10000) {
            out.push_back(static_cast<char16_t>(cp));
        } else {
            out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        }
    }
}

// ---- BiffStream ------------------------------------------------------------

void BiffStream::Begin(std::uint16_t type) {
    m_recordStart = m_bytes.size();
    U16(type);
    U16(0);
}

void BiffStream::End() {
    const std::size_t size = RecordSize();
    if (size > kMaxRecordData) {
        automation::Raise(automation::kSpreadsheetFailed, "a legacy workbook record grew too long");
    }
    m_bytes[m_recordStart + 2] = static_cast<std::uint8_t>(size);
    m_bytes[m_recordStart + 3] = static_cast<std::uint8_t>(size >> 8);
}

void BiffStream::U16(std::uint16_t v) {
    m_bytes.push_back(static_cast<std::uint8_t>(v));
    m_bytes.push_back(static_cast<std::uint8_t>(v >> 8));
}

void BiffStream::U32(std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) m_bytes.push_back(static_cast<std::uint8_t>(v >> shift));
}

void BiffStream::F64(double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    for (int shift = 0; shift < 64; shift += 8) m_bytes.push_back(static_cast<std::uint8_t>(bits >> shift));
}

void BiffStream::Chars16(std::u16string_view text) {
    for (char16_t c : text) U16(c);
}

void BiffStream::String8(std::u16string_view text) {
    U8(static_cast<std::uint8_t>(text.size()));
    StringBody(text);
}

void BiffStream::String16(std::u16string_view text) {
    U16(static_cast<std::uint16_t>(text.size()));
    StringBody(text);
}

void BiffStream::StringBody(std::u16string_view text) {
    if (FitsInEightBits(text)) {
        U8(0);
        for (char16_t c : text) U8(static_cast<std::uint8_t>(c));
    } else {
        U8(1);
        Chars16(text);
    }
}

void BiffStream::PatchU32(std::size_t offset, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) m_bytes[offset + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void BiffStream::Append(const BiffStream& other) {
    m_bytes.insert(m_bytes.end(), other.m_bytes.begin(), other.m_bytes.end());
}

// ---- Workbook globals ------------------------------------------------------

void WriteBof(BiffStream& s, SubstreamKind kind) {
    s.Begin(0x0809);
    s.U16(0x0600);  // BIFF8
    s.U16(static_cast<std::uint16_t>(kind));
    s.U16(0x0DBB), s.U16(0x07CC);  // build and year
    s.U32(0);                      // file history
    s.U32(0x06);                   // lowest version that can read it
    s.End();
}

void WriteEof(BiffStream& s) {
    s.Begin(0x000A);
    s.End();
}

void WriteCodepage(BiffStream& s) {
    s.Begin(0x0042);
    s.U16(1200);
    s.End();
}

void WriteWindow1(BiffStream& s) {
    s.Begin(0x003D);
    s.U16(0), s.U16(0), s.U16(0x4000), s.U16(0x2000);  // position and size, twips
    s.U16(0x0038);                                     // scroll bars and sheet tabs shown
    s.U16(0), s.U16(0);                                // active and first visible tab
    s.U16(1);                                          // selected tabs
    s.U16(600);                                        // tab bar width ratio
    s.End();
}

void WriteDateMode(BiffStream& s) {
    s.Begin(0x0022);
    s.U16(0);
    s.End();
}

void WriteFont(BiffStream& s, const FontRecord& font) {
    s.Begin(0x0031);
    s.U16(font.heightTwips);
    // Bold is told twice: by the weight and, for older readers, a flag.
    s.U16(static_cast<std::uint16_t>((font.bold ? 0x0001 : 0) | (font.italic ? 0x0002 : 0)));
    s.U16(font.color);
    s.U16(font.bold ? 700 : 400);
    s.U16(0);  // no super- or subscript
    s.U8(font.underline ? 1 : 0);
    s.U8(2);  // family: swiss
    s.U8(0);  // character set
    s.U8(0);
    s.String8(font.name);
    s.End();
}

void WriteFormat(BiffStream& s, std::uint16_t index, std::u16string_view code) {
    s.Begin(0x041E);
    s.U16(index);
    s.String16(code);
    s.End();
}

void WriteXf(BiffStream& s, const XfRecord& xf) {
    s.Begin(0x00E0);
    s.U16(xf.font);
    s.U16(xf.format);
    // Locked; a style XF has no parent (0xFFF), a cell XF the Normal style (0).
    s.U16(xf.isStyle ? 0xFFF5 : 0x0001);
    s.U8(static_cast<std::uint8_t>((xf.horizontal & 0x07) | (xf.wrap ? 0x08 : 0) | ((xf.vertical & 0x07) << 4)));
    s.U8(0);  // rotation
    s.U8(0);  // indent, shrink, direction
    s.U8(xf.attributeFlags);
    const auto colorOf = [](std::uint8_t style) { return style ? kSystemForeground : 0u; };
    s.U32(static_cast<std::uint32_t>(xf.borderLeft & 0x0F) | (xf.borderRight & 0x0F) << 4 | (xf.borderTop & 0x0F) << 8 |
          (xf.borderBottom & 0x0F) << 12 | colorOf(xf.borderLeft) << 16 | colorOf(xf.borderRight) << 23);
    s.U32(colorOf(xf.borderTop) | colorOf(xf.borderBottom) << 7 | static_cast<std::uint32_t>(xf.pattern) << 26);
    s.U16(static_cast<std::uint16_t>((xf.patternColor & 0x7F) | (xf.patternBackground & 0x7F) << 7));
    s.End();
}

void WriteNormalStyle(BiffStream& s) {
    s.Begin(0x0293);
    s.U16(0x8000);  // built-in, style XF 0
    s.U8(0);        // Normal
    s.U8(0xFF);
    s.End();
}

std::size_t WriteBoundSheet(BiffStream& s, std::u16string_view name) {
    s.Begin(0x0085);
    const std::size_t position = s.Size();
    s.U32(0);
    s.U8(0);  // visible
    s.U8(0);  // worksheet
    s.String8(name);
    s.End();
    return position;
}

void WriteSupBookSelf(BiffStream& s, std::uint16_t sheetCount) {
    s.Begin(0x01AE);
    s.U16(sheetCount);
    s.U16(0x0401);  // references into this workbook
    s.End();
}

void WriteExternSheet(BiffStream& s, std::uint16_t sheetCount) {
    s.Begin(0x0017);
    s.U16(sheetCount);
    for (std::uint16_t sheet = 0; sheet < sheetCount; ++sheet) s.U16(0), s.U16(sheet), s.U16(sheet);
    s.End();
}

void WriteName(BiffStream& s, std::u16string_view name, std::uint8_t builtInCode, std::uint16_t sheetIndex,
               const CellBlock& block) {
    constexpr std::uint16_t kFormulaSize = 11;
    const bool builtIn = name.empty();
    s.Begin(0x0018);
    s.U16(builtIn ? 0x0020 : 0x0000);
    s.U8(0);  // no keyboard shortcut
    s.U8(static_cast<std::uint8_t>(builtIn ? 1 : name.size()));
    s.U16(kFormulaSize);
    s.U16(0);
    s.U16(static_cast<std::uint16_t>(sheetIndex + 1));  // local to that sheet
    s.U8(0), s.U8(0), s.U8(0), s.U8(0);                 // menu, description, help, status texts
    if (builtIn) {
        s.U8(0);
        s.U8(builtInCode);
    } else if (FitsInEightBits(name)) {
        s.U8(0);
        for (char16_t c : name) s.U8(static_cast<std::uint8_t>(c));
    } else {
        s.U8(1);
        s.Chars16(name);
    }
    Area3d(s, sheetIndex, block);
    s.End();
}

// ---- Worksheet -------------------------------------------------------------

void WriteDefaultRowHeight(BiffStream& s, std::uint16_t twips, bool custom) {
    s.Begin(0x0225);
    s.U16(custom ? 0x0001 : 0x0000);
    s.U16(twips);
    s.End();
}

void WriteFooter(BiffStream& s, std::u16string_view text) {
    s.Begin(0x0015);
    if (!text.empty()) s.String16(text);
    s.End();
}

void WriteMargin(BiffStream& s, std::uint16_t type, double inches) {
    s.Begin(type);
    s.F64(inches);
    s.End();
}

void WriteWsBool(BiffStream& s, bool fitToPage) {
    constexpr std::uint16_t kUsual = 0x04C1;  // automatic page breaks, outline symbols, sums below and right
    constexpr std::uint16_t kFitToPage = 0x0100;
    s.Begin(0x0081);
    s.U16(fitToPage ? kUsual | kFitToPage : kUsual);
    s.End();
}

void WriteSetup(BiffStream& s, bool landscape, std::uint16_t fitWide, std::uint16_t fitTall) {
    s.Begin(0x00A1);
    s.U16(1);    // paper: letter, the application's default
    s.U16(100);  // scale
    s.U16(1);    // first page number
    s.U16(fitWide), s.U16(fitTall);
    s.U16(landscape ? 0x0000 : 0x0002);  // orientation set; the printer fields are valid
    s.U16(600), s.U16(600);              // resolution
    s.F64(0.3), s.F64(0.3);              // header and footer margins
    s.U16(1);                            // copies
    s.End();
}

void WriteDefColWidth(BiffStream& s, std::uint16_t characters) {
    s.Begin(0x0055);
    s.U16(characters);
    s.End();
}

void WriteColInfo(BiffStream& s, std::uint16_t col1, std::uint16_t col2, std::uint16_t width, std::uint16_t xf,
                  bool customWidth) {
    s.Begin(0x007D);
    s.U16(col1), s.U16(col2), s.U16(width), s.U16(xf);
    s.U16(customWidth ? 0x0002 : 0x0000);
    s.U16(0);
    s.End();
}

void WriteDimensions(BiffStream& s, std::uint32_t row1, std::uint32_t rowEnd, std::uint16_t col1,
                     std::uint16_t colEnd) {
    s.Begin(0x0200);
    s.U32(row1), s.U32(rowEnd), s.U16(col1), s.U16(colEnd);
    s.U16(0);
    s.End();
}

void WriteRow(BiffStream& s, std::uint16_t row, std::uint16_t col1, std::uint16_t colEnd, std::uint16_t twips,
              bool customHeight, int rowXf) {
    s.Begin(0x0208);
    s.U16(row), s.U16(col1), s.U16(colEnd), s.U16(twips);
    s.U16(0), s.U16(0);
    std::uint32_t flags = 0x0100;  // always set
    if (customHeight) flags |= 0x0040;
    if (rowXf >= 0) flags |= 0x0080 | static_cast<std::uint32_t>(rowXf & 0x0FFF) << 16;
    s.U32(flags);
    s.End();
}

void WriteLabelSst(BiffStream& s, std::uint16_t row, std::uint16_t col, std::uint16_t xf, std::uint32_t sstIndex) {
    s.Begin(0x00FD);
    s.U16(row), s.U16(col), s.U16(xf);
    s.U32(sstIndex);
    s.End();
}

void WriteNumber(BiffStream& s, std::uint16_t row, std::uint16_t col, std::uint16_t xf, double value) {
    s.Begin(0x0203);
    s.U16(row), s.U16(col), s.U16(xf);
    s.F64(value);
    s.End();
}

void WriteBlank(BiffStream& s, std::uint16_t row, std::uint16_t col, std::uint16_t xf) {
    s.Begin(0x0201);
    s.U16(row), s.U16(col), s.U16(xf);
    s.End();
}

void WriteWindow2(BiffStream& s, bool selected) {
    s.Begin(0x023E);
    // Grid, headers, zeros, automatic grid colour, outline symbols; the
    // selected sheet is also the one shown.
    s.U16(selected ? 0x06B6 : 0x00B6);
    s.U16(0), s.U16(0);  // first visible row and column
    s.U16(0x40);         // grid colour
    s.U16(0);
    s.U16(0), s.U16(0);  // zoom of page break preview and normal view: default
    s.U32(0);
    s.End();
}

void WriteMergedCells(BiffStream& s, const std::vector<CellBlock>& blocks) {
    for (std::size_t first = 0; first < blocks.size(); first += kMergesPerRecord) {
        const std::size_t count = std::min(kMergesPerRecord, blocks.size() - first);
        s.Begin(0x00E5);
        s.U16(U16(count));
        for (std::size_t i = first; i < first + count; ++i) {
            s.U16(blocks[i].row1), s.U16(blocks[i].row2), s.U16(blocks[i].col1), s.U16(blocks[i].col2);
        }
        s.End();
    }
}

void WriteHlinkToLocation(BiffStream& s, std::uint16_t row, std::uint16_t col, std::u16string_view location) {
    LinkHeader(s, row, col, kLinkHasLocation);
    LinkString(s, location);
    s.End();
}

// The file moniker keeps the path twice: in 8 bits for old readers ("?" for
// what does not fit) and in full UTF-16, which every current reader takes.
void WriteHlinkToFile(BiffStream& s, std::uint16_t row, std::uint16_t col, std::u16string_view path,
                      std::u16string_view location) {
    LinkHeader(
        s, row, col,
        kLinkHasMoniker | (IsAbsolutePath(path) ? kLinkIsAbsolute : 0) | (location.empty() ? 0 : kLinkHasLocation));
    s.Raw(kFileMonikerClsid, sizeof kFileMonikerClsid);
    s.U16(0);  // no leading "..\" counted apart: the path stays as given
    s.U32(static_cast<std::uint32_t>(path.size() + 1));
    for (char16_t c : path) s.U8(c < 0x80 ? static_cast<std::uint8_t>(c) : '?');
    s.U8(0);
    s.U16(0xFFFF), s.U16(0xDEAD);
    s.Zeros(20);
    const auto bytes = static_cast<std::uint32_t>(path.size() * 2);
    s.U32(bytes + 6);
    s.U32(bytes);
    s.U16(3);
    s.Chars16(path);
    if (!location.empty()) LinkString(s, location);
    s.End();
}

}  // namespace sheetforge::xl::xls
