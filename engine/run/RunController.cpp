#include "RunController.hpp"

#include "DateTimeText.hpp"
#include "DispatchObject.hpp"
#include "RuntimeError.hpp"
#include "XmlDocument.hpp"
#include "XmlNodeList.hpp"
#include "SheetWriter.hpp"
#include "ExportReader.hpp"
#include "AppFolders.hpp"
#include "RunState.hpp"
#include "RunLog.hpp"
#include "Progress.hpp"
#include "Records.hpp"
#include "MessageCatalogue.hpp"
#include "TextCut.hpp"
#include "Trap.hpp"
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
bool IsExistingFile(std::string_view pathText) {
    std::error_code ec;
    return fs::is_regular_file(fs::path(pathText), ec);
}

void LogPlain(std::string_view message) { LogError(message, "", false); }

// A caption value names the workbook, but must never lead it out of the
// export file's folder, nor break its path into lines.
std::string SafeFileName(std::string_view name) {
    if (name == ".") return "_";
    if (name == "..") return "__";
    std::string safe(name);
    for (char& c : safe)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == '\x7f') c = '_';
    return safe;
}

// Part runs group their designators through the grouping library: one that
// cannot be created fails the run before any work, instead of a workbook
// whose designator cells are all empty.
bool GroupingAvailable() {
    if (ThisRun().context.objectKind != ObjectKind::Item) return true;
    try {
        automation::CreateObject(ExportReader::kGroupingProgId);
        return true;
    } catch (const automation::RuntimeError& error) {
        LogPlain("The grouping library " + std::string(ExportReader::kGroupingProgId) +
                 " (libquillon.so) cannot be created, so no designators can be grouped: " + error.Description());
        return false;
    }
}

// The export time that replaces the fourth caption value: mm/dd/yyyy and the
// locale's time.
std::string CaptionDateTime() { return NowFormatted("%m/%d/%Y %X"); }

// The i-th entry of an ordered attribute list, in ORDER.
XmlNode OrderedEntry(const XmlNodeList& entries, const OrderTable& orderList, long i) {
    const std::vector<long>& positions = orderList[0];
    if (i < 0 || static_cast<std::size_t>(i) >= positions.size()) Raise(automation::kSubscriptOutOfRange);
    XmlNode entry = entries.Item(positions[static_cast<std::size_t>(i)]);
    if (!entry) Raise(automation::kSubscriptOutOfRange);
    return entry;
}

// An entry's FIELD attribute, which label and tag entries cannot do without.
std::string RequiredField(const XmlNode& entry) {
    std::optional<std::string_view> field = entry.GetAttribute("FIELD");
    if (!field)
        Raise(automation::kObjectRequired, "entry " + std::string(entry.NodeName()) + " has no FIELD attribute");
    return std::string(*field);
}

// Makes pathText the current node and reads the FIELD of each ORDER into its
// string. False when the node is missing.
bool ReadFieldNames(clsXMLIniData& configuration, std::string_view pathText,
                    std::initializer_list<std::pair<long, std::string*>> fields) {
    if (!configuration.SetCurNode(pathText)) return false;
    for (auto [orderNumber, target] : fields) *target = configuration.GetFieldNameUseCurNodeByID(orderNumber, "");
    return true;
}

std::string_view AttrListPath(std::string_view family) {
    if (family == "ITEM") return "PROPERTY_LBL/ITEM_LBL/ITEM_ATTR_LBL/ATTRIBUTE_LIST_LBL";
    if (family == "DOC") return "PROPERTY_LBL/DOCUMENT_LBL/DOC_ATTR_LBL/ATTRIBUTE_LIST_LBL";
    if (family == "DATASET") return "PROPERTY_LBL/DOCUMENT_LBL/FILE_ATTR_LBL/ATTRIBUTE_LIST_LBL";
    if (family == "FOLDER") return "PROPERTY_LBL/FOLDER_LBL/FOLDER_ATTR_LBL/ATTRIBUTE_LIST_LBL";
    if (family == "MNF") return "PROPERTY_LBL/MNF_LBL/MNF_ATTR_LBL/ATTRIBUTE_LIST_LBL";
    if (family == "VENDORS") return "PROPERTY_LBL/VND_LBL/VND_ATTR_LBL/ATTRIBUTE_LIST_LBL";
    return {};
}

// The run's input files: a workbook path naming one of them (through a link
// too) would destroy the export or the configuration it was built from.
void RefuseToReplaceAnInput(const std::string& pathText, std::initializer_list<std::string_view> inputs) {
    for (std::string_view input : inputs) {
        std::error_code ec;
        if (!input.empty() && fs::equivalent(fs::path(pathText), fs::path(input), ec))
            Raise(automation::kPermissionDenied,
                  "the workbook " + pathText + " would replace the input file " + std::string(input));
    }
}

