#include "RunController.hpp"

#include "AppFolders.hpp"
#include "ConfigurationLoader.hpp"
#include "DetailSentences.hpp"
#include "DispatchObject.hpp"
#include "ExportReader.hpp"
#include "ExportSurvey.hpp"
#include "LabelTableReader.hpp"
#include "MessageCatalogue.hpp"
#include "MisnamingWarnings.hpp"
#include "Progress.hpp"
#include "RecordValues.hpp"
#include "RunState.hpp"
#include "RuntimeError.hpp"
#include "SetupStringReader.hpp"
#include "SheetLabelReader.hpp"
#include "SheetWriter.hpp"
#include "Trap.hpp"
#include "WorkbookTarget.hpp"
#include "XmlDocument.hpp"
#include "sheetforge.hpp"

#include <malloc.h>

#include <optional>
#include <utility>

namespace sheetforge {

namespace {
constexpr std::string_view kSource = "clsExportExcel";
}  // namespace

RunController::RunController() = default;
RunController::~RunController() = default;

void RunController::BeginRun() {
    // Nothing of an earlier run on this thread reaches this one.
    StartRun();
    m_setup = RunSetup{};
    m_records = RecordTables{};
    m_lossSubjects = {};
    // The log path comes first: every later entry of the run goes there.
    ThisRun().context.logFile =
        ThisHost().logFile.empty() ? GetDir("KDX_EXPORT_DIR") + "ExportExcel.log" : ThisHost().logFile;
    ResetProgress();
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
        if (!GroupingAvailable()) return false;
        bool built = false;
        if (Read(exportPath)) {
            built = BuildWorkbook(exportPath, *extension, configPath);
            ClearRecords();
        }
        return built;
    });
    ReleaseRun();
    if (!result) ThisRun().context.workbookFile.clear();
    return result;
}

bool RunController::Configure(std::string_view exportPath, std::string_view configPath, std::string_view setupString) {
    if (!LoadConfiguration(configPath)) return false;
    LoadMessages();

    const Messages& messages = m_setup.messages;
    if (exportPath.empty()) {
        LogPlain(messages.fileNameEmpty);
        return false;
    }
    if (!IsExistingFile(exportPath)) {
        const PathProblem problem = ExaminePath(exportPath, "the export data file");
        LogPlain(problem.missing
                     ? Detailed(messages.file + std::string(exportPath) + messages.wasNotFound, problem.detail)
                     : messages.file + std::string(exportPath) + problem.detail);
        return false;
    }
    if (!ReadSetupString(setupString)) return RejectTables(Detailed(messages.setupStringError, m_rejection));
    if (!ReadLabelTables()) return RejectTables(Detailed(messages.incorrectConfiguration, m_rejection));
    BuildSetup();
    return true;
}

bool RunController::LoadConfiguration(std::string_view configPath) {
    return LoadConfigurationFile(configPath, m_configuration);
}

void RunController::LoadMessages() { LoadMessageCatalogue(Configuration(), m_setup.messages, m_setup.names); }

bool RunController::ReadSetupString(std::string_view setupString) {
    SetupStringReader reader(Configuration());
    const bool decided = reader.Read(setupString, m_setup);
    m_rejection = reader.RejectionDetail();
    return decided;
}

bool RunController::ReadLabelTables() {
    LabelTableReader reader(Configuration());
    const bool complete = reader.Read(m_setup);
    m_rejection = reader.RejectionDetail();
    return complete;
}

void RunController::BuildSetup() { m_setup.sheetLabels = ReadSheetLabels(Configuration(), m_setup); }

clsXMLIniData& RunController::Configuration() {
    if (!m_configuration) automation::Raise(automation::kObjectRequired);
    return *m_configuration;
}

// A setup string or a configuration the tables cannot be built from: the
// tables begun so far are reset.
bool RunController::RejectTables(std::string_view message) {
    LogPlain(message);
    m_setup.captions = CaptionTables{};
    m_setup.labels = LabelTables{};
    return false;
}

