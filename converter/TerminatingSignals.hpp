// How signals end gridmint, so that its exit status tells the truth about
// the workbook on disk.
//
//     IgnoreWriteSignals();                       // at the start
//     InstallTerminatingSignalHandlers(remove, clearLine);
//     ... ParseMain; its observer calls HoldTerminatingSignals() when the
//     ... saving phase begins
//     if (HeldSignal() != 0 && !built) EndByHeldSignal();
//
// SIGINT, SIGTERM and SIGHUP before the saving phase remove the temporary
// files of the run, clear the progress line and end gridmint by that signal,
// as it would have ended. Once the saving phase has begun they are held:
// the temporary files are removed at once, so that a save whose new workbook
// is not yet renamed into place fails and leaves the old workbook, and the
// signal takes effect only when the run has returned. A run that put its
// workbook in place reports it and ends with 0. Gridmint cannot see the
// moment the engine renames; this way no signal can land between the rename
// and the report. A signal that was ignored when gridmint started stays
// ignored (nohup).
#pragma once

// SIGPIPE and SIGXFSZ are ignored: a closed pipe or a file size limit makes
// the write fail, and gridmint reports that failure instead of dying of it.
void IgnoreWriteSignals();

// Both functions are called from the signal handler: they must be
// async-signal-safe.
using SignalSafeAction = void (*)();
void InstallTerminatingSignalHandlers(SignalSafeAction removeTemporaryFiles, SignalSafeAction clearProgressLine);

// From now on a terminating signal is held until EndByHeldSignal; called on
// the running thread when the saving phase begins.
void HoldTerminatingSignals();

// The signal held since then, 0 when none came.
int HeldSignal();

// Ends gridmint by the held signal.
[[noreturn]] void EndByHeldSignal();
