#include "RunController.hpp"

#include "DateTimeText.hpp"
#include "DispatchObject.hpp"
#include "RuntimeError.hpp"
#include "XmlDocument.hpp"
#include "XmlNodeList.hpp"
#include "SheetWriter.hpp"
#include "ExportReader.hpp"
#include "SheetLabelReader.hpp"
#include "ExportSurvey.hpp"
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
#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <optional>
#include <set>
#include <tuple>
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

// A catalogue text and the detail sentence that says precisely what failed.
std::string Detailed(std::string_view catalogueText, std::string_view detail) {
    std::string text(catalogueText);
    if (!detail.empty()) text.append(" ").append(detail);
    return text;
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// What stands at a path that is no regular file, said so that the user can
// act on it: the missing folder, or what the path names instead of a file.
struct PathProblem {
    bool missing = false;  // nothing at the path
    std::string detail;
};

PathProblem ExaminePath(std::string_view pathText, std::string_view expected) {
    std::error_code ec;
    const fs::path path{std::string(pathText)};
    const fs::file_status status = fs::status(path, ec);
    std::string what;
    switch (status.type()) {
        case fs::file_type::not_found: {
            fs::path folder = path.parent_path();
            if (folder.empty()) folder = ".";
            std::error_code folderError;
            if (!fs::is_directory(folder, folderError))
                return {true, "The folder " + folder.string() + " does not exist."};
            return {true, "The folder " + folder.string() + " holds no file of that name."};
        }
        case fs::file_type::directory:
            what = "a folder";
            break;
        case fs::file_type::fifo:
            what = "a FIFO (named pipe)";
            break;
        case fs::file_type::block:
        case fs::file_type::character:
            what = "a device";
            break;
        case fs::file_type::socket:
            what = "a socket";
            break;
        default:
            return {true, "It cannot be examined: " + (ec ? ec.message() : std::string("unknown file type")) + "."};
    }
    return {false, " is " + what + ", not a file; expected " + std::string(expected) + "."};
}

// The names a configuration gives the object types, quoted, for an entry.
std::string ObjectNamesText(const CustomNames& names) {
    std::vector<std::string> given;
    for (const std::string* name : {&names.item, &names.document, &names.folder})
        if (!name->empty()) given.push_back(Quoted(*name));
    std::string text;
    for (std::size_t i = 0; i < given.size(); ++i) {
        if (i > 0) text += i + 1 == given.size() ? " or " : ", ";
        text += given[i];
    }
    return text;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Why value is not one of allowed: a ";" in it, or a difference in letter
// case only. "" when neither.
std::string Likely(std::string_view value, std::initializer_list<std::string_view> allowed) {
    for (std::string_view spaceType : {"STRUCTURE", "COLLECTION"})
        if (value == spaceType && std::find(allowed.begin(), allowed.end(), spaceType) == allowed.end())
            return " " + std::string(spaceType) +
                   " is a value of SPACE_TYPE: are the fields swapped, or shifted by a "
                   "\";\" inside a value?";
    if (value.find(';') != std::string_view::npos)
        return " The value holds a \";\", which separates the fields of the command line: was a field added or "
               "shifted?";
    for (std::string_view name : allowed)
        if (!name.empty() && SameIgnoringCase(value, name))
            return " It differs from \"" + std::string(name) +
                   "\" only in letter case; the names are compared exactly.";
    return "";
}

// The element of the setup string, or nothing (the string parsed before).
bool SetupHasElement(std::string_view setupString, std::string_view name) {
    XmlDocument doc;
    if (!doc.LoadXml(setupString)) return false;
    const XmlNode root = doc.DocumentElement();
    return root && root.FirstChildElement(name);
}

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

void RunController::BeginRun() {
    // Nothing of an earlier run on this thread reaches this one.
    StartRun();
    m_setup = RunSetup{};
    m_records = RecordTables{};
    // The log path comes first: every later entry of the run goes there.
    ThisRun().context.logFile =
        ThisHost().logFile.empty() ? GetDir("KDX_EXPORT_DIR") + "ExportExcel.log" : ThisHost().logFile;
    ResetProgress();
}

std::optional<std::string> RunController::WorkbookExtension(std::string_view requested) {
    if (requested.empty()) return ".xls";
    std::string extension(requested);
    if (extension.front() != '.') extension.insert(extension.begin(), '.');
    for (std::string_view known : {".xls", ".xlsx"})
        if (SameIgnoringCase(extension, known)) return std::string(known);
    return std::nullopt;
}

std::string RunController::UnknownFormatEntry(std::string_view requested) {
    return "The workbook format " + Quoted(requested) +
           " is not known; expected \".xls\" (the legacy workbook, also for \"\") or \".xlsx\" (Office Open XML), "
           "in any letter case.";
}

bool RunController::Run(std::string_view exportPath, std::string_view configPath, std::string_view setupString,
                        std::string_view requestedExtension) {
    const bool result = Trap(kSource, "ParseXML2Excel", false, [&] {
        BeginRun();
        // The format is known before anything is read or written.
        const std::optional<std::string> extension = WorkbookExtension(requestedExtension);
        if (!extension) {
            LogPlain(UnknownFormatEntry(requestedExtension));
            return false;
        }

        if (!Configure(exportPath, configPath, setupString)) return false;
        if (!GroupingAvailable()) {
            ResetRunTables();
            return false;
        }
        bool built = false;
        if (Read(exportPath)) {
            built = BuildWorkbook(exportPath, *extension, configPath);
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
        const PathProblem problem = ExaminePath(exportPath, "the export data file");
        LogPlain(problem.missing
                     ? Detailed(ThisRun().messages.file + std::string(exportPath) + ThisRun().messages.wasNotFound,
                                problem.detail)
                     : ThisRun().messages.file + std::string(exportPath) + problem.detail);
        return false;
    }
    if (!ReadSetupString(setupString)) return RejectTables(Detailed(ThisRun().messages.setupStringError, m_rejection));
    if (!ReadLabelTables()) return RejectTables(Detailed(ThisRun().messages.incorrectConfiguration, m_rejection));
    BuildSetup();
    return true;
}

void RunController::BuildSetup() {
    const RunState& run = ThisRun();
    m_setup = RunSetup{};
    m_setup.objectKind = run.context.objectKind;
    m_setup.spaceType = run.context.spaceType;
    m_setup.objectType = run.context.objectType;
    m_setup.captions = run.captions;
    m_setup.labels = run.labels;
    m_setup.fields = run.fields;
    m_setup.names = run.names;
    m_setup.messages = run.messages;
    m_setup.sheetLabels = ReadSheetLabels(Configuration(), m_setup);
}

bool RunController::Read(std::string_view exportPath, ExportSurvey* surveyOut) {
    m_reader = std::make_unique<ExportReader>(m_setup);
    std::unique_ptr<XmlDocument> doc;
    if (!m_reader->LoadDocument(doc, exportPath)) return false;
    if (!doc) Raise(automation::kObjectRequired, "the export document was not loaded");

    ClearRecords();
    m_records = m_reader->ReadRecords(*doc);
    const bool hasTopObject = m_records.EntryCount(m_setup.objectKind) > 0;
    if (hasTopObject || surveyOut) {
        ExportSurvey survey(*doc);
        if (hasTopObject) WarnOfLikelyMisnaming(*doc, survey, m_records);
        if (surveyOut) *surveyOut = std::move(survey);
    }
    // The workbook is built from the record tables alone.
    doc.reset();
    return hasTopObject;
}

namespace {

void LogWarning(std::string_view text) { LogPlain("Warning: " + std::string(text)); }

// The names found, joined, at most a few of them.
std::string NamesText(const std::vector<std::string>& names) {
    constexpr std::size_t kShown = 6;
    std::string text;
    for (std::size_t i = 0; i < names.size() && i < kShown; ++i) text += (i ? ", " : "") + names[i];
    if (names.size() > kShown) text += " and " + std::to_string(names.size() - kShown) + " more";
    return text.empty() ? "none" : text;
}

// Every attribute name the configuration reads from the export.
std::set<std::string, std::less<>> ConfiguredAttributes() {
    const RunState& run = ThisRun();
    std::set<std::string, std::less<>> known;
    const FieldNames& f = run.fields;
    for (const std::string* name : {&f.itemCaptionField1,
                                    &f.itemCaptionField2,
                                    &f.itemCaptionField3,
                                    &f.documentCaptionField1,
                                    &f.documentCaptionField2,
                                    &f.documentCaptionField3,
                                    &f.folderCaptionField1,
                                    &f.folderCaptionField2,
                                    &f.folderCaptionField3,
                                    &f.itemMainField5,
                                    &f.itemMainField3,
                                    &f.alternateListField1,
                                    &f.manufacturerCaptionField1,
                                    &f.manufacturerCaptionField2,
                                    &f.manufacturerCaptionField3,
                                    &f.vendorCaptionField1,
                                    &f.vendorCaptionField2,
                                    &f.vendorCaptionField3,
                                    &f.documentMainField5,
                                    &f.documentMainField6,
                                    &f.folderMainField5,
                                    &run.names.fileNameField,
                                    &run.names.designationKeyField,
                                    &run.names.manufacturerVendorKeyField})
        known.insert(*name);
    const auto column = [&](const StringTable& table, int c) {
        for (long i = 0; !table.IsEmpty() && i <= table.UBound(); ++i) known.insert(table.At(i, c));
    };
    for (const StringTable* table :
         {&run.labels.itemAttributes, &run.labels.documentAttributes, &run.labels.fileAttributes,
          &run.labels.folderAttributes, &run.labels.manufacturerAttributes, &run.labels.vendorAttributes})
        column(*table, 1);
    column(run.captions.additionalFields, 0);
    return known;
}

}  // namespace

std::set<std::string, std::less<>> RunController::ConfiguredElementNames() {
    const CustomNames& n = ThisRun().names;
    std::set<std::string, std::less<>> known;
    for (const std::string* name : {&n.item,           &n.itemLine,     &n.itemManufacturer, &n.itemVendorManufacturer,
                                    &n.itemDocument,   &n.itemFolder,   &n.localAlternate,   &n.referenceDesignator,
                                    &n.document,       &n.documentLine, &n.documentDataset,  &n.documentItem,
                                    &n.documentFolder, &n.dataset,      &n.documentDocument, &n.folder,
                                    &n.folderLine,     &n.folderItem,   &n.folderDocument,   &n.folderFolder})
        if (!name->empty()) known.insert(*name);
    return known;
}

std::vector<RunController::CaptionField> RunController::CaptionFields() {
    const RunState& run = ThisRun();
    const FieldNames& f = run.fields;
    return {
        {run.names.item, "PROPERTY_LBL/ITEM_LBL/ITEM_CAP_LBL", "identifier", 1, f.itemCaptionField1},
        {run.names.item, "PROPERTY_LBL/ITEM_LBL/ITEM_CAP_LBL", "revision", 2, f.itemCaptionField2},
        {run.names.item, "PROPERTY_LBL/ITEM_LBL/ITEM_CAP_LBL", "name", 3, f.itemCaptionField3},
        {run.names.document, "PROPERTY_LBL/DOCUMENT_LBL/DOC_CAP_LBL", "identifier", 1, f.documentCaptionField1},
        {run.names.document, "PROPERTY_LBL/DOCUMENT_LBL/DOC_CAP_LBL", "revision", 2, f.documentCaptionField2},
        {run.names.document, "PROPERTY_LBL/DOCUMENT_LBL/DOC_CAP_LBL", "name", 3, f.documentCaptionField3},
        {run.names.folder, "PROPERTY_LBL/FOLDER_LBL/FOLDER_CAP_LBL", "identifier", 1, f.folderCaptionField1},
        {run.names.folder, "PROPERTY_LBL/FOLDER_LBL/FOLDER_CAP_LBL", "revision", 2, f.folderCaptionField2},
        {run.names.folder, "PROPERTY_LBL/FOLDER_LBL/FOLDER_CAP_LBL", "name", 3, f.folderCaptionField3},
    };
}

void RunController::WarnOfLikelyMisnaming(const XmlDocument& doc, const ExportSurvey& survey,
                                          const RecordTables& records) {
    // A caption field that no object of its kind carries, while the objects
    // carry attributes the configuration does not know: most likely the
    // export spells the field otherwise. Without an identifier every row
    // is empty, so that one is warned of in any case.
    const std::set<std::string, std::less<>> configured = ConfiguredAttributes();
    for (const CaptionField& field : CaptionFields()) {
        const long objects = survey.Elements(field.element);
        if (field.attribute.empty() || objects == 0 || survey.WithAttribute(field.element, field.attribute) > 0)
            continue;
        std::vector<std::string> unknown;
        for (std::string& name : survey.AttributesOf(field.element))
            if (!configured.contains(name)) unknown.push_back(std::move(name));
        if (unknown.empty() && field.order != 1) continue;
        LogWarning("the attribute " + field.attribute + ", configured as the " + std::string(field.role) + " of " +
                   field.element + " (" + std::string(field.section) + " ORDER " + std::to_string(field.order) +
                   "), occurs on none of the " + std::to_string(objects) + " " + field.element +
                   " elements of the export; attributes they carry that the configuration does not name: " +
                   NamesText(unknown) + ".");
    }

    // A structure export whose top object yields no structure line although
    // it has children of names the configuration does not know: most likely
    // its structure lines are named otherwise.
    const RunState& run = ThisRun();
    if (run.context.spaceType != SpaceType::Structure || records.EntryCount(run.context.objectKind) != 1) return;
    const XmlNode root = doc.DocumentElement();
    const XmlNode top = root ? root.FirstChild() : XmlNode();
    if (!top || !top.IsElement()) return;
    const std::set<std::string, std::less<>> known = ConfiguredElementNames();
    std::vector<std::string> found;
    for (XmlNode child = top.FirstChild(); child; child = child.NextSibling()) {
        if (!child.IsElement() || known.contains(child.NodeName())) continue;
        if (std::find(found.begin(), found.end(), child.NodeName()) == found.end())
            found.emplace_back(child.NodeName());
    }
    if (found.empty()) return;
    std::string_view lineName, lineKey;
    switch (run.context.objectKind) {
        case ObjectKind::Item:
            lineName = run.names.itemLine, lineKey = "CUSTOM_OBJECTS/ITEM_PS_DEF";
            break;
        case ObjectKind::Document:
            lineName = run.names.documentLine, lineKey = "CUSTOM_OBJECTS/DOC_PS";
            break;
        default:
            lineName = run.names.folderLine, lineKey = "CUSTOM_OBJECTS/FOLDER_PS";
            break;
    }
    LogWarning("the top " + std::string(top.NodeName()) + " yields no structure line: none of its child elements is " +
               "named " + std::string(lineName) + " (" + std::string(lineKey) + "); it has " + NamesText(found) +
               ", which the configuration does not name.");
}

bool RunController::Build(std::string_view pathText) {
    m_writer = std::make_unique<SheetWriter>(m_setup, m_records);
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
    m_records = RecordTables{};
    m_setup = RunSetup{};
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
            const PathProblem problem = ExaminePath(configPath, "the configuration file");
            LogPlain(problem.missing
                         ? Detailed("INI FILE " + std::string(configPath) + " WAS NOT FOUND", problem.detail)
                         : "INI FILE " + std::string(configPath) + problem.detail);
            return false;
        }
        ThisRun().context.configuration = std::make_unique<clsXMLIniData>();
        std::string errorText;
        const bool loaded = ThisRun().context.configuration->LoadXDoc(configPath, errorText);
        if (!errorText.empty())
            AppendLog(Detailed(errorText, UnreadableFileDetail(configPath)), ThisRun().context.logFile);
        return loaded;
    });
}

std::string RunController::UnreadableFileDetail(std::string_view configPath) {
    XmlDocument doc;
    if (doc.Load(configPath)) return "";
    const XmlParseError& error = doc.ParseError();
    if (error.line == 0) return "The configuration file " + std::string(configPath) + " could not be read.";
    return "The configuration file " + std::string(configPath) + " is not well-formed XML at line " +
           std::to_string(error.line) + ", column " + std::to_string(error.linepos) + ".";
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
        const std::string pathText = TargetWorkbookPath(exportPath, extension);
        RefuseToReplaceAnInput(pathText, {exportPath, configPath});
        // The old workbook stays until the complete new one replaces it.

        const bool filled = Build(pathText);
        // A workbook that could not be saved is no workbook, whatever was
        // filled in memory.
        const bool saved = Save();
        SheetWriter::LogLossTotals(m_setup, m_records);
        if (filled && saved) ThisRun().context.workbookFile = pathText;
        return filled && saved;
    });
}

