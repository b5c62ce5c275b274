// The data behind a worksheet, independent of any file format.
//
// Formats are kept per property, with a sequence stamp, in four scopes: the
// whole sheet, a column, a row and a cell (FormatLayers). Cells that were
// given a value or a format of their own are stored per row, sorted by
// column (CellStore). Merged blocks (MergeIndex), defined names (NameTable)
// and hyperlinks (LinkTable) have parts of their own; the fitted row height
// is worked out from the read API (RowFitter).
//
// The READ API (every const member) is what the serialisers and the tests use.
// Const reads are not thread-safe: resolving a format fills a cache, so one
// thread at a time reads a model.
// The mutators are called by the object-model facade (Range, Font, Names ...),
// which has already checked that its area lies inside the sheet; they check
// the values and raise runtime error 1004 for anything the application refuses.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Area.hpp"
#include "CellStore.hpp"
#include "CellStyle.hpp"
#include "FormatLayers.hpp"
#include "LinkTable.hpp"
#include "MergeIndex.hpp"
#include "NameTable.hpp"
#include "SheetLimits.hpp"
#include "XlConstants.hpp"

namespace sheetforge::xl {

constexpr double kDefaultRowHeight = 15.0;    // points, for the default font size
constexpr double kDefaultColumnWidth = 8.43;  // characters

// A cell's text as a file stores it: cut to kMaxCellCharacters characters on
// a code point boundary. The model itself keeps the whole text.
std::string_view FileCellText(std::string_view text);
// The application's look of a cell that received a hyperlink.
constexpr long kHyperlinkColorIndex = 5;  // blue, 0000FF

struct PageSettings {
    long orientation = xlPortrait;
    std::optional<Area> printTitleRows;  // whole rows
    std::optional<Area> printArea;
    std::string centerFooter;  // "&P" = the page number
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
    long LastRow() const { return m_cells.LastRow(); }
    // Calls f(col, const CellValue&, const CellFormat&) for each stored cell of
    // the row (one given a value or a format of its own), by ascending column.
    template <class F>
    void ForEachCell(long row, F&& f) const;
    // The highest column of the row's stored cells; 0 if none.
    long LastCellColumn(long row) const;
    // What a stored cell's format is resolved from. Equal keys give equal
    // formats while the model stays unchanged: a reader of every cell keeps
    // what it made of a format by its key.
    struct FormatKey {
        std::uint32_t colLayer = 0, rowLayer = 0, cellLayer = 0;
        bool operator==(const FormatKey&) const = default;
    };
    // As ForEachCell, calling f(col, const CellValue&, FormatKey).
    template <class F>
    void ForEachCellKeyed(long row, F&& f) const;
    CellFormat FormatOf(const FormatKey& key) const;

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
    const std::vector<MergedBlock>& Merges() const { return m_merges.All(); }
    const MergedBlock* MergeAt(long row, long col) const;

    const std::vector<DefinedName>& Names() const { return m_names.All(); }
    const DefinedName* FindName(std::string_view name) const;  // case-insensitive

    const std::vector<Hyperlink>& Hyperlinks() const { return m_links.All(); }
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
    // SetText, then SetFontStyle: a label, its cell found once.
    void SetTextInFontStyle(const Area& area, std::string_view text, FontStyle style);
    void SetNumber(const Area& area, long number);
    void SetFontStyle(const Area& area, std::string_view style);  // "Regular", "Bold", "Italic", "Bold Italic"
    void SetFontStyle(const Area& area, FontStyle style);
    void SetFontColorIndex(const Area& area, long index);
    void SetFontSize(const Area& area, double points);
    void SetInteriorColorIndex(const Area& area, long index);
    void SetBorder(const Area& area, long edge, long lineStyle);  // that edge of the whole area
    void SetHorizontalAlignment(const Area& area, long alignment);
    void SetVerticalAlignment(const Area& area, long alignment);
    void SetWrapText(const Area& area, bool wrap);
    // Every property the style sets, as its setter would, in one walk over
    // a block of cells.
    void SetStyle(const Area& area, const CellStyle& style);
    void SetNumberFormat(const Area& area, std::string_view format);
    void SetColumnWidth(const Area& area, double characters);  // the columns the area covers
    void SetRowHeight(const Area& area, double points);        // the rows the area covers
    void SetMerge(const Area& area, bool merge);
    // refersToSheet: the sheet the area lies on when it is another one.
    void AddName(std::string_view name, const Area& refersTo, std::string_view refersToSheet = {});
    void AddHyperlink(const Area& anchor, std::string_view address, std::string_view subAddress,
                      std::string_view textToDisplay);
    // A cell that links through a formula (formula without its "="), its
    // cached value cachedText; it takes the hyperlink look, as AddHyperlink's
    // anchor does, but counts for no hyperlink of the sheet.
    void AddFormulaLink(const Area& cell, std::string_view formula, std::string_view cachedText);
    void SetOrientation(long orientation);
    void SetPrintTitleRows(std::optional<Area> rows);  // nullopt: none
    void SetPrintArea(std::optional<Area> area);       // nullopt: the whole used sheet
    void SetCenterFooter(std::string_view text);
    void SetFitToPages(long wide, long tall);  // 0..32767 each, not both 0

private:
    using Property = FormatLayers::Property;
    // 12 bytes per formatted column.
    struct Column {
        std::uint32_t layer = 0;
        float width = 0;
        std::uint32_t widthStamp = 0;
    };
    struct HeightSetting {
        float height = 0;
        std::uint32_t stamp = 0;
    };

