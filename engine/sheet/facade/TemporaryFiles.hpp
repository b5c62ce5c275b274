// The temporary files and folders saves are writing at this moment, in every
// thread, so that a signal that ends the process can still remove them.
// Removing them is async-signal-safe: a handler may call
// RemoveTemporaryFilesNow.
//
//     TemporaryFileName name(path);   // registered while it lives
//     ...
//     RemoveTemporaryFilesNow();      // from a signal handler
#pragma once

#include <string>

namespace sheetforge::xl {

// Keeps a path registered for removal on a signal while it lives. More than
// the registry holds at once (many saves in parallel) are simply not
// registered: they are still removed on every failure the save sees.
class TemporaryFileName {
public:
    explicit TemporaryFileName(const std::string& path);
    ~TemporaryFileName();
    TemporaryFileName(const TemporaryFileName&) = delete;
    TemporaryFileName& operator=(const TemporaryFileName&) = delete;

private:
    int m_slot;
};

// Removes every registered temporary file, and every registered folder with
// the files in it. Only async-signal-safe calls.
void RemoveTemporaryFilesNow() noexcept;

}  // namespace sheetforge::xl
