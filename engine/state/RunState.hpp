// The state of a run, one per thread: what the entry points and the trap
// need where the run runs (the log path and the lines logged, the workbook
// built, the text trapped entries start with, the losses counted for the
// log). Everything the run decides lives in its RunSetup, built and held by
// the run controller; the reader and the writer take the setup and the
// record tables, never this state.
//
// A run starts from an empty state (StartRun), so no run depends on an
// earlier one on the same thread. Two threads never share a run state. The
// host's settings (ThisHost) are no run state: they last until set again.
// Both live in the thread's one store (ThreadContext).
//
//     ThisRun().context.logFile;  // where this run's entries go
//     ResetRunState();            // a fresh state (tests, hosts)
#pragma once

#include <string>
#include <vector>

namespace sheetforge {

// Where this run logs and what it built.
struct RunContext {
    std::string logFile;
    std::string workbookFile;  // the workbook the last run built; "" when it built none
    // The configured run-error text a trapped entry starts with ("" until
    // the message catalogue is loaded).
    std::string runErrorText;
    // The lines this run appended to logFile, for the caller to show.
    std::vector<std::string> appendedLines;
    // A check: the lines go to appendedLines only, nothing is written.
    bool captureLog = false;
};

// A loss the sheet's limits cause again and again: after the first entries
// only counted, then told in one entry.
struct LossCount {
    long entries = 0;
    long lastIndex = -1;   // the record concerned last (rows, links)
    std::string lastCell;  // the cell concerned last (cut texts)
};
// How many entries of one kind of loss are logged one by one.
constexpr long kLossesLoggedOneByOne = 10;
struct LossCounts {
    LossCount rowsPastLastRow, linksPastLastLink, cutTexts;
    long recordBeingWritten = -1;  // the record whose rows the writer is writing
};

struct RunState {
    RunContext context;
    LossCounts losses;
};

// This thread's run state.
RunState& ThisRun();

// This thread's run's losses: the trap counts them, the writer says which
// record it is writing and tells their totals.
LossCounts& RunLosses();

// What the host set for the following runs on this thread: "" keeps the
// default (the log in the export folder, the workbook beside the export).
struct HostSettings {
    std::string logFile;
    std::string outputFile;
};
HostSettings& ThisHost();

// An empty run state for the run that starts now (the host settings stay).
void StartRun();

// Replaces this thread's run state and host settings with fresh ones, as a
// thread that never ran an export has them.
void ResetRunState();

}  // namespace sheetforge
