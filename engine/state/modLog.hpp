// The log file: entries are appended one line at a time (CR LF), each with a
// single write in append mode, so concurrent runs never interleave a line.
#pragma once

#include <string>
#include <string_view>

namespace sheetforge {

// Appends one entry to g_sLogFile. bErrInfo True writes the error form
// (message, description, " ", number, " ", date-time, " in ", source) from the
// current error (automation::Err()); False writes the plain form
// (message, " ", date-time).
void LogError(std::string_view sMessage, std::string_view sSource, bool bErrInfo);

// Appends sLine and CR LF to sFile. Every failure is silent.
void AppendLog(std::string_view sLine, std::string_view sFile);

}  // namespace sheetforge
