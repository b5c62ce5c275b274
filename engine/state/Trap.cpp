#include "Trap.hpp"

#include "RunState.hpp"
#include "RuntimeError.hpp"
#include "RunLog.hpp"

#include <string>

namespace sheetforge {

namespace {

// The losses the sheet's limits cause block after block: a big export would
// otherwise log one entry per block that no longer fits.
LossCount* RepeatedLoss(const automation::ErrInfo& err) {
    if (err.Number != automation::kSpreadsheetFailed) return nullptr;
    if (err.Description.find("lies outside the sheet") != std::string::npos) return &ThisRun().losses.rowsPastLastRow;
    if (err.Description.find("hyperlinks") != std::string::npos) return &ThisRun().losses.linksPastLastLink;
    return nullptr;
}

}  // namespace

void SetRunErrorText(std::string_view text) { ThisRun().context.runErrorText = text; }

const std::string& RunErrorText() { return ThisRun().context.runErrorText; }

void LogTrappedError(std::string_view moduleName, std::string_view proc, const std::string_view* message) {
    automation::Err() = automation::CurrentExceptionInfo();
    if (LossCount* loss = RepeatedLoss(automation::Err())) {
        loss->lastIndex = ThisRun().losses.recordBeingWritten;
        if (++loss->entries > kLossesLoggedOneByOne) return;
    }
    std::string source = "Sheetforge:";
    source.append(moduleName).append("[").append(proc).append("]");
    LogError(message ? *message : std::string_view(RunErrorText()), source, true);
}

}  // namespace sheetforge
