// Storing a file so that it is either complete or not replaced at all: the
// content goes to a temporary file in a hidden folder beside it, which is
// synced and then renamed over the final name. Until that rename the old file
// stays as it was; a process killed before it leaves at most a hidden
// temporary folder (kTemporaryPrefix), never anything under the final name.
// Each temporary entry is locked (flock) by the save that made it, so the
// next save in that folder knows a left one by its free lock and removes it.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace sheetforge::xl {

// Every temporary file or folder starts with this hidden name, short enough
// that any folder takes it, whatever the final name's length.
inline constexpr std::string_view kTemporaryPrefix = ".sheetforge-";

// Raises 1004 with a plain reason when no file can be stored at path: its
// folder is missing or is no folder, or the path names a folder.
void CheckStorablePath(const std::string& path);

// CheckStorablePath, and proves that a file can be stored there now: the
// name fits the folder, and a temporary file is created in the folder and
// removed again. Raises 1004 with the reason otherwise. Writes nothing under
// path itself.
void ProveStorable(const std::string& path);

// Calls write(temporaryPath) to fill a fresh temporary file in a hidden
// folder beside path (write may add scratch files of its own there), then
// renames it over path. Temporary entries beside path that no running save
// holds (their process is gone) are removed first. A file replaced this way
// keeps its permission bits, and its owner and group where the process may
// give them (root); a new one gets the user's ordinary mode. When write throws, or syncing or
// renaming fails, the temporary folder is removed, path is left as it was and
// 1004 is raised (the error thrown by write passes unchanged).
void ReplaceAtomically(const std::string& path, const std::function<void(const std::string&)>& write);

}  // namespace sheetforge::xl
