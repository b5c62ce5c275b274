// The workbook writer: starts the spreadsheet application, proves at once
// that the workbook can be stored, writes the whole sheet from the run's
// setup (labels included) and record tables and saves it in one replacement
// of the old file. It never reads the configuration.
//
//     SheetWriter writer(setup, records);
//     if (writer.Open("/data/PK1.xlsx")) { writer.WriteSheet(); writer.SaveAndClose(); }
//
// Every block procedure writes on m_sheet from the current row row on and
// leaves row on the first free row after what it wrote. A procedure that
// traps logs one entry under "Sheetforge:clsBldExcel[<name>]" and returns;
// the rows it wrote stay and its caller goes on with the next step.
#pragma once

#include "Workbook.hpp"
#include "StringTable.hpp"
#include "Records.hpp"
#include "SheetLayout.hpp"
#include "RunSetup.hpp"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sheetforge {

class SheetWriter {
public:
    // setup and records must outlive the writer.
    SheetWriter(const RunSetup& setup, const RecordTables& records);
    ~SheetWriter();
    SheetWriter(const SheetWriter&) = delete;
    SheetWriter& operator=(const SheetWriter&) = delete;

    // --- Workbook lifecycle and sheet skeleton (SheetWriter.cpp) ---

    // True when the application runs and a workbook can be stored at path
    // (nothing is written there yet).
    bool Open(std::string_view path);
    // A workbook in memory only, never saved: a check builds the sheet to
    // learn what it would need.
    bool OpenInMemory();
    // True when its own sequence ran to the end (a trapped block error does
    // not count).
    bool WriteSheet();
    // Saves (only after a WriteSheet that ran to the end), closes and quits;
    // a failed save ends it there. False when no workbook was stored, so the
    // run does not report a workbook it never wrote.
    bool SaveAndClose();
    // The sheet being written, after WriteSheet the first (the main panel's):
    // set by WriteSheet, nothing after SaveAndClose.
    const xl::Worksheet* ActiveSheet() const { return m_sheet; }
    // The rows the last WriteSheet used on its last sheet, counted to the
    // last row it reached.
    long RowsUsed() const { return m_rowsUsed; }

    // What the sheet being written needs of the file's limits.
    struct SheetNeeds {
        long rows = 0;          // on the last sheet
        long sheets = 1;        // the first and those the property panel continued on
        long links = 0;         // the first sheet's hyperlinks and the links lost
        long formulaLinks = 0;  // the further links, made as HYPERLINK formulas
        long cutTexts = 0;
        std::string whyNotLegacy;  // "" when the sheet fits the legacy format
    };
    SheetNeeds Needs() const;

    // The objects the loss totals name, taken from the records once the
    // sheet is written: the records need not outlive the sheet's build.
    struct LossSubjects {
        std::string pastLastRow;
        std::string pastLastLink;
    };
    static LossSubjects NameLossSubjects(const RunSetup& setup, const RecordTables& records);
    // After the save: one entry per kind of loss logged more often than
    // its first entries, with the number of further ones and the last object
    // concerned.
    static void LogLossTotals(const LossSubjects& subjects);
    static void LogLossTotals(const RunSetup& setup, const RecordTables& records) {
        LogLossTotals(NameLossSubjects(setup, records));
    }
    // The workbook being written: set by Open, nothing after SaveAndClose.
    const xl::Workbook* ActiveWorkbook() const { return m_workbook; }

    // A bar from firstColumn to lastColumn on one row, as style says; it
    // writes no text.
    void PaintBar(long row, long firstColumn, long lastColumn, const layout::BarStyle& style);

    // The rows the detail block of entry index of the run's table takes,
    // counted from the records before it is written (SheetWriterBlockHeight.cpp).
    long DetailBlockHeight(long index) const;

    // --- Main panel (SheetWriterMainPanel.cpp) ---

    void WriteMainPanelCaption(long row);
    void WriteMainPanelItems(long& listCount, long startRow);
    void WriteMainPanelDocuments(long& listCount, long startRow);
    void WriteMainPanelFolders(long& listCount, long startRow);
    // The kind's list from startRow on, trapped under listTag; each row
    // trapped under rowTag.
    template <class Record>
    void WriteMainPanelList(std::string_view listTag, std::string_view rowTag, const std::vector<Record>& table,
                            long& listCount, long startRow);
    template <class Record>
    void WriteMainPanelRow(std::string_view tag, const std::vector<Record>& table, long row, long columnOffset,
                           long index);
    static std::array<const std::string_view*, 5> MainPanelValues(const ItemRecord& e);
    static std::array<const std::string_view*, 5> MainPanelValues(const DocumentRecord& e);
    static std::array<const std::string_view*, 5> MainPanelValues(const FolderRecord& e);

    // --- Hyperlink anchors (SheetWriterAnchors.cpp) ---

