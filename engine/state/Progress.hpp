// Progress of a run for the host that watches it: the phase and how far it
// has got, reported per object or per batch of rows (never per cell) and
// passed on to the host's observer only when the percentage moves on.
//
//     SetProgressObserver([](std::string_view phaseText, int percent) { ... });
//     ReportProgress(RunPhase::Building, done, total);
#pragma once

#include <functional>
#include <string_view>

namespace sheetforge {

// The phases of a run, in their order.
enum class RunPhase { Reading, Building, Saving };

// "reading", "building", "saving": the names hosts see.
std::string_view PhaseName(RunPhase phase);

// The observer of the runs on this thread: the phase's name and 0..100.
using ProgressObserver = std::function<void(std::string_view phaseText, int percent)>;

// Set by the host, kept across runs; the last report of the current run.
// One per thread, in the thread's store (ThreadContext).
struct ProgressState {
    ProgressObserver observer;
    int phaseNumber = -1;
    int percent = -1;
};

// Sets this thread's observer (an empty one removes it); returns the one
// it replaces.
ProgressObserver SetProgressObserver(ProgressObserver observer);

// A run begins: every phase is reported afresh.
void ResetProgress();

// done of total units of the phase are done. Within a phase the percentage
// only grows. An observer that fails is logged once and dropped: watching a
// run never makes it fail.
void ReportProgress(RunPhase phase, long long done, long long total);

}  // namespace sheetforge
