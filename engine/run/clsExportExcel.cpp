/*
 * Turns one export XML file into a workbook, steered by a configuration file and a setup string.
 * ParseXML2Excel drives the run: Configure loads the configuration and builds the caption and
 * label tables, Read parses the export into record tables, and BuildExcel picks the path and has
 * the writer fill and save the workbook. The steps hand their results on through ThisRun() rather
 * than through arguments, so their order matters: the object kind found while filling the captions
 * decides which labels are read and which record table is emptied. A step that returns false ends
 * the work, and the cleanup follows.
 */
#include "clsExportExcel.hpp"

#include "DateTimeText.hpp"
#include "RuntimeError.hpp"
#include "XmlDocument.hpp"
#include "XmlNodeList.hpp"
#include "clsBldExcel.hpp"
#include "clsXMLPars.hpp"
#include "modEnvironment.hpp"
#include "modGlobals.hpp"
#include "modLog.hpp"
#include "modProgress.hpp"
#include "modRecords.hpp"
#include "modResources.hpp"
#include "modStrings.hpp"
#include "modTrap.hpp"
#include "sheetforge.hpp"

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <system_error>
#include <utility>

namespace sheetforge {
namespace {

namespace fs = std::filesystem;
using automation::Raise;

constexpr std::string_view kSource = "clsExportExcel";

// Only a regular file counts as existing: a directory of that name does not.
bool IsExistingFile(std::string_view sPath) {
    // With an error code the test answers false instead of throwing when the path cannot be
    // examined, so a missing file and an unreachable one look alike to the caller.
    std::error_code ec;
    return fs::is_regular_file(fs::path(sPath), ec);
}

void LogPlain(std::string_view sMessage) { LogError(sMessage, "", false); }

// A caption value names the workbook, but must never lead it out of the
// export file's folder.
std::string SafeFileName(std::string_view sName) {
    // The loop below leaves dots alone, so the two names made of nothing else are replaced first.
    // A name such as "a..b" passes unchanged.
    if (sName == ".") return "_";
    if (sName == "..") return "__";
    std::string sSafe(sName);
    // Each character is replaced one for one: "A/B\C" becomes "A_B_C". Different captions can
    // therefore meet in one file name, as "A/B" and "A_B" do.
    for (char& c : sSafe)
        if (c == '/' || c == '\\' || c == '\0') c = '_';
    return sSafe;
}

// The export time that replaces the fourth caption value: mm/dd/yyyy and the
// locale's time.
std::string CaptionDateTime() { return NowFormatted("%m/%d/%Y %X"); }

// The i-th entry of an ordered attribute list, in ORDER.
XmlNode OrderedEntry(const XmlNodeList& oEntries, const OrderTable& arrOrder, long i) {
    // The first list of arrOrder maps a rank to a position in oEntries: with {2, 0, 1}, rank 0 is
    // the entry at position 2. The rank is checked here because the vector's own operator[] does
    // not check it.
    const std::vector<long>& positions = arrOrder[0];
    if (i < 0 || static_cast<std::size_t>(i) >= positions.size())
        Raise(automation::kSubscriptOutOfRange);
    XmlNode oEntry = oEntries.Item(positions[static_cast<std::size_t>(i)]);
    // An empty node is raised here too, so callers use the entry without testing it.
    if (!oEntry) Raise(automation::kSubscriptOutOfRange);
    return oEntry;
}

// An entry's FIELD attribute, which label and tag entries cannot do without.
std::string RequiredField(const XmlNode& oEntry) {
    // Only an absent attribute raises; an empty text is returned as it is.
    std::optional<std::string_view> sField = oEntry.GetAttribute("FIELD");
    if (!sField)
        Raise(automation::kObjectRequired,
              "entry " + std::string(oEntry.NodeName()) + " has no FIELD attribute");
    return std::string(*sField);
}

// Makes sPath the current node and reads the FIELD of each ORDER into its
// string. False when the node is missing.
bool ReadFieldNames(clsXMLIniData& oIni, std::string_view sPath,
                    std::initializer_list<std::pair<long, std::string*>> fields) {
    // The lookups by ORDER work on the reader's current node, so the path has to be set first, and
    // the reader stays there afterwards. The result speaks for the node alone: a field name that
    // comes back empty does not make it false.
    if (!oIni.SetCurNode(sPath)) return false;
    for (auto [lOrder, sTarget] : fields) *sTarget = oIni.GetFieldNameUseCurNodeByID(lOrder, "");
    return true;
}

// The family words are matched exactly, in upper case; any other word gives an empty path. The
// views point to string literals and so stay valid.
std::string_view AttrListPath(std::string_view sFamily) {
    if (sFamily == "ITEM") return "PROPERTY_LBL/ITEM_LBL/ITEM_ATTR_LBL/ATTRIBUTE_LIST_LBL";
    if (sFamily == "DOC") return "PROPERTY_LBL/DOCUMENT_LBL/DOC_ATTR_LBL/ATTRIBUTE_LIST_LBL";
    if (sFamily == "DATASET") return "PROPERTY_LBL/DOCUMENT_LBL/FILE_ATTR_LBL/ATTRIBUTE_LIST_LBL";
    if (sFamily == "FOLDER") return "PROPERTY_LBL/FOLDER_LBL/FOLDER_ATTR_LBL/ATTRIBUTE_LIST_LBL";
    if (sFamily == "MNF") return "PROPERTY_LBL/MNF_LBL/MNF_ATTR_LBL/ATTRIBUTE_LIST_LBL";
    if (sFamily == "VENDORS") return "PROPERTY_LBL/VND_LBL/VND_ATTR_LBL/ATTRIBUTE_LIST_LBL";
    return {};
}

// The run's input files: a workbook path naming one of them (through a link
// too) would destroy the export or the configuration it was built from.
void RefuseToReplaceAnInput(const std::string& sPath, std::initializer_list<std::string_view> inputs) {
    for (std::string_view sInput : inputs) {
        // The comparison is by file identity, not by text, so "./export.xml" and "export.xml"
        // count as the same file. With the error code it answers false when it cannot compare,
        // which is the normal case of a workbook that does not exist yet.
        std::error_code ec;
        if (!sInput.empty() && fs::equivalent(fs::path(sPath), fs::path(sInput), ec))
            Raise(automation::kPermissionDenied,
                  "the workbook " + sPath + " would replace the input file " + std::string(sInput));
    }
}

// A setup string or a configuration the tables cannot be built from: the
// tables begun so far are reset.
bool RejectTables(std::string_view sMessage) {
    // The message is a view that can point into the run state, so it is logged before the reset.
    // The fixed false lets a caller return this call directly.
    LogPlain(sMessage);
    ResetRunTables();
    return false;
}

}  // namespace

// Both are defaulted here, where clsXMLPars and clsBldExcel are complete types, as the unique_ptr
// members need to delete them.
clsExportExcel::clsExportExcel() = default;
clsExportExcel::~clsExportExcel() = default;

bool clsExportExcel::ParseXML2Excel(std::string_view sXFullPath, std::string_view sXIniFullPath,
                                    std::string_view sSetupXString, std::string_view sExtension) {
    const bool bResult = Trap(kSource, "ParseXML2Excel", false, [&] {
        // The log path comes first: every later entry of the run goes there.
        ThisRun().context.appendedLines.clear();
        // The two parts are joined as they stand, so the folder has to come with its closing
        // separator.
        ThisRun().context.g_sLogFile = GetDir("KDX_EXPORT_DIR") + "ExportExcel.log";
        ThisRun().context.g_sWorkbookFile.clear();
        ResetProgress();
        // Any text but the empty one is used unchanged and has to bring its own dot: ".xlsx" gives
        // "export.xlsx".
        const std::string_view sExt = sExtension.empty() ? std::string_view(".xls") : sExtension;

        if (!Configure(sXFullPath, sXIniFullPath, sSetupXString)) return false;
        bool bBuilt = false;
        // An export without main records counts as not read: no workbook is begun, and bBuilt
        // stays false while the tables are still reset.
        if (Read(sXFullPath)) {
            bBuilt = BuildExcel(sXFullPath, sExt, sXIniFullPath);
            // Chooses its table by g_iObjectKind, so it runs before the run tables are reset.
            ClearMainXStruct();
        }
        ResetRunTables();
        return bBuilt;
    });
    // Stands outside the trapped block, so that the early return after a failed Configure reaches
    // it too.
    ReleaseRun();
    // BuildExcel may already have published the path when a later step fails; only a run that
    // succeeded as a whole keeps it.
    if (!bResult) ThisRun().context.g_sWorkbookFile.clear();
    return bResult;
}

bool clsExportExcel::Configure(std::string_view sXFullPath, std::string_view sXIniFullPath,
                               std::string_view sSetupXString) {
    // The order is fixed by what each step needs: the caption and label steps read the loaded
    // configuration, the checks below use message texts, and FillAttrLabels needs the object kind
    // that FillExcellCap sets.
    if (!GetIniXML(sXIniFullPath)) return false;
    InitResources();

    if (sXFullPath.empty()) {
        LogPlain(ThisRun().messages.g_sMsgFileNameEmpty);
        return false;
    }
    if (!IsExistingFile(sXFullPath)) {
        LogPlain(ThisRun().messages.g_sMsgFile + std::string(sXFullPath) + ThisRun().messages.g_sMsgWasNotFound);
        return false;
    }
    // One message covers each false result of FillExcellCap: an unreadable setup string, a
    // configuration without captions, or an unknown object kind or space type.
    if (!FillExcellCap(sSetupXString)) return RejectTables(ThisRun().messages.g_sMsgSetupStringError);
    if (!FillAttrLabels()) return RejectTables(ThisRun().messages.g_sMsgIncorIniFileData);
    return true;
}

bool clsExportExcel::Read(std::string_view sXFullPath) {
    m_oParser = std::make_unique<clsXMLPars>();
    std::unique_ptr<XmlDocument> oDoc;
    // A load that reports failure ends the step quietly, while one that reports success without a
    // document raises an error.
    if (!m_oParser->LoadCurrentXML(oDoc, sXFullPath)) return false;
    if (!oDoc) Raise(automation::kObjectRequired, "the export document was not loaded");

    // Sets g_lMainUBound to -1 before parsing, so that a bound left by earlier data cannot pass
    // the test at the end.
    ClearMainXStruct();
    m_oParser->MainXStruct(*oDoc);
    // The workbook is built from the record tables alone.
    oDoc.reset();
    // The value is the highest index, not a count: 0 already means one record, and -1 means none.
    return ThisRun().context.g_lMainUBound > -1;
}

bool clsExportExcel::Build(std::string_view sPath) {
    m_oWriter = std::make_unique<clsBldExcel>();
    // When the writer cannot start it is dropped, and Save then answers false. When only the
    // filling fails the writer stays, so that Save can still close it.
    if (!m_oWriter->InitExl(sPath)) {
        m_oWriter.reset();
        return false;
    }
    return m_oWriter->FillExlFile();
}

bool clsExportExcel::Save() {
    if (!m_oWriter) return false;
    // The result is kept before the writer is destroyed. A second call finds no writer and answers
    // false.
    const bool bSaved = m_oWriter->ExitExl();
    m_oWriter.reset();
    return bSaved;
}

void clsExportExcel::ReleaseRun() {
    // Resetting an empty pointer does nothing, so this works wherever the run stopped.
    m_oWriter.reset();
    m_oParser.reset();
    ThisRun().context.g_oIniData.reset();
}

bool clsExportExcel::GetIniXML(std::string_view sXIniFullPath) {
    // The message catalogue is not loaded yet: these texts are fixed.
    return TrapWithMessage("Run Error: ", kSource, "GetIniXML", false, [&] {
        if (sXIniFullPath.empty()) {
            LogPlain("INI FILE NAME IS EMPTY");
            return false;
        }
        if (!IsExistingFile(sXIniFullPath)) {
            LogPlain("INI FILE " + std::string(sXIniFullPath) + " WAS NOT FOUND");
            return false;
        }
        ThisRun().context.g_oIniData = std::make_unique<clsXMLIniData>();
        std::string sErr;
        const bool bLoaded = ThisRun().context.g_oIniData->LoadXDoc(sXIniFullPath, sErr);
        // The error text is logged whether or not the load succeeded; the result follows bLoaded
        // alone.
        if (!sErr.empty()) AppendLog(sErr, ThisRun().context.g_sLogFile);
        return bLoaded;
    });
}

std::string clsExportExcel::WorkbookPath(std::string_view sXFullPath, std::string_view sExt,
                                         std::string_view sCaptionName) {
    // Without a "/" the export file lies in the current folder, and so does
    // the workbook.
    const std::size_t lSlash = sXFullPath.rfind('/');
    // The slash stays with the folder: for "/data/export.xml" it is at position 5, and the first
    // six characters give "/data/". Both results below can thus be joined without a separator.
    const std::string sFolder(lSlash == std::string_view::npos ? std::string_view()
                                                               : sXFullPath.substr(0, lSlash + 1));
    // A dot in the caption is kept: "Rev 1.2" with ".xls" becomes "Rev 1.2.xls".
    if (!sCaptionName.empty()) return sFolder + SafeFileName(sCaptionName) + std::string(sExt);
    // The extension is cut from the file name only, never from a folder name.
    const std::string_view sFileName = sXFullPath.substr(sFolder.size());
    // For "/data/v1.2/export" a cut through the whole path would end at "/data/v1"; cutting
    // "export" alone leaves the folder whole.
    return sFolder + GetStrBeforeAfterLast(sFileName, ".", false, false) + std::string(sExt);
}

bool clsExportExcel::BuildExcel(std::string_view sXFullPath, std::string_view sExt, std::string_view sXIniFullPath) {
    return Trap(kSource, "BuildExcel", false, [&] {
        // With fewer than two caption entries the workbook takes the export
        // file's base name.
        const bool bHasName = !ThisRun().captions.g_arrExlCaption.IsEmpty() && ThisRun().captions.g_arrExlCaption.UBound() >= 1;
        // Rows count from 0 and column 1 holds the value, so this is the second caption. If its
        // value is empty, WorkbookPath falls back to the export file's name as well.
        const std::string sPath =
            WorkbookPath(sXFullPath, sExt, bHasName ? std::string_view(ThisRun().captions.g_arrExlCaption.At(1, 1)) : "");
        // Has to come before Build, which hands the path to the writer.
        RefuseToReplaceAnInput(sPath, {sXFullPath, sXIniFullPath});
        // The old workbook stays until the complete new one replaces it.

        const bool bFilled = Build(sPath);
        // A workbook that could not be saved is no workbook, whatever was
        // filled in memory.
        const bool bSaved = Save();
        // Save has run by now even if the filling failed, so the writer is closed in both cases,
        // but the path is published only when both succeeded.
        if (bFilled && bSaved) ThisRun().context.g_sWorkbookFile = sPath;
        return bFilled && bSaved;
    });
}

void clsExportExcel::ClearMainXStruct() {
    // Assigning a fresh table releases the old one's memory.
    switch (ThisRun().context.g_iObjectKind) {
    case kKindItem: ThisRun().records.g_arrItems = std::vector<tItemRec>(); break;
    case kKindDoc: ThisRun().records.g_arrDocs = std::vector<tDocRec>(); break;
    case kKindFolder: ThisRun().records.g_arrFolders = std::vector<tFolderRec>(); break;
    default: break;
    }
    // Done for an unrecognised kind too, so the bound never outlives the records.
    ThisRun().context.g_lMainUBound = -1;
}

bool clsExportExcel::FillExcellCap(std::string_view sSetupXString) {
    return Trap(kSource, "FillExcellCap", false, [&] {
        clsXMLIniData oSetup;
        std::string sErr;
        if (!oSetup.LoadXString(sSetupXString, sErr)) return false;

        long lCount = -1;
        OrderTable arrOrder;
        // Two sources meet here: the configuration decides which captions exist and in what order,
        // the setup string supplies their values. lCount is the highest index, so -1 means no
        // entry and 3 means four.
        const XmlNodeList oEntries = IniData().GetOrderedAttrList("EXL_CAPTION_LBL", lCount, arrOrder);
        if (lCount < 0) return false;

        ThisRun().captions.g_arrExlCaption = StringTable(lCount, 2);
        for (long i = 0; i <= lCount; ++i) {
            const XmlNode oEntry = OrderedEntry(oEntries, arrOrder, i);
            ThisRun().captions.g_arrExlCaption.At(i, 0) = oEntry.Text();
            // The entry's node name serves as the path into the setup string, so both must use the
            // same element names.
            ThisRun().captions.g_arrExlCaption.At(i, 1) = oSetup.GetLabelUsePath(oEntry.NodeName());
        }
        // With exactly four captions the fourth shows when the export ran.
        if (lCount == 3) ThisRun().captions.g_arrExlCaption.At(3, 1) = CaptionDateTime();

        // These values and the captions are stored before they are checked; on a false result
        // Configure has the tables reset.
        ThisRun().context.g_sSpaceType = oSetup.GetLabelUsePath("SPACE_TYPE");
        ThisRun().context.g_sObjectType = oSetup.GetLabelUsePath("OBJECT_TYPE");
        if (ThisRun().context.g_sSpaceType.empty() || ThisRun().context.g_sObjectType.empty()) return false;

        // The object type is compared with names held in the run state, the space type below with
        // fixed words. Both comparisons are exact, letter case included.
        if (ThisRun().context.g_sObjectType == ThisRun().names.g_sCustItem) ThisRun().context.g_iObjectKind = kKindItem;
        else if (ThisRun().context.g_sObjectType == ThisRun().names.g_sCustDoc) ThisRun().context.g_iObjectKind = kKindDoc;
        else if (ThisRun().context.g_sObjectType == ThisRun().names.g_sCustFolder) ThisRun().context.g_iObjectKind = kKindFolder;
        else return false;

        if (ThisRun().context.g_sSpaceType == "STRUCTURE") ThisRun().context.g_iSpaceType = kSpaceStructure;
        else if (ThisRun().context.g_sSpaceType == "COLLECTION") ThisRun().context.g_iSpaceType = kSpaceCollection;
        else return false;
        return true;
    });
}

bool clsExportExcel::FillAttrLabels() {
    return Trap(kSource, "FillAttrLabels", false, [&] {
        clsXMLIniData& oIni = IniData();
        // The caption fields of items, documents and folders are all read whatever the run's kind,
        // and the first missing node ends the step. The numbers are ORDER values, not positions in
        // the list.
        if (!ReadFieldNames(oIni, "PROPERTY_LBL/ITEM_LBL/ITEM_CAP_LBL",
                            {{1, &ThisRun().fields.g_sItemCapFld1}, {2, &ThisRun().fields.g_sItemCapFld2}, {3, &ThisRun().fields.g_sItemCapFld3}}) ||
            !ReadFieldNames(oIni, "PROPERTY_LBL/DOCUMENT_LBL/DOC_CAP_LBL",
                            {{1, &ThisRun().fields.g_sDocCapFld1}, {2, &ThisRun().fields.g_sDocCapFld2}, {3, &ThisRun().fields.g_sDocCapFld3}}) ||
            !ReadFieldNames(oIni, "PROPERTY_LBL/FOLDER_LBL/FOLDER_CAP_LBL",
                            {{1, &ThisRun().fields.g_sFoldCapFld1}, {2, &ThisRun().fields.g_sFoldCapFld2}, {3, &ThisRun().fields.g_sFoldCapFld3}}))
            return false;

        // These four tables are required for each kind as well; the "MNF" and "VENDORS" tables
        // follow for items only.
        if (!FillAttrLabelArray(ThisRun().labels.g_arrItemAttrLbl, "ITEM") || !FillAttrLabelArray(ThisRun().labels.g_arrDocAttrLbl, "DOC") ||
            !FillAttrLabelArray(ThisRun().labels.g_arrFileAttrLbl, "DATASET") ||
            !FillAttrLabelArray(ThisRun().labels.g_arrFolderAttrLbl, "FOLDER"))
            return false;

        std::string_view sKindWord;
        // Relies on FillExcellCap having set the kind. Another value reads no main fields and
        // leaves sKindWord empty.
        switch (ThisRun().context.g_iObjectKind) {
        case kKindItem:
            if (!ReadFieldNames(oIni, "MAIN_LBL/ITEM", {{5, &ThisRun().fields.g_sItemMainFld5}, {3, &ThisRun().fields.g_sItemMainFld3}}) ||
                !ReadFieldNames(oIni, "PROPERTY_LBL/PART_LIST_LBL/ALTERNATE_LIST_LBL", {{1, &ThisRun().fields.g_sAltListFld1}}) ||
                !ReadFieldNames(oIni, "PROPERTY_LBL/MNF_LBL/MNF_CAP_LBL",
                                {{1, &ThisRun().fields.g_sMnfCapFld1}, {2, &ThisRun().fields.g_sMnfCapFld2}, {3, &ThisRun().fields.g_sMnfCapFld3}}) ||
                !ReadFieldNames(oIni, "PROPERTY_LBL/VND_LBL/VND_CAP_LBL",
                                {{1, &ThisRun().fields.g_sVndCapFld1}, {2, &ThisRun().fields.g_sVndCapFld2}, {3, &ThisRun().fields.g_sVndCapFld3}}) ||
                !FillAttrLabelArray(ThisRun().labels.g_arrMnfAttrLbl, "MNF") || !FillAttrLabelArray(ThisRun().labels.g_arrVndAttrLbl, "VENDORS"))
                return false;
            sKindWord = "ITEM";
            break;
        case kKindDoc:
            if (!ReadFieldNames(oIni, "MAIN_LBL/DOC", {{5, &ThisRun().fields.g_sDocMainFld5}, {6, &ThisRun().fields.g_sDocMainFld6}})) return false;
            sKindWord = "DOC";
            break;
        case kKindFolder:
            if (!ReadFieldNames(oIni, "MAIN_LBL/FOLDER", {{5, &ThisRun().fields.g_sFoldMainFld5}})) return false;
            sKindWord = "FOLDER";
            break;
        default: break;
        }
        // The additional main-panel fields are optional: whatever happens
        // there, the labels are complete.
        GetAdditionalTags(sKindWord);
        return true;
    });
}

void clsExportExcel::GetAdditionalTags(std::string_view sKindWord) {
    Trap(kSource, "GetAdditionalTags", [&] {
        clsXMLIniData& oIni = IniData();
        long lCount = -1;
        OrderTable arrOrder;
        const XmlNodeList oEntries =
            oIni.GetOrderedAttrList("MAIN_ADD_LBL/" + std::string(sKindWord), lCount, arrOrder);
        if (lCount < 0) return;

        // Built aside, so that an entry without FIELD leaves no half table.
        StringTable arrTags(lCount, 3);
        for (long i = 0; i <= lCount; ++i) {
            const XmlNode oEntry = OrderedEntry(oEntries, arrOrder, i);
            // Column 0 takes the field, 1 the label and 2 the owner. The tables of
            // FillAttrLabelArray hold the first two the other way round.
            arrTags.At(i, 0) = RequiredField(oEntry);
            arrTags.At(i, 1) = oEntry.Text();
            arrTags.At(i, 2) = oIni.GetAttrValue(oEntry, "OWNER");
        }
        // Reached only when each entry was read, so an error in the loop leaves the earlier table
        // in place.
        ThisRun().captions.g_arrAddTags = std::move(arrTags);
    });
}

bool clsExportExcel::FillAttrLabelArray(StringTable& arrTable, std::string_view sFamily) {
    return Trap(kSource, "FillAttrLabelArray", false, [&] {
        long lCount = -1;
        OrderTable arrOrder;
        // An unknown family arrives here as an empty path.
        const XmlNodeList oEntries = IniData().GetOrderedAttrList(AttrListPath(sFamily), lCount, arrOrder);
        if (lCount < 0) return false;

        StringTable arrLabels(lCount, 2);
        for (long i = 0; i <= lCount; ++i) {
            const XmlNode oEntry = OrderedEntry(oEntries, arrOrder, i);
            // The label goes to column 0 and its field to column 1, with rows in ORDER sequence.
            arrLabels.At(i, 0) = oEntry.Text();
            arrLabels.At(i, 1) = RequiredField(oEntry);
        }
        // The caller's table is replaced only now, so an entry without FIELD raises while the old
        // content is still whole.
        arrTable = std::move(arrLabels);
        return true;
    });
}

}  // namespace sheetforge
