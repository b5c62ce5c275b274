#include "Progress.hpp"

#include "Trap.hpp"

#include <algorithm>
#include <utility>

namespace sheetforge {
namespace {

constexpr std::string_view kSource = "modProgress";

// Set by the host, kept across runs; the last report of the current run.
struct ProgressState {
    ProgressObserver observer;
    int phaseNumber = -1;
    int percent = -1;
};

thread_local ProgressState t_progress;

}  // namespace

std::string_view PhaseName(RunPhase phase) {
    switch (phase) {
        case RunPhase::Reading:
            return "reading";
        case RunPhase::Building:
            return "building";
        case RunPhase::Saving:
            return "saving";
    }
    return {};
}

ProgressObserver SetProgressObserver(ProgressObserver observer) {
    return std::exchange(t_progress.observer, std::move(observer));
}

void ResetProgress() {
    t_progress.phaseNumber = -1;
    t_progress.percent = -1;
}

void ReportProgress(RunPhase phase, long long done, long long total) {
    ProgressState& state = t_progress;
    if (!state.observer) return;
    const int phaseNumber = static_cast<int>(phase);
    const int percent = total <= 0 ? 100 : static_cast<int>(std::clamp(done, 0LL, total) * 100 / total);
    if (phaseNumber == state.phaseNumber && percent <= state.percent) return;
    state.phaseNumber = phaseNumber;
    state.percent = percent;
    const bool heard = Trap(kSource, "ReportProgress", false, [&] {
        state.observer(PhaseName(phase), percent);
        return true;
    });
    if (!heard) state.observer = nullptr;
}

}  // namespace sheetforge
