#include "RunController.hpp"
#include "RunState.hpp"
#include "sheetforge.hpp"

namespace sheetforge {

// A fresh run object per call: all state of a run is module state, which
// the run itself resets.
bool iclsExportExcel::ParseMain(std::string_view exportPath, std::string_view configPath, std::string_view setupString,
                                std::string_view extension) {
    RunController controller;
    return controller.Run(exportPath, configPath, setupString, extension);
}

std::vector<std::string> iclsExportExcel::LoggedLines() const { return ThisRun().context.appendedLines; }

}  // namespace sheetforge
