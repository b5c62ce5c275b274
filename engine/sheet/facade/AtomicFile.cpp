#include "AtomicFile.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string_view>
#include <utility>
#include <vector>

#include "RuntimeError.hpp"
#include "TemporaryFiles.hpp"

namespace sheetforge::xl {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void Refuse(const std::string& path, const std::string& reason) {
    automation::Raise(automation::kSpreadsheetFailed, "cannot store \"" + path + "\": " + reason);
}

fs::path FolderOf(const std::string& path) {
    const fs::path parent = fs::path(path).parent_path();
    return parent.empty() ? fs::path(".") : parent;
}

// The process's file-creation mask, read without changing it (umask() would
// change it for every thread for a moment).
mode_t CurrentUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
    }
    return 022;
}

// Gives file the owner and group of old where the process may: both as root,
// the group alone where it is one of the process's groups. Where neither is
// permitted the file stays the process's, as any file it creates.
void TakeOwnerAndGroup(const std::string& file, const struct stat& old) {
    if (::chown(file.c_str(), old.st_uid, old.st_gid) == 0) return;
    if (::chown(file.c_str(), static_cast<uid_t>(-1), old.st_gid) == 0) return;
}

// The temporary file is created with mode 0600. A workbook that replaces
// an old one keeps the old one's permission bits (a private 0600 workbook
// stays private) and, where the process may give them (root, or a group of
// its own), its owner and group: root replacing a user's workbook leaves it
// the user's. A new one gets the mode any new file of the user gets.
void GiveFinalMode(const std::string& temporary, const std::string& path) {
    struct stat old {};
    const bool replacing = ::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    // Before the mode: a change of owner clears the set-user-ID bits.
    if (replacing && (old.st_uid != ::geteuid() || old.st_gid != ::getegid())) TakeOwnerAndGroup(temporary, old);
    ::chmod(temporary.c_str(), replacing ? (old.st_mode & 07777) : (static_cast<mode_t>(0666) & ~CurrentUmask()));
}

bool SyncFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    return ::close(fd) == 0 && synced;
}

void SyncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);  // best effort: the rename itself has already happened
    ::close(fd);
}

// Eight random letters or digits: names of parallel saves never meet.
std::string RandomSuffix() {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 random{std::random_device{}() ^ static_cast<std::uint64_t>(::getpid())};
    std::string suffix(8, 'A');
    for (char& c : suffix) c = kAlphabet[random() % (sizeof kAlphabet - 1)];
    return suffix;
}