// A setup string or a configuration the tables cannot be built from: the
// tables begun so far are reset.
bool RejectTables(std::string_view message) {
    LogPlain(message);
    ResetRunTables();
    return false;
}

}  // namespace

RunController::RunController() = default;
RunController::~RunController() = default;

bool RunController::Run(std::string_view exportPath, std::string_view configPath, std::string_view setupString,
                        std::string_view requestedExtension) {
    const bool result = Trap(kSource, "ParseXML2Excel", false, [&] {
        // The log path comes first: every later entry of the run goes there.
        ThisRun().context.appendedLines.clear();
        // No log of an earlier run takes this run's entries (without a data
        // folder they go to stderr).
        ThisRun().context.logFile.clear();
        ThisRun().context.logFile = GetDir("KDX_EXPORT_DIR") + "ExportExcel.log";
        ThisRun().context.workbookFile.clear();
        ResetProgress();
        const std::string_view extension = requestedExtension.empty() ? std::string_view(".xls") : requestedExtension;

        if (!Configure(exportPath, configPath, setupString)) return false;
        if (!GroupingAvailable()) {
            ResetRunTables();
            return false;
        }
        bool built = false;
        if (Read(exportPath)) {
            built = BuildWorkbook(exportPath, extension, configPath);
            ClearRecords();
        }
        ResetRunTables();
        return built;
    });
    ReleaseRun();
    if (!result) ThisRun().context.workbookFile.clear();
    return result;
}

bool RunController::Configure(std::string_view exportPath, std::string_view configPath, std::string_view setupString) {
    if (!LoadConfiguration(configPath)) return false;
    LoadMessageCatalogue();

    if (exportPath.empty()) {
        LogPlain(ThisRun().messages.fileNameEmpty);
        return false;
    }
    if (!IsExistingFile(exportPath)) {
        LogPlain(ThisRun().messages.file + std::string(exportPath) + ThisRun().messages.wasNotFound);
        return false;
    }
    if (!ReadSetupString(setupString)) return RejectTables(ThisRun().messages.setupStringError);
    if (!ReadLabelTables()) return RejectTables(ThisRun().messages.incorrectConfiguration);
    return true;
}

bool RunController::Read(std::string_view exportPath) {
    m_reader = std::make_unique<ExportReader>();
    std::unique_ptr<XmlDocument> doc;
    if (!m_reader->LoadDocument(doc, exportPath)) return false;
    if (!doc) Raise(automation::kObjectRequired, "the export document was not loaded");

    ClearRecords();
    m_reader->ReadRecords(*doc);
    // The workbook is built from the record tables alone.
    doc.reset();
    return ThisRun().context.mainUpperBound > -1;
}

bool RunController::Build(std::string_view pathText) {
    m_writer = std::make_unique<SheetWriter>();
    if (!m_writer->Open(pathText)) {
        m_writer.reset();
        return false;
    }
    return m_writer->WriteSheet();
}

bool RunController::Save() {
    if (!m_writer) return false;
    const bool saved = m_writer->SaveAndClose();
    m_writer.reset();
    return saved;
}

void RunController::ReleaseRun() {
    m_writer.reset();
    m_reader.reset();
    ThisRun().context.configuration.reset();
}

bool RunController::LoadConfiguration(std::string_view configPath) {
    // The message catalogue is not loaded yet: these texts are fixed.
    return TrapWithMessage("Run Error: ", kSource, "GetIniXML", false, [&] {
        if (configPath.empty()) {
            LogPlain("INI FILE NAME IS EMPTY");
            return false;
        }
        if (!IsExistingFile(configPath)) {
            LogPlain("INI FILE " + std::string(configPath) + " WAS NOT FOUND");
            return false;
        }
        ThisRun().context.configuration = std::make_unique<clsXMLIniData>();
        std::string errorText;
        const bool loaded = ThisRun().context.configuration->LoadXDoc(configPath, errorText);
        if (!errorText.empty()) AppendLog(errorText, ThisRun().context.logFile);
        return loaded;
    });
}

std::string RunController::WorkbookPath(std::string_view exportPath, std::string_view extension,
                                        std::string_view captionName) {
    // Without a "/" the export file lies in the current folder, and so does
    // the workbook.
    const std::size_t slash = exportPath.rfind('/');
    const std::string folderText(slash == std::string_view::npos ? std::string_view()
                                                                 : exportPath.substr(0, slash + 1));
    if (!captionName.empty()) return folderText + SafeFileName(captionName) + std::string(extension);
    // The extension is cut from the file name only, never from a folder name.
    const std::string_view fileName = exportPath.substr(folderText.size());
    return folderText + CutAtLast(fileName, ".", false, false) + std::string(extension);
}

