// The current date and time as text: the log's entries, the configuration
// reader's load errors and the caption's export date all use these.
#pragma once

#include <string>

namespace sheetforge {

// The current date and time in the general form of the process locale
// ("%x %X").
std::string NowText();

// The current local date and time in a strftime format.
//   NowFormatted("%m/%d/%Y %X");  // "12/21/2026 03:35:02"
std::string NowFormatted(const char* format);

}  // namespace sheetforge
