// The data behind a worksheet and a workbook, independent of any file format.
//
// Formats are kept per property, with a sequence stamp, in four scopes: the
// whole sheet, a column, a row and a cell. The effective value of a property
// for a cell is the one of the scope that set it last, so "all cells" never
// has to be materialised. Cells that were given a value or a format of their
// own are stored per row, sorted by column; their texts live in one arena and
// their formats in shared, copy-on-write layers.
//
// The READ API (every const member) is what the serialisers and the tests use.
// The mutators are called by the object-model facade (Range, Font, Names ...),
// which has already checked that its area lies inside the sheet; they check
// the values and raise runtime error 1004 for anything the application refuses.
#pragma once

#include <array>
#include <memory>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Area.hpp"
#include "BlockPool.hpp"
#include "SheetLimits.hpp"
#include "XlConstants.hpp"

namespace sheetforge::xl {

constexpr double kDefaultFontSize = 11.0;
constexpr double kDefaultRowHeight = 15.0;   // points, for the default font size
constexpr double kDefaultColumnWidth = 8.43;  // characters

// A cell's text as a file stores it: cut to kMaxCellCharacters characters on
// a code point boundary. The model itself keeps the whole text.
std::string_view FileCellText(std::string_view text);
// The application's look of a cell that received a hyperlink.
constexpr long kHyperlinkColorIndex = 5;      // blue, 0000FF

// What a cell holds.
struct CellValue {
    enum class Kind : std::uint8_t { Empty, Text, Number };
    Kind kind = Kind::Empty;
    std::string_view text;  // Kind::Text; valid until the model changes
    long number = 0;        // Kind::Number
};

// The effective format of a cell: what the cell shows, every scope applied.
struct CellFormat {
    bool bold = false;
    bool italic = false;
    bool underline = false;            // single underline (the hyperlink look)
    long fontColorIndex = 0;           // palette index; 0 = automatic
    double fontSize = kDefaultFontSize;
    long interiorColorIndex = 0;       // palette index; 0 = no fill
    long borderLeft = 0;               // line styles (xlContinuous ...); 0 = none
    long borderTop = 0;
    long borderBottom = 0;
    long borderRight = 0;
    long horizontalAlignment = xlGeneral;
    long verticalAlignment = xlBottom;
    bool wrapText = false;
    std::string_view numberFormat = "General";

    bool operator==(const CellFormat&) const = default;
    bool IsDefault() const { return *this == CellFormat{}; }
};

struct CellFormatHash {
    std::size_t operator()(const CellFormat& format) const noexcept;
};

struct DefinedName {
    std::string name;
    Area refersTo;  // canonical; a whole row as the writer uses it
};

struct Hyperlink {
    long row = 1, col = 1;
    std::string address;     // a file path, exactly as given; "" for an internal link
    std::string subAddress;  // a defined name (internal link); "" for a file link
};

struct PageSettings {
    long orientation = xlPortrait;
    std::optional<Area> printTitleRows;  // whole rows
    std::optional<Area> printArea;
    std::string centerFooter;            // "&P" = the page number
    // Scale to fit: pages across and down, 0 = as many as needed; both 0
    // (the default) prints at 100 %.
    long fitToPagesWide = 0;
    long fitToPagesTall = 0;
    bool FitsToPages() const { return fitToPagesWide > 0 || fitToPagesTall > 0; }
};

struct SheetModel {
public:
    explicit SheetModel(std::string name);

    // ---- Read API -------------------------------------------------------

    const std::string& Name() const { return m_sName; }

    CellValue Value(long row, long col) const;
    // Every property resolved over sheet, column, row and cell (later wins).
    CellFormat Format(long row, long col) const;

    // The highest row holding a cell, a row format or a row height; 0 if none.
    long LastRow() const { return static_cast<long>(m_rows.size()); }
    // Calls f(col, const CellValue&, const CellFormat&) for each stored cell of
    // the row (one given a value or a format of its own), by ascending column.
    template <class F>
    void ForEachCell(long row, F&& f) const;