bool RunController::BuildWorkbook(std::string_view exportPath, std::string_view extension,
                                  std::string_view configPath) {
    return Trap(kSource, "BuildExcel", false, [&] {
        // With fewer than two caption entries the workbook takes the export
        // file's base name.
        const bool hasName = !ThisRun().captions.captionRows.IsEmpty() && ThisRun().captions.captionRows.UBound() >= 1;
        const std::string pathText = WorkbookPath(
            exportPath, extension, hasName ? std::string_view(ThisRun().captions.captionRows.At(1, 1)) : "");
        RefuseToReplaceAnInput(pathText, {exportPath, configPath});
        // The old workbook stays until the complete new one replaces it.

        const bool filled = Build(pathText);
        // A workbook that could not be saved is no workbook, whatever was
        // filled in memory.
        const bool saved = Save();
        if (filled && saved) ThisRun().context.workbookFile = pathText;
        return filled && saved;
    });
}

void RunController::ClearRecords() {
    // Assigning a fresh table releases the old one's memory.
    switch (ThisRun().context.objectKind) {
        case ObjectKind::Item:
            ThisRun().records.items = std::vector<ItemRecord>();
            break;
        case ObjectKind::Document:
            ThisRun().records.documents = std::vector<DocumentRecord>();
            break;
        case ObjectKind::Folder:
            ThisRun().records.folders = std::vector<FolderRecord>();
            break;
        default:
            break;
    }
    ThisRun().context.mainUpperBound = -1;
}

bool RunController::ReadSetupString(std::string_view setupString) {
    return Trap(kSource, "FillExcellCap", false, [&] {
        clsXMLIniData setup;
        std::string errorText;
        if (!setup.LoadXString(setupString, errorText)) return false;

        long count = -1;
        OrderTable orderList;
        const XmlNodeList entries = Configuration().GetOrderedAttrList("EXL_CAPTION_LBL", count, orderList);
        if (count < 0) return false;

        ThisRun().captions.captionRows = StringTable(count, 2);
        for (long i = 0; i <= count; ++i) {
            const XmlNode entry = OrderedEntry(entries, orderList, i);
            ThisRun().captions.captionRows.At(i, 0) = entry.Text();
            ThisRun().captions.captionRows.At(i, 1) = setup.GetLabelUsePath(entry.NodeName());
        }
        // With exactly four captions the fourth shows when the export ran.
        if (count == 3) ThisRun().captions.captionRows.At(3, 1) = CaptionDateTime();

        ThisRun().context.spaceTypeName = setup.GetLabelUsePath("SPACE_TYPE");
        ThisRun().context.objectType = setup.GetLabelUsePath("OBJECT_TYPE");
        if (ThisRun().context.spaceTypeName.empty() || ThisRun().context.objectType.empty()) return false;

        if (ThisRun().context.objectType == ThisRun().names.item)
            ThisRun().context.objectKind = ObjectKind::Item;
        else if (ThisRun().context.objectType == ThisRun().names.document)
            ThisRun().context.objectKind = ObjectKind::Document;
        else if (ThisRun().context.objectType == ThisRun().names.folder)
            ThisRun().context.objectKind = ObjectKind::Folder;
        else
            return false;

        if (ThisRun().context.spaceTypeName == "STRUCTURE")
            ThisRun().context.spaceType = SpaceType::Structure;
        else if (ThisRun().context.spaceTypeName == "COLLECTION")
            ThisRun().context.spaceType = SpaceType::Collection;
        else
            return false;
        return true;
    });
}