// Part runs group their designators through the grouping library: one that
// cannot be created fails the run before any work, instead of a workbook
// whose designator cells are all empty.
bool RunController::GroupingAvailable() const {
    if (m_setup.objectKind != ObjectKind::Item) return true;
    try {
        automation::CreateObject(ExportReader::kGroupingProgId);
        return true;
    } catch (const automation::RuntimeError& error) {
        LogPlain("The grouping library " + std::string(ExportReader::kGroupingProgId) +
                 " (libquillon.so) cannot be created, so no designators can be grouped: " + error.Description());
        return false;
    }
}

bool RunController::Read(std::string_view exportPath, ExportSurvey* surveyOut) {
    m_reader = std::make_unique<ExportReader>(m_setup);
    std::unique_ptr<XmlDocument> doc;
    if (!m_reader->LoadDocument(doc, exportPath)) return false;
    if (!doc) automation::Raise(automation::kObjectRequired, "the export document was not loaded");

    ClearRecords();
    // Reading frees the structure's nodes as it goes: what looks at the
    // whole export looks before.
    std::optional<ExportSurvey> survey;
    if (surveyOut || SomeCaptionFieldUncarried(*doc, m_setup)) survey.emplace(*doc);
    m_records = m_reader->ReadRecordsFreeingNodes(*doc);
    const bool hasTopObject = m_records.EntryCount(m_setup.objectKind) > 0;
    if (hasTopObject) WarnOfLikelyMisnaming(*doc, survey ? &*survey : nullptr, m_records, m_setup);
    if (surveyOut) *surveyOut = std::move(*survey);
    // The workbook is built from the record tables alone. Their values are
    // copied once the nodes are gone, so that the copy never stands beside them.
    doc->ReleaseNodes();
    // The tree's memory the records did not take goes back to the system
    // before the values' buffer is taken beside the records.
    malloc_trim(0);
    KeepValuesInTables(m_records);
    doc.reset();
    return hasTopObject;
}

bool RunController::Build(std::string_view pathText) {
    m_writer = std::make_unique<SheetWriter>(m_setup, m_records);
    if (!m_writer->Open(pathText)) {
        m_writer.reset();
        return false;
    }
    return m_writer->WriteSheet();
}

// The sheet holds all the save needs: the records go before it, but for the
// names the loss totals give. Their memory lies amid the sheet's and would
// stay resident beside the save's buffers: it goes back to the system.
void RunController::ReleaseRecordsBeforeSave() {
    m_lossSubjects = SheetWriter::NameLossSubjects(m_setup, m_records);
    ClearRecords();
    malloc_trim(0);
}

bool RunController::BuildInMemory() {
    m_writer = std::make_unique<SheetWriter>(m_setup, m_records);
    if (!m_writer->OpenInMemory()) {
        m_writer.reset();
        return false;
    }
    return m_writer->WriteSheet();
}

bool RunController::Save() {
    if (!m_writer) return false;
    ReleaseRecordsBeforeSave();
    const bool saved = m_writer->SaveAndClose();
    m_writer.reset();
    return saved;
}

bool RunController::BuildWorkbook(std::string_view exportPath, std::string_view extension,
                                  std::string_view configPath) {
    return Trap(kSource, "BuildExcel", false, [&] {
        const std::string pathText = TargetWorkbookPath(exportPath, extension, m_setup.captions.captionRows);
        RefuseInputFile(pathText, exportPath, configPath);
        // The old workbook stays until the complete new one replaces it.

        const bool filled = Build(pathText);
        // A workbook that could not be saved is no workbook, whatever was
        // filled in memory.
        const bool saved = Save();
        SheetWriter::LogLossTotals(m_lossSubjects);
        if (filled && saved) ThisRun().context.workbookFile = pathText;
        return filled && saved;
    });
}

void RunController::ClearRecords() {
    // Assigning fresh tables releases the old ones' memory.
    m_records = RecordTables{};
}

void RunController::ReleaseRun() {
    m_writer.reset();
    m_reader.reset();
    m_records = RecordTables{};
    m_setup = RunSetup{};
    m_configuration.reset();
}

}  // namespace sheetforge