std::string RunController::TargetWorkbookPath(std::string_view exportPath, std::string_view extension) {
    if (!ThisHost().outputFile.empty()) return ThisHost().outputFile;
    // With fewer than two caption entries the workbook takes the export
    // file's base name.
    const bool hasName = !ThisRun().captions.captionRows.IsEmpty() && ThisRun().captions.captionRows.UBound() >= 1;
    return WorkbookPath(exportPath, extension,
                        hasName ? std::string_view(ThisRun().captions.captionRows.At(1, 1)) : "");
}

void RunController::RefuseInputFile(const std::string& pathText, std::string_view exportPath,
                                    std::string_view configPath) {
    RefuseToReplaceAnInput(pathText, {exportPath, configPath});
}

bool RunController::BuildInMemory() {
    m_writer = std::make_unique<SheetWriter>(m_setup, m_records);
    if (!m_writer->OpenInMemory()) {
        m_writer.reset();
        return false;
    }
    return m_writer->WriteSheet();
}

void RunController::ClearRecords() {
    // Assigning fresh tables releases the old ones' memory.
    m_records = RecordTables{};
}

bool RunController::Reject(std::string detail) {
    m_rejection = std::move(detail);
    return false;
}

std::string RunController::SectionProblem(std::string_view path) {
    if (Configuration().SetCurNode(path))
        return "The section " + std::string(path) + " has no entry with an ORDER above 0; expected at least one entry.";
    return "The configuration has no section " + std::string(path) +
           ", or it is empty; expected the section with its "
           "entries.";
}