bool RunController::ReadLabelTables() {
    return Trap(kSource, "FillAttrLabels", false, [&] {
        clsXMLIniData& configuration = Configuration();
        if (!ReadFieldNames(configuration, "PROPERTY_LBL/ITEM_LBL/ITEM_CAP_LBL",
                            {{1, &ThisRun().fields.itemCaptionField1},
                             {2, &ThisRun().fields.itemCaptionField2},
                             {3, &ThisRun().fields.itemCaptionField3}}) ||
            !ReadFieldNames(configuration, "PROPERTY_LBL/DOCUMENT_LBL/DOC_CAP_LBL",
                            {{1, &ThisRun().fields.documentCaptionField1},
                             {2, &ThisRun().fields.documentCaptionField2},
                             {3, &ThisRun().fields.documentCaptionField3}}) ||
            !ReadFieldNames(configuration, "PROPERTY_LBL/FOLDER_LBL/FOLDER_CAP_LBL",
                            {{1, &ThisRun().fields.folderCaptionField1},
                             {2, &ThisRun().fields.folderCaptionField2},
                             {3, &ThisRun().fields.folderCaptionField3}}))
            return false;

        if (!ReadLabelTable(ThisRun().labels.itemAttributes, "ITEM") ||
            !ReadLabelTable(ThisRun().labels.documentAttributes, "DOC") ||
            !ReadLabelTable(ThisRun().labels.fileAttributes, "DATASET") ||
            !ReadLabelTable(ThisRun().labels.folderAttributes, "FOLDER"))
            return false;

        std::string_view kindWord;
        switch (ThisRun().context.objectKind) {
            case ObjectKind::Item:
                if (!ReadFieldNames(configuration, "MAIN_LBL/ITEM",
                                    {{5, &ThisRun().fields.itemMainField5}, {3, &ThisRun().fields.itemMainField3}}) ||
                    !ReadFieldNames(configuration, "PROPERTY_LBL/PART_LIST_LBL/ALTERNATE_LIST_LBL",
                                    {{1, &ThisRun().fields.alternateListField1}}) ||
                    !ReadFieldNames(configuration, "PROPERTY_LBL/MNF_LBL/MNF_CAP_LBL",
                                    {{1, &ThisRun().fields.manufacturerCaptionField1},
                                     {2, &ThisRun().fields.manufacturerCaptionField2},
                                     {3, &ThisRun().fields.manufacturerCaptionField3}}) ||
                    !ReadFieldNames(configuration, "PROPERTY_LBL/VND_LBL/VND_CAP_LBL",
                                    {{1, &ThisRun().fields.vendorCaptionField1},
                                     {2, &ThisRun().fields.vendorCaptionField2},
                                     {3, &ThisRun().fields.vendorCaptionField3}}) ||
                    !ReadLabelTable(ThisRun().labels.manufacturerAttributes, "MNF") ||
                    !ReadLabelTable(ThisRun().labels.vendorAttributes, "VENDORS"))
                    return false;
                kindWord = "ITEM";
                break;
            case ObjectKind::Document:
                if (!ReadFieldNames(
                        configuration, "MAIN_LBL/DOC",
                        {{5, &ThisRun().fields.documentMainField5}, {6, &ThisRun().fields.documentMainField6}}))
                    return false;
                kindWord = "DOC";
                break;
            case ObjectKind::Folder:
                if (!ReadFieldNames(configuration, "MAIN_LBL/FOLDER", {{5, &ThisRun().fields.folderMainField5}}))
                    return false;
                kindWord = "FOLDER";
                break;
            default:
                break;
        }
        // The additional main-panel fields are optional: whatever happens
        // there, the labels are complete.
        ReadAdditionalFields(kindWord);
        return true;
    });
}

void RunController::ReadAdditionalFields(std::string_view kindWord) {
    Trap(kSource, "GetAdditionalTags", [&] {
        clsXMLIniData& configuration = Configuration();
        long count = -1;
        OrderTable orderList;
        const XmlNodeList entries =
            configuration.GetOrderedAttrList("MAIN_ADD_LBL/" + std::string(kindWord), count, orderList);
        if (count < 0) return;

        // Built aside, so that an entry without FIELD leaves no half table.
        StringTable tags(count, 3);
        for (long i = 0; i <= count; ++i) {
            const XmlNode entry = OrderedEntry(entries, orderList, i);
            tags.At(i, 0) = RequiredField(entry);
            tags.At(i, 1) = entry.Text();
            tags.At(i, 2) = configuration.GetAttrValue(entry, "OWNER");
        }
        ThisRun().captions.additionalFields = std::move(tags);
    });
}

bool RunController::ReadLabelTable(StringTable& table, std::string_view family) {
    return Trap(kSource, "FillAttrLabelArray", false, [&] {
        long count = -1;
        OrderTable orderList;
        const XmlNodeList entries = Configuration().GetOrderedAttrList(AttrListPath(family), count, orderList);
        if (count < 0) return false;

        StringTable labelsList(count, 2);
        for (long i = 0; i <= count; ++i) {
            const XmlNode entry = OrderedEntry(entries, orderList, i);
            labelsList.At(i, 0) = entry.Text();
            labelsList.At(i, 1) = RequiredField(entry);
        }
        table = std::move(labelsList);
        return true;
    });
}

}  // namespace sheetforge
