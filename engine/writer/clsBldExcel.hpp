// The workbook writer: starts the spreadsheet application, proves at once
// that the workbook can be stored, writes the whole sheet from the record
// tables and saves it in one replacement of the old file.
//
//     clsBldExcel writer;
//     if (writer.InitExl("/data/PK1.xlsx")) { writer.FillExlFile(); writer.ExitExl(); }
//
// Every block procedure writes on m_oSheet from the current row lRow on and
// leaves lRow on the first free row after what it wrote. A procedure that
// traps logs one entry under "Sheetforge:clsBldExcel[<name>]" and returns;
// the rows it wrote stay and its caller goes on with the next step.
#pragma once

#include "Workbook.hpp"
#include "StringTable.hpp"
#include "modRecords.hpp"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sheetforge {

class clsBldExcel {
public:
    clsBldExcel();
    ~clsBldExcel();
    clsBldExcel(const clsBldExcel&) = delete;
    clsBldExcel& operator=(const clsBldExcel&) = delete;

    // --- Workbook lifecycle and sheet skeleton (clsBldExcel.cpp) ---

    // True when the application runs and a workbook can be stored at sPath
    // (nothing is written there yet).
    bool InitExl(std::string_view sPath);
    // True when its own sequence ran to the end (a trapped block error does
    // not count).
    bool FillExlFile();
    // Saves (only after a FillExlFile that ran to the end), closes and quits;
    // a failed save ends it there. False when no workbook was stored, so the
    // run does not report a workbook it never wrote.
    bool ExitExl();
    // The sheet being written: set by FillExlFile, nothing after ExitExl.
    const xl::Worksheet* ActiveSheet() const { return m_oSheet; }
    // The workbook being written: set by InitExl, nothing after ExitExl.
    const xl::Workbook* ActiveWorkbook() const { return m_oWorkbook; }

    // A caption bar on one row; it writes no text. 0 (False) leaves that
    // property as it was.
    void FillCaption(long lRow, long lColFrom, long lColTo, long lInteriorColor, double dRowHeight,
                     long lFontColor, long lFontSize, bool bBorders, bool bMerge);
    // Configured label or sDefault when it is empty or not found. The first
    // two consult the current configuration node only while m_bCurNodeSet.
    std::string GetDefLabelUseCurNodeByID(long lInd, std::string_view sDefault);
    std::string GetDefLabelUseCurNode(std::string_view lblCap, std::string_view sDefault);
    std::string GetDefLabelUsePath(std::string_view sLblCapPath, std::string_view sDefault);
    // "GLOBAL/" plus the section of the run's object kind and space type.
    std::string GetGlobalLblPath();

    // --- Main panel (clsBldExcelMainPanel.cpp) ---

    void FillMainPanelCaption(long lRow);
    void FillMainPanelItems(long& lListCount, long lStartRow);
    void FillMainPanelDocs(long& lListCount, long lStartRow);
    void FillMainPanelFolders(long& lListCount, long lStartRow);
    void FillMainPanelItem(long lRow, long lColOff, long lIndex);
    void FillMainPanelDoc(long lRow, long lColOff, long lIndex);
    void FillMainPanelFolder(long lRow, long lColOff, long lIndex);

    // --- Hyperlink anchors (clsBldExcelAnchors.cpp) ---

    // Keeps 0-9, A-Z, a-z and "_"; any other character becomes "_" and its
    // code point in decimal (a byte that is not valid UTF-8: its value).
    static std::string GetSafeName(std::string_view s);
    // "ID_" + GetSafeName(sCapA & "_" & sCapC & "_" & lIndex), shortened to a
    // valid defined name; "" when the entry does not exist.
    std::string GetItemHyperlinkName(long lIndex);
    std::string GetDocHyperlinkName(long lIndex);
    std::string GetFolderHyperlinkName(long lIndex);
    void FillHyperlinkStruct();
    void FillHyperlinkCollect();

    // --- Attribute grid (clsBldExcelAttrGrid.cpp) ---

    void FillAttrByCol(const std::vector<std::string>& arrValues, const StringTable& arrLabels, long lUB,
                       long& lRow);
    void FillAttrHeader(long& lRow);

    // --- Item detail blocks (clsBldExcelItems.cpp) ---

