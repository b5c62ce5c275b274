// One whole export, phase by phase, in this process: the run sequence of
// clsExportExcel::ParseXML2Excel with a clock around each phase. The finished
// workbook stays alive after the save, so that the floor and the legacy save
// can be measured on exactly the sheet the engine built.
//
//     ExportRun run({"/tmp/in/export.xml", "/tmp/in/config.xml", "STRUCTURE", "Part"});
//     PhaseTimes t = run.Run("/tmp/in/bench.xlsx");
#pragma once

#include <memory>
#include <string>

namespace sheetforge {
class clsBldExcel;
namespace xl {
class Workbook;
struct SheetModel;
}  // namespace xl
}  // namespace sheetforge

namespace sheetforge::bench {

struct ExportInput {
    std::string sExportPath;
    std::string sConfigPath;
    std::string sSpaceType;   // STRUCTURE or COLLECTION
    std::string sObjectType;  // the configuration's custom object name
};

struct PhaseTimes {
    double configuration = 0;  // configuration, catalogue, setup string, tables
    double reading = 0;        // export document load and walk
    double building = 0;       // workbook creation and every block of the sheet
    double saving = 0;         // the verified, atomic save and the release of the tables
    long items = 0;            // entries of the run's record table
    bool built = false;        // every phase reported success

    double Total() const { return configuration + reading + building + saving; }
};

class ExportRun {
public:
    explicit ExportRun(ExportInput input);
    ~ExportRun();
    ExportRun(const ExportRun&) = delete;
    ExportRun& operator=(const ExportRun&) = delete;

    // Runs the export into sWorkbookPath.
    PhaseTimes Run(const std::string& sWorkbookPath);

    // The sheet and workbook the run built; valid until Release.
    const xl::SheetModel* Sheet() const;
    const xl::Workbook* Book() const { return m_book; }
    // Frees the workbook model; returns the seconds it took.
    double Release();

private:
    ExportInput m_input;
    std::unique_ptr<clsBldExcel> m_writer;
    const xl::Workbook* m_book = nullptr;
};

}  // namespace sheetforge::bench