    // Row scope: whether the row was formatted as a whole, and the format an
    // empty cell of it shows in a column without a format of its own.
    bool HasRowFormat(long row) const;
    CellFormat RowFormat(long row) const;
    // The height set on the row (or on all rows, whichever came later).
    std::optional<double> RowHeight(long row) const;
    // The height the row shows when its height was never set: tall enough for
    // every line of its texts (wrapped at the column width, by font size);
    // never below kDefaultRowHeight.
    double FittedRowHeight(long row) const;

    // Column scope, likewise. LastColumn is the highest column with a format
    // or width of its own (0 if none); beyond it every column is as the sheet.
    long LastColumn() const { return static_cast<long>(m_columns.size()); }
    bool HasColumnFormat(long col) const;
    CellFormat ColumnFormat(long col) const;
    std::optional<double> ColumnWidth(long col) const;

    // Sheet scope: the format of a cell nobody touched but "all cells".
    bool HasSheetFormat() const;
    CellFormat SheetFormat() const;
    std::optional<double> SheetColumnWidth() const;
    // The height all rows were given (Cells.RowHeight), if any.
    std::optional<double> SheetRowHeight() const;

    // Merged blocks (canonical areas, never overlapping), in creation order.
    const std::vector<Area>& Merges() const { return m_merges; }
    const Area* MergeAt(long row, long col) const;

    const std::vector<DefinedName>& Names() const { return m_names; }
    const DefinedName* FindName(std::string_view name) const;  // case-insensitive

    const std::vector<Hyperlink>& Hyperlinks() const { return m_links; }
    const Hyperlink* HyperlinkAt(long row, long col) const;

    const PageSettings& Page() const { return m_page; }
    // The areas once given a text longer than kMaxCellCharacters bytes, in
    // the order given (a cell may since hold another value): where a saved
    // file may have to cut a text.
    const std::vector<Area>& LongTextAreas() const { return m_longTextAreas; }

    // How many cells are stored, and the bytes of their texts (a text
    // stored in many cells counts for each): what a serialiser needs to
    // bound the size of a sheet before it writes it.
    std::uint64_t StoredCellCount() const;
    std::uint64_t StoredCellTextBytes() const;

    // ---- Mutators (for the facade) --------------------------------------

    void SetText(const Area& area, std::string_view text);
    void SetNumber(const Area& area, long number);
    void SetFontStyle(const Area& area, std::string_view style);  // "Regular", "Bold", "Italic", "Bold Italic"
    void SetFontColorIndex(const Area& area, long index);
    void SetFontSize(const Area& area, double points);
    void SetInteriorColorIndex(const Area& area, long index);
    void SetBorder(const Area& area, long edge, long lineStyle);  // that edge of the whole area
    void SetHorizontalAlignment(const Area& area, long alignment);
    void SetVerticalAlignment(const Area& area, long alignment);
    void SetWrapText(const Area& area, bool wrap);
    void SetNumberFormat(const Area& area, std::string_view format);
    void SetColumnWidth(const Area& area, double characters);  // the columns the area covers
    void SetRowHeight(const Area& area, double points);        // the rows the area covers
    void SetMerge(const Area& area, bool merge);
    void AddName(std::string_view name, const Area& refersTo);
    void AddHyperlink(const Area& anchor, std::string_view address, std::string_view subAddress,
                      std::string_view textToDisplay);
    void SetOrientation(long orientation);
    void SetPrintTitleRows(std::optional<Area> rows);  // nullopt: none
    void SetPrintArea(std::optional<Area> area);       // nullopt: the whole used sheet
    void SetCenterFooter(std::string_view text);
    void SetFitToPages(long wide, long tall);  // 0..32767 each, not both 0

private:
    enum Property : std::uint8_t {
        kFontStyle, kFontColor, kFontSize, kUnderline, kInterior,
        kBorderLeft, kBorderTop, kBorderBottom, kBorderRight,
        kHorizontal, kVertical, kWrap, kNumberFormat, kPropertyCount
    };
    struct Slot {
        std::int32_t value = 0;
        std::uint32_t stamp = 0;  // 0 = never set in this scope
        bool operator==(const Slot&) const = default;
    };
    using Layer = std::array<Slot, kPropertyCount>;
    struct LayerHash {
        std::size_t operator()(const Layer& layer) const noexcept;
    };
    // A cell layer with one property set to a value at a stamp gives another
    // cell layer: the writer makes the same few steps over and over.
    struct LayerStep {
        std::uint32_t from, stamp;
        std::int32_t value;
        Property property;
        bool operator==(const LayerStep&) const = default;
    };
    struct LayerStepHash {
        std::size_t operator()(const LayerStep& step) const noexcept;
    };
    struct KeptStep {
        LayerStep step{};
        std::uint32_t to = 0;  // 0: empty (a step never leads to the empty layer)
    };
    // The last formats resolved, valid while m_formatGeneration stays.
    struct ResolvedFormat {
        std::uint64_t generation = 0;  // 0 = empty
        std::uint32_t colLayer = 0, rowLayer = 0, cellLayer = 0;
        CellFormat format;
    };
    // 16 bytes: a sheet holds millions of them. A text's length is stored in
    // front of it in m_texts.
    struct StoredCell {
        std::int64_t payload = 0;  // the number, or the text's offset in m_texts
        std::uint32_t layer = 0;   // index into m_layers; 0 = no format of its own
        std::uint16_t col = 0;     // 1..16384
        CellValue::Kind kind = CellValue::Kind::Empty;

