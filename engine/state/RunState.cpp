#include "RunState.hpp"

#include "RuntimeError.hpp"
#include "sheetforge.hpp"

namespace sheetforge {

// Out of line: the configuration reader is complete only here.
RunContext::RunContext() = default;
RunContext::~RunContext() = default;
RunContext::RunContext(RunContext&&) noexcept = default;
RunContext& RunContext::operator=(RunContext&&) noexcept = default;

namespace {
thread_local RunState t_runState;
thread_local HostSettings t_hostSettings;
}  // namespace

RunState& ThisRun() { return t_runState; }

LossCounts& RunLosses() { return t_runState.losses; }

HostSettings& ThisHost() { return t_hostSettings; }

void StartRun() { t_runState = RunState{}; }

void ResetRunState() {
    t_runState = RunState{};
    t_hostSettings = HostSettings{};
}

clsXMLIniData& Configuration() {
    if (!ThisRun().context.configuration) automation::Raise(automation::kObjectRequired);
    return *ThisRun().context.configuration;
}

void ResetRunTables() {
    RunState& run = ThisRun();
    run.captions.captionRows.Clear();
    run.captions.additionalFields.Clear();
    run.labels.itemAttributes.Clear();
    run.labels.documentAttributes.Clear();
    run.labels.fileAttributes.Clear();
    if (run.context.objectKind == ObjectKind::Item) {
        run.labels.manufacturerAttributes.Clear();
        run.labels.vendorAttributes.Clear();
    }
}

}  // namespace sheetforge
