#include "RunController.hpp"
#include "RunState.hpp"
#include "sheetforge.hpp"

namespace sheetforge {

// A fresh run object per call: the run's configuration, setup and records
// are the controller's and end with it; the thread's run state keeps the
// log and the workbook built for the caller.
bool iclsExportExcel::ParseMain(std::string_view exportPath, std::string_view configPath, std::string_view setupString,
                                std::string_view extension) {
    RunController controller;
    return controller.Run(exportPath, configPath, setupString, extension);
}

std::vector<std::string> iclsExportExcel::LoggedLines() const { return ThisRun().context.appendedLines; }

}  // namespace sheetforge
