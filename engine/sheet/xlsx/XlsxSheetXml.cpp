/*
 * Turns planned rows, page settings, merged blocks and links into worksheet XML and the matching
 * relationships XML. Elements stay open across calls: AppendSheetHead opens the worksheet and its
 * rows, AppendSheetDataEnd closes the rows and AppendSheetTail the worksheet, so the pieces must
 * be joined in that order even when they are rendered out of order. Nearly everything appends to a
 * string; the rows alone go through raw pointers into room that RowRoom measures beforehand. The
 * two Bound functions estimate part sizes from the model's counts and text lengths, without
 * rendering. No state is kept between calls, so whatever a slice must know of earlier slices comes
 * in as arguments.
 */
#include "XlsxSheetXml.hpp"

#include <cassert>
#include <cmath>
#include <cstring>
#include <string_view>

#include "CellAddress.hpp"
#include "XmlText.hpp"

namespace sheetforge::xl {
namespace {

constexpr std::string_view kSheetHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">";
constexpr std::string_view kRelationshipsHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
constexpr std::string_view kHyperlinkType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink";
// The margins the application gives a new sheet, in inches.
constexpr std::string_view kPageMargins =
    "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/>";

// Checks no bounds: the caller must have made room. Returns the position after the last byte, so
// that calls chain.
char* Put(char* out, std::string_view bytes) {
    std::memcpy(out, bytes.data(), bytes.size());
    return out + bytes.size();
}

// "A" for 1, "XFD" for 16384.
char* PutColumnLetters(char* out, long col) {
    if (col <= 26) {
        *out = static_cast<char>('A' + col - 1);
        return out + 1;
    }
    char letters[3];
    int count = 0;
    // Letters count from 1, without a zero digit, hence the c - 1 in both places. They come out
    // last first: 28 gives 27 % 26 = 1, "B", then 27 / 26 = 1, "A", and the loop below turns them
    // round to "AB".
    for (long c = col; c > 0 && count < 3; c = (c - 1) / 26) letters[count++] = static_cast<char>('A' + (c - 1) % 26);
    while (count > 0) *out++ = letters[--count];
    return out;
}

// A1-style reference of a cell, without "$".
void AppendCellReference(std::string& out, long row, long col) {
    char reference[3 + kMaxIntegerBytes];
    char* end = WriteInteger(PutColumnLetters(reference, col), row);
    out.append(reference, end);
}

// A single cell is written as "B2", not "B2:B2"; larger areas get both corners, as in "B2:D5".
void AppendAreaReference(std::string& out, const Area& area) {
    AppendCellReference(out, area.row1, area.col1);
    if (area.row1 == area.row2 && area.col1 == area.col2) return;
    out += ':';
    AppendCellReference(out, area.row2, area.col2);
}

// The leading space lets attributes follow one another directly after the element's name. The name
// is written unescaped, so it must be a plain literal.
void AppendNumberAttribute(std::string& out, std::string_view name, std::int64_t value) {
    out.append(" ").append(name).append("=\"");
    AppendInteger(out, value);
    out += '"';
}

void AppendDecimalAttribute(std::string& out, std::string_view name, double value) {
    out.append(" ").append(name).append("=\"");
    AppendDecimal(out, value);
    out += '"';
}

void AppendColumns(std::string& out, const std::vector<PlannedColumns>& columns) {
    // The schema wants at least one col inside cols, so without runs the element is left out
    // altogether.
    if (columns.empty()) return;
    out += "<cols>";
    for (const PlannedColumns& run : columns) {
        out += "<col";
        AppendNumberAttribute(out, "min", run.first);
        AppendNumberAttribute(out, "max", run.last);
        AppendDecimalAttribute(out, "width", FileColumnWidth(run.width));
        // Style 0 is the format's default and needs no attribute; cells are treated alike in
        // PutCell.
        if (run.style) AppendNumberAttribute(out, "style", run.style);
        if (run.width == 0) out += " hidden=\"1\"";
        if (run.customWidth) out += " customWidth=\"1\"";
        out += "/>";
    }
    out += "</cols>";
}

// The rows are most of a workbook: they are written through a pointer into
// room made for the row's worst case, not appended piece by piece.
constexpr std::size_t kRowMarkupBytes = 160;   // <row ...> with every attribute, </row>
// Covers a reference of up to 11 bytes (three letters, seven digits, the quote), the style number
// and the longest tags. RowRoom adds the text's own bytes; a longer tag in PutCell or PutFormula
// must still fit here.
constexpr std::size_t kCellMarkupBytes = 112;  // <c ...><is><t xml:space="preserve"></t></is></c>

// A formula with its cached text, which readers that read values show.
char* PutFormula(char* out, const PlannedCell& cell) {
    // PutCell has left the c tag open, so this begins with one more attribute and then closes the
    // tag. For a formula, cell.value is the byte length of the cached text, not a number to show.
    out = Put(out, " t=\"str\"><f>");
    out = WriteXmlText(out, cell.formula);
    out = Put(out, "</f><v>");
    out = WriteXmlText(out, std::string_view(cell.text, static_cast<std::size_t>(cell.value)));
    return Put(out, "</v></c>");
}

// The row's number with the quote that closes a cell's reference: a row
// of the sheet has at most seven digits, so every cell copies eight bytes at
// once, whatever follows them is written over.
struct RowReference {
    static constexpr std::size_t kBytes = 8;
    char bytes[kBytes] = {};
    std::size_t size = 0;
};

// Built once per row and used by PutRow and each of its cells, so the digits are converted only
// once. Row 12 gives the bytes 12" and size 3.
RowReference RowReferenceOf(long row) {
    static_assert(kMaxRows < 10'000'000, "a row's digits and quote fill eight bytes");
    RowReference reference;
    char* end = WriteInteger(reference.bytes, row);
    *end++ = '"';
    reference.size = static_cast<std::size_t>(end - reference.bytes);
    return reference;
}

char* PutCell(char* out, const PlannedCell& cell, const RowReference& rowReference) {
    out = Put(out, "<c r=\"");
    out = PutColumnLetters(out, cell.col);
    // The fixed size makes this a cheap copy, but it writes eight bytes even where fewer count:
    // for row 12, out moves on by 3 and the next Put starts over the other five. The room must
    // therefore reach past the reference itself.
    std::memcpy(out, rowReference.bytes, RowReference::kBytes);
    out += rowReference.size;
    if (cell.style) {
        out = Put(out, " s=\"");
        out = WriteInteger(out, cell.style);
        *out++ = '"';
    }
    // The c tag is still open here, because each kind ends it differently. For Number, cell.value
    // is the number itself; for Text and Formula it is the length of cell.text.
    switch (cell.kind) {
    case CellValue::Kind::Empty: return Put(out, "/>");
    case CellValue::Kind::Number:
        out = Put(out, "><v>");
        out = WriteInteger(out, cell.value);
        return Put(out, "</v></c>");
    case CellValue::Kind::Formula: return PutFormula(out, cell);
    case CellValue::Kind::Text: break;
    }
    const std::string_view text(cell.text, static_cast<std::size_t>(cell.value));
    // Text is stored in the cell itself, so batches rendered on different threads need no common
    // string table. Without xml:space, readers may drop spaces at the ends of the text.
    out = Put(out, NeedsSpacePreserved(text) ? " t=\"inlineStr\"><is><t xml:space=\"preserve\">"
                                             : " t=\"inlineStr\"><is><t>");
    out = WriteXmlText(out, text);
    return Put(out, "</t></is></c>");
}

char* PutRow(char* out, const PlannedRow& row, const RowBatch& batch) {
    const RowReference rowReference = RowReferenceOf(row.row);
    out = Put(out, "<row r=\"");
    out = Put(out, std::string_view(rowReference.bytes, rowReference.size));
    if (row.customFormat) {
        out = Put(out, " s=\"");
        out = WriteInteger(out, row.style);
        out = Put(out, "\" customFormat=\"1\"");
    }
    if (row.customHeight) {
        out = Put(out, " ht=\"");
        out = WriteDecimal(out, row.height);
        // Height 0 means a hidden row; the quote that starts either string closes the ht
        // attribute.
        out = Put(out, row.height == 0 ? "\" hidden=\"1\" customHeight=\"1\"" : "\" customHeight=\"1\"");
    }
    // A row without cells is still written, since its format or height may matter, but as a
    // self-closing element.
    if (row.cellBegin == row.cellEnd) return Put(out, "/>");
    *out++ = '>';
    for (std::uint32_t i = row.cellBegin; i < row.cellEnd; ++i) out = PutCell(out, batch.cells[i], rowReference);
    return Put(out, "</row>");
}

}  // namespace

double FileColumnWidth(double characters) {
    constexpr double kDigitPixels = 7;
    constexpr double kPaddingPixels = 5;
    if (characters <= 0) return 0;
    // Under one character the padding grows in proportion, so both formulas meet at 12 pixels for
    // width 1. Width 8.43 gives floor(59.51) + 5 = 64 pixels, and 64 / 7 * 256 = 2340.57 is cut to
    // 2340 / 256 = 9.140625.
    const double pixels = characters < 1 ? std::floor(characters * (kDigitPixels + kPaddingPixels) + 0.5)
                                         : std::floor(characters * kDigitPixels + 0.5) + kPaddingPixels;
    return std::floor(pixels / kDigitPixels * 256) / 256;
}

namespace {

// Everything of a part that is neither a cell, a row, a merged block nor a
// link: the head, the columns, the page setup and the footer.
constexpr std::uint64_t kFixedMarkupBytes = 1u << 20;
constexpr std::uint64_t kColumnMarkupBytes = 128;
constexpr std::uint64_t kMergeMarkupBytes = 64;
constexpr std::uint64_t kLinkMarkupBytes = 256;

}  // namespace

std::uint64_t SheetPartBound(const SheetModel& model) {
    std::uint64_t bytes = kFixedMarkupBytes + kMaxColumns * kColumnMarkupBytes +
                          kMaxEscapedBytesPerByte * model.Page().centerFooter.size();
    const auto rows = static_cast<std::uint64_t>(model.LastRow());
    // Blank cells of formatted columns under formatted rows are not stored.
    std::uint64_t formattedColumns = 0;
    for (long col = 1; col <= model.LastColumn(); ++col) formattedColumns += model.HasColumnFormat(col) ? 1 : 0;
    // Charges every row up to the last for its markup and for a cell in each formatted column,
    // whether or not they get written: 1000 rows with 2 formatted columns count 1000 * (160 + 2 *
    // 112) = 384000 bytes.
    bytes += rows * (kRowMarkupBytes + formattedColumns * kCellMarkupBytes);
    bytes += model.StoredCellCount() * kCellMarkupBytes + model.StoredCellTextBytes() * kMaxEscapedBytesPerByte;
    bytes += model.Merges().size() * kMergeMarkupBytes;
    for (const Hyperlink& link : model.Hyperlinks())
        bytes += kLinkMarkupBytes + kMaxEscapedBytesPerByte * link.subAddress.size();
    return bytes;
}

std::uint64_t SheetRelationshipsBound(const SheetModel& model) {
    std::uint64_t bytes = kFixedMarkupBytes;
    // A target byte percent-encoded takes three.
    for (const Hyperlink& link : model.Hyperlinks()) bytes += kLinkMarkupBytes + 3 * link.address.size();
    return bytes;
}

void AppendSheetHead(std::string& out, const SheetOutline& outline, const PageSettings& page, bool selected) {
    out += kSheetHead;
    // Switches on the fit mode that fitToWidth and fitToHeight in AppendSheetTail belong to; both
    // places ask FitsToPages, so they agree.
    if (page.FitsToPages()) out += "<sheetPr><pageSetUpPr fitToPage=\"1\"/></sheetPr>";
    out += "<dimension ref=\"";
    AppendAreaReference(out, outline.used);
    out += "\"/><sheetViews><sheetView";
    if (selected) out += " tabSelected=\"1\"";
    out += " workbookViewId=\"0\"/></sheetViews><sheetFormatPr";
    AppendDecimalAttribute(out, "defaultRowHeight", outline.defaultRowHeight);
    if (outline.customDefaultHeight) out += " customHeight=\"1\"";
    out += "/>";
    AppendColumns(out, outline.columns);
    out += "<sheetData>";
}

namespace {

// A row writing past its room would overrun the buffer: the room's sizes
// are checked in debug and sanitizer builds.
void AssertWithinRoom([[maybe_unused]] const char* end, [[maybe_unused]] const char* roomEnd) {
    assert(end <= roomEnd && "a row wrote past the room made for its worst case");
}

}  // namespace

// Must count whatever PutRow may write, with each text byte at its longest escape. A row of two
// number cells gets 160 + 2 * 112 = 384 bytes.
std::size_t RowRoom(const PlannedRow& row, const RowBatch& batch) {
    std::size_t room = kRowMarkupBytes;
    for (std::uint32_t i = row.cellBegin; i < row.cellEnd; ++i) {
        const PlannedCell& cell = batch.cells[i];
        room += kCellMarkupBytes;
        if (cell.kind == CellValue::Kind::Text || cell.kind == CellValue::Kind::Formula)
            room += kMaxEscapedBytesPerByte * (static_cast<std::size_t>(cell.value) + cell.formula.size());
    }
    return room;
}

void AppendRows(std::string& out, const RowBatch& batch) {
    // The end of the finished XML; out.size() may lie beyond it, as room left by an earlier row.
    // If a row with room 384 writes 150 bytes, the next one with room 384 grows the string only
    // from 384 to 534.
    std::size_t used = out.size();
    for (const PlannedRow& row : batch.rows) {
        const std::size_t room = RowRoom(row, batch);
        // Grown only past the room the row before left: growing zeroes the
        // new bytes, so each byte is zeroed once, not once per row's room.
        if (out.size() < used + room) out.resize(used + room);
        // out.data() is asked for again on each row, since the resize above may have moved the
        // buffer; a pointer kept from the row before could dangle.
        char* end = PutRow(out.data() + used, row, batch);
        AssertWithinRoom(end, out.data() + used + room);
        used = static_cast<std::size_t>(end - out.data());
    }
    // Cuts off the unused room, which would otherwise end up in the part as stray bytes.
    out.resize(used);
}

void AppendSheetDataEnd(std::string& out) { out += "</sheetData>"; }

void AppendMerges(std::string& out, std::span<const MergedBlock> merges, std::size_t first, std::size_t total) {
    if (first == 0) {
        out += "<mergeCells";
        AppendNumberAttribute(out, "count", static_cast<std::int64_t>(total));
        out += '>';
    }
    for (const Area merge : merges) {
        out += "<mergeCell ref=\"";
        AppendAreaReference(out, merge);
        out += "\"/>";
    }
    // With 5000 blocks in slices of 4096, the second slice has first 4096 and size 904, reaches
    // 5000 and closes the list. A single slice holding all of them both opens and closes it.
    if (first + merges.size() == total) out += "</mergeCells>";
}

void AppendHyperlinks(std::string& out, std::span<const Hyperlink> links, std::size_t first, std::size_t total,
                      std::size_t fileLinksBefore) {
    if (first == 0) out += "<hyperlinks>";
    for (const Hyperlink& link : links) {
        out += "<hyperlink ref=\"";
        AppendCellReference(out, link.row, link.col);
        out += '"';
        if (!link.address.empty()) {
            out += " r:id=\"rId";
            // Must count exactly as AppendSheetRelationships does, or links would open the wrong
            // targets. With fileLinksBefore 2, a file link, an internal link and a file link get
            // rId3, no id and rId4.
            AppendInteger(out, static_cast<std::int64_t>(++fileLinksBefore));
            out += '"';
        }
        // A link may have both parts: the file comes from the relationship, the place within it
        // from location.
        if (!link.subAddress.empty()) {
            out += " location=\"";
            AppendXmlAttribute(out, link.subAddress);
            out += '"';
            if (link.address.empty()) {
                out += " display=\"";
                AppendXmlAttribute(out, link.subAddress);
                out += '"';
            }
        }
        out += "/>";
    }
    if (first + links.size() == total) out += "</hyperlinks>";
}

void AppendSheetTail(std::string& out, const PageSettings& page) {
    out += kPageMargins;
    if (page.orientation == xlLandscape || page.FitsToPages()) {
        out += "<pageSetup";
        if (page.FitsToPages()) {
            // 1 is the format's default for both attributes, so only other values are written.
            if (page.fitToPagesWide != 1) AppendNumberAttribute(out, "fitToWidth", page.fitToPagesWide);
            if (page.fitToPagesTall != 1) AppendNumberAttribute(out, "fitToHeight", page.fitToPagesTall);
        }
        out += page.orientation == xlLandscape ? " orientation=\"landscape\"/>" : " orientation=\"portrait\"/>";
    }
    if (!page.centerFooter.empty()) {
        // The escaped form of &C, the code that puts the text after it in the footer's centre
        // section.
        out += "<headerFooter><oddFooter>&amp;C";
        AppendXmlText(out, page.centerFooter);
        out += "</oddFooter></headerFooter>";
    }
    out += "</worksheet>";
}

void AppendSheetRelationships(std::string& out, std::span<const Hyperlink> links, std::size_t first, std::size_t total,
                              std::size_t fileLinksBefore) {
    if (first == 0) out += kRelationshipsHead;
    for (const Hyperlink& link : links) {
        // Skipped links still count towards first and total, which are positions among all the
        // sheet's links; only fileLinksBefore counts relationships. So the closing test below
        // holds even when the last link has no address.
        if (link.address.empty()) continue;
        out += "<Relationship Id=\"rId";
        AppendInteger(out, static_cast<std::int64_t>(++fileLinksBefore));
        out.append("\" Type=\"").append(kHyperlinkType).append("\" Target=\"");
        AppendUriAttribute(out, link.address);
        out += "\" TargetMode=\"External\"/>";
    }
    if (first + links.size() == total) out += "</Relationships>";
}

}  // namespace sheetforge::xl
