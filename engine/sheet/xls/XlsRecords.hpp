// The records of a legacy (BIFF8) workbook stream: a little-endian byte
// buffer that frames records, and one small writer per record type. Rows and
// columns are 0-based here, as the file stores them; colours are the file's
// colour indices (8 + palette index - 1).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sheetforge::xl::xls {

// The most data bytes one record holds; longer content goes on in CONTINUE.
constexpr std::size_t kMaxRecordData = 8224;
// The file's colour indices without a palette entry behind them.
constexpr std::uint16_t kAutomaticFontColor = 0x7FFF;
constexpr std::uint16_t kSystemForeground = 0x40;
constexpr std::uint16_t kSystemBackground = 0x41;

// UTF-8 as the file's UTF-16 code units (invalid bytes become U+FFFD).
void ToUtf16(std::string_view utf8, std::u16string& out);
// Whether the file may store text in its compressed 8-bit form.
bool FitsInEightBits(std::u16string_view text);

// A growing BIFF stream. Begin/End frame one record: End writes its length.
class BiffStream {
public:
    void Begin(std::uint16_t type);
    void End();  // raises 1004 when the record grew past kMaxRecordData
    std::size_t RecordSize() const { return m_bytes.size() - m_recordStart - 4; }
    std::size_t RecordStart() const { return m_recordStart; }

    void U8(std::uint8_t v) { m_bytes.push_back(v); }
    void U16(std::uint16_t v);
    void U32(std::uint32_t v);
    void F64(double v);
    void Zeros(std::size_t count) { m_bytes.insert(m_bytes.end(), count, 0); }
    void Raw(const std::uint8_t* data, std::size_t size) { m_bytes.insert(m_bytes.end(), data, data + size); }
    void Chars16(std::u16string_view text);  // UTF-16LE code units, no header
    // A string with a 1- or 2-byte character count and the flags byte, stored
    // as 8-bit characters when every code unit fits in one byte.
    void String8(std::u16string_view text);
    void String16(std::u16string_view text);
    void PatchU32(std::size_t offset, std::uint32_t v);
    void Append(const BiffStream& other);
    void Clear() { m_bytes.clear(), m_recordStart = 0; }  // keeps the capacity
    void PadTo(std::size_t size) {
        if (m_bytes.size() < size) m_bytes.resize(size, 0);
    }

    std::size_t Size() const { return m_bytes.size(); }
    const std::vector<std::uint8_t>& Bytes() const { return m_bytes; }

private:
    void StringBody(std::u16string_view text);

    std::vector<std::uint8_t> m_bytes;
    std::size_t m_recordStart = 0;
};

// What the file stores of a font.
struct FontRecord {
    std::uint16_t heightTwips = 220;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    std::uint16_t color = kAutomaticFontColor;
    std::u16string_view name;
};

// What the file stores of a cell format (style XFs have isStyle set).
struct XfRecord {
    std::uint16_t font = 0;    // index as the file counts it (4 is never used)
    std::uint16_t format = 0;  // number format index
    bool isStyle = false;
    // The attribute groups (bits 2..7: number format, font, alignment, border,
    // fill, protection) a cell XF sets itself, or a style XF leaves undefined.
    std::uint8_t attributeFlags = 0xFC;
    std::uint8_t horizontal = 0;  // 0 general, 1 left, 2 centre, 3 right ...
    std::uint8_t vertical = 2;    // 0 top, 1 centre, 2 bottom ...
    bool wrap = false;
    std::uint8_t borderLeft = 0, borderRight = 0, borderTop = 0, borderBottom = 0;  // 1 thin ...
    std::uint8_t pattern = 0;                                                       // 1 solid
    std::uint16_t patternColor = kSystemForeground;
    std::uint16_t patternBackground = kSystemBackground;
};

// A block of cells as the file stores it (0-based, inclusive).
struct CellBlock {
    std::uint16_t row1 = 0, row2 = 0, col1 = 0, col2 = 0;
};

enum class SubstreamKind : std::uint16_t { Workbook = 0x0005, Worksheet = 0x0010 };