bool RunController::ReadSetupString(std::string_view setupString) {
    m_rejection.clear();
    const bool decided = Trap(kSource, "FillExcellCap", false, [&] {
        clsXMLIniData setup;
        std::string errorText;
        if (!setup.LoadXString(setupString, errorText)) {
            XmlDocument doc;
            doc.LoadXml(setupString);
            const XmlParseError& error = doc.ParseError();
            return Reject("The setup string is not well-formed XML: " + error.reason + " at line " +
                          std::to_string(error.line) + ", column " + std::to_string(error.linepos) +
                          "; expected <EXCEL> with one element per field.");
        }

        long count = -1;
        OrderTable orderList;
        const XmlNodeList entries = Configuration().GetOrderedAttrList("EXL_CAPTION_LBL", count, orderList);
        if (count < 0)
            return Reject(
                "The configuration section EXL_CAPTION_LBL has no caption entry (none with an ORDER above "
                "0); expected at least one.");

        ThisRun().captions.captionRows = StringTable(count, 2);
        for (long i = 0; i <= count; ++i) {
            const XmlNode entry = OrderedEntry(entries, orderList, i);
            ThisRun().captions.captionRows.At(i, 0) = entry.Text();
            ThisRun().captions.captionRows.At(i, 1) = setup.GetLabelUsePath(entry.NodeName());
        }
        // With exactly four captions the fourth shows when the export ran.
        if (count == 3) ThisRun().captions.captionRows.At(3, 1) = CaptionDateTime();

        RunContext& context = ThisRun().context;
        const CustomNames& names = ThisRun().names;
        context.spaceTypeName = setup.GetLabelUsePath("SPACE_TYPE");
        context.objectType = setup.GetLabelUsePath("OBJECT_TYPE");
        for (auto [field, value, allowed] :
             {std::tuple<std::string_view, std::string_view, std::string>{"SPACE_TYPE", context.spaceTypeName,
                                                                          "STRUCTURE or COLLECTION"},
              {"OBJECT_TYPE", context.objectType, "one of the configured object names " + ObjectNamesText(names)}}) {
            if (!value.empty()) continue;
            if (!SetupHasElement(setupString, field))
                return Reject("The setup string has no " + std::string(field) + "; expected " + allowed + ".");
            return Reject(std::string(field) + " is empty; expected " + allowed + ".");
        }

        if (context.objectType == names.item)
            context.objectKind = ObjectKind::Item;
        else if (context.objectType == names.document)
            context.objectKind = ObjectKind::Document;
        else if (context.objectType == names.folder)
            context.objectKind = ObjectKind::Folder;
        else if (names.item.empty() && names.document.empty() && names.folder.empty())
            return Reject("OBJECT_TYPE is " + Quoted(context.objectType) +
                          "; the configuration names no object types (CUSTOM_OBJECTS/ITEM, DOC and FOLDER are "
                          "missing or empty).");
        else
            return Reject("OBJECT_TYPE is " + Quoted(context.objectType) +
                          "; expected one of the configured object "
                          "names " +
                          ObjectNamesText(names) + "." +
                          Likely(context.objectType, {names.item, names.document, names.folder}));

        if (context.spaceTypeName == "STRUCTURE")
            context.spaceType = SpaceType::Structure;
        else if (context.spaceTypeName == "COLLECTION")
            context.spaceType = SpaceType::Collection;
        else
            return Reject("SPACE_TYPE is " + Quoted(context.spaceTypeName) + "; expected STRUCTURE or COLLECTION." +
                          Likely(context.spaceTypeName, {"STRUCTURE", "COLLECTION"}));
        return true;
    });
    if (!decided && m_rejection.empty())
        m_rejection = "The setup string could not be read: " + automation::Err().Description + ".";
    return decided;
}

