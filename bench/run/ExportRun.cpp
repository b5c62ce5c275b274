#include "ExportRun.hpp"

#include "SheetModel.hpp"
#include "clsBldExcel.hpp"
#include "clsExportExcel.hpp"
#include "clsXMLIniData.hpp"
#include "clsXMLPars.hpp"
#include "modGlobals.hpp"
#include "modRecords.hpp"
#include "modResources.hpp"

#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <utility>

namespace sheetforge::bench {
namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The setup string as gridmint builds it.
std::string SetupString(const ExportInput& input) {
    return "<EXCEL><USER_NAME>bench</USER_NAME><PACKAGE_ID>bench</PACKAGE_ID><PROJECT_ID>P1</PROJECT_ID>"
           "<SPACE_TYPE>" + input.sSpaceType + "</SPACE_TYPE><OBJECT_TYPE>" + input.sObjectType +
           "</OBJECT_TYPE><SETUP_NAME>Std</SETUP_NAME><EXPORTED_LINKS><PARTLIST/><REFERENCE_DES/>"
           "<DOC_DATASET/><MANUFACTURERS/><LOCAL_ALTERNATIVES/></EXPORTED_LINKS></EXCEL>";
}

long RecordCount() {
    switch (ThisRun().context.g_iObjectKind) {
    case kKindItem: return static_cast<long>(ThisRun().records.g_arrItems.size());
    case kKindDoc: return static_cast<long>(ThisRun().records.g_arrDocs.size());
    case kKindFolder: return static_cast<long>(ThisRun().records.g_arrFolders.size());
    default: return 0;
    }
}

}  // namespace

long PeakResidentKb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

ExportRun::ExportRun(ExportInput input) : m_input(std::move(input)) {}
ExportRun::~ExportRun() = default;

// Kept out of line, so that callgrind can collect exactly this call.
[[gnu::noinline]] PhaseTimes ExportRun::Run(const std::string& sWorkbookPath, Ending ending) {
    PhaseTimes times;
    ThisRun().context.g_sLogFile = (std::filesystem::path(sWorkbookPath).parent_path() / "ExportExcel.log").string();
    clsExportExcel oExport;

    Clock::time_point start = Clock::now();
    const bool bConfigured = oExport.GetIniXML(m_input.sConfigPath) && (InitResources(), true) &&
                             oExport.FillExcellCap(SetupString(m_input)) && oExport.FillAttrLabels();
    times.configuration = SecondsSince(start);
    if (!bConfigured) return times;

    start = Clock::now();
    clsXMLPars oParser;
    std::unique_ptr<XmlDocument> oDoc;
    if (!oParser.LoadCurrentXML(oDoc, m_input.sExportPath) || !oDoc) return times;
    oExport.ClearMainXStruct();
    oParser.MainXStruct(*oDoc);
    oDoc.reset();
    times.reading = SecondsSince(start);
    times.peakAfterReading = PeakResidentKb();
    times.items = RecordCount();
    if (ThisRun().context.g_lMainUBound < 0) return times;

    start = Clock::now();
    std::filesystem::remove(sWorkbookPath);
    m_writer = std::make_unique<clsBldExcel>();
    if (!m_writer->InitExl(sWorkbookPath)) return times;
    m_book = m_writer->ActiveWorkbook();
    const bool bFilled = m_writer->FillExlFile();
    times.building = SecondsSince(start);
    times.peakAfterBuilding = PeakResidentKb();
    if (ending == kKeepWorkbook) {
        times.built = bFilled;
        return times;
    }

    start = Clock::now();
    m_writer->ExitExl();
    m_writer.reset();
    m_book = nullptr;
    oExport.ClearMainXStruct();
    ResetRunTables();
    ThisRun().context.g_oIniData.reset();
    times.saving = SecondsSince(start);
    times.peakAfterSaving = PeakResidentKb();
    times.built = bFilled && std::filesystem::exists(sWorkbookPath);
    return times;
}

const xl::SheetModel* ExportRun::Sheet() const {
    if (!m_book || m_book->Model().sheets.empty()) return nullptr;
    return &m_book->Model().sheets.front()->Model();
}

void ExportRun::Release() {
    m_writer.reset();
    m_book = nullptr;
}

}  // namespace sheetforge::bench
