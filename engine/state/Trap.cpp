#include "Trap.hpp"

#include "RunState.hpp"
#include "RuntimeError.hpp"
#include "RunLog.hpp"
#include "MessageCatalogue.hpp"

#include <string>

namespace sheetforge {

void LogTrappedError(std::string_view moduleName, std::string_view proc, const std::string_view* message) {
    automation::Err() = automation::CurrentExceptionInfo();
    std::string source = "Sheetforge:";
    source.append(moduleName).append("[").append(proc).append("]");
    LogError(message ? *message : std::string_view(ThisRun().messages.runError), source, true);
}

}  // namespace sheetforge
