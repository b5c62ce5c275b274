// One complete export: the run sequence behind iclsExportExcel::ParseMain.
// The controller owns what the run is made of: the configuration reader, the
// run's setup it builds from the configuration and the setup string before
// the export data is read, the record tables the reader returns, and the
// reader and the writer between the steps that use them. The thread's run
// state (RunState) holds only the log, the workbook built and what the traps
// need.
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
#include "SheetWriter.hpp"

#include <memory>
#include <string>
#include <string_view>

namespace sheetforge {

class ExportReader;
class ExportSurvey;
class clsXMLIniData;

class RunController {
public:
    RunController();
    ~RunController();
    RunController(const RunController&) = delete;
    RunController& operator=(const RunController&) = delete;

    // The run: fresh state and log path, the extension, configuration,
    // message catalogue, export file check, setup string, caption and label
    // tables, data, workbook, release. True only when the workbook was
    // built; every failure is logged with what failed, the value found and
    // what was expected.
    bool Run(std::string_view exportPath, std::string_view configPath, std::string_view setupString,
             std::string_view extension);

    // The start of every run: an empty run state (nothing of an earlier run
    // on this thread stays), the log path (the host's, else the export
    // folder's), the progress.
    void BeginRun();

    // The steps of the run, in the order Run takes them. Each logs
    // its own expected failures; a runtime error it does not trap itself
    // reaches the caller (the run traps it).

    // The configuration and message catalogue, the export file check, the
    // setup string, the caption and label tables and the sheet's labels:
    // the run's setup. True when the run can read its data; tables begun for
    // a rejected setup string or an incomplete configuration are reset.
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

    // Releases the record tables (the save needs only the sheet), then saves
    // and closes the workbook Build opened. False when there was none or the
    // save failed.
    bool Save();

    // The parts of Configure, for a host that builds the setup step by step:
    // the configuration file into the run's configuration reader, the message
    // catalogue and the configured names, the setup string, the label tables
    // (the two return False with RejectionDetail set), and last the sheet's
    // labels, which complete the setup.
    bool LoadConfiguration(std::string_view configPath);
    void LoadMessages();
    bool ReadSetupString(std::string_view setupString);
    bool ReadLabelTables();
    void BuildSetup();

    // Why the last ReadSetupString or ReadLabelTables returned False, as
    // the detail sentence of its entry.
    const std::string& RejectionDetail() const { return m_rejection; }

    // The run's setup: complete once Configure returned True.
    const RunSetup& Setup() const { return m_setup; }
    // The record tables Read returned, until Save, ClearRecords or the next run.
    const RecordTables& Records() const { return m_records; }
    // The run's configuration reader, from LoadConfiguration to ReleaseRun;
    // raises "Object required" (424) when there is none.
    clsXMLIniData& Configuration();
    bool HasConfiguration() const { return m_configuration != nullptr; }

    // The writer between Build and Save; nothing otherwise.
    const SheetWriter* Writer() const { return m_writer.get(); }

    // Derives the workbook path beside the export file, then builds and
    // saves the workbook there. A path that is the export or the
    // configuration file (configPath) is refused with error 70 before
    // anything is written.
    bool BuildWorkbook(std::string_view exportPath, std::string_view extension, std::string_view configPath = "");

    // Empties the record tables; their upper bound becomes -1.
    void ClearRecords();

    // Releases the data reader, an unsaved workbook, the record tables, the
    // setup and the configuration reader: the end of every run, however it
    // ended.
    void ReleaseRun();

private:
    bool GroupingAvailable() const;
    bool RejectTables(std::string_view message);
    void ReleaseRecordsBeforeSave();

    std::unique_ptr<clsXMLIniData> m_configuration;  // from LoadConfiguration to the end of the run
    std::string m_rejection;
    RunSetup m_setup;
    RecordTables m_records;
    SheetWriter::LossSubjects m_lossSubjects;  // from Save to the loss totals after it
    std::unique_ptr<ExportReader> m_reader;    // from Read to the end of the run
    std::unique_ptr<SheetWriter> m_writer;     // from Build to Save
};

}  // namespace sheetforge