bool RunController::ReadLabelTables() {
    m_rejection.clear();
    const bool complete = Trap(kSource, "FillAttrLabels", false, [&] {
        clsXMLIniData& configuration = Configuration();
        // Each section the run needs, read or named as the missing one.
        const auto fieldsAt = [&](std::string_view path, std::initializer_list<std::pair<long, std::string*>> fields) {
            return ReadFieldNames(configuration, path, fields) || Reject(SectionProblem(path));
        };
        if (!fieldsAt("PROPERTY_LBL/ITEM_LBL/ITEM_CAP_LBL", {{1, &ThisRun().fields.itemCaptionField1},
                                                             {2, &ThisRun().fields.itemCaptionField2},
                                                             {3, &ThisRun().fields.itemCaptionField3}}) ||
            !fieldsAt("PROPERTY_LBL/DOCUMENT_LBL/DOC_CAP_LBL", {{1, &ThisRun().fields.documentCaptionField1},
                                                                {2, &ThisRun().fields.documentCaptionField2},
                                                                {3, &ThisRun().fields.documentCaptionField3}}) ||
            !fieldsAt("PROPERTY_LBL/FOLDER_LBL/FOLDER_CAP_LBL", {{1, &ThisRun().fields.folderCaptionField1},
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
                if (!fieldsAt("MAIN_LBL/ITEM",
                              {{5, &ThisRun().fields.itemMainField5}, {3, &ThisRun().fields.itemMainField3}}) ||
                    !fieldsAt("PROPERTY_LBL/PART_LIST_LBL/ALTERNATE_LIST_LBL",
                              {{1, &ThisRun().fields.alternateListField1}}) ||
                    !fieldsAt("PROPERTY_LBL/MNF_LBL/MNF_CAP_LBL", {{1, &ThisRun().fields.manufacturerCaptionField1},
                                                                   {2, &ThisRun().fields.manufacturerCaptionField2},
                                                                   {3, &ThisRun().fields.manufacturerCaptionField3}}) ||
                    !fieldsAt("PROPERTY_LBL/VND_LBL/VND_CAP_LBL", {{1, &ThisRun().fields.vendorCaptionField1},
                                                                   {2, &ThisRun().fields.vendorCaptionField2},
                                                                   {3, &ThisRun().fields.vendorCaptionField3}}) ||
                    !ReadLabelTable(ThisRun().labels.manufacturerAttributes, "MNF") ||
                    !ReadLabelTable(ThisRun().labels.vendorAttributes, "VENDORS"))
                    return false;
                kindWord = "ITEM";
                break;
            case ObjectKind::Document:
                if (!fieldsAt("MAIN_LBL/DOC",
                              {{5, &ThisRun().fields.documentMainField5}, {6, &ThisRun().fields.documentMainField6}}))
                    return false;
                kindWord = "DOC";
                break;
            case ObjectKind::Folder:
                if (!fieldsAt("MAIN_LBL/FOLDER", {{5, &ThisRun().fields.folderMainField5}})) return false;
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
    if (!complete && m_rejection.empty())
        m_rejection = "The configuration could not be read: " + automation::Err().Description + ".";
    return complete;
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
    bool listed = true;
    const bool read = Trap(kSource, "FillAttrLabelArray", false, [&] {
        long count = -1;
        OrderTable orderList;
        const XmlNodeList entries = Configuration().GetOrderedAttrList(AttrListPath(family), count, orderList);
        if (count < 0) return listed = false;

        StringTable labelsList(count, 2);
        for (long i = 0; i <= count; ++i) {
            const XmlNode entry = OrderedEntry(entries, orderList, i);
            labelsList.At(i, 0) = entry.Text();
            labelsList.At(i, 1) = RequiredField(entry);
        }
        table = std::move(labelsList);
        return true;
    });
    if (!read)
        m_rejection = listed ? "The section " + std::string(AttrListPath(family)) +
                                   " could not be read: " + automation::Err().Description + "."
                             : SectionProblem(AttrListPath(family));
    return read;
}

}  // namespace sheetforge
