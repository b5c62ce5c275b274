#include "TemporaryFiles.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>

namespace sheetforge::xl {
namespace {

// A slot is free, being filled, or armed (its path complete and readable by
// a signal handler). Fixed storage: a handler must not touch the heap.
enum SlotState : int { kFree, kFilling, kArmed };

struct Slot {
    std::atomic<int> state{kFree};
    char path[PATH_MAX]{};
};

constexpr int kSlotCount = 64;
std::array<Slot, kSlotCount> g_slots;

static_assert(std::atomic<int>::is_always_lock_free, "a signal handler reads the slot states");

}  // namespace

TemporaryFileName::TemporaryFileName(const std::string& path) : m_slot(-1) {
    if (path.size() >= PATH_MAX) return;
    for (int i = 0; i < kSlotCount; ++i) {
        int expected = kFree;
        if (!g_slots[i].state.compare_exchange_strong(expected, kFilling)) continue;
        std::memcpy(g_slots[i].path, path.c_str(), path.size() + 1);
        g_slots[i].state.store(kArmed);
        m_slot = i;
        return;
    }
}

TemporaryFileName::~TemporaryFileName() {
    if (m_slot >= 0) g_slots[m_slot].state.store(kFree);
}

namespace {

// The files of a folder (a save's, which holds no folders), then the folder.
// getdents64 reads the entries into this stack buffer: opendir would take
// the heap, which a signal handler must not.
void RemoveFolderNow(const char* path) noexcept {
    const int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    alignas(dirent64) char buffer[4096];
    for (ssize_t size; (size = ::getdents64(fd, buffer, sizeof buffer)) > 0;) {
        for (ssize_t at = 0; at < size;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
            at += entry->d_reclen;
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                ::unlinkat(fd, entry->d_name, 0);
        }
    }
    ::close(fd);
    ::rmdir(path);
}

}  // namespace

void RemoveTemporaryFilesNow() noexcept {
    for (Slot& slot : g_slots)
        if (slot.state.load() == kArmed && ::unlink(slot.path) != 0 && errno == EISDIR) RemoveFolderNow(slot.path);
}

}  // namespace sheetforge::xl
