/*
 * Turns counts of finished work into whole percentages and calls this thread's observer only when
 * the phase changes or the percentage rises.
 */
#include "Progress.hpp"

#include "ThreadContext.hpp"
#include "Trap.hpp"

#include <algorithm>
#include <utility>

namespace sheetforge {
namespace {

constexpr std::string_view kSource = "modProgress";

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
    return std::exchange(ThisThread().progress.observer, std::move(observer));
}

void ResetProgress() {
    // No phase has the number -1, so the next report always counts as a new phase.
    ThisThread().progress.phaseNumber = -1;
    ThisThread().progress.percent = -1;
}

void ReportProgress(RunPhase phase, long long done, long long total) {
    ProgressState& state = ThisThread().progress;
    if (!state.observer) return;
    const int phaseNumber = static_cast<int>(phase);
    // Rounds down: 1 of 3 gives 33. A total of zero or less counts as finished, which also avoids
    // a division by zero.
    const int percent = total <= 0 ? 100 : static_cast<int>(std::clamp(done, 0LL, total) * 100 / total);
    if (phaseNumber == state.phaseNumber && percent <= state.percent) return;
    state.phaseNumber = phaseNumber;
    state.percent = percent;
    const bool heard = Trap(kSource, "ReportProgress", false, [&] {
        state.observer(PhaseName(phase), percent);
        return true;
    });
    // The false passed to Trap comes back when the observer fails.
    if (!heard) state.observer = nullptr;
}

}  // namespace sheetforge
