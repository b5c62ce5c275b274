#include "RunState.hpp"

#include "sheetforge.hpp"

namespace sheetforge {

// Out of line: the configuration reader is complete only here.
RunContext::RunContext() = default;
RunContext::~RunContext() = default;
RunContext::RunContext(RunContext&&) noexcept = default;
RunContext& RunContext::operator=(RunContext&&) noexcept = default;

namespace {
thread_local RunState t_runState;
}  // namespace

RunState& ThisRun() { return t_runState; }

void ResetRunState() { t_runState = RunState{}; }

}  // namespace sheetforge
