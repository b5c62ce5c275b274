#include "clsExportExcel.hpp"
#include "modGlobals.hpp"
#include "sheetforge.hpp"

namespace sheetforge {

// A fresh run object per call: all state of a run is module state, which
// the run itself resets.
bool iclsExportExcel::ParseMain(std::string_view sXFullPath, std::string_view sXIniFullPath,
                                std::string_view sSetupXString, std::string_view sExtension) {
    clsExportExcel oExport;
    return oExport.ParseXML2Excel(sXFullPath, sXIniFullPath, sSetupXString, sExtension);
}

std::vector<std::string> iclsExportExcel::LoggedLines() const { return ThisRun().context.appendedLines; }

}  // namespace sheetforge