    // Keeps 0-9, A-Z, a-z and "_"; any other character becomes "_" and its
    // code point in decimal (a byte that is not valid UTF-8: its value).
    static std::string SafeName(std::string_view s);
    // "ID_" + SafeName(identifier & "_" & revision & "_" & index), shortened to a
    // valid defined name; "" when the entry does not exist. Valid until the
    // next anchor name is asked for: one buffer serves every block and link.
    const std::string& ItemAnchorName(long index);
    const std::string& DocumentAnchorName(long index);
    const std::string& FolderAnchorName(long index);
    void LinkStructurePanel();
    void LinkCollectionPanel();
    // Links the cell (row, col) to address or subAddress, showing text (""
    // keeps the cell's text). A link the sheet refuses (an address over
    // 2,079 characters, a refused name) costs the link alone: the cell keeps
    // its text, one entry names object and the reason, and the caller goes
    // on with its next row. A sheet that holds no more links raises as
    // before: the caller's trap logs that loss once.
    void LinkCell(long row, long col, std::string_view address, std::string_view subAddress, std::string_view text,
                  std::string_view object);

    // --- Attribute grid (SheetWriterAttributeGrid.cpp) ---

    void WriteAttributeGrid(const std::vector<std::string_view>& values, const StringTable& labelsList, long& row);
    void WriteAttributeHeader(long& row);

    // --- Item detail blocks (SheetWriterItems.cpp) ---

    void WriteItemBlocks(long& row);
    void WriteItemBlock(long item, long& row);
    void WriteItemRow(const ObjectCaption& record, long& row, const layout::BarStyle& style);

    // --- Part list block (SheetWriterPartList.cpp) ---

    void WritePartList(long item, long& row);
    void WriteAlternates(const std::vector<std::string_view>& alternates, long& row);

    // --- Document and folder detail blocks (SheetWriterDocuments.cpp) ---

    void WriteDocumentBlocks(long& row);
    void WriteFolderBlocks(long& row);
    void WriteDocumentBlock(long doc, long& row);
    void WriteFolderBlock(long folder, long& row);
    void WriteDocumentRow(const DocumentCaption& record, long& row, const layout::BarStyle& style);
    void WriteFolderRow(const ObjectCaption& record, long& row, const layout::BarStyle& style);
    // document: the identifier of the files' document, for the log.
    void WriteFiles(const std::vector<FileRecord>& files, long& row, std::string_view document);
    // children: the entry's child indices into the run's table.
    void WriteDocumentChildren(const std::vector<long>& children, long& row);
    void WriteFolderChildren(const std::vector<long>& children, long& row);

    // --- Lists inside detail blocks (SheetWriterOwnedLists.cpp) ---

    void WriteDocumentItems(long doc, long& row);
    void WriteFolderItems(long folder, long& row);
    void WriteItemDocuments(long item, long& row);
    void WriteFolderDocuments(long folder, long& row);
    void WriteDocumentDocuments(long doc, long& row);
    void WriteItemFolders(long item, long& row);
    void WriteDocumentFolders(long doc, long& row);
    void WriteFolderFolders(long folder, long& row);

    // --- Manufacturers and suppliers blocks (SheetWriterManufacturers.cpp) ---

    void WriteManufacturersAndSuppliers(long index, long& row);
    void WriteManufacturers(const std::vector<ManufacturerRecord>& manufacturers, long& row, bool withSuppliers);
    void WriteSuppliers(const std::vector<VendorRecord>& vendors, long& row, bool withAttributes);

private:
    // How a kind's detail block is written, and how its rows are counted
    // beforehand (adding to height, as write would advance row).
    struct BlockKind {
        void (SheetWriter::*write)(long, long&);
        void (SheetWriter::*measure)(long, long&) const;
    };
    // The detail blocks of the run's table in table order: every entry of a
    // structure run, the top objects of a collection run; progress is told
    // per entry. Each block goes whole onto a sheet (MakeRoomForBlock).
    // Trapped under the tag of the kind's block loop.
    template <class Record>
    void WriteBlocks(std::string_view tag, const std::vector<Record>& table, const BlockKind& kind, long& row);

    // --- Continued sheets (SheetWriter.cpp) ---

