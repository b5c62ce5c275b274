// Fuzzes the setup-string decision: any text is offered to ReadSetupString as
// the setup string of a run with the example configuration. It may accept or
// refuse the text, but never trap a runtime error; an accepted text decides a
// known object kind and space type, and the workbook named after its caption
// value stays in the export file's folder.
#include "FuzzRun.hpp"
#include "RunState.hpp"
#include "RunController.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace {

using namespace sheetforge;

constexpr std::string_view kExportFolder = "/data/exports/";

void CheckWorkbookPath(std::string_view captionName) {
    const std::string path =
        RunController::WorkbookPath(std::string(kExportFolder) + "export.xml", ".xlsx", captionName);
    Require(path.starts_with(kExportFolder), "the workbook lies in the export file's folder");
    const std::string_view name = std::string_view(path).substr(kExportFolder.size());
    Require(name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos,
            "the workbook name holds no folder and no NUL");
    Require(name.size() > 5, "the workbook name is never empty");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartRun();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view setup(reinterpret_cast<const char*>(data), size);
    ThisRun().context.objectKind = ObjectKind::None;
    ThisRun().context.spaceType = SpaceType::None;
    ThisRun().captions.captionRows.Clear();

    RunController controller;
    const bool accepted = controller.ReadSetupString(setup);
    fuzz::RequireNoTrappedError("FillExcellCap trapped a runtime error");
    if (!accepted) return 0;

    Require(ThisRun().context.objectKind >= ObjectKind::Item && ThisRun().context.objectKind <= ObjectKind::Folder,
            "a known object kind");
    Require(ThisRun().context.spaceType == SpaceType::Structure || ThisRun().context.spaceType == SpaceType::Collection,
            "a known space type");
    Require(!ThisRun().captions.captionRows.IsEmpty() && ThisRun().captions.captionRows.UBound() == 3,
            "four caption entries");
    CheckWorkbookPath(ThisRun().captions.captionRows.At(1, 1));
    CheckWorkbookPath(setup);

    Require(controller.ReadLabelTables(), "the example configuration has every label list");
    fuzz::RequireNoTrappedError("FillAttrLabels trapped a runtime error");
    return 0;
}
