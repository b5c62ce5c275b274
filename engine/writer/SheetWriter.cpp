// Workbook lifecycle and sheet skeleton: the application and workbook, the
// order of the sheet's parts, the page setup, and the helpers every block
// uses (caption bars, label look-ups with defaults).
#include "SheetWriter.hpp"

#include "HostSaveSettings.hpp"
#include "RuntimeError.hpp"
#include "SheetLimits.hpp"
#include "BookModel.hpp"
#include "SheetModel.hpp"
#include "RunState.hpp"
#include "RunLog.hpp"
#include "Progress.hpp"
#include "Trap.hpp"
#include "XlsSerializer.hpp"

#include <algorithm>
#include <set>

namespace sheetforge {

namespace {

// The final save, its rows reported as the run's last phase.
xl::SaveReport SaveWatched(xl::Workbook& workbook) {
    ReportProgress(RunPhase::Saving, 0, 1);
    const xl::SaveReport report =
        workbook.Save([](long savedNumber, long total) { ReportProgress(RunPhase::Saving, savedNumber, total); },
                      {xl::HostSaveThreads()});
    ReportProgress(RunPhase::Saving, 1, 1);
    return report;
}

}  // namespace

SheetWriter::SheetWriter(const RunSetup& setup, const RecordTables& records) : m_setup(setup), m_records(records) {}

// Without SaveAndClose (Open failed) the application is only released, not
// asked to quit.
SheetWriter::~SheetWriter() = default;

bool SheetWriter::Open(std::string_view path) {
    return Trap(kModule, "InitExl", false, [&] {
        m_application = std::make_unique<xl::Application>();
        m_workbook = &m_application->AddWorkbook();
        // Proven writable at once, so an unwritable path fails the run before
        // any work; an old workbook of that name stays until the final save.
        m_workbook->ClaimFileName(path);
        return true;
    });
}

bool SheetWriter::OpenInMemory() {
    return Trap(kModule, "InitExl", false, [&] {
        m_application = std::make_unique<xl::Application>();
        m_workbook = &m_application->AddWorkbook();
        return true;
    });
}

bool SheetWriter::WriteSheet() {
    m_filled = Trap(kModule, "FillExlFile", false, [&] {
        ReportProgress(RunPhase::Building, 0, 1);
        if (!m_workbook) automation::Raise(automation::kObjectRequired);
        m_sheet = &m_workbook->Worksheets(1);
        m_panelSheet = m_sheet;
        m_panelSheetEnd = 0;
        m_formulaLinks = 0;
        xl::Worksheet& sheet = *m_sheet;

        FormatWholeSheet(sheet);
        sheet.Rows(1).Font().SetFontStyle(xl::FontStyle::Bold);

        for (long i = 0, last = m_setup.captions.captionRows.UBound(); i <= last; ++i) {
            sheet.Cells(1, i + 1).SetValue(m_setup.captions.captionRows.At(i, 0));
            sheet.Cells(2, i + 1).SetValue(m_setup.captions.captionRows.At(i, 1));
        }

        // The main-panel bar covers the headings: six fixed columns (five in
        // a collection run, which has no level column) plus the additional ones.
        long k = -1;
        if (!m_setup.captions.additionalFields.IsEmpty()) {
            k = m_setup.captions.additionalFields.UBound();
            if (m_setup.spaceType == SpaceType::Collection) k -= 1;
        }
        PaintBar(layout::kMainPanelBarRow, 1, k + 7, layout::kPanelBar);
        sheet.Cells(layout::kMainPanelBarRow, 1).SetValue(m_setup.sheetLabels.mainPanel, xl::FontStyle::Bold);

        sheet.Rows(layout::kMainHeadingRow).Font().SetFontStyle(xl::FontStyle::Bold);
        WriteMainPanelCaption(layout::kMainHeadingRow);
        long n = 0;
        switch (m_setup.objectKind) {
        case ObjectKind::Item: WriteMainPanelItems(n, layout::kFirstMainRow); break;
        case ObjectKind::Document: WriteMainPanelDocuments(n, layout::kFirstMainRow); break;
        case ObjectKind::Folder: WriteMainPanelFolders(n, layout::kFirstMainRow); break;
        default: break;
        }

        // One empty row between the main panel and the property panel.
        long row = layout::kFirstMainRow + n + 1;
        const long lastPrintCol = std::max(6L, k + 7);
        m_lastPrintCol = lastPrintCol;
        // A main panel that fills the sheet leaves the property panel to
        // the next one.
        if (row + 1 > xl::kMaxRows)
            ContinueOnNewSheet(row);
        else
            WritePropertyPanelBar(row);

        switch (m_setup.objectKind) {
        case ObjectKind::Item: WriteItemBlocks(row); break;
        case ObjectKind::Document: WriteDocumentBlocks(row); break;
        case ObjectKind::Folder: WriteFolderBlocks(row); break;
        default: break;
        }

        m_rowsUsed = row;
        if (m_sheet != m_panelSheet) {
            FinishSheet(*m_sheet, 1, row, lastPrintCol);
            m_sheet = m_panelSheet;
        } else {
            m_panelSheetEnd = row;
        }

        // After the blocks: they create the defined names the links point to.
        if (m_setup.spaceType == SpaceType::Structure)
            LinkStructurePanel();
        else
            LinkCollectionPanel();

        // The caption rows head every printed page.
        FinishSheet(sheet, 3, m_panelSheetEnd, lastPrintCol);
        ReportProgress(RunPhase::Building, 1, 1);
        return true;
    });
    return m_filled;
}

void SheetWriter::FormatWholeSheet(xl::Worksheet& sheet) {
    sheet.Columns().SetColumnWidth(21);
    xl::Range all = sheet.Cells();
    all.SetHorizontalAlignment(xl::xlLeft);
    all.SetWrapText(true);
    all.SetNumberFormat("@");
}

void SheetWriter::WritePropertyPanelBar(long& row) {
    PaintBar(row, 1, 6, layout::kPanelBar);
    Sheet().Cells(row, 1).SetValue(m_setup.sheetLabels.propertyPanel, xl::FontStyle::Bold);
    row += 1;
}

void SheetWriter::FinishSheet(xl::Worksheet& sheet, long titleRows, long endRow, long lastPrintCol) {
    // Replaces the bottom alignment the caption bars received.
    sheet.Cells().SetVerticalAlignment(xl::xlTop);

    // The print covers the main panel's extra columns too, and is scaled
    // to one page wide so that the bars and the blocks are never split
    // across pages side by side.
    xl::PageSetup setup = sheet.PageSetup();
    setup.SetOrientation(xl::xlLandscape);
    setup.SetPrintTitleRows(sheet.RangeOf(sheet.Cells(1, 1), sheet.Cells(titleRows, 4)).Address());
    setup.SetCenterFooter("&P");
    // A sheet whose blocks ran past the last row (that block logged its
    // own error) still prints everything it holds.
    const long lastPrintRow = std::min(endRow, xl::kMaxRows);
    setup.SetPrintArea(sheet.RangeOf(sheet.Cells(1, 1), sheet.Cells(lastPrintRow, lastPrintCol)).Address());
    setup.SetFitToPages(1, 0);
}

void SheetWriter::MakeRoomForBlock(long height, long& row) {
    if (row + height - 1 <= xl::kMaxRows) return;
    // A block taller than a whole sheet runs past the last row wherever it
    // starts (logged there): it stays where it is.
    if (height > xl::kMaxRows - kFirstContinuedRow + 1) return;
    ContinueOnNewSheet(row);
}

void SheetWriter::ContinueOnNewSheet(long& row) {
    if (m_sheet == m_panelSheet)
        m_panelSheetEnd = row;
    else
        FinishSheet(*m_sheet, 1, row, m_lastPrintCol);
    m_sheet = &m_workbook->AddWorksheet();
    FormatWholeSheet(*m_sheet);
    row = 1;
    WritePropertyPanelBar(row);
}

namespace {

// What the user should know about a saved workbook: each a plain entry.
void LogSaveNotes(const xl::SaveReport& report) {
    // A sheet past the legacy limits is saved as Office Open XML under its
    // .xls name rather than cut off.
    if (!report.whyNotLegacy.empty())
        LogError("The workbook is saved as Office Open XML under its .xls name: " + report.whyNotLegacy, "", false);
    // A cell holds at most 32,767 characters: a cut text is said, never
    // silent, and many are told as a number after the first ones.
    LossCount& loss = RunLosses().cutTexts;
    for (const xl::SaveReport::CutText& cut : report.cutTexts) {
        loss.lastCell = cut.cell;
        if (++loss.entries > kLossesLoggedOneByOne) continue;
        LogError("The text of cell " + cut.cell + " has " + std::to_string(cut.characters) +
                     " characters; the workbook holds its first " + std::to_string(xl::kMaxCellCharacters) + ".",
                 "", false);
    }
    if (!report.fewerThreads.empty()) LogError(report.fewerThreads, "", false);
}

// The object of record index of the run's table, as the log names it.
std::string RecordName(const RunSetup& setup, const RecordTables& records, long index) {
    if (index < 0) return "the main panel";
    const auto named = [](const std::string& kindName, const auto& caption) {
        std::string text = kindName;
        text.append(" ").append(caption.identifier);
        if (!caption.revision.empty()) text.append(" ").append(caption.revision);
        return text;
    };
    const auto n = static_cast<std::size_t>(index);
    switch (setup.objectKind) {
    case ObjectKind::Item: return n < records.items.size() ? named(setup.names.item, records.items[n].caption) : "";
    case ObjectKind::Document:
        return n < records.documents.size() ? named(setup.names.document, records.documents[n].caption) : "";
    case ObjectKind::Folder:
        return n < records.folders.size() ? named(setup.names.folder, records.folders[n].caption) : "";
    default: return "";
    }
}

void LogLossTotal(const LossCount& loss, std::string_view what, const std::string& last) {
    if (loss.entries <= kLossesLoggedOneByOne) return;
    const long further = loss.entries - kLossesLoggedOneByOne;
    LogError(std::to_string(further) + (further == 1 ? " further entry like the " : " further entries like the ") +
                 std::to_string(kLossesLoggedOneByOne) +
                 (further == 1 ? " above was not logged on its own: " : " above were not logged one by one: ") +
                 std::string(what) + "; the last concerned " + last + ".",
             "", false);
}

}  // namespace

SheetWriter::LossSubjects SheetWriter::NameLossSubjects(const RunSetup& setup, const RecordTables& records) {
    const LossCounts& losses = RunLosses();
    return {RecordName(setup, records, losses.rowsPastLastRow.lastIndex),
            RecordName(setup, records, losses.linksPastLastLink.lastIndex)};
}

void SheetWriter::LogLossTotals(const LossSubjects& subjects) {
    const LossCounts& losses = RunLosses();
    LogLossTotal(losses.rowsPastLastRow, "rows past the sheet's last row (" + std::to_string(xl::kMaxRows) + ")",
                 subjects.pastLastRow);
    LogLossTotal(losses.linksPastLastLink,
                 "links past the sheet's last allowed link (" + std::to_string(xl::kMaxHyperlinks) + ")",
                 subjects.pastLastLink);
    LogLossTotal(losses.cutTexts, "texts cut to " + std::to_string(xl::kMaxCellCharacters) + " characters",
                 "cell " + losses.cutTexts.lastCell);
}

SheetWriter::SheetNeeds SheetWriter::Needs() const {
    SheetNeeds needs;
    needs.rows = m_rowsUsed;
    if (!m_sheet || !m_workbook) return needs;
    const xl::SheetModel& model = m_sheet->Model();
    needs.sheets = m_workbook->WorksheetCount();
    needs.formulaLinks = m_formulaLinks;
    needs.links = static_cast<long>(model.Hyperlinks().size()) + RunLosses().linksPastLastLink.entries;
    needs.whyNotLegacy = xl::XlsDoesNotFit(m_workbook->Model());
    // The cells the file would cut, by the areas given a long text (as a save
    // finds them), on every sheet.
    for (const auto& sheetModel : m_workbook->Model().sheets) {
        std::set<std::pair<long, long>> seen;
        for (const xl::Area& area : sheetModel->LongTextAreas()) {
            if (area.kind != xl::Area::Kind::Cells) continue;
            for (long r = area.row1; r <= area.row2; ++r)
                for (long c = area.col1; c <= area.col2; ++c) {
                    const xl::CellValue value = sheetModel->Value(r, c);
                    if (value.kind == xl::CellValue::Kind::Text &&
                        xl::FileCellText(value.text).size() != value.text.size() && seen.emplace(r, c).second)
                        ++needs.cutTexts;
                }
        }
    }
    return needs;
}

bool SheetWriter::SaveAndClose() {
    return Trap(kModule, "ExitExl", false, [&] {
        m_sheet = nullptr;
        m_panelSheet = nullptr;
        bool savedFlag = false;
        if (m_workbook) {
            // A half-written sheet never replaces the old workbook: only a
            // sheet whose fill ran to the end is stored.
            if (m_filled) {
                LogSaveNotes(SaveWatched(*m_workbook));
                savedFlag = true;
            }
            m_workbook->Close();
            m_workbook = nullptr;
        }
        if (m_application) {
            m_application->Quit();
            m_application.reset();
        }
        return savedFlag;
    });
}

template <class Record>
void SheetWriter::WriteBlocks(std::string_view tag, const std::vector<Record>& table, const BlockKind& kind,
                              long& row) {
    Trap(kModule, tag, [&] {
        const bool structure = m_setup.spaceType == SpaceType::Structure;
        const auto count = static_cast<long>(table.size());
        for (long i = 0; i < count; ++i) {
            if (structure || table[static_cast<std::size_t>(i)].level == 0) {
                MakeRoomForBlock(BlockHeight(kind.measure, i), row);
                (this->*kind.write)(i, row);
            }
            ReportProgress(RunPhase::Building, i + 1, count);
        }
    });
}

template void SheetWriter::WriteBlocks(std::string_view, const std::vector<ItemRecord>&, const BlockKind&, long&);
template void SheetWriter::WriteBlocks(std::string_view, const std::vector<DocumentRecord>&, const BlockKind&, long&);
template void SheetWriter::WriteBlocks(std::string_view, const std::vector<FolderRecord>&, const BlockKind&, long&);

void SheetWriter::PaintBar(long row, long firstColumn, long lastColumn, const layout::BarStyle& style) {
    Trap(kModule, "FillCaption", [&] {
        xl::Worksheet& sheet = Sheet();
        if (style.rowHeight > 0) sheet.Rows(row).SetRowHeight(style.rowHeight);
        xl::Range bar = sheet.RangeOf(sheet.Cells(row, firstColumn), sheet.Cells(row, lastColumn));
        if (style.merge) bar.SetMergeCells(true);
        // Every property in one walk over the bar's cells.
        xl::CellStyle look;
        look.horizontalAlignment = xl::xlLeft;
        look.verticalAlignment = xl::xlBottom;
        if (style.interiorColor > 0) look.interiorColorIndex = style.interiorColor;
        if (style.fontColor > 0) look.fontColorIndex = style.fontColor;
        if (style.fontSize > 0) look.fontSize = static_cast<double>(style.fontSize);
        if (style.borders) {
            look.borderTop = xl::xlContinuous;
            look.borderBottom = xl::xlContinuous;
        }
        bar.SetStyle(look);
    });
}

xl::Worksheet& SheetWriter::Sheet() {
    if (!m_sheet) automation::Raise(automation::kObjectRequired);
    return *m_sheet;
}

void SheetWriter::WriteLabel(long row, long col, std::string_view text) {
    Sheet().Cells(row, col).SetValue(text, xl::FontStyle::Bold);
}

void SheetWriter::WriteSubHeader(long& row, std::string_view text) {
    PaintBar(row, 1, 6, layout::kSubHeaderBar);
    Sheet().Cells(row, 1).SetValue(text, xl::FontStyle::BoldItalic);
    row += 1;
}

void SheetWriter::WriteHeaderRow(long row, const HeaderLabels& labels, std::string_view value1, std::string_view value2,
                                 std::string_view value3) {
    xl::Worksheet& sheet = Sheet();
    WriteLabel(row, 1, labels.first);
    sheet.Cells(row, 2).SetValue(value1);
    WriteLabel(row, 3, labels.second);
    sheet.Cells(row, 4).SetValue(value2);
    WriteLabel(row, 5, labels.third);
    sheet.Cells(row, 6).SetValue(value3);
}

}  // namespace sheetforge
