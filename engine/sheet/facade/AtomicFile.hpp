// Storing a file so that it is either complete or not replaced at all: the
// content goes to a temporary file in the same folder, which is synced and
// then renamed over the final name.
#pragma once

#include <functional>
#include <string>

namespace sheetforge::xl {

// Raises 1004 with a plain reason when no file can be stored at path: its
// folder is missing or is no folder, or the path names a folder.
void CheckStorablePath(const std::string& path);

// Calls write(temporaryPath) to fill a fresh temporary file beside path, then
// renames it over path. When write throws, or syncing or renaming fails, the
// temporary file is removed, path is left as it was and 1004 is raised (the
// error thrown by write passes unchanged).
void ReplaceAtomically(const std::string& path, const std::function<void(const std::string&)>& write);

}  // namespace sheetforge::xl
