// Fuzzes the setup-string decision: any text is offered to ReadSetupString as
// the setup string of a run with the example configuration. It may accept or
// refuse the text, but never trap a runtime error; an accepted text decides a
// known object kind and space type, and the workbook named after its caption
// value stays in the export file's folder.
#include "FuzzRun.hpp"
#include "LabelTableReader.hpp"
#include "SetupStringReader.hpp"
#include "WorkbookTarget.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace {

using namespace sheetforge;

constexpr std::string_view kExportFolder = "/data/exports/";

void CheckWorkbookPath(std::string_view captionName) {
    const std::string path =
        WorkbookPath(std::string(kExportFolder) + "export.xml", ".xlsx", captionName);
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
    RunSetup decided = fuzz::FreshSetup();
    const bool accepted = SetupStringReader(fuzz::ConfiguredRun().Configuration()).Read(setup, decided);
    fuzz::RequireNoTrappedError("FillExcellCap trapped a runtime error");
    if (!accepted) return 0;

    Require(decided.objectKind >= ObjectKind::Item && decided.objectKind <= ObjectKind::Folder, "a known object kind");
    Require(decided.spaceType == SpaceType::Structure || decided.spaceType == SpaceType::Collection,
            "a known space type");
    const StringTable& captionRows = decided.captions.captionRows;
    Require(!captionRows.IsEmpty() && captionRows.UBound() == 3, "four caption entries");
    CheckWorkbookPath(captionRows.At(1, 1));
    CheckWorkbookPath(setup);

    Require(LabelTableReader(fuzz::ConfiguredRun().Configuration()).Read(decided),
            "the example configuration has every label list");
    fuzz::RequireNoTrappedError("FillAttrLabels trapped a runtime error");
    return 0;
}
