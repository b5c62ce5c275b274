// The log file: entries are appended one line at a time (CR LF), each with a
// single write in append mode, so concurrent runs never interleave a line.
// No reason is ever lost: what cannot reach the log goes to stderr.
#pragma once

#include <string>
#include <string_view>

namespace sheetforge {

// Appends one entry to the run's log (ThisRun().context.logFile). errInfo
// True writes the error form (message, description, " ", number, " ",
// date-time, " in ", source) from the current error (automation::Err());
// False writes the plain form (message, " ", date-time; a check keeps the
// message alone).
void LogError(std::string_view message, std::string_view source, bool errInfo);

// Appends line and CR LF to file, creating it and its folders when
// missing. Only a regular file is appended to, without ever blocking (a FIFO
// or a folder at the path is refused). A line that cannot be appended goes
// to stderr with the reason instead; logging never fails the caller. Lines
// appended to the run's log are kept in appendedLines for the caller of the
// run; during a check (captureLog) they are kept there only, and nothing is
// written.
void AppendLog(std::string_view line, std::string_view file);

// AppendLog to the log of this thread's run.
void AppendRunLog(std::string_view line);

}  // namespace sheetforge
