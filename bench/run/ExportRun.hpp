// One whole export, phase by phase, in this process: the steps of
// RunController::ParseXML2Excel with a clock around each. Keep builds the
// same workbook without saving it, so that the floor and the legacy save can
// be measured on exactly the sheet the engine built.
//
//     ExportRun run({"/tmp/in/export.xml", "/tmp/in/config.xml", "STRUCTURE", "Part"});
//     PhaseTimes t = run.Run("/tmp/in/bench.xlsx", ExportRun::kSave, [&](const xl::BookModel& book) { cells =
//     NonEmptyCells(book); });
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace sheetforge {
class RunController;
namespace xl {
class Workbook;
struct BookModel;
struct SheetModel;
}  // namespace xl
}  // namespace sheetforge

namespace sheetforge::bench {

struct ExportInput {
    std::string exportPath;
    std::string configPath;
    std::string spaceType;   // STRUCTURE or COLLECTION
    std::string objectType;  // the configuration's custom object name
};

struct PhaseTimes {
    double configuration = 0;  // configuration, catalogue, setup string, tables
    double reading = 0;        // export document load and walk
    double building = 0;       // workbook creation and every block of the sheet
    double saving = 0;         // the verified, atomic save and the release of the tables
    long items = 0;            // entries of the run's record table
    // Peak resident memory (kB) at the end of reading, building and saving:
    // the phase whose figure first reaches the run's peak set it.
    long peakAfterReading = 0, peakAfterBuilding = 0, peakAfterSaving = 0;
    bool built = false;       // every phase reported success
    std::string failedPhase;  // the phase that reported failure, when one did

    double Total() const { return configuration + reading + building + saving; }
};

// Peak resident memory of this process so far, in kB.
long PeakResidentKb();

// Cells holding a value, on every sheet of the workbook.
long NonEmptyCells(const xl::BookModel& book);

class ExportRun {
public:
    explicit ExportRun(ExportInput input);
    ~ExportRun();
    ExportRun(const ExportRun&) = delete;
    ExportRun& operator=(const ExportRun&) = delete;

    enum Ending { kSave, kKeepWorkbook };
    // Sees the finished workbook between building and saving, outside both clocks.
    using BuiltObserver = std::function<void(const xl::BookModel&)>;
    // Runs the export into workbookPath; with kKeepWorkbook it stops before
    // the save (saving is then 0) and keeps the workbook. Callgrind collects
    // every call of it: the benchmark's own second run goes through Keep.
    PhaseTimes Run(const std::string& workbookPath, Ending ending, const BuiltObserver& onBuilt = {});
    // Run with kKeepWorkbook, out of callgrind's sight.
    PhaseTimes Keep(const std::string& workbookPath);
    // Configuration and reading only: the reading of a process whose memory
    // earlier work has already touched, against a load measured alike.
    PhaseTimes ReadOnly(const std::string& workbookPath);

    // The sheet and workbook of a run that kept them; nothing otherwise.
    const xl::SheetModel* Sheet() const;
    const xl::Workbook* Book() const { return m_book; }
    // Frees a kept workbook without saving it.
    void Release();

private:
    enum class Until { Read, Built, Saved };
    PhaseTimes Phases(const std::string& workbookPath, Until until, const BuiltObserver& onBuilt);

    ExportInput m_input;
    std::unique_ptr<RunController> m_export;
    const xl::Workbook* m_book = nullptr;
};

}  // namespace sheetforge::bench