    // The row after a continued sheet's caption bar.
    static constexpr long kFirstContinuedRow = 2;
    // Column widths and the formats of all cells, as every sheet has them.
    void FormatWholeSheet(xl::Worksheet& sheet);
    // The property panel's caption bar on row; row + 1.
    void WritePropertyPanelBar(long& row);
    // The alignment that replaces the bars' and the page setup: rows 1 to
    // titleRows head every page, the print area ends on endRow.
    void FinishSheet(xl::Worksheet& sheet, long titleRows, long endRow, long lastPrintCol);
    // When height rows from row on pass the sheet's last row, the property
    // panel continues on a new worksheet ("Sheet2", ...) below its caption
    // bar, and row is the first row there; unless no sheet has room for
    // the block.
    void MakeRoomForBlock(long height, long& row);
    // Ends the sheet being written on row and continues on a new one, below
    // the property panel's caption bar.
    void ContinueOnNewSheet(long& row);
    // As LinkCell; the refusal's description when the link is refused, for
    // the caller to log (it names the object only then).
    std::optional<std::string> TryLinkCell(long row, long col, std::string_view address, std::string_view subAddress,
                                           std::string_view text);
    void LogRefusedLink(long row, long col, std::string_view target, std::string_view object,
                        const std::string& reason);
    // The main panel's cell (row, col) linked to the anchor of entry index.
    void LinkEntry(long row, long col, long index);
    // The anchor name on the panel's sheet, referring to row of the sheet
    // being written.
    void AddAnchor(const std::string& name, long row);
    // The link of cell (row, col) as a HYPERLINK formula, for a sheet that
    // holds no more hyperlinks; false when it cannot be one.
    bool LinkThroughFormula(long row, long col, std::string_view address, std::string_view subAddress,
                            std::string_view text);
    // Appends "'Sheet2'!A5": the first cell of the row the anchor name
    // refers to; the name itself when it is not defined.
    void AppendPlaceOfAnchor(std::string& out, std::string_view name) const;

    // --- Block heights (SheetWriterBlockHeight.cpp) ---

    // The rows the block of entry index will take; a fault the block's own
    // trap will log ends the count where the writing will stop.
    long BlockHeight(void (SheetWriter::*measure)(long, long&) const, long index) const;
    void MeasureItemBlock(long item, long& height) const;
    void MeasureDocumentBlock(long doc, long& height) const;
    void MeasureFolderBlock(long folder, long& height) const;
    void MeasurePartList(const ItemRecord& item, long& height) const;
    void MeasureManufacturersAndSuppliers(const ItemRecord& item, long& height) const;
    long ItemRowHeight(const ObjectCaption& record) const;
    static long DocumentRowHeight(const DocumentCaption& record, bool withAttributeHeader);
    static long FolderRowHeight(const ObjectCaption& record, bool withAttributeHeader);
    static long GridHeight(const std::vector<std::string_view>& attributes);
    static long ListedDocumentHeight(const DocumentCaption& record);
    static long ListedFolderHeight(const ObjectCaption& record);

    static constexpr std::string_view kModule = "clsBldExcel";

    // The sheet every block writes on; "Object required" before WriteSheet.
    xl::Worksheet& Sheet();
    // A label cell: the text in font style "Bold".
    void WriteLabel(long row, long col, std::string_view text);
    // A sub-header bar A to F (merged, top and bottom borders) holding text
    // in font style "Bold Italic" in column A; row + 1.
    void WriteSubHeader(long& row, std::string_view text);

    // The anchor name of entry index of the run's record table.
    const std::string& AnchorName(long index);
    // The anchor name of entry index of table, built in m_anchorName and
    // trapped under tag ("" when it fails).
    template <class Record>
    const std::string& AnchorNameOf(std::string_view tag, const std::vector<Record>& table, long index);
    // Replaces name's content, keeping its capacity.
    static void BuildAnchorName(std::string& name, std::string_view identifier, std::string_view revision, long index);
    // The number of entries in the run's record table.
    long EntryCount() const { return m_records.EntryCount(m_setup.objectKind); }

    // The rows of one kind of listed object, in a bar of the given look.
    template <class Entry>
    using RowWriter = void (SheetWriter::*)(const Entry&, long&, const layout::BarStyle&);
    // The list member list of entry owner of table under its sub-header
    // caption, trapped under tag (SheetWriterOwnedLists.cpp).
    template <class Record, class Entry>
    void WriteOwnedList(std::string_view tag, const std::vector<Record>& table, long owner,
                        std::vector<Entry> Record::*list, RowWriter<Entry> writeRow, std::string_view caption,
                        long& row);
    // One header row: A label 1, B value1, C label 2, D value2, E label 3,
    // F value3; the labels "Bold".
    void WriteHeaderRow(long row, const HeaderLabels& labels, std::string_view value1, std::string_view value2,
                        std::string_view value3);

    const RunSetup& m_setup;
    const RecordTables& m_records;
    std::unique_ptr<xl::Application> m_application;
    xl::Workbook* m_workbook = nullptr;  // owned by m_application
    xl::Worksheet* m_sheet = nullptr;    // owned by m_workbook
    // The first sheet: the main panel, its links and every anchor name.
    xl::Worksheet* m_panelSheet = nullptr;
    long m_panelSheetEnd = 0;  // the row the property panel left the first sheet on
    long m_lastPrintCol = 6;
    long m_formulaLinks = 0;   // links made as HYPERLINK formulas
    std::string m_anchorName;  // the last anchor name built
    // The last formula link's target and text: every link past the sheet's
    // hyperlinks is made in them.
    std::string m_formulaLocation;
    std::string m_formulaText;
    bool m_filled = false;  // the last WriteSheet ran to the end
    long m_rowsUsed = 0;
};

}  // namespace sheetforge