        static StoredCell In(long col) {
            StoredCell cell;
            cell.col = static_cast<std::uint16_t>(col);
            return cell;
        }
    };
    // Most rows hold the six columns of the detail blocks: one block for
    // them; a row never holds more than the sheet's columns.
    using CellPool = BlockPool<StoredCell, 6, kMaxColumns>;
    // 16 bytes: a sheet has hundreds of thousands of rows. Its height, set
    // on few rows, is kept apart (m_rowHeights).
    struct Row {
        StoredCell* cells = nullptr;  // by column, in m_cellPool
        std::uint16_t count = 0, capacity = 0;
        std::uint32_t layer = 0;

        std::span<StoredCell> Cells() { return {cells, count}; }
        std::span<const StoredCell> Cells() const { return {cells, count}; }
        StoredCell& Insert(CellPool& pool, std::size_t at, StoredCell cell);
    };
    struct HeightSetting {
        float height = 0;
        std::uint32_t stamp = 0;
    };
    struct Column {
        std::uint32_t layer = 0;
        float width = 0;
        std::uint32_t widthStamp = 0;
    };
    // One property change, applied to every scope an area covers.
    struct Change {
        Property property;
        std::int32_t value;
        std::uint32_t stamp;
    };

    void Apply(const Area& area, Property property, std::int32_t value);
    void ApplyToCells(const Area& area, Property property, std::int32_t value);
    void ApplyToOwnLayer(std::uint32_t& layer, const Change& change);
    std::uint32_t NewLayer(const Layer& from);
    std::uint32_t SharedLayer(const Layer& content);
    std::uint32_t Step(const LayerStep& step);
    std::uint32_t LatestStamp(std::uint32_t layer) const { return m_layerLatest[layer]; }
    void SetSlot(std::uint32_t layer, Property property, std::int32_t value, std::uint32_t stamp);
    CellFormat ResolveLayers(std::uint32_t colLayer, std::uint32_t rowLayer, std::uint32_t cellLayer) const;

    Row& RowAt(long row);
    Column& ColumnAt(long col);
    StoredCell& CellAt(long row, long col);
    const StoredCell* FindCell(long row, long col) const;

