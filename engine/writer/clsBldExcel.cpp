// Workbook lifecycle and sheet skeleton: the application and workbook, the
// order of the sheet's parts, the page setup, and the helpers every block
// uses (caption bars, label look-ups with defaults).
#include "clsBldExcel.hpp"

#include "RuntimeError.hpp"
#include "SheetModel.hpp"
#include "modGlobals.hpp"
#include "modLog.hpp"
#include "modProgress.hpp"
#include "modTrap.hpp"
#include "sheetforge.hpp"

#include <algorithm>

namespace sheetforge {

namespace {

// The final save, its rows reported as the run's last phase.
xl::SaveReport SaveWatched(xl::Workbook& oWorkbook) {
    ReportProgress(RunPhase::Saving, 0, 1);
    const xl::SaveReport report =
        oWorkbook.Save([](long lSaved, long lTotal) { ReportProgress(RunPhase::Saving, lSaved, lTotal); });
    ReportProgress(RunPhase::Saving, 1, 1);
    return report;
}

}  // namespace

clsBldExcel::clsBldExcel() = default;

// Without ExitExl (InitExl failed) the application is only released, not
// asked to quit.
clsBldExcel::~clsBldExcel() = default;

bool clsBldExcel::InitExl(std::string_view sPath) {
    return Trap(kModule, "InitExl", false, [&] {
        m_oExcelApp = std::make_unique<xl::Application>();
        m_oWorkbook = &m_oExcelApp->AddWorkbook();
        // Proven writable at once, so an unwritable path fails the run before
        // any work; an old workbook of that name stays until the final save.
        m_oWorkbook->ClaimFileName(sPath);
        return true;
    });
}

bool clsBldExcel::FillExlFile() {
    m_bFilled = Trap(kModule, "FillExlFile", false, [&] {
        ReportProgress(RunPhase::Building, 0, 1);
        if (!m_oWorkbook) automation::Raise(automation::kObjectRequired);
        m_oSheet = &m_oWorkbook->Worksheets(1);
        xl::Worksheet& sheet = *m_oSheet;

        sheet.Columns().SetColumnWidth(21);
        xl::Range all = sheet.Cells();
        all.SetHorizontalAlignment(xl::xlLeft);
        all.SetWrapText(true);
        all.SetNumberFormat("@");
        sheet.Rows(1).Font().SetFontStyle("Bold");

        for (long i = 0, last = ThisRun().captions.g_arrExlCaption.UBound(); i <= last; ++i) {
            sheet.Cells(1, i + 1).SetValue(ThisRun().captions.g_arrExlCaption.At(i, 0));
            sheet.Cells(2, i + 1).SetValue(ThisRun().captions.g_arrExlCaption.At(i, 1));
        }

        // The main-panel bar covers the headings: six fixed columns (five in
        // a collection run, which has no level column) plus the additional ones.
        long k = -1;
        if (!ThisRun().captions.g_arrAddTags.IsEmpty()) {
            k = ThisRun().captions.g_arrAddTags.UBound();
            if (ThisRun().context.g_iSpaceType == kSpaceCollection) k -= 1;
        }
        FillCaption(4, 1, k + 7, 1, 18, 2, 14, true, true);
        const std::string sGlobal = GetGlobalLblPath();
        sheet.Cells(4, 1).SetValue(GetDefLabelUsePath(sGlobal + "/MAIN_PANEL", "Main Panel"));
        sheet.Cells(4, 1).Font().SetFontStyle("Bold");

        sheet.Rows(5).Font().SetFontStyle("Bold");
        FillMainPanelCaption(5);
        long n = 0;
        switch (ThisRun().context.g_iObjectKind) {
            case kKindItem: FillMainPanelItems(n, 6); break;
            case kKindDoc: FillMainPanelDocs(n, 6); break;
            case kKindFolder: FillMainPanelFolders(n, 6); break;
            default: break;
        }

        long lRow = n + 7;
        FillCaption(lRow, 1, 6, 1, 18, 2, 14, true, true);
        sheet.Cells(lRow, 1).SetValue(GetDefLabelUsePath(sGlobal + "/PROPERTY_PANEL", "Property Panel"));
        sheet.Cells(lRow, 1).Font().SetFontStyle("Bold");
        lRow += 1;

        switch (ThisRun().context.g_iObjectKind) {
            case kKindItem: FillItemsDetail(lRow); break;
            case kKindDoc: FillDocsDetail(lRow); break;
            case kKindFolder: FillFoldersDetail(lRow); break;
            default: break;
        }

        // After the blocks: they create the defined names the links point to.
        if (ThisRun().context.g_iSpaceType == kSpaceStructure)
            FillHyperlinkStruct();
        else
            FillHyperlinkCollect();

        // Replaces the bottom alignment the caption bars received.
        all.SetVerticalAlignment(xl::xlTop);

        // The print covers the main panel's extra columns too, and is scaled
        // to one page wide so that the bars and the blocks are never split
        // across pages side by side.
        xl::PageSetup setup = sheet.PageSetup();
        setup.SetOrientation(xl::xlLandscape);
        setup.SetPrintTitleRows(sheet.RangeOf(sheet.Cells(1, 1), sheet.Cells(3, 4)).Address());
        setup.SetCenterFooter("&P");
        const long lLastPrintCol = std::max(6L, k + 7);
        // A sheet whose blocks ran past the last row (that block logged its
        // own error) still prints everything it holds.
        const long lLastPrintRow = std::min(lRow, xl::kMaxRows);
        setup.SetPrintArea(
            sheet.RangeOf(sheet.Cells(1, 1), sheet.Cells(lLastPrintRow, lLastPrintCol)).Address());
        setup.SetFitToPages(1, 0);
        ReportProgress(RunPhase::Building, 1, 1);
        return true;
    });
    return m_bFilled;
}

namespace {

// What the user should know about a saved workbook: each a plain entry.
void LogSaveNotes(const xl::SaveReport& report) {
    // A sheet past the legacy limits is saved as Office Open XML under its
    // .xls name rather than cut off.
    if (!report.whyNotLegacy.empty())
        LogError("The workbook is saved as Office Open XML under its .xls name: " + report.whyNotLegacy, "", false);
    // A cell holds at most 32,767 characters: a cut text is said, never silent.
    for (const xl::SaveReport::CutText& cut : report.cutTexts)
        LogError("The text of cell " + cut.cell + " has " + std::to_string(cut.characters) +
                     " characters; the workbook holds its first " + std::to_string(xl::kMaxCellCharacters) + ".",
                 "", false);
    if (!report.fewerThreads.empty()) LogError(report.fewerThreads, "", false);
}

}  // namespace

bool clsBldExcel::ExitExl() {
    return Trap(kModule, "ExitExl", false, [&] {
        m_oSheet = nullptr;
        bool bSaved = false;
        if (m_oWorkbook) {
            // A half-written sheet never replaces the old workbook: only a
            // sheet whose fill ran to the end is stored.
            if (m_bFilled) {
                LogSaveNotes(SaveWatched(*m_oWorkbook));
                bSaved = true;
            }
            m_oWorkbook->Close();
            m_oWorkbook = nullptr;
        }
        if (m_oExcelApp) {
            m_oExcelApp->Quit();
            m_oExcelApp.reset();
        }
        return bSaved;
    });
}

void clsBldExcel::FillCaption(long lRow, long lColFrom, long lColTo, long lInteriorColor, double dRowHeight,
                              long lFontColor, long lFontSize, bool bBorders, bool bMerge) {
    Trap(kModule, "FillCaption", [&] {
        xl::Worksheet& sheet = Sheet();
        if (dRowHeight > 0) sheet.Rows(lRow).SetRowHeight(dRowHeight);
        xl::Range bar = sheet.RangeOf(sheet.Cells(lRow, lColFrom), sheet.Cells(lRow, lColTo));
        if (bMerge) bar.SetMergeCells(true);
        bar.SetHorizontalAlignment(xl::xlLeft);
        bar.SetVerticalAlignment(xl::xlBottom);
        if (lInteriorColor > 0) bar.Interior().SetColorIndex(lInteriorColor);
        if (lFontColor > 0) bar.Font().SetColorIndex(lFontColor);
        if (lFontSize > 0) bar.Font().SetSize(static_cast<double>(lFontSize));
        if (bBorders) {
            bar.Borders(xl::xlEdgeTop).SetLineStyle(xl::xlContinuous);
            bar.Borders(xl::xlEdgeBottom).SetLineStyle(xl::xlContinuous);
        }
    });
}

std::string clsBldExcel::GetDefLabelUseCurNodeByID(long lInd, std::string_view sDefault) {
    std::string s;
    if (m_bCurNodeSet) s = IniData().GetLabelUseCurNodeByID(lInd);
    if (s.empty()) s = sDefault;
    return s;
}

std::string clsBldExcel::GetDefLabelUseCurNode(std::string_view lblCap, std::string_view sDefault) {
    std::string s;
    if (m_bCurNodeSet) s = IniData().GetLabelUseCurNode(lblCap);
    if (s.empty()) s = sDefault;
    return s;
}

std::string clsBldExcel::GetDefLabelUsePath(std::string_view sLblCapPath, std::string_view sDefault) {
    std::string s = IniData().GetLabelUsePath(sLblCapPath);
    if (s.empty()) s = sDefault;
    return s;
}

std::string clsBldExcel::GetGlobalLblPath() {
    const bool bStructure = ThisRun().context.g_iSpaceType == kSpaceStructure;
    std::string_view sSection;
    switch (ThisRun().context.g_iObjectKind) {
        case kKindItem: sSection = bStructure ? "ITEM_STRUCTURE" : "ITEM_COLLECTION"; break;
        case kKindDoc: sSection = bStructure ? "DOC_STRUCTURE" : "DOC_COLLECTION"; break;
        case kKindFolder: sSection = bStructure ? "FOLDER_STRUCTURE" : "FOLDER_COLLECTION"; break;
        default: break;
    }
    std::string sPath = "GLOBAL/";
    sPath += sSection;
    return sPath;
}

xl::Worksheet& clsBldExcel::Sheet() {
    if (!m_oSheet) automation::Raise(automation::kObjectRequired);
    return *m_oSheet;
}

void clsBldExcel::SetLabelNode(std::string_view sNodePath) {
    m_bCurNodeSet = IniData().SetCurNode(sNodePath);
}

void clsBldExcel::WriteLabel(long lRow, long lCol, std::string_view sText) {
    xl::Range cell = Sheet().Cells(lRow, lCol);
    cell.SetValue(sText);
    cell.Font().SetFontStyle("Bold");
}

void clsBldExcel::WriteSubHeader(long& lRow, std::string_view sText) {
    FillCaption(lRow, 1, 6, 0, 0, 0, 0, true, true);
    xl::Range cell = Sheet().Cells(lRow, 1);
    cell.SetValue(sText);
    cell.Font().SetFontStyle("Bold Italic");
    lRow += 1;
}

void clsBldExcel::WriteHeaderRow(long lRow, const HeaderLabel (&labels)[3], std::string_view sValue1,
                                 std::string_view sValue2, std::string_view sValue3) {
    xl::Worksheet& sheet = Sheet();
    WriteLabel(lRow, 1, GetDefLabelUseCurNodeByID(labels[0].lOrder, labels[0].sDefault));
    sheet.Cells(lRow, 2).SetValue(sValue1);
    WriteLabel(lRow, 3, GetDefLabelUseCurNodeByID(labels[1].lOrder, labels[1].sDefault));
    sheet.Cells(lRow, 4).SetValue(sValue2);
    WriteLabel(lRow, 5, GetDefLabelUseCurNodeByID(labels[2].lOrder, labels[2].sDefault));
    sheet.Cells(lRow, 6).SetValue(sValue3);
}

}  // namespace sheetforge
