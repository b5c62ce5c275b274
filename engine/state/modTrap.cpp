/*
 * Turns the exception being handled into one log entry, for the catch blocks of the trap
 * templates.
 */
#include "modTrap.hpp"

#include "RunState.hpp"
#include "RuntimeError.hpp"
#include "modLog.hpp"
#include "modResources.hpp"

#include <string>

namespace sheetforge {

void LogTrappedError(std::string_view sModule, std::string_view sProc,
                     const std::string_view* sMessage) {
    // Err is set first because LogError receives only the text and the source, not the error
    // itself.
    automation::Err() = automation::CurrentExceptionInfo();
    std::string source = "Sheetforge:";
    source.append(sModule).append("[").append(sProc).append("]");
    LogError(sMessage ? *sMessage : std::string_view(ThisRun().messages.g_sMsgRunError), source, true);
}

}  // namespace sheetforge
