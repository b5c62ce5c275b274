// One complete export: the run sequence behind iclsExportExcel::ParseMain,
// and the tables it builds from the configuration and the setup string
// before the export data is read. The run's state is the thread's run state
// (RunState); the object holds only the data reader and the writer between
// the steps that use them.
//
//     RunController oExport;
//     bool bBuilt = oExport.Run("/data/export.xml", "/data/config.xml", sSetup, "");
//
// A host that times or inspects a run calls the steps itself, in order:
//
//     if (oExport.Configure(sData, sConfig, sSetup) && oExport.Read(sData) &&
//         oExport.Build("/data/PK1.xlsx")) { inspect oExport.Writer(); }
//     oExport.Save();
#pragma once

#include "Records.hpp"
#include "RunSetup.hpp"
#include "StringTable.hpp"

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace sheetforge {

class SheetWriter;
class ExportReader;
class ExportSurvey;
class XmlDocument;

class RunController {
public:
    RunController();
    ~RunController();
    RunController(const RunController&) = delete;
    RunController& operator=(const RunController&) = delete;

    // The run: fresh state and log path, the extension, configuration,
    // message catalogue, export file check, setup string, caption and label
    // tables, data, workbook, reset. True only when the workbook was built;
    // every failure is logged with what failed, the value found and what was
    // expected.
    bool Run(std::string_view exportPath, std::string_view configPath, std::string_view setupString,
             std::string_view extension);

    // The start of every run: an empty run state (nothing of an earlier run
    // on this thread stays), the log path (the host's, else the export
    // folder's), the progress.
    void BeginRun();

    // The workbook's extension for the requested one: "" and ".xls" the
    // legacy workbook, ".xlsx" Office Open XML, in any letter case, the dot
    // added when missing; nothing for any other.
    static std::optional<std::string> WorkbookExtension(std::string_view requested);
    // The entry that refuses any other extension, naming the allowed ones.
    static std::string UnknownFormatEntry(std::string_view requested);

    // The steps of the run, in the order Run takes them. Each logs
    // its own expected failures; a runtime error it does not trap itself
    // reaches the caller (the run traps it).

    // The configuration and message catalogue, the export file check, the
    // setup string and the caption and label tables. True when the run can
    // read its data; tables begun for a rejected setup string or an
    // incomplete configuration are reset.
    bool Configure(std::string_view exportPath, std::string_view configPath, std::string_view setupString);

    // The export data into the record table of the run's object kind; the
    // document is released afterwards. True when there is a top object; then
    // a likely misnamed configuration is warned of (one entry each). survey,
    // when given, receives what the export holds.
    bool Read(std::string_view exportPath, ExportSurvey* survey = nullptr);

    // Opens the workbook at path and writes every block of the sheet. True
    // when the sheet was written; the workbook stays open for Save whenever
    // it could be opened.
    bool Build(std::string_view path);

    // Writes every block of the sheet into a workbook in memory that is
    // never saved (a check); the workbook stays for Writer() until Save or
    // ReleaseRun.
    bool BuildInMemory();

    // Saves and closes the workbook Build opened. False when there was none
    // or the save failed.
    bool Save();

    // The run's setup, built from the configuration tables once they are
    // all read (Configure does it; a host that reads the tables itself calls
    // BuildSetup after ReadLabelTables).
    void BuildSetup();
    const RunSetup& Setup() const { return m_setup; }
    // The record tables Read returned, until ClearRecords or the next run.
    const RecordTables& Records() const { return m_records; }

    // The writer between Build and Save; nothing otherwise.
    const SheetWriter* Writer() const { return m_writer.get(); }

    // Releases the data reader, an unsaved workbook, the record tables, the
    // setup and the configuration reader: the end of every run, however it
    // ended.
    void ReleaseRun();

    // Checks the configuration file and loads it into g_oIniData.
    bool LoadConfiguration(std::string_view configPath);

    // Derives the workbook path beside the export file, then builds and
    // saves the workbook there. A path that is the export or the
    // configuration file (configPath) is refused with error 70 before
    // anything is written.
    bool BuildWorkbook(std::string_view exportPath, std::string_view extension, std::string_view configPath = "");

    // The workbook path of this run: the host's output file, else the one
    // derived beside the export file.
    static std::string TargetWorkbookPath(std::string_view exportPath, std::string_view extension);
    // Raises error 70 when pathText is the export or the configuration file.
    static void RefuseInputFile(const std::string& pathText, std::string_view exportPath, std::string_view configPath);

    // Why the last ReadSetupString or ReadLabelTables returned False, as
    // the detail sentence of its entry.
    const std::string& RejectionDetail() const { return m_rejection; }

    // The caption fields of the three kinds, with the element that should
    // carry them and where the configuration names them.
    struct CaptionField {
        std::string element;
        std::string_view section;
        std::string_view role;
        long order;
        std::string attribute;
    };
    static std::vector<CaptionField> CaptionFields();
    // Every element name the configuration gives the export (CUSTOM_OBJECTS).
    static std::set<std::string, std::less<>> ConfiguredElementNames();

    // One warning entry for each sign of a configuration that names the
    // export otherwise: a caption field no object of its kind carries, a top
    // object whose children are all of unknown names.
    static void WarnOfLikelyMisnaming(const XmlDocument& doc, const ExportSurvey& survey, const RecordTables& records);

    // The detail for a configuration file that does not load: the file and
    // where its XML breaks.
    static std::string UnreadableFileDetail(std::string_view configPath);

    // Empties the record tables; their upper bound becomes -1.
    void ClearRecords();

    // Builds g_arrExlCaption from EXL_CAPTION_LBL and the setup string, and
    // decides g_iObjectKind and g_iSpaceType. True when both are recognised.
    bool ReadSetupString(std::string_view setupString);

    // Reads the caption and main-panel field names and the label tables of
    // the run's object kind. True when every node and label list is there.
    bool ReadLabelTables();

    // Fills g_arrAddTags from MAIN_ADD_LBL/<kindWord>; without entries the
    // table keeps its value.
    void ReadAdditionalFields(std::string_view kindWord);

    // Fills table from the attribute list of the family ("ITEM", "DOC",
    // "DATASET", "FOLDER", "MNF", "VENDORS"). False, leaving the table as it
    // was, when the list has no entry.
    bool ReadLabelTable(StringTable& table, std::string_view family);

    // The workbook path for an export file, an extension and the second
    // caption value ("" when there is none).
    static std::string WorkbookPath(std::string_view exportPath, std::string_view extension,
                                    std::string_view captionName);

private:
    bool Reject(std::string detail);
    static std::string SectionProblem(std::string_view path);

    std::string m_rejection;
    RunSetup m_setup;
    RecordTables m_records;
    std::unique_ptr<ExportReader> m_reader;  // from Read to the end of the run
    std::unique_ptr<SheetWriter> m_writer;   // from Build to Save
};

}  // namespace sheetforge
