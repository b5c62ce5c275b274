/*
 * Passes progress to the thread's observer, comparing each report with the last one kept so that
 * repeats and steps back within a phase are dropped.
 */
#include "modProgress.hpp"

#include "modTrap.hpp"

#include <algorithm>
#include <utility>

namespace sheetforge {
namespace {

constexpr std::string_view kSource = "modProgress";

// Set by the host, kept across runs; the last report of the current run.
struct ProgressState {
    ProgressObserver observer;
    int iPhase = -1;
    int iPercent = -1;
};

thread_local ProgressState t_progress;

}  // namespace

std::string_view PhaseName(RunPhase phase) {
    switch (phase) {
    case RunPhase::Reading: return "reading";
    case RunPhase::Building: return "building";
    case RunPhase::Saving: return "saving";
    }
    return {};
}

ProgressObserver SetProgressObserver(ProgressObserver observer) {
    return std::exchange(t_progress.observer, std::move(observer));
}

void ResetProgress() {
    t_progress.iPhase = -1;
    t_progress.iPercent = -1;
}

void ReportProgress(RunPhase phase, long long lDone, long long lTotal) {
    ProgressState& state = t_progress;
    if (!state.observer) return;
    const int iPhase = static_cast<int>(phase);
    // Clamped before scaling: 5 of 8 gives 62, 9 of 8 gives 100; a total of zero counts as done.
    const int iPercent = lTotal <= 0 ? 100 : static_cast<int>(std::clamp(lDone, 0LL, lTotal) * 100 / lTotal);
    // A new phase may start at a lower percent than the last one ended on.
    if (iPhase == state.iPhase && iPercent <= state.iPercent) return;
    state.iPhase = iPhase;
    state.iPercent = iPercent;
    const bool bHeard = Trap(kSource, "ReportProgress", false, [&] {
        state.observer(PhaseName(phase), iPercent);
        return true;
    });
    // An observer that threw is dropped, so it logs one error, not one per report.
    if (!bHeard) state.observer = nullptr;
}

}  // namespace sheetforge