    void FillItemsDetail(long& lRow);
    void FillItemDetail(long lItem, long& lRow);
    void FillItem(const tObjCap& tRec, long& lRow, long lBarColor, bool bBorders);
    void FillItemListForDoc(long lDoc, long& lRow);
    void FillItemListForFolder(long lFolder, long& lRow);

    // --- Part list block (clsBldExcelPartList.cpp) ---

    void FillChild(long lItem, long& lRow);
    void FillLAIOfChild2(long lChild, long& lRow);

    // --- Document and folder detail blocks (clsBldExcelDocs.cpp) ---

    void FillDocsDetail(long& lRow);
    void FillFoldersDetail(long& lRow);
    void FillDocDetail(long lDoc, long& lRow);
    void FillFolderDetail(long lFolder, long& lRow);
    void FillDoc(const tDocCap& tRec, long& lRow, std::string_view sPath, long lBarColor, bool bBorders);
    void FillFolder(const tObjCap& tRec, long& lRow, std::string_view sPath, long lBarColor, bool bBorders);
    void FillFiles(const std::vector<tFileRec>& tFiles, long lUB, long& lRow);
    // sList: the entry's child list, consumed entry by entry.
    void FillDocChild(std::string_view sList, long& lRow);
    void FillFolderChild(std::string_view sList, long& lRow);
    void FillDocListForItem(long lItem, long& lRow);
    void FillDocListForFolder(long lFolder, long& lRow);
    void FillDocListForDoc(long lDoc, long& lRow);
    void FillFolderListForItem(long lItem, long& lRow);
    void FillFolderListForDoc(long lDoc, long& lRow);
    void FillFolderListForFolder(long lFolder, long& lRow);

    // --- Manufacturers and suppliers blocks (clsBldExcelMnf.cpp) ---

    void FillManufacturAndSupp(long lIndex, long& lRow);
    void FillManufactur(const std::vector<tMnfRec>& arrMnf, long lUB, long& lRow, bool bWithSupp);
    void FillSuppliers(const std::vector<tObjCap>& arrVnd, long lUB, long& lRow, bool bWithAttrs);

private:
    static constexpr std::string_view kModule = "clsBldExcel";

    // The sheet every block writes on; "Object required" before FillExlFile.
    xl::Worksheet& Sheet();
    // m_bCurNodeSet = SetCurNode(sNodePath) on the run's configuration.
    void SetLabelNode(std::string_view sNodePath);
    // A label cell: the text in font style "Bold".
    void WriteLabel(long lRow, long lCol, std::string_view sText);
    // A sub-header bar A to F (merged, top and bottom borders) holding sText
    // in font style "Bold Italic" in column A; lRow + 1.
    void WriteSubHeader(long& lRow, std::string_view sText);

    // The anchor name of entry lIndex of the run's record table.
    std::string GetHyperlinkName(long lIndex);
    static std::string BuildAnchorName(std::string_view sCapA, std::string_view sCapC, long lIndex);
    // A child-list entry as a table index; "Type mismatch" (13) when it is
    // not a whole number.
    static long ToIndex(std::string_view sEntry);
    // The entry before the first "!" of sList ("" when there is none, which
    // ends the list); sList moves past that "!".
    static std::string_view NextListEntry(std::string_view& sList);

    void FillItemList(const std::vector<tObjCap>& arrItems, long lUB, long& lRow);
    void FillDocList(const std::vector<tDocCap>& arrDocs, long lUB, long& lRow, std::string_view lblCap,
                     std::string_view sDefault);
    void FillFolderList(const std::vector<tObjCap>& arrFolders, long lUB, long& lRow, std::string_view lblCap,
                        std::string_view sDefault);
    // The configured labels of a header row: an ORDER number and its default.
    struct HeaderLabel {
        long lOrder;
        std::string_view sDefault;
    };
    // One header row at the current node: A label 1, B sValue1, C label 2,
    // D sValue2, E label 3, F sValue3; the labels "Bold".
    void WriteHeaderRow(long lRow, const HeaderLabel (&labels)[3], std::string_view sValue1,
                        std::string_view sValue2, std::string_view sValue3);

    std::unique_ptr<xl::Application> m_oExcelApp;
    xl::Workbook* m_oWorkbook = nullptr;  // owned by m_oExcelApp
    xl::Worksheet* m_oSheet = nullptr;    // owned by m_oWorkbook
    bool m_bCurNodeSet = false;
    bool m_bFilled = false;  // the last FillExlFile ran to the end
};

}  // namespace sheetforge
