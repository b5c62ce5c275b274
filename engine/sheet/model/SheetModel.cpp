/*
 * Holds one worksheet's values, formats, sizes, merges, names, links and page setup, and answers
 * reads by combining them. Mutators check their arguments, bring the area to canonical form and
 * pass it to the store concerned; a bad argument raises an error through Refuse. Values go through
 * StoreValue, formats through ApplyToArea or ApplyToCells. Formats and sizes carry stamps drawn
 * from the shared counter m_stamp, so a change to the sheet, a column or a row is recorded in that
 * scope without rewriting its cells, and readers let the later stamp win.
 */
#include "SheetModel.hpp"

#include "Utf8.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "CellAddress.hpp"
#include "DefinedName.hpp"
#include "Palette.hpp"
#include "RowFitter.hpp"
#include "RuntimeError.hpp"

namespace sheetforge::xl {
namespace {

// The model refuses to fill more cells than this with one value: "all cells"
// or whole columns are never materialised.
constexpr long long kMaxFilledCells = 1LL << 24;

// Being [[noreturn]], it lets the switches below end in a default that returns no value.
[[noreturn]] void Refuse(std::string detail) { automation::Raise(automation::kSpreadsheetFailed, detail); }

// text == upper, ignoring the case of text's letters; upper is in upper case.
bool SameIgnoringCase(std::string_view text, std::string_view upper) {
    return text.size() == upper.size() && std::equal(text.begin(), text.end(), upper.begin(), [](char a, char b) {
               return (a >= 'a' && a <= 'z' ? static_cast<char>(a - 'a' + 'A') : a) == b;
           });
}

bool IsLineStyle(long style) {
    switch (style) {
    case xlContinuous:
    case xlDash:
    case xlDot:
    case xlDouble:
    case 4:
    case 5:
    case 13:  // xlDashDot, xlDashDotDot, xlSlantDashDot
        return true;
    default: return false;
    }
}

// The values the format layers store, each checked as the application
// checks it.
std::int32_t FontColorValue(long index) {
    // Automatic is stored as 0, which cannot be mistaken for a colour since palette indices start
    // at 1.
    if (index == xlColorIndexAutomatic) return 0;
    if (PaletteColor(index) < 0) Refuse("font colour index " + std::to_string(index) + " is not in the palette");
    return static_cast<std::int32_t>(index);
}

std::int32_t FontSizeValue(double points) {
    // Written as a negated range check so that NaN, which fails both comparisons, is refused too.
    if (!(points >= 1 && points <= 409)) Refuse("font size " + std::to_string(points) + " out of range");
    // Layers hold 32-bit integers, so sizes are kept in hundredths of a point: 10.5 becomes 1050.
    // Rounding rather than truncating absorbs binary fractions that fall just short.
    return static_cast<std::int32_t>(std::lround(points * 100));
}

std::int32_t InteriorValue(long index) {
    // No fill and automatic fill are both stored as 0, so they cannot be told apart afterwards.
    if (index == xlColorIndexNone || index == xlColorIndexAutomatic) return 0;
    if (PaletteColor(index) < 0) Refuse("fill colour index " + std::to_string(index) + " is not in the palette");
    return static_cast<std::int32_t>(index);
}

std::int32_t LineStyleValue(long style) {
    if (style == xlLineStyleNone) return 0;
    if (!IsLineStyle(style)) Refuse("unknown border line style " + std::to_string(style));
    return static_cast<std::int32_t>(style);
}

std::int32_t HorizontalValue(long alignment) {
    switch (alignment) {
    case xlGeneral:
    case xlLeft:
    case xlCenter:
    case xlRight:
    case xlJustify:
    case xlDistributed:
    case 5:
    case 7:  // xlFill, xlCenterAcrossSelection
        return static_cast<std::int32_t>(alignment);
    default: Refuse("unknown horizontal alignment " + std::to_string(alignment));
    }
}

std::int32_t VerticalValue(long alignment) {
    switch (alignment) {
    case xlTop:
    case xlCenter:
    case xlBottom:
    case xlJustify:
    case xlDistributed: return static_cast<std::int32_t>(alignment);
    default: Refuse("unknown vertical alignment " + std::to_string(alignment));
    }
}

// SetFontStyle stores the enumerator itself as the layer's value, so its bits must agree with the
// layer's bold and italic bits.
static_assert(static_cast<std::int32_t>(FontStyle::BoldItalic) == (FormatLayers::kBoldBit | FormatLayers::kItalicBit));

// One cell of a block is canonical as it stands.
bool IsOneCell(const Area& area) {
    return area.kind == Area::Kind::Cells && area.row1 == area.row2 && area.col1 == area.col2;
}

long long CellCount(const Area& area) {
    // Widened before multiplying: 1,048,576 rows by 16,384 columns make 17,179,869,184 cells, more
    // than 32 bits hold.
    return static_cast<long long>(area.row2 - area.row1 + 1) * (area.col2 - area.col1 + 1);
}

}  // namespace

SheetModel::SheetModel(std::string name) : m_sName(std::move(name)) {}

// ---- Read API -----------------------------------------------------------

CellValue SheetModel::Value(long row, long col) const {
    const CellStore::StoredCell* cell = m_cells.FindCell(row, col);
    return cell ? m_cells.ValueOf(*cell) : CellValue{};
}

CellFormat SheetModel::Format(long row, long col) const {
    // A cell that is not stored still takes the formats of its row, its column and the sheet; it
    // passes 0, the mark for a scope without a layer of its own.
    const CellStore::StoredCell* cell = m_cells.FindCell(row, col);
    return m_formats.Resolve(FormatLayers::kSheetLayer, ColumnLayer(col), m_cells.RowLayer(row),
                             cell ? cell->layer : 0);
}

long SheetModel::LastCellColumn(long row) const {
    const std::span<const CellStore::StoredCell> cells = m_cells.CellsOf(row);
    // Relies on the row's cells standing in column order, so that the last one is the rightmost.
    // An empty row gives 0, which is no valid column.
    return cells.empty() ? 0 : static_cast<long>(cells.back().col);
}

CellFormat SheetModel::FormatOf(const FormatKey& key) const {
    return m_formats.Resolve(FormatLayers::kSheetLayer, key.colLayer, key.rowLayer, key.cellLayer);
}

bool SheetModel::HasRowFormat(long row) const { return m_cells.RowLayer(row) != 0; }
CellFormat SheetModel::RowFormat(long row) const {
    return m_formats.Resolve(FormatLayers::kSheetLayer, 0, m_cells.RowLayer(row), 0);
}

std::optional<double> SheetModel::RowHeight(long row) const {
    const auto found = m_rowHeights.find(row);
    const std::uint32_t rowStamp = found != m_rowHeights.end() ? found->second.stamp : 0;
    if (rowStamp == 0 && m_sheetHeightStamp == 0) return std::nullopt;
    // The row's own height counts if it was set after the sheet's. A row set at stamp 3 loses to a
    // sheet height set at stamp 7 and wins again once set at 8. A row without an entry has stamp
    // 0, which is greater than no stamp, so found is not dereferenced at end().
    return rowStamp > m_sheetHeightStamp ? found->second.height : m_sheetHeight;
}

double SheetModel::FittedRowHeight(long row) const { return xl::FittedRowHeight(*this, row); }

bool SheetModel::HasColumnFormat(long col) const { return ColumnLayer(col) != 0; }
CellFormat SheetModel::ColumnFormat(long col) const {
    return m_formats.Resolve(FormatLayers::kSheetLayer, ColumnLayer(col), 0, 0);
}

std::optional<double> SheetModel::ColumnWidth(long col) const {
    // Columns past the last stored one have no entry and fall back to the sheet's width. The null
    // pointer is not followed below, because its stamp of 0 cannot exceed the sheet's.
    const Column* stored = col >= 1 && col <= LastColumn() ? &m_columns[static_cast<std::size_t>(col - 1)] : nullptr;
    const std::uint32_t colStamp = stored ? stored->widthStamp : 0;
    if (colStamp == 0 && m_sheetWidthStamp == 0) return std::nullopt;
    return colStamp > m_sheetWidthStamp ? stored->width : m_sheetWidth;
}

bool SheetModel::HasSheetFormat() const { return m_formats.SheetHasFormat(); }
CellFormat SheetModel::SheetFormat() const { return m_formats.Resolve(FormatLayers::kSheetLayer, 0, 0, 0); }

std::optional<double> SheetModel::SheetColumnWidth() const {
    if (m_sheetWidthStamp == 0) return std::nullopt;
    return m_sheetWidth;
}

std::optional<double> SheetModel::SheetRowHeight() const {
    if (m_sheetHeightStamp == 0) return std::nullopt;
    return m_sheetHeight;
}

// The pointer reaches into the list of merges, which SetMerge may move or shorten: don't hold it
// across that call.
const MergedBlock* SheetModel::MergeAt(long row, long col) const { return m_merges.At(row, col); }

const DefinedName* SheetModel::FindName(std::string_view name) const { return m_names.Find(name); }

const Hyperlink* SheetModel::HyperlinkAt(long row, long col) const { return m_links.At(row, col); }

std::uint64_t SheetModel::StoredCellCount() const { return m_cells.Count(); }

std::uint64_t SheetModel::StoredCellTextBytes() const { return m_cells.TextBytes(); }

// ---- Mutators -----------------------------------------------------------

void SheetModel::SetText(const Area& area, std::string_view text) {
    // Lengths are limited to what 32 bits can count, before anything is stored.
    if (text.size() > UINT32_MAX) Refuse("text too long");
    StoreValue(area, m_cells.TextContent(text));
    // The full text stays in the model; only its area is noted as possibly too long for a file.
    // The test counts bytes, so 20,000 two-byte characters (40,000 bytes) are noted although they
    // are within the limit of 32,767 characters.
    if (text.size() > kMaxCellCharacters) m_longTextAreas.push_back(area);
}

void SheetModel::SetTextInFontStyle(const Area& area, std::string_view text, FontStyle style) {
    // Several cells, or a whole row or column, take the two ordinary steps. A single cell gets
    // both changes below with one look-up.
    if (!IsOneCell(area)) {
        SetText(area, text);
        SetFontStyle(area, style);
        return;
    }
    if (text.size() > UINT32_MAX) Refuse("text too long");
    const CellStore::Content content = m_cells.TextContent(text);
    m_formats.NoteChange();
    CellStore::StoredCell& cell = m_cells.CellAt(area.row1, area.col1);
    m_cells.Put(cell, content);
    const Setting setting{FormatLayers::kFontStyle, static_cast<std::int32_t>(style)};
    // No new stamp is drawn: the cell takes the latest one of its surroundings, as in
    // ApplyToCanonicalCells, so it can share its layer with cells formatted there.
    cell.layer = CellLayerWith(cell.layer, {&setting, 1}, CellStamp(RowStamp(area.row1), area.col1));
    if (text.size() > kMaxCellCharacters) m_longTextAreas.push_back(area);
}

void SheetModel::SetNumber(const Area& area, long number) { StoreValue(area, m_cells.NumberContent(number)); }

// The name must match in full apart from letter case: "bold italic" is accepted, "Italic Bold" or
// a doubled space is refused. Refusal comes before the sheet is changed.
void SheetModel::SetFontStyle(const Area& area, std::string_view style) {
    FontStyle parsed = FontStyle::Regular;
    if (SameIgnoringCase(style, "BOLD"))
        parsed = FontStyle::Bold;
    else if (SameIgnoringCase(style, "ITALIC"))
        parsed = FontStyle::Italic;
    else if (SameIgnoringCase(style, "BOLD ITALIC"))
        parsed = FontStyle::BoldItalic;
    else if (!SameIgnoringCase(style, "REGULAR"))
        Refuse("unknown font style \"" + std::string(style) + "\"");
    SetFontStyle(area, parsed);
}

void SheetModel::SetFontStyle(const Area& area, FontStyle style) {
    Apply(area, FormatLayers::kFontStyle, static_cast<std::int32_t>(style));
}

void SheetModel::SetFontColorIndex(const Area& area, long index) {
    Apply(area, FormatLayers::kFontColor, FontColorValue(index));
}

void SheetModel::SetFontSize(const Area& area, double points) {
    Apply(area, FormatLayers::kFontSize, FontSizeValue(points));
}

void SheetModel::SetInteriorColorIndex(const Area& area, long index) {
    Apply(area, FormatLayers::kInterior, InteriorValue(index));
}

void SheetModel::SetBorder(const Area& raw, long edge, long lineStyle) {
    // Checked first, so that an unknown line style is refused before the area is worked out.
    const std::int32_t value = LineStyleValue(lineStyle);
    Area area = Canonical(raw);
    Property property;
    // The area shrinks to the row or column that lies on the edge. For rows 2 to 5 and columns 2
    // to 4, the bottom edge is row 5, columns 2 to 4, and the right edge is column 4, rows 2 to 5.
    switch (edge) {
    case xlEdgeTop:
        area.row2 = area.row1;
        property = FormatLayers::kBorderTop;
        break;
    case xlEdgeBottom:
        area.row1 = area.row2;
        property = FormatLayers::kBorderBottom;
        break;
    case xlEdgeLeft:
        area.col2 = area.col1;
        property = FormatLayers::kBorderLeft;
        break;
    case xlEdgeRight:
        area.col1 = area.col2;
        property = FormatLayers::kBorderRight;
        break;
    default: Refuse("unsupported border edge " + std::to_string(edge));
    }
    // The strip is no longer a set of whole rows or columns. ApplyToArea goes by the columns alone
    // for a Columns area, so keeping that kind would give the top line of a column to its whole
    // length.
    area.kind = Area::Kind::Cells;
    Apply(area, property, value);
}

void SheetModel::SetHorizontalAlignment(const Area& area, long alignment) {
    Apply(area, FormatLayers::kHorizontal, HorizontalValue(alignment));
}

void SheetModel::SetVerticalAlignment(const Area& area, long alignment) {
    Apply(area, FormatLayers::kVertical, VerticalValue(alignment));
}

void SheetModel::SetWrapText(const Area& area, bool wrap) { Apply(area, FormatLayers::kWrap, wrap ? 1 : 0); }

void SheetModel::SetNumberFormat(const Area& area, std::string_view format) {
    if (format.empty()) Refuse("empty number format");
    // Layers hold integers, so the format's text is interned and its number is what the layer
    // stores.
    Apply(area, FormatLayers::kNumberFormat, m_formats.InternNumberFormat(format));
}

void SheetModel::SetColumnWidth(const Area& raw, double characters) {
    // The negated form refuses NaN as well; 0 is accepted.
    if (!(characters >= 0 && characters <= kMaxColumnWidth)) Refuse("column width out of range");
    const Area area = Canonical(raw);
    const std::uint32_t stamp = ++m_stamp;
    // Whole rows span every column, so their width is the sheet's width. Columns set earlier keep
    // their entries but lose by their older stamps, which spares a walk over them.
    if (area.kind == Area::Kind::Sheet || area.kind == Area::Kind::Rows) {
        m_sheetWidth = static_cast<float>(characters);
        m_sheetWidthStamp = stamp;
        return;
    }
    for (long col = area.col1; col <= area.col2; ++col) {
        Column& column = ColumnAt(col);
        column.width = static_cast<float>(characters);
        column.widthStamp = stamp;
    }
}

void SheetModel::SetRowHeight(const Area& raw, double points) {
    if (!(points >= 0 && points <= kMaxRowHeight)) Refuse("row height out of range");
    const Area area = Canonical(raw);
    const std::uint32_t stamp = ++m_stamp;
    // Whole columns span every row, so this sets the sheet's height, and row heights with older
    // stamps give way to it in RowHeight.
    if (area.kind == Area::Kind::Sheet || area.kind == Area::Kind::Columns) {
        m_sheetHeight = static_cast<float>(points);
        m_sheetHeightStamp = stamp;
        return;
    }
    for (long row = area.row1; row <= area.row2; ++row) {
        m_cells.RowAt(row);  // a row with a height of its own counts as used
        m_rowHeights[row] = {static_cast<float>(points), stamp};
    }
}

void SheetModel::SetMerge(const Area& raw, bool merge) {
    const Area area = Canonical(raw);
    // Goes first both for merging and unmerging: Add requires a block that overlaps no other. A
    // block touched in part is removed whole, so merging columns 4 to 6 of a row dissolves a block
    // on its columns 2 to 4.
    m_merges.RemoveOverlapping(area);
    // A single cell is not kept as a block, but any block it lay in is gone by now.
    if (!merge || (area.row1 == area.row2 && area.col1 == area.col2)) return;
    m_merges.Add(area);
    // As in the application, a merged block keeps only its top-left value.
    m_cells.ClearAllButTopLeft(area);
}

void SheetModel::AddName(std::string_view name, const Area& refersTo, std::string_view refersToSheet) {
    if (!IsValidDefinedName(name)) Refuse("\"" + std::string(name) + "\" is not a valid name");
    // Add changes nothing when the name is taken, and it compares without regard to letter case,
    // so "Total" is refused after "TOTAL".
    if (!m_names.Add(name, Canonical(refersTo), refersToSheet))
        Refuse("the name \"" + std::string(name) + "\" already exists");
}

void SheetModel::AddHyperlink(const Area& anchor, std::string_view address, std::string_view subAddress,
                              std::string_view textToDisplay) {
    if (address.empty() && subAddress.empty()) Refuse("a hyperlink needs an address or a sub-address");
    if (address.size() > kMaxAddressLength || subAddress.size() > kMaxAddressLength)
        Refuse("hyperlink address too long (at most " + std::to_string(kMaxAddressLength) + " characters)");
    const Area area = Canonical(anchor);
    // The link belongs to the top-left cell of the anchor, however large the anchor is; text and
    // format below go to that cell too.
    const Area cell{Area::Kind::Cells, area.row1, area.col1, area.row1, area.col1};
    // Put fails when the cell has no link yet and the table is full, so an existing link can still
    // be replaced at the limit. It runs before text and format, which a refusal therefore leaves
    // alone.
    if (!m_links.Put(cell.row1, cell.col1, address, subAddress, static_cast<std::size_t>(kMaxHyperlinks)))
        Refuse("a worksheet holds at most " + std::to_string(kMaxHyperlinks) + " hyperlinks");
    // A given text replaces the cell's value. Without one, an existing value stays, and an empty
    // cell shows the address, or the sub-address if there is no address.
    if (!textToDisplay.empty()) {
        SetText(cell, textToDisplay);
    } else if (Value(cell.row1, cell.col1).kind == CellValue::Kind::Empty) {
        SetText(cell, address.empty() ? subAddress : address);
    }
    Apply(cell, FormatLayers::kUnderline, 1);
    Apply(cell, FormatLayers::kFontColor, kHyperlinkColorIndex);
}

void SheetModel::AddFormulaLink(const Area& cell, std::string_view formula, std::string_view cachedText) {
    if (cachedText.size() > UINT32_MAX || formula.size() > UINT32_MAX) Refuse("formula too long");
    // The link lives in the cell's formula and is not entered in m_links, so it does not count
    // towards kMaxHyperlinks.
    StoreValue(cell, m_cells.FormulaContent(formula, cachedText));
    Apply(cell, FormatLayers::kUnderline, 1);
    Apply(cell, FormatLayers::kFontColor, kHyperlinkColorIndex);
}

void SheetModel::SetOrientation(long orientation) {
    if (orientation != xlPortrait && orientation != xlLandscape) Refuse("unknown orientation");
    m_page.orientation = orientation;
}

void SheetModel::SetPrintTitleRows(std::optional<Area> rows) {
    if (rows) {
        const Area area = Canonical(*rows);
        // Only the rows of the given area matter: columns 2 to 4 of rows 3 and 4 become rows 3 and
        // 4 in full width. Passing no area clears the setting.
        rows = Canonical({Area::Kind::Rows, area.row1, 1, area.row2, kMaxColumns});
    }
    m_page.printTitleRows = rows;
}

void SheetModel::SetPrintArea(std::optional<Area> area) {
    if (area) area = Canonical(*area);
    m_page.printArea = area;
}

void SheetModel::SetCenterFooter(std::string_view text) { m_page.centerFooter = text; }

void SheetModel::SetFitToPages(long wide, long tall) {
    constexpr long kMaxPages = 32767;
    if (wide < 0 || tall < 0 || wide > kMaxPages || tall > kMaxPages) Refuse("page count out of range");
    // One of the two counts may be 0, but not both: 1 wide and 0 tall is accepted.
    if (wide == 0 && tall == 0) Refuse("fit to pages needs a page count");
    m_page.fitToPagesWide = wide;
    m_page.fitToPagesTall = tall;
}

// ---- Internals ----------------------------------------------------------

void SheetModel::ApplyToArea(const Area& raw, const Setting& setting) {
    const auto [property, value] = setting;
    const Area area = Canonical(raw);
    if (area.kind == Area::Kind::Cells) {
        ApplyToCanonicalCells(area, {&setting, 1});
        return;
    }
    m_formats.NoteChange();
    // One stamp serves the whole step, however many rows or columns it covers. Cells are not
    // visited: those with an older stamp for this property give way when their format is resolved.
    const std::uint32_t stamp = ++m_stamp;
    switch (area.kind) {
    case Area::Kind::Sheet: m_formats.SetInSheetLayer(property, value, stamp); break;
    case Area::Kind::Columns:
        for (long col = area.col1; col <= area.col2; ++col)
            m_formats.SetInOwnLayer(ColumnAt(col).layer, property, value, stamp);
        break;
    case Area::Kind::Rows:
        // RowAt and ColumnAt supply the record to write to, so formatting whole rows or columns
        // touches one layer for each of them and no cells.
        for (long row = area.row1; row <= area.row2; ++row)
            m_formats.SetInOwnLayer(m_cells.RowAt(row).layer, property, value, stamp);
        break;
    // Handled before the switch; listed so that each kind has its case.
    case Area::Kind::Cells: break;
    }
}

void SheetModel::ApplyToCells(const Area& raw, Settings settings) {
    // One cell needs neither the canonical form nor the size check, so the commonest small change
    // skips both.
    if (IsOneCell(raw)) {
        ApplyToOneCell(raw.row1, raw.col1, settings);
        return;
    }
    ApplyToCanonicalCells(Canonical(raw), settings);
}

// A cell's setting carries the stamp of the latest change made to the sheet,
// its column or its row, of any property: it then beats every change of
// those scopes made before it and loses to every later one (ties go to the
// cell). Cells formatted alike thus get equal layers, which they share: the
// layers stay few however many cells the sheet holds. Settings made in one
// step carry the same stamp, as they would one by one.
void SheetModel::ApplyToCanonicalCells(const Area& area, Settings settings) {
    // Refused before any cell is touched. A block of 4,096 by 4,096 cells is exactly at the limit
    // and passes; one more row is too much.
    if (CellCount(area) > kMaxFilledCells) Refuse("the range is too large to format cell by cell");
    m_formats.NoteChange();
    // Without column formats in the block every cell of a row takes its row's
    // stamp, and cells formatted alike take the same step: the last one is
    // kept here.
    const bool columnsFormatted = area.col1 <= LastColumn();
    for (long row = area.row1; row <= area.row2; ++row) {
        const std::uint32_t rowStamp = RowStamp(row);
        // The remembered step starts afresh on each row, because the row's stamp may differ.
        std::uint32_t from = 0, fromStamp = 0, to = 0;  // to = 0: no step taken yet
        m_cells.ForEachCellIn(row, area.col1, area.col2, [&](CellStore::StoredCell& cell) {
            // If the latest row or sheet change has stamp 4, the cell's setting gets 4 as well. A
            // later row change takes 5 and wins; formatting the cell again gives it 5, and the tie
            // goes to the cell.
            const std::uint32_t stamp = columnsFormatted ? CellStamp(rowStamp, cell.col) : rowStamp;
            // A row of 1,000 cells that start from one layer under one stamp calls CellLayerWith
            // once. Cells alternating between two layers call it each time, as a single step is
            // remembered.
            if (to == 0 || cell.layer != from || stamp != fromStamp) {
                from = cell.layer;
                fromStamp = stamp;
                to = CellLayerWith(from, settings, stamp);
            }
            cell.layer = to;
        });
    }
}

void SheetModel::SetStyle(const Area& raw, const CellStyle& style) {
    // Each property is added at most once, so kPropertyCount places are enough.
    std::array<Setting, FormatLayers::kPropertyCount> settings{};
    std::size_t count = 0;
    const auto add = [&](Property property, std::int32_t value) { settings[count++] = {property, value}; };
    if (style.horizontalAlignment) add(FormatLayers::kHorizontal, HorizontalValue(*style.horizontalAlignment));
    if (style.verticalAlignment) add(FormatLayers::kVertical, VerticalValue(*style.verticalAlignment));
    if (style.interiorColorIndex) add(FormatLayers::kInterior, InteriorValue(*style.interiorColorIndex));
    if (style.fontColorIndex) add(FormatLayers::kFontColor, FontColorValue(*style.fontColorIndex));
    if (style.fontSize) add(FormatLayers::kFontSize, FontSizeValue(*style.fontSize));
    // Both edges are converted here even if they are applied later, so a bad value refuses the
    // style before the first change. The 0 of an edge that was not given is not applied: each use
    // below tests the optional again.
    const std::int32_t top = style.borderTop ? LineStyleValue(*style.borderTop) : 0;
    const std::int32_t bottom = style.borderBottom ? LineStyleValue(*style.borderBottom) : 0;
    const Area area = IsOneCell(raw) ? raw : Canonical(raw);
    if (area.kind != Area::Kind::Cells) {
        // Rows, columns and the sheet take each setting as a change of its own.
        for (std::size_t i = 0; i < count; ++i) Apply(area, settings[i].property, settings[i].value);
        // Edges come after the loop, through SetBorder, which narrows the area to the edge's own
        // row.
        if (style.borderTop) SetBorder(area, xlEdgeTop, *style.borderTop);
        if (style.borderBottom) SetBorder(area, xlEdgeBottom, *style.borderBottom);
        return;
    }
    // A bar of one row takes its edges in the same step.
    const bool oneRow = area.row1 == area.row2;
    // In a one-row block each cell lies on both the top and the bottom edge, so the lines can join
    // the other settings and the cells are walked once.
    if (oneRow && style.borderTop) add(FormatLayers::kBorderTop, top);
    if (oneRow && style.borderBottom) add(FormatLayers::kBorderBottom, bottom);
    if (count > 0) ApplyToCells(area, {settings.data(), count});
    if (oneRow) return;
    // In a taller block the edges differ by row: for rows 2 to 5, row 2 takes the top line and row
    // 5 the bottom one, while rows 3 and 4 get neither.
    if (style.borderTop)
        Apply({Area::Kind::Cells, area.row1, area.col1, area.row1, area.col2}, FormatLayers::kBorderTop, top);
    if (style.borderBottom)
        Apply({Area::Kind::Cells, area.row2, area.col1, area.row2, area.col2}, FormatLayers::kBorderBottom, bottom);
}

SheetModel::Column& SheetModel::ColumnAt(long col) {
    // Growing to column 5 also creates empty entries for the columns before it, whose stamp of 0
    // means no width set. It may move the entries, so a reference from an earlier call must not be
    // used afterwards.
    if (col > LastColumn()) m_columns.resize(static_cast<std::size_t>(col));
    return m_columns[static_cast<std::size_t>(col - 1)];
}

void SheetModel::StoreValue(const Area& raw, const CellStore::Content& content) {
    if (IsOneCell(raw)) {  // what the writer sets, cell by cell
        m_cells.Put(m_cells.CellAt(raw.row1, raw.col1), content);
        return;
    }
    const Area area = Canonical(raw);
    // Checked before Fill, so that a range over the limit leaves the cells as they were.
    if (CellCount(area) > kMaxFilledCells) Refuse("the range is too large to fill");
    m_cells.Fill(area, content);
}

std::string_view FileCellText(std::string_view text) {
    if (text.size() <= kMaxCellCharacters) return text;  // never more characters than bytes
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Counting the first byte of each character and cutting where the first surplus one begins
        // keeps multi-byte characters whole. Of 40,000 plain letters the first 32,767 bytes are
        // returned; 20,000 two-byte characters come back complete. The result is a view into the
        // caller's text, which must outlive it.
        if (utf8::IsContinuation(text[i])) continue;
        if (++characters > kMaxCellCharacters) return text.substr(0, i);
    }
    return text;
}

}  // namespace sheetforge::xl