// ---- Workbook globals ------------------------------------------------------
void WriteBof(BiffStream& s, SubstreamKind kind);
void WriteEof(BiffStream& s);
void WriteCodepage(BiffStream& s);  // UTF-16
void WriteWindow1(BiffStream& s);
void WriteDateMode(BiffStream& s);  // dates count from 1900
void WriteFont(BiffStream& s, const FontRecord& font);
void WriteFormat(BiffStream& s, std::uint16_t index, std::u16string_view code);
void WriteXf(BiffStream& s, const XfRecord& xf);
void WriteNormalStyle(BiffStream& s);
// Returns the offset of the sheet position field, patched once it is known.
std::size_t WriteBoundSheet(BiffStream& s, std::u16string_view name);
void WriteSupBookSelf(BiffStream& s, std::uint16_t sheetCount);
void WriteExternSheet(BiffStream& s, std::uint16_t sheetCount);  // one entry per sheet
// A sheet-local name referring to block through the sheet's EXTERNSHEET
// entry. builtInCode is the name's code (6 print area, 7 print titles) when
// name is empty.
void WriteName(BiffStream& s, std::u16string_view name, std::uint8_t builtInCode, std::uint16_t sheetIndex,
               const CellBlock& block);

// ---- Worksheet -------------------------------------------------------------
void WriteDefaultRowHeight(BiffStream& s, std::uint16_t twips, bool custom);
void WriteFooter(BiffStream& s, std::u16string_view text);
void WriteMargin(BiffStream& s, std::uint16_t type, double inches);  // LEFTMARGIN ... BOTTOMMARGIN
// WSBOOL with the application's usual flags; fitToPage makes SETUP's fit
// fields count instead of its scale.
void WriteWsBool(BiffStream& s, bool fitToPage);
// fitWide, fitTall: pages across and down when fitting (0 = as many as needed).
void WriteSetup(BiffStream& s, bool landscape, std::uint16_t fitWide, std::uint16_t fitTall);
void WriteDefColWidth(BiffStream& s, std::uint16_t characters);
void WriteColInfo(BiffStream& s, std::uint16_t col1, std::uint16_t col2, std::uint16_t width, std::uint16_t xf,
                  bool customWidth);
void WriteDimensions(BiffStream& s, std::uint32_t row1, std::uint32_t rowEnd, std::uint16_t col1, std::uint16_t colEnd);
void WriteRow(BiffStream& s, std::uint16_t row, std::uint16_t col1, std::uint16_t colEnd, std::uint16_t twips,
              bool customHeight, int rowXf);  // rowXf < 0: no format of the row's own
void WriteLabelSst(BiffStream& s, std::uint16_t row, std::uint16_t col, std::uint16_t xf, std::uint32_t sstIndex);
void WriteNumber(BiffStream& s, std::uint16_t row, std::uint16_t col, std::uint16_t xf, double value);
void WriteBlank(BiffStream& s, std::uint16_t row, std::uint16_t col, std::uint16_t xf);
void WriteWindow2(BiffStream& s, bool selected);
// As many MERGEDCELLS records as the blocks need.
void WriteMergedCells(BiffStream& s, const std::vector<CellBlock>& blocks);
// A link from a cell to a place in this workbook (a defined name).
void WriteHlinkToLocation(BiffStream& s, std::uint16_t row, std::uint16_t col, std::u16string_view location);
// A link from a cell to a file, the path stored exactly as given, and to a
// place in it when location is not empty.
void WriteHlinkToFile(BiffStream& s, std::uint16_t row, std::uint16_t col, std::u16string_view path,
                      std::u16string_view location);

// Record types the callers frame themselves.
enum RecordType : std::uint16_t {
    kSst = 0x00FC,
    kContinue = 0x003C,
    kExtSst = 0x00FF,
    kLeftMargin = 0x0026,
    kRightMargin = 0x0027,
    kTopMargin = 0x0028,
    kBottomMargin = 0x0029,
};

}  // namespace sheetforge::xl::xls