    // One property's value, as a format step sets it.
    struct Setting {
        Property property;
        std::int32_t value;
    };
    using Settings = std::span<const Setting>;

    // Inline for one cell: a label, a linked cell, most of the writer's
    // format steps.
    void Apply(const Area& area, Property property, std::int32_t value) {
        const Setting setting{property, value};
        if (area.kind == Area::Kind::Cells && area.row1 == area.row2 && area.col1 == area.col2) {
            ApplyToOneCell(area.row1, area.col1, {&setting, 1});
            return;
        }
        ApplyToArea(area, setting);
    }
    // Apply for a block, rows, columns or the sheet.
    void ApplyToArea(const Area& area, const Setting& setting);
    // Settings that a block of cells takes in one step; no scope changes.
    void ApplyToCells(const Area& area, Settings settings);
    // Inline: most of the writer's format steps are a label's or a link's.
    void ApplyToOneCell(long row, long col, Settings settings) {
        m_formats.NoteChange();
        CellStore::StoredCell& cell = m_cells.CellAt(row, col);
        cell.layer = CellLayerWith(cell.layer, settings, CellStamp(RowStamp(row), col));
    }
    void ApplyToCanonicalCells(const Area& area, Settings settings);
    // The stamp a cell setting of the row carries before its column's counts:
    // the latest of the sheet's and the row's.
    std::uint32_t RowStamp(long row) const {
        const std::uint32_t sheetStamp = std::max<std::uint32_t>(1, m_formats.LatestStamp(FormatLayers::kSheetLayer));
        return std::max(sheetStamp, m_formats.LatestStamp(m_cells.RowLayer(row)));
    }
    // The stamp a cell setting of the column carries.
    std::uint32_t CellStamp(std::uint32_t rowStamp, long col) const {
        return std::max(rowStamp, m_formats.LatestStamp(ColumnLayer(col)));
    }
    // The shared cell layer `from` becomes with every setting made.
    std::uint32_t CellLayerWith(std::uint32_t from, Settings settings, std::uint32_t stamp) {
        for (const Setting& setting : settings)
            from = m_formats.CellLayerWith(from, setting.property, setting.value, stamp);
        return from;
    }
    Column& ColumnAt(long col);
    std::uint32_t ColumnLayer(long col) const {
        return col >= 1 && col <= LastColumn() ? m_columns[static_cast<std::size_t>(col - 1)].layer : 0;
    }
    void StoreValue(const Area& area, const CellStore::Content& content);

    std::string m_sName;
    // Stamps of the sheet, column and row changes; 1 is what a cell setting
    // made before any of them carries.
    std::uint32_t m_stamp = 1;
    FormatLayers m_formats;
    CellStore m_cells;
    std::unordered_map<long, HeightSetting> m_rowHeights;  // set on few rows
    std::vector<Column> m_columns;                         // index col - 1
    float m_sheetWidth = 0;
    std::uint32_t m_sheetWidthStamp = 0;
    float m_sheetHeight = 0;
    std::uint32_t m_sheetHeightStamp = 0;
    std::vector<Area> m_longTextAreas;
    MergeIndex m_merges;
    NameTable m_names;
    LinkTable m_links;
    PageSettings m_page;
};

template <class F>
void SheetModel::ForEachCellKeyed(long row, F&& f) const {
    const std::uint32_t rowLayer = m_cells.RowLayer(row);
    for (const CellStore::StoredCell& cell : m_cells.CellsOf(row)) {
        f(static_cast<long>(cell.col), m_cells.ValueOf(cell), FormatKey{ColumnLayer(cell.col), rowLayer, cell.layer});
    }
}

template <class F>
void SheetModel::ForEachCell(long row, F&& f) const {
    const std::uint32_t rowLayer = m_cells.RowLayer(row);
    for (const CellStore::StoredCell& cell : m_cells.CellsOf(row)) {
        f(static_cast<long>(cell.col), m_cells.ValueOf(cell),
          m_formats.Resolve(FormatLayers::kSheetLayer, ColumnLayer(cell.col), rowLayer, cell.layer));
    }
}

}  // namespace sheetforge::xl
