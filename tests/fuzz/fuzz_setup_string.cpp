// Fuzzes the setup-string decision: any text is offered to FillExcellCap as
// the setup string of a run with the example configuration. It may accept or
// refuse the text, but never trap a runtime error; an accepted text decides a
// known object kind and space type, and the workbook named after its caption
// value stays in the export file's folder.
#include "FuzzRun.hpp"
#include "RunState.hpp"
#include "clsExportExcel.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace {

using namespace sheetforge;

constexpr std::string_view kExportFolder = "/data/exports/";

void CheckWorkbookPath(std::string_view sCaptionName) {
    const std::string sPath =
        clsExportExcel::WorkbookPath(std::string(kExportFolder) + "export.xml", ".xlsx", sCaptionName);
    Require(sPath.starts_with(kExportFolder), "the workbook lies in the export file's folder");
    const std::string_view sName = std::string_view(sPath).substr(kExportFolder.size());
    Require(sName.find('/') == std::string_view::npos && sName.find('\0') == std::string_view::npos,
            "the workbook name holds no folder and no NUL");
    Require(sName.size() > 5, "the workbook name is never empty");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartRun();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view sSetup(reinterpret_cast<const char*>(data), size);
    ThisRun().context.g_iObjectKind = 0;
    ThisRun().context.g_iSpaceType = 0;
    ThisRun().captions.g_arrExlCaption.Clear();

    clsExportExcel oExport;
    const bool bAccepted = oExport.FillExcellCap(sSetup);
    fuzz::RequireNoTrappedError("FillExcellCap trapped a runtime error");
    if (!bAccepted) return 0;

    Require(ThisRun().context.g_iObjectKind >= kKindItem && ThisRun().context.g_iObjectKind <= kKindFolder, "a known object kind");
    Require(ThisRun().context.g_iSpaceType == kSpaceStructure || ThisRun().context.g_iSpaceType == kSpaceCollection, "a known space type");
    Require(!ThisRun().captions.g_arrExlCaption.IsEmpty() && ThisRun().captions.g_arrExlCaption.UBound() == 3, "four caption entries");
    CheckWorkbookPath(ThisRun().captions.g_arrExlCaption.At(1, 1));
    CheckWorkbookPath(sSetup);

    Require(oExport.FillAttrLabels(), "the example configuration has every label list");
    fuzz::RequireNoTrappedError("FillAttrLabels trapped a runtime error");
    return 0;
}