    CellValue ValueOf(const StoredCell& cell) const;
    CellFormat Resolve(std::uint32_t sheetLayer, std::uint32_t colLayer, std::uint32_t rowLayer,
                       std::uint32_t cellLayer) const;
    std::uint32_t ColumnLayer(long col) const;
    std::uint32_t RowLayer(long row) const;
    double WidthOf(long col) const;
    double LineHeightFor(double fontSize) const;
    // Calls f(index into m_merges) for each block crossing the row.
    template <class F>
    void ForEachMergeCrossing(long row, F&& f) const;
    void LinkMergeToRows(std::uint32_t index);
    double CellHeight(long row, const StoredCell& cell) const;
    std::int32_t InternNumberFormat(std::string_view format);
    void StoreValue(const Area& area, CellValue::Kind kind, std::int64_t payload);
    void ClearMergedValues(const Area& merge);
    void RemoveMergesOverlapping(const Area& area);
    void RebuildMergeIndex();

    std::string m_sName;
    // Stamps of the sheet, column and row changes; 1 is what a cell setting
    // made before any of them carries.
    std::uint32_t m_stamp = 1;
    std::vector<Layer> m_layers;  // [0] empty, [1] the sheet's
    std::vector<std::uint32_t> m_layerLatest;  // per layer: its highest stamp
    std::unordered_map<Layer, std::uint32_t, LayerHash> m_cellLayerIds;  // cell layers, by content
    std::unordered_map<LayerStep, std::uint32_t, LayerStepHash> m_layerSteps;
    std::array<KeptStep, 64> m_keptSteps{};
    // Any format change starts a new generation of resolved formats.
    std::uint64_t m_formatGeneration = 1;
    mutable std::array<ResolvedFormat, 64> m_resolved{};
    CellPool m_cellPool;
    std::vector<Row> m_rows;        // index row - 1
    std::unordered_map<long, HeightSetting> m_rowHeights;
    std::vector<Column> m_columns;  // index col - 1
    float m_sheetWidth = 0;
    std::uint32_t m_sheetWidthStamp = 0;
    float m_sheetHeight = 0;
    std::uint32_t m_sheetHeightStamp = 0;
    std::string m_texts;  // every text the cells were given, back to back
    std::vector<Area> m_longTextAreas;
    std::vector<std::string> m_numberFormats;  // [0] "General"
    std::unordered_map<std::string, std::int32_t> m_numberFormatIds;
    std::vector<Area> m_merges;
    // The blocks crossing each row, as chains: m_mergeChainHead[row - 1] is
    // 1 + the index in m_mergeChain of the row's first link, 0 for none.
    struct MergeLink {
        std::uint32_t merge;  // index into m_merges
        std::uint32_t next;   // 1 + index in m_mergeChain; 0 ends the chain
    };
    std::vector<std::uint32_t> m_mergeChainHead;
    std::vector<MergeLink> m_mergeChain;
    std::vector<DefinedName> m_names;
    std::unordered_map<std::string, std::size_t> m_nameIndex;  // folded to upper case
    std::vector<Hyperlink> m_links;
    std::unordered_map<std::uint64_t, std::size_t> m_linkByCell;
    PageSettings m_page;
};

template <class F>
void SheetModel::ForEachMergeCrossing(long row, F&& f) const {
    if (row < 1 || static_cast<std::size_t>(row) > m_mergeChainHead.size()) return;
    for (std::uint32_t link = m_mergeChainHead[static_cast<std::size_t>(row - 1)]; link != 0;
         link = m_mergeChain[link - 1].next) {
        f(m_mergeChain[link - 1].merge);
    }
}

template <class F>
void SheetModel::ForEachCell(long row, F&& f) const {
    if (row < 1 || row > LastRow()) return;
    const Row& stored = m_rows[static_cast<std::size_t>(row - 1)];
    const std::uint32_t rowLayer = stored.layer;
    for (const StoredCell& cell : stored.Cells()) {
        f(static_cast<long>(cell.col), ValueOf(cell),
          Resolve(1, ColumnLayer(cell.col), rowLayer, cell.layer));
    }
}

}  // namespace sheetforge::xl
