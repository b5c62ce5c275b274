#include "SheetModel.hpp"

#include "Utf8.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "CellAddress.hpp"
#include "DefinedName.hpp"
#include "Palette.hpp"
#include "RuntimeError.hpp"

namespace sheetforge::xl {
namespace {

constexpr std::int32_t kBoldBit = 1;
constexpr std::int32_t kItalicBit = 2;
// The model refuses to fill more cells than this with one value: "all cells"
// or whole columns are never materialised.
constexpr long long kMaxFilledCells = 1LL << 24;
// A column width counts the default font's digit width; running text is
// narrower on average, so a line of a wrapped cell holds about a tenth more
// characters than the width (measured on the rendered example in the
// default font, 11 points). Rounding down keeps a borderline line on its own
// row rather than cut off.
constexpr double kCharactersPerWidthUnit = 1.1;

[[noreturn]] void Refuse(std::string detail) {
    automation::Raise(automation::kSpreadsheetFailed, detail);
}

std::uint64_t CellKey(long row, long col) {
    return (static_cast<std::uint64_t>(row) << 16) | static_cast<std::uint64_t>(col);
}

std::string FoldName(std::string_view name) {
    std::string folded(name);
    for (char& c : folded) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return folded;
}

// text == upper, ignoring the case of text's letters; upper is in upper case.
bool SameIgnoringCase(std::string_view text, std::string_view upper) {
    return text.size() == upper.size() && std::equal(text.begin(), text.end(), upper.begin(), [](char a, char b) {
               return std::toupper(static_cast<unsigned char>(a)) == static_cast<unsigned char>(b);
           });
}

bool Overlaps(const Area& a, const Area& b) {
    return a.row1 <= b.row2 && b.row1 <= a.row2 && a.col1 <= b.col2 && b.col1 <= a.col2;
}

bool IsLineStyle(long style) {
    switch (style) {
    case xlContinuous: case xlDash: case xlDot: case xlDouble:
    case 4: case 5: case 13:  // xlDashDot, xlDashDotDot, xlSlantDashDot
        return true;
    default:
        return false;
    }
}

// Lines a text takes when wrapped at charsPerLine characters: words move to
// the next line whole unless they are longer than a line; "\n" breaks a line.
long CountWrappedLines(std::string_view text, long charsPerLine) {
    // Most texts are short: no more characters than bytes, so they fit.
    if (text.size() <= static_cast<std::size_t>(charsPerLine) && text.find('\n') == std::string_view::npos) return 1;
    long lines = 1;
    long lineLength = 0;  // characters on the current line
    long wordLength = 0;  // characters of the word being read
    auto placeWord = [&] {
        if (wordLength == 0) return;
        const long needed = lineLength == 0 ? wordLength : lineLength + 1 + wordLength;
        if (needed <= charsPerLine) {
            lineLength = needed;
        } else {
            if (lineLength > 0) ++lines;
            lines += (wordLength - 1) / charsPerLine;
            lineLength = (wordLength - 1) % charsPerLine + 1;
        }
        wordLength = 0;
    };
    for (char c : text) {
        if (utf8::IsContinuation(c)) continue;  // inside a code point
        if (c == '\n') {
            placeWord();
            ++lines;
            lineLength = 0;
        } else if (c == ' ') {
            placeWord();
        } else if (c != '\r') {
            ++wordLength;
        }
    }
    placeWord();
    return lines;
}

}  // namespace

std::size_t CellFormatHash::operator()(const CellFormat& f) const noexcept {
    std::size_t h = std::hash<std::string_view>{}(f.numberFormat);
    auto mix = [&h](long long v) { h ^= std::hash<long long>{}(v) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    mix(f.bold | f.italic << 1 | f.underline << 2 | f.wrapText << 3);
    mix(f.fontColorIndex);
    mix(std::llround(f.fontSize * 100));
    mix(f.interiorColorIndex);
    mix(f.borderLeft * 31 + f.borderTop);
    mix(f.borderBottom * 31 + f.borderRight);
    mix(f.horizontalAlignment * 8191 + f.verticalAlignment);
    return h;
}

SheetModel::SheetModel(std::string name)
    : m_sName(std::move(name)), m_layers(2), m_layerLatest(2, 0), m_numberFormats{"General"} {
    m_numberFormatIds.emplace("General", 0);
}

// ---- Read API -----------------------------------------------------------

CellValue SheetModel::Value(long row, long col) const {
    const StoredCell* cell = FindCell(row, col);
    return cell ? ValueOf(*cell) : CellValue{};
}

CellFormat SheetModel::Format(long row, long col) const {
    const StoredCell* cell = FindCell(row, col);
    return Resolve(1, ColumnLayer(col), RowLayer(row), cell ? cell->layer : 0);
}

bool SheetModel::HasRowFormat(long row) const { return RowLayer(row) != 0; }
CellFormat SheetModel::RowFormat(long row) const { return Resolve(1, 0, RowLayer(row), 0); }

std::optional<double> SheetModel::RowHeight(long row) const {
    const auto found = m_rowHeights.find(row);
    const std::uint32_t rowStamp = found != m_rowHeights.end() ? found->second.stamp : 0;
    if (rowStamp == 0 && m_sheetHeightStamp == 0) return std::nullopt;
    return rowStamp > m_sheetHeightStamp ? found->second.height : m_sheetHeight;
}

double SheetModel::FittedRowHeight(long row) const {
    double height = kDefaultRowHeight;
    if (row < 1 || row > LastRow()) return height;
    for (const StoredCell& cell : m_rows[static_cast<std::size_t>(row - 1)].Cells()) {
        height = std::max(height, CellHeight(row, cell));
    }
    return height;
}

bool SheetModel::HasColumnFormat(long col) const { return ColumnLayer(col) != 0; }
CellFormat SheetModel::ColumnFormat(long col) const { return Resolve(1, ColumnLayer(col), 0, 0); }

std::optional<double> SheetModel::ColumnWidth(long col) const {
    const Column* stored = col >= 1 && col <= LastColumn() ? &m_columns[static_cast<std::size_t>(col - 1)] : nullptr;
    const std::uint32_t colStamp = stored ? stored->widthStamp : 0;
    if (colStamp == 0 && m_sheetWidthStamp == 0) return std::nullopt;
    return colStamp > m_sheetWidthStamp ? stored->width : m_sheetWidth;
}

bool SheetModel::HasSheetFormat() const {
    return std::any_of(m_layers[1].begin(), m_layers[1].end(), [](const Slot& s) { return s.stamp != 0; });
}
CellFormat SheetModel::SheetFormat() const { return Resolve(1, 0, 0, 0); }

std::optional<double> SheetModel::SheetColumnWidth() const {
    if (m_sheetWidthStamp == 0) return std::nullopt;
    return m_sheetWidth;
}

std::optional<double> SheetModel::SheetRowHeight() const {
    if (m_sheetHeightStamp == 0) return std::nullopt;
    return m_sheetHeight;
}

const Area* SheetModel::MergeAt(long row, long col) const {
    const Area* found = nullptr;
    ForEachMergeCrossing(row, [&](std::uint32_t index) {
        const Area& merge = m_merges[index];
        if (col >= merge.col1 && col <= merge.col2) found = &merge;
    });
    return found;
}

const DefinedName* SheetModel::FindName(std::string_view name) const {
    const auto found = m_nameIndex.find(FoldName(name));
    return found == m_nameIndex.end() ? nullptr : &m_names[found->second];
}

const Hyperlink* SheetModel::HyperlinkAt(long row, long col) const {
    const auto found = m_linkByCell.find(CellKey(row, col));
    return found == m_linkByCell.end() ? nullptr : &m_links[found->second];
}

// ---- Mutators -----------------------------------------------------------

void SheetModel::SetText(const Area& area, std::string_view text) {
    if (text.size() > UINT32_MAX) Refuse("text too long");
    const std::size_t offset = m_texts.size();
    // The length goes in front of the text, seven bits a byte, lowest first.
    for (std::size_t length = text.size();; length >>= 7) {
        const auto low = static_cast<unsigned char>(length & 0x7F);
        if (length < 0x80) {
            m_texts.push_back(static_cast<char>(low));
            break;
        }
        m_texts.push_back(static_cast<char>(low | 0x80));
    }
    m_texts.append(text);
    StoreValue(area, CellValue::Kind::Text, static_cast<std::int64_t>(offset));
    if (text.size() > kMaxCellCharacters) m_longTextAreas.push_back(area);
}

void SheetModel::SetNumber(const Area& area, long number) {
    StoreValue(area, CellValue::Kind::Number, number);
}

void SheetModel::SetFontStyle(const Area& area, std::string_view style) {
    std::int32_t bits = 0;
    if (SameIgnoringCase(style, "BOLD")) bits = kBoldBit;
    else if (SameIgnoringCase(style, "ITALIC")) bits = kItalicBit;
    else if (SameIgnoringCase(style, "BOLD ITALIC")) bits = kBoldBit | kItalicBit;
    else if (!SameIgnoringCase(style, "REGULAR")) Refuse("unknown font style \"" + std::string(style) + "\"");
    Apply(area, kFontStyle, bits);
}

void SheetModel::SetFontColorIndex(const Area& area, long index) {
    if (index == xlColorIndexAutomatic) index = 0;
    else if (PaletteColor(index) < 0) Refuse("font colour index " + std::to_string(index) + " is not in the palette");
    Apply(area, kFontColor, static_cast<std::int32_t>(index));
}

void SheetModel::SetFontSize(const Area& area, double points) {
    if (!(points >= 1 && points <= 409)) Refuse("font size " + std::to_string(points) + " out of range");
    Apply(area, kFontSize, static_cast<std::int32_t>(std::lround(points * 100)));
}

void SheetModel::SetInteriorColorIndex(const Area& area, long index) {
    if (index == xlColorIndexNone || index == xlColorIndexAutomatic) index = 0;
    else if (PaletteColor(index) < 0) Refuse("fill colour index " + std::to_string(index) + " is not in the palette");
    Apply(area, kInterior, static_cast<std::int32_t>(index));
}

void SheetModel::SetBorder(const Area& raw, long edge, long lineStyle) {
    if (lineStyle == xlLineStyleNone) lineStyle = 0;
    else if (!IsLineStyle(lineStyle)) Refuse("unknown border line style " + std::to_string(lineStyle));
    Area area = Canonical(raw);
    Property property;
    switch (edge) {
    case xlEdgeTop: area.row2 = area.row1; property = kBorderTop; break;
    case xlEdgeBottom: area.row1 = area.row2; property = kBorderBottom; break;
    case xlEdgeLeft: area.col2 = area.col1; property = kBorderLeft; break;
    case xlEdgeRight: area.col1 = area.col2; property = kBorderRight; break;
    default: Refuse("unsupported border edge " + std::to_string(edge));
    }
    area.kind = Area::Kind::Cells;
    Apply(area, property, static_cast<std::int32_t>(lineStyle));
}

void SheetModel::SetHorizontalAlignment(const Area& area, long alignment) {
    switch (alignment) {
    case xlGeneral: case xlLeft: case xlCenter: case xlRight: case xlJustify: case xlDistributed:
    case 5: case 7:  // xlFill, xlCenterAcrossSelection
        break;
    default:
        Refuse("unknown horizontal alignment " + std::to_string(alignment));
    }
    Apply(area, kHorizontal, static_cast<std::int32_t>(alignment));
}

void SheetModel::SetVerticalAlignment(const Area& area, long alignment) {
    switch (alignment) {
    case xlTop: case xlCenter: case xlBottom: case xlJustify: case xlDistributed:
        break;
    default:
        Refuse("unknown vertical alignment " + std::to_string(alignment));
    }
    Apply(area, kVertical, static_cast<std::int32_t>(alignment));
}

void SheetModel::SetWrapText(const Area& area, bool wrap) { Apply(area, kWrap, wrap ? 1 : 0); }

void SheetModel::SetNumberFormat(const Area& area, std::string_view format) {
    if (format.empty()) Refuse("empty number format");
    Apply(area, kNumberFormat, InternNumberFormat(format));
}

void SheetModel::SetColumnWidth(const Area& raw, double characters) {
    if (!(characters >= 0 && characters <= kMaxColumnWidth)) Refuse("column width out of range");
    const Area area = Canonical(raw);
    const std::uint32_t stamp = ++m_stamp;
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
    if (area.kind == Area::Kind::Sheet || area.kind == Area::Kind::Columns) {
        m_sheetHeight = static_cast<float>(points);
        m_sheetHeightStamp = stamp;
        return;
    }
    for (long row = area.row1; row <= area.row2; ++row) {
        RowAt(row);  // a row with a height of its own counts as used
        m_rowHeights[row] = {static_cast<float>(points), stamp};
    }
}

void SheetModel::SetMerge(const Area& raw, bool merge) {
    const Area area = Canonical(raw);
    RemoveMergesOverlapping(area);
    if (!merge || (area.row1 == area.row2 && area.col1 == area.col2)) return;
    const auto index = static_cast<std::uint32_t>(m_merges.size());
    m_merges.push_back(area);
    LinkMergeToRows(index);
    ClearMergedValues(area);
}

void SheetModel::AddName(std::string_view name, const Area& refersTo) {
    if (!IsValidDefinedName(name)) Refuse("\"" + std::string(name) + "\" is not a valid name");
    if (!m_nameIndex.try_emplace(FoldName(name), m_names.size()).second) Refuse("the name \"" + std::string(name) + "\" already exists");
    m_names.push_back({std::string(name), Canonical(refersTo)});
}

void SheetModel::AddHyperlink(const Area& anchor, std::string_view address, std::string_view subAddress,
                              std::string_view textToDisplay) {
    if (address.empty() && subAddress.empty()) Refuse("a hyperlink needs an address or a sub-address");
    if (address.size() > kMaxAddressLength || subAddress.size() > kMaxAddressLength) Refuse("hyperlink address too long (at most " + std::to_string(kMaxAddressLength) + " characters)");
    const Area area = Canonical(anchor);
    const Area cell{Area::Kind::Cells, area.row1, area.col1, area.row1, area.col1};
    const std::uint64_t key = CellKey(cell.row1, cell.col1);
    const auto existing = m_linkByCell.find(key);
    if (existing == m_linkByCell.end() && m_links.size() >= static_cast<std::size_t>(kMaxHyperlinks)) {
        Refuse("a worksheet holds at most " + std::to_string(kMaxHyperlinks) + " hyperlinks");
    }
    Hyperlink link{cell.row1, cell.col1, std::string(address), std::string(subAddress)};
    if (existing != m_linkByCell.end()) {
        m_links[existing->second] = std::move(link);
    } else {
        m_linkByCell.emplace(key, m_links.size());
        m_links.push_back(std::move(link));
    }
    if (!textToDisplay.empty()) {
        SetText(cell, textToDisplay);
    } else if (Value(cell.row1, cell.col1).kind == CellValue::Kind::Empty) {
        SetText(cell, address.empty() ? subAddress : address);
    }
    Apply(cell, kUnderline, 1);
    Apply(cell, kFontColor, kHyperlinkColorIndex);
}

void SheetModel::SetOrientation(long orientation) {
    if (orientation != xlPortrait && orientation != xlLandscape) Refuse("unknown orientation");
    m_page.orientation = orientation;
}

void SheetModel::SetPrintTitleRows(std::optional<Area> rows) {
    if (rows) {
        const Area area = Canonical(*rows);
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
    if (wide == 0 && tall == 0) Refuse("fit to pages needs a page count");
    m_page.fitToPagesWide = wide;
    m_page.fitToPagesTall = tall;
}

// ---- Internals ----------------------------------------------------------

void SheetModel::Apply(const Area& raw, Property property, std::int32_t value) {
    const Area area = Canonical(raw);
    ++m_formatGeneration;
    if (area.kind == Area::Kind::Cells) {
        ApplyToCells(area, property, value);
        return;
    }
    const Change change{property, value, ++m_stamp};
    switch (area.kind) {
    case Area::Kind::Sheet:
        SetSlot(1, property, value, change.stamp);
        break;
    case Area::Kind::Columns:
        for (long col = area.col1; col <= area.col2; ++col) ApplyToOwnLayer(ColumnAt(col).layer, change);
        break;
    case Area::Kind::Rows:
        for (long row = area.row1; row <= area.row2; ++row) ApplyToOwnLayer(RowAt(row).layer, change);
        break;
    case Area::Kind::Cells:
        break;
    }
}

void SheetModel::ApplyToOwnLayer(std::uint32_t& layer, const Change& change) {
    if (layer == 0) layer = NewLayer(m_layers[0]);
    SetSlot(layer, change.property, change.value, change.stamp);
}

// A cell's setting carries the stamp of the latest change made to the sheet,
// its column or its row, of any property: it then beats every change of
// those scopes made before it and loses to every later one (ties go to the
// cell). Cells formatted alike thus get equal layers, which they share: the
// layers stay few however many cells the sheet holds.
void SheetModel::ApplyToCells(const Area& area, Property property, std::int32_t value) {
    if (static_cast<long long>(area.row2 - area.row1 + 1) * (area.col2 - area.col1 + 1) > kMaxFilledCells) {
        Refuse("the range is too large to format cell by cell");
    }
    const std::uint32_t sheetStamp = std::max<std::uint32_t>(1, LatestStamp(1));
    for (long row = area.row1; row <= area.row2; ++row) {
        const std::uint32_t rowStamp = std::max(sheetStamp, LatestStamp(RowLayer(row)));
        for (long col = area.col1; col <= area.col2; ++col) {
            const std::uint32_t stamp = std::max(rowStamp, LatestStamp(ColumnLayer(col)));
            StoredCell& cell = CellAt(row, col);
            cell.layer = Step({cell.layer, stamp, value, property});
        }
    }
}

// The cell layer a step leads to. The few steps a block of cells takes over
// and over are kept by hash in front of the table of all steps.
std::uint32_t SheetModel::Step(const LayerStep& step) {
    KeptStep& kept = m_keptSteps[LayerStepHash{}(step) % m_keptSteps.size()];
    if (kept.to != 0 && kept.step == step) return kept.to;
    const auto [it, added] = m_layerSteps.try_emplace(step, 0);
    if (added) {
        Layer content = m_layers[step.from];
        content[step.property] = {step.value, step.stamp};
        it->second = SharedLayer(content);
    }
    kept = {step, it->second};
    return it->second;
}

std::uint32_t SheetModel::SharedLayer(const Layer& content) {
    const auto [it, added] = m_cellLayerIds.try_emplace(content, static_cast<std::uint32_t>(m_layers.size()));
    if (added) {
        m_layers.push_back(content);
        std::uint32_t latest = 0;
        for (const Slot& slot : content) latest = std::max(latest, slot.stamp);
        m_layerLatest.push_back(latest);
    }
    return it->second;
}

void SheetModel::SetSlot(std::uint32_t layer, Property property, std::int32_t value, std::uint32_t stamp) {
    m_layers[layer][property] = {value, stamp};
    m_layerLatest[layer] = std::max(m_layerLatest[layer], stamp);
}

std::size_t SheetModel::LayerStepHash::operator()(const LayerStep& step) const noexcept {
    const std::uint64_t a = static_cast<std::uint64_t>(step.from) << 32 | step.stamp;
    const std::uint64_t b = static_cast<std::uint64_t>(static_cast<std::uint32_t>(step.value)) << 8 | step.property;
    return std::hash<std::uint64_t>{}(a * 0x9e3779b97f4a7c15ULL ^ b);
}

std::size_t SheetModel::LayerHash::operator()(const Layer& layer) const noexcept {
    std::size_t h = 0;
    for (const Slot& slot : layer) {
        const std::uint64_t bits = static_cast<std::uint32_t>(slot.value) | static_cast<std::uint64_t>(slot.stamp) << 32;
        h ^= std::hash<std::uint64_t>{}(bits) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    }
    return h;
}

std::uint32_t SheetModel::NewLayer(const Layer& from) {
    const Layer copy = from;  // `from` may live in m_layers, which is about to grow
    m_layers.push_back(copy);
    m_layerLatest.push_back(0);
    for (const Slot& slot : copy) m_layerLatest.back() = std::max(m_layerLatest.back(), slot.stamp);
    return static_cast<std::uint32_t>(m_layers.size() - 1);
}

SheetModel::Row& SheetModel::RowAt(long row) {
    if (row > LastRow()) m_rows.resize(static_cast<std::size_t>(row));
    return m_rows[static_cast<std::size_t>(row - 1)];
}

SheetModel::Column& SheetModel::ColumnAt(long col) {
    if (col > LastColumn()) m_columns.resize(static_cast<std::size_t>(col));
    return m_columns[static_cast<std::size_t>(col - 1)];
}

SheetModel::StoredCell& SheetModel::Row::Insert(CellPool& pool, std::size_t at, StoredCell cell) {
    if (count == capacity) {
        const std::size_t grown = CellPool::CapacityFor(static_cast<std::size_t>(count) + 1);
        StoredCell* larger = pool.Allocate(grown);
        std::copy(cells, cells + count, larger);
        pool.Release(cells, capacity);
        cells = larger;
        capacity = static_cast<std::uint16_t>(grown);
    }
    std::copy_backward(cells + at, cells + count, cells + count + 1);
    cells[at] = cell;
    ++count;
    return cells[at];
}

SheetModel::StoredCell& SheetModel::CellAt(long row, long col) {
    Row& stored = RowAt(row);
    const std::span<StoredCell> cells = stored.Cells();
    if (cells.empty() || cells.back().col < col) {  // the writer fills rows left to right
        return stored.Insert(m_cellPool, cells.size(), StoredCell::In(col));
    }
    auto at = std::lower_bound(cells.begin(), cells.end(), col,
                               [](const StoredCell& cell, long c) { return cell.col < c; });
    if (at != cells.end() && at->col == col) return *at;
    return stored.Insert(m_cellPool, static_cast<std::size_t>(at - cells.begin()), StoredCell::In(col));
}

const SheetModel::StoredCell* SheetModel::FindCell(long row, long col) const {
    if (row < 1 || row > LastRow()) return nullptr;
    const std::span<const StoredCell> cells = m_rows[static_cast<std::size_t>(row - 1)].Cells();
    const auto at = std::lower_bound(cells.begin(), cells.end(), col,
                                     [](const StoredCell& cell, long c) { return cell.col < c; });
    return at != cells.end() && at->col == col ? &*at : nullptr;
}

std::uint64_t SheetModel::StoredCellCount() const {
    std::uint64_t count = 0;
    for (const Row& row : m_rows) count += row.count;
    return count;
}

std::uint64_t SheetModel::StoredCellTextBytes() const {
    std::uint64_t bytes = 0;
    for (const Row& row : m_rows) {
        for (const StoredCell& cell : row.Cells()) {
            if (cell.kind == CellValue::Kind::Text) bytes += ValueOf(cell).text.size();
        }
    }
    return bytes;
}

CellValue SheetModel::ValueOf(const StoredCell& cell) const {
    CellValue value;
    value.kind = cell.kind;
    if (cell.kind == CellValue::Kind::Number) value.number = static_cast<long>(cell.payload);
    if (cell.kind == CellValue::Kind::Text) {
        auto at = static_cast<std::size_t>(cell.payload);
        std::size_t length = 0;
        for (unsigned shift = 0;; shift += 7) {
            const auto byte = static_cast<unsigned char>(m_texts[at++]);
            length |= static_cast<std::size_t>(byte & 0x7F) << shift;
            if (byte < 0x80) break;
        }
        value.text = std::string_view(m_texts).substr(at, length);
    }
    return value;
}

// The serialisers resolve every cell, and cells share a handful of layer
// combinations: the last results are kept until the next format change.
CellFormat SheetModel::Resolve(std::uint32_t sheetLayer, std::uint32_t colLayer, std::uint32_t rowLayer,
                               std::uint32_t cellLayer) const {
    if (sheetLayer != 1) return ResolveLayers(colLayer, rowLayer, cellLayer);
    const std::size_t at = (cellLayer * 0x9e3779b1U ^ rowLayer * 0x85ebca6bU ^ colLayer * 0xc2b2ae35U) >> 26;
    ResolvedFormat& kept = m_resolved[at % m_resolved.size()];
    if (kept.generation != m_formatGeneration || kept.colLayer != colLayer || kept.rowLayer != rowLayer ||
        kept.cellLayer != cellLayer) {
        kept = {m_formatGeneration, colLayer, rowLayer, cellLayer, ResolveLayers(colLayer, rowLayer, cellLayer)};
    }
    return kept.format;
}

// Every property from the scope that set it last: the sheet, the column,
// the row or the cell.
CellFormat SheetModel::ResolveLayers(std::uint32_t colLayer, std::uint32_t rowLayer, std::uint32_t cellLayer) const {
    const std::uint32_t sheetLayer = 1;
    static constexpr std::array<std::int32_t, kPropertyCount> kDefaults = {
        0, 0, 1100, 0, 0, 0, 0, 0, 0, static_cast<std::int32_t>(xlGeneral), static_cast<std::int32_t>(xlBottom), 0, 0};
    // The cell first: it wins a tie with its scopes (see ApplyToCells).
    const std::array<const Layer*, 4> layers = {&m_layers[cellLayer], &m_layers[rowLayer], &m_layers[colLayer],
                                                &m_layers[sheetLayer]};
    std::array<std::int32_t, kPropertyCount> v = kDefaults;
    for (std::size_t p = 0; p < kPropertyCount; ++p) {
        std::uint32_t latest = 0;
        for (const Layer* layer : layers) {
            if ((*layer)[p].stamp > latest) {
                latest = (*layer)[p].stamp;
                v[p] = (*layer)[p].value;
            }
        }
    }
    CellFormat f;
    f.bold = (v[kFontStyle] & kBoldBit) != 0;
    f.italic = (v[kFontStyle] & kItalicBit) != 0;
    f.underline = v[kUnderline] != 0;
    f.fontColorIndex = v[kFontColor];
    f.fontSize = v[kFontSize] / 100.0;
    f.interiorColorIndex = v[kInterior];
    f.borderLeft = v[kBorderLeft];
    f.borderTop = v[kBorderTop];
    f.borderBottom = v[kBorderBottom];
    f.borderRight = v[kBorderRight];
    f.horizontalAlignment = v[kHorizontal];
    f.verticalAlignment = v[kVertical];
    f.wrapText = v[kWrap] != 0;
    f.numberFormat = m_numberFormats[static_cast<std::size_t>(v[kNumberFormat])];
    return f;
}

std::uint32_t SheetModel::ColumnLayer(long col) const {
    return col >= 1 && col <= LastColumn() ? m_columns[static_cast<std::size_t>(col - 1)].layer : 0;
}

std::uint32_t SheetModel::RowLayer(long row) const {
    return row >= 1 && row <= LastRow() ? m_rows[static_cast<std::size_t>(row - 1)].layer : 0;
}

double SheetModel::WidthOf(long col) const { return ColumnWidth(col).value_or(kDefaultColumnWidth); }

double SheetModel::LineHeightFor(double fontSize) const { return kDefaultRowHeight * fontSize / kDefaultFontSize; }

// The height one cell needs. A merged block counts only through its top-left
// cell and only when it lies on one row, with the width of all its columns.
double SheetModel::CellHeight(long row, const StoredCell& cell) const {
    const CellValue value = ValueOf(cell);
    if (value.kind == CellValue::Kind::Empty) return 0;
    double width = WidthOf(cell.col);
    if (const Area* merge = MergeAt(row, cell.col)) {
        if (merge->row1 != merge->row2 || merge->col1 != cell.col) return 0;
        width = 0;
        for (long col = merge->col1; col <= merge->col2; ++col) width += WidthOf(col);
    }
    const CellFormat format = Resolve(1, ColumnLayer(cell.col), RowLayer(row), cell.layer);
    long lines = 1;
    if (format.wrapText && value.kind == CellValue::Kind::Text) {
        const long charsPerLine =
            std::max(1L, static_cast<long>(width * kCharactersPerWidthUnit * kDefaultFontSize / format.fontSize));
        lines = CountWrappedLines(value.text, charsPerLine);
    }
    return static_cast<double>(lines) * LineHeightFor(format.fontSize);
}

std::int32_t SheetModel::InternNumberFormat(std::string_view format) {
    const auto [it, added] = m_numberFormatIds.try_emplace(std::string(format),
                                                           static_cast<std::int32_t>(m_numberFormats.size()));
    if (added) {
        m_numberFormats.emplace_back(format);
        ++m_formatGeneration;  // resolved formats view these texts
    }
    return it->second;
}

void SheetModel::StoreValue(const Area& raw, CellValue::Kind kind, std::int64_t payload) {
    const Area area = Canonical(raw);
    if (static_cast<long long>(area.row2 - area.row1 + 1) * (area.col2 - area.col1 + 1) > kMaxFilledCells) {
        Refuse("the range is too large to fill");
    }
    for (long row = area.row1; row <= area.row2; ++row) {
        for (long col = area.col1; col <= area.col2; ++col) {
            StoredCell& cell = CellAt(row, col);
            cell.kind = kind;
            cell.payload = payload;
        }
    }
}

// As in the application, a merged block keeps only its top-left value.
void SheetModel::ClearMergedValues(const Area& merge) {
    const long lastRow = std::min(merge.row2, LastRow());
    for (long row = merge.row1; row <= lastRow; ++row) {
        for (StoredCell& cell : m_rows[static_cast<std::size_t>(row - 1)].Cells()) {
            if (cell.col < merge.col1 || cell.col > merge.col2) continue;
            if (row == merge.row1 && cell.col == merge.col1) continue;
            cell.kind = CellValue::Kind::Empty;
            cell.payload = 0;
        }
    }
}

void SheetModel::RemoveMergesOverlapping(const Area& area) {
    if (m_merges.empty()) return;
    std::vector<std::uint32_t> overlapping;
    auto collect = [&](std::uint32_t i) {
        if (Overlaps(m_merges[i], area)) overlapping.push_back(i);
    };
    const long long rowsCovered = static_cast<long long>(area.row2) - area.row1 + 1;
    if (rowsCovered > static_cast<long long>(m_mergeChain.size())) {
        for (std::uint32_t i = 0; i < m_merges.size(); ++i) collect(i);
    } else {
        for (long row = area.row1; row <= area.row2; ++row) ForEachMergeCrossing(row, collect);
    }
    if (overlapping.empty()) return;
    std::sort(overlapping.begin(), overlapping.end());
    overlapping.erase(std::unique(overlapping.begin(), overlapping.end()), overlapping.end());
    for (auto it = overlapping.rbegin(); it != overlapping.rend(); ++it) m_merges.erase(m_merges.begin() + *it);
    RebuildMergeIndex();
}

void SheetModel::LinkMergeToRows(std::uint32_t index) {
    const Area& merge = m_merges[index];
    if (m_mergeChainHead.size() < static_cast<std::size_t>(merge.row2)) {
        m_mergeChainHead.resize(static_cast<std::size_t>(merge.row2), 0);
    }
    for (long row = merge.row1; row <= merge.row2; ++row) {
        std::uint32_t& head = m_mergeChainHead[static_cast<std::size_t>(row - 1)];
        m_mergeChain.push_back({index, head});
        head = static_cast<std::uint32_t>(m_mergeChain.size());
    }
}

void SheetModel::RebuildMergeIndex() {
    m_mergeChainHead.clear();
    m_mergeChain.clear();
    for (std::uint32_t i = 0; i < m_merges.size(); ++i) LinkMergeToRows(i);
}

std::string_view FileCellText(std::string_view text) {
    if (text.size() <= kMaxCellCharacters) return text;  // never more characters than bytes
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (utf8::IsContinuation(text[i])) continue;
        if (++characters > kMaxCellCharacters) return text.substr(0, i);
    }
    return text;
}

}  // namespace sheetforge::xl
