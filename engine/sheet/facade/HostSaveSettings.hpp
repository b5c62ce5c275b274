// The host's setting for every later save of the process: how many threads
// may compress an Office Open XML save. The engine's entry points set it;
// the writer passes it to Workbook::Save as a SaveOptions.
#pragma once

namespace sheetforge::xl {

// At most `threads` threads; 0 (the default): as many as the processors allow.
void SetHostSaveThreads(unsigned threads);
unsigned HostSaveThreads();

}  // namespace sheetforge::xl
