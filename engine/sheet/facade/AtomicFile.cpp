#include "AtomicFile.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "RuntimeError.hpp"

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

// The temporary file is created with mode 0600; the workbook gets the mode
// any new file of the user gets.
void GiveOrdinaryMode(int fd) { fchmod(fd, static_cast<mode_t>(0666) & ~CurrentUmask()); }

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

// Removes the temporary file when the save ends early, by error or not.
class TemporaryFile {
public:
    explicit TemporaryFile(std::string path) : m_path(std::move(path)) {}
    ~TemporaryFile() {
        if (!m_kept) ::unlink(m_path.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    const std::string& Path() const { return m_path; }
    void Keep() { m_kept = true; }

private:
    std::string m_path;
    bool m_kept = false;
};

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

void ReplaceAtomically(const std::string& path, const std::function<void(const std::string&)>& write) {
    CheckStorablePath(path);
    const fs::path folder = FolderOf(path);
    std::string pattern = (folder / ("." + fs::path(path).filename().string() + ".XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0) Refuse(path, std::strerror(errno));
    GiveOrdinaryMode(fd);
    ::close(fd);
    TemporaryFile temporary(name.data());
    write(temporary.Path());
    if (!SyncFile(temporary.Path())) Refuse(path, std::string("writing failed: ") + std::strerror(errno));
    if (std::rename(temporary.Path().c_str(), path.c_str()) != 0) Refuse(path, std::strerror(errno));
    temporary.Keep();
    SyncFolder(folder);
}

}  // namespace sheetforge::xl