// An open entry of the file system, closed when it goes.
class OpenEntry {
public:
    explicit OpenEntry(int fd = -1) : m_fd(fd) {}
    ~OpenEntry() {
        if (m_fd >= 0) ::close(m_fd);
    }
    OpenEntry(OpenEntry&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    OpenEntry& operator=(OpenEntry other) noexcept {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    int Get() const { return m_fd; }

private:
    int m_fd;
};

// The lock that marks a temporary entry as its run's: held; not to be had
// on this file system (the entry then works unlocked, and no save can take
// it for a stale one either); or lost to a save that is removing the entry.
enum class EntryLock { Held, Unsupported, Lost };

// Takes the entry's lock without waiting. Held only when the entry is still
// the one at path: a save removing a stale entry may have taken it away.
EntryLock LockEntryAt(const OpenEntry& entry, const std::string& path) {
    if (entry.Get() < 0) return EntryLock::Lost;
    if (::flock(entry.Get(), LOCK_EX | LOCK_NB) != 0)
        return errno == EWOULDBLOCK ? EntryLock::Lost : EntryLock::Unsupported;
    struct stat opened {
    }, named{};
    const bool same = ::fstat(entry.Get(), &opened) == 0 && ::lstat(path.c_str(), &named) == 0 &&
                      opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
    return same ? EntryLock::Held : EntryLock::Lost;
}

// A fresh hidden entry beside path: a file (the probe of a path) or a folder
// (a save writes its file inside, so that whatever scratch files the
// serialiser adds beside it go with it). Removed with everything in it when
// the entry goes, and by RemoveTemporaryFilesNow when a signal ends the
// process; its name is registered before it exists, so there is no moment a
// signal could leave it. While it lives it is locked: whatever ends the
// process, the kernel drops the lock, and a later save beside it removes it
// (RemoveStaleTemporaryEntries).
class TemporaryEntry {
public:
    enum class Kind { File, Folder };

    TemporaryEntry(const std::string& path, Kind kind) {
        for (int attempt = 0;; ++attempt) {
            m_path = (FolderOf(path) / (std::string(kTemporaryPrefix) + RandomSuffix())).string();
            m_registered.emplace(m_path);
            int error = EEXIST;
            if (Create(kind)) {
                if (LockEntryAt(m_lock, m_path) != EntryLock::Lost) return;
                // Taken away between its creation and its lock: another name.
                m_lock = OpenEntry();
            } else {
                error = errno;
            }
            m_registered.reset();
            if (error != EEXIST || attempt == 100)
                Refuse(path, std::string("no file can be created in its folder: ") + std::strerror(error));
        }
    }
    ~TemporaryEntry() {
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    TemporaryEntry(const TemporaryEntry&) = delete;
    TemporaryEntry& operator=(const TemporaryEntry&) = delete;
    const std::string& Path() const { return m_path; }

private:
    bool Create(Kind kind) {
        if (kind == Kind::Folder) {
            if (::mkdir(m_path.c_str(), 0700) != 0) return false;
            m_lock = OpenEntry(::open(m_path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            return true;
        }
        m_lock = OpenEntry(::open(m_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        return m_lock.Get() >= 0;
    }

    std::string m_path;
    std::optional<TemporaryFileName> m_registered;
    OpenEntry m_lock;  // held until the destructor has removed the entry
};

// Removes the temporary entries in folder whose run is gone: their lock can
// be taken. An entry whose run still writes it is locked and stays; so does
// anything of that name that is no file or folder. Nothing accumulates,
// whatever ended the runs that left them.
void RemoveStaleTemporaryEntries(const fs::path& folder) {
    DIR* listing = ::opendir(folder.c_str());
    if (!listing) return;
    std::vector<std::string> candidates;
    while (const dirent* entry = ::readdir(listing))
        if (std::string_view(entry->d_name).starts_with(kTemporaryPrefix)) candidates.emplace_back(entry->d_name);
    ::closedir(listing);
    for (const std::string& name : candidates) {
        const std::string path = (folder / name).string();
        // Never through a link, never blocking on a FIFO.
        const OpenEntry entry(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat status {};
        if (entry.Get() < 0 || ::fstat(entry.Get(), &status) != 0) continue;
        if (!S_ISDIR(status.st_mode) && !S_ISREG(status.st_mode)) continue;
        if (LockEntryAt(entry, path) != EntryLock::Held) continue;
        std::error_code ec;
        fs::remove_all(path, ec);
    }
}

// The longest file name the folder takes (255 where it cannot say).
long NameLimitOf(const fs::path& folder) {
    errno = 0;
    const long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    return limit > 0 ? limit : 255;
}

}  // namespace

void CheckStorablePath(const std::string& path) {
    if (path.empty()) Refuse(path, "no file name");
    const fs::path folder = FolderOf(path);
    std::error_code ec;
    const fs::file_status folderStatus = fs::status(folder, ec);
    if (!fs::exists(folderStatus)) Refuse(path, "the folder \"" + folder.string() + "\" does not exist");
    if (!fs::is_directory(folderStatus)) Refuse(path, "\"" + folder.string() + "\" is not a folder");
    if (fs::is_directory(fs::status(path, ec))) Refuse(path, "the path is a folder");
}

void ProveStorable(const std::string& path) {
    CheckStorablePath(path);
    const std::string name = fs::path(path).filename().string();
    const long limit = NameLimitOf(FolderOf(path));
    if (static_cast<long>(name.size()) > limit)
        Refuse(path, "the file name has " + std::to_string(name.size()) + " bytes, its folder takes at most " +
                         std::to_string(limit));
    const TemporaryEntry probe(path, TemporaryEntry::Kind::File);
}

void ReplaceAtomically(const std::string& path, const std::function<void(const std::string&)>& write) {
    CheckStorablePath(path);
    RemoveStaleTemporaryEntries(FolderOf(path));
    const TemporaryEntry folder(path, TemporaryEntry::Kind::Folder);
    const std::string temporary = folder.Path() + "/workbook";
    write(temporary);
    if (!SyncFile(temporary)) Refuse(path, std::string("writing failed: ") + std::strerror(errno));
    GiveFinalMode(temporary, path);
    if (std::rename(temporary.c_str(), path.c_str()) != 0) Refuse(path, std::strerror(errno));
    SyncFolder(FolderOf(path));
}

}  // namespace sheetforge::xl
