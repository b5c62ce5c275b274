/*
 * Drives a RunController through configure, read, build and save, and collects times, peak memory
 * and success in a PhaseTimes. Run, Keep and ReadOnly all go through Phases and differ only in
 * where it stops. A run that stops after building leaves the controller and its workbook in this
 * object, where Sheet can reach them until Release; a run that saves lets go of the workbook
 * itself.
 */
#include "ExportRun.hpp"

#include "BookModel.hpp"
#include "SheetWriter.hpp"
#include "RunController.hpp"
#include "RunState.hpp"
#include "Records.hpp"

#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <utility>

namespace sheetforge::bench {
namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The setup string as gridmint builds it.
std::string SetupString(const ExportInput& input) {
    return "<EXCEL><USER_NAME>bench</USER_NAME><PACKAGE_ID>bench</PACKAGE_ID><PROJECT_ID>P1</PROJECT_ID>"
           "<SPACE_TYPE>" +
           input.spaceType + "</SPACE_TYPE><OBJECT_TYPE>" + input.objectType +
           "</OBJECT_TYPE><SETUP_NAME>Std</SETUP_NAME><EXPORTED_LINKS><PARTLIST/><REFERENCE_DES/>"
           "<DOC_DATASET/><MANUFACTURERS/><LOCAL_ALTERNATIVES/></EXPORTED_LINKS></EXCEL>";
}

long RecordCount(ObjectKind kind, const RecordTables& records) {
    switch (kind) {
    case ObjectKind::Item: return static_cast<long>(records.items.size());
    case ObjectKind::Document: return static_cast<long>(records.documents.size());
    case ObjectKind::Folder: return static_cast<long>(records.folders.size());
    default: return 0;
    }
}

PhaseTimes& Failed(PhaseTimes& times, const char* phase) {
    times.failedPhase = phase;
    return times;
}

}  // namespace

long PeakResidentKb() {
    // The kernel's line reads like "VmHWM:   5120 kB": the six characters of the label are cut
    // off, and stol skips the blanks and stops at the unit, giving 5120. This is a high-water
    // mark, so memory freed in between does not lower it.
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    }
    // Reached when /proc gave no such line; Linux reports ru_maxrss in kB as well.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

long NonEmptyCells(const xl::BookModel& book) {
    long cells = 0;
    for (const auto& stored : book.sheets) {
        const xl::SheetModel& sheet = *stored;
        for (long row = 1; row <= sheet.LastRow(); ++row) {
            sheet.ForEachCell(row, [&](long, const xl::CellValue& value, const xl::CellFormat&) {
                cells += value.kind != xl::CellValue::Kind::Empty;
            });
        }
    }
    return cells;
}

ExportRun::ExportRun(ExportInput input) : m_input(std::move(input)) {}
// Defined here, where RunController is complete: the unique_ptr has to be able to delete it, and
// the header only declares the class.
ExportRun::~ExportRun() = default;

// Kept out of line, so that callgrind can collect exactly this call.
[[gnu::noinline]] PhaseTimes ExportRun::Run(const std::string& workbookPath, Ending ending,
                                            const BuiltObserver& onBuilt) {
    return Phases(workbookPath, ending == kSave ? Until::Saved : Until::Built, onBuilt);
}

PhaseTimes ExportRun::Keep(const std::string& workbookPath) { return Phases(workbookPath, Until::Built, {}); }

PhaseTimes ExportRun::ReadOnly(const std::string& workbookPath) { return Phases(workbookPath, Until::Read, {}); }

PhaseTimes ExportRun::Phases(const std::string& workbookPath, Until until, const BuiltObserver& onBuilt) {
    PhaseTimes times;
    ThisRun().context.logFile = (std::filesystem::path(workbookPath).parent_path() / "ExportExcel.log").string();
    m_export = std::make_unique<RunController>();

    Clock::time_point start = Clock::now();
    const bool configured = m_export->Configure(m_input.exportPath, m_input.configPath, SetupString(m_input));
    times.configuration = SecondsSince(start);
    if (!configured) return Failed(times, "configuration");

    start = Clock::now();
    const bool read = m_export->Read(m_input.exportPath);
    // The clock is read before PeakResidentKb, so the cost of reading /proc stays out of the
    // phase.
    times.reading = SecondsSince(start);
    times.peakAfterReading = PeakResidentKb();
    times.items = RecordCount(m_export->Setup().objectKind, m_export->Records());
    if (!read) return Failed(times, "reading");
    if (until == Until::Read) return times;

    start = Clock::now();
    // With any earlier file gone, the exists check after the save can only be met by a file
    // written since.
    std::filesystem::remove(workbookPath);
    const bool filled = m_export->Build(workbookPath);
    m_book = m_export->Writer() ? m_export->Writer()->ActiveWorkbook() : nullptr;
    times.building = SecondsSince(start);
    times.peakAfterBuilding = PeakResidentKb();
    // No return here: a failed build still goes on to the save when one was asked for. failedPhase
    // then stays "building", because the last check names saving only if the build had succeeded.
    if (!filled) Failed(times, "building");
    if (until == Until::Built) {
        times.built = filled;
        return times;
    }
    if (onBuilt && m_book) onBuilt(m_book->Model());

    start = Clock::now();
    const bool saved = m_export->Save();
    // m_book does not own the workbook, so it is cleared before ReleaseRun; Sheet returns null
    // after a saving run.
    m_book = nullptr;
    m_export->ClearRecords();
    m_export->ReleaseRun();
    times.saving = SecondsSince(start);
    times.peakAfterSaving = PeakResidentKb();
    times.built = filled && saved && std::filesystem::exists(workbookPath);
    if (filled && !times.built) Failed(times, "saving");
    return times;
}

const xl::SheetModel* ExportRun::Sheet() const {
    if (!m_book || m_book->Model().sheets.empty()) return nullptr;
    return m_book->Model().sheets.front().get();
}

void ExportRun::Release() {
    m_export.reset();
    m_book = nullptr;
}

}  // namespace sheetforge::bench
