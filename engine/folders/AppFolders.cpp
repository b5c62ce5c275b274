#include "AppFolders.hpp"

#include "RuntimeError.hpp"
#include "ThreadContext.hpp"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <system_error>
#include <utility>

namespace sheetforge {

std::string& UserDataRootCache() { return ThisThread().userDataRoot; }

namespace {

namespace fs = std::filesystem;

// The automation object-error base plus 1000.
constexpr long kAppDataNotFound = -2147220504;
constexpr std::string_view kDataFolderName = "Corvane";

std::string EnvText(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// Joins two path pieces with exactly one "/" between them.
std::string JoinPath(std::string_view left, std::string_view right) {
    std::string joined(left);
    if (!joined.empty() && joined.back() == '/' && !right.empty() && right.front() == '/')
        right.remove_prefix(1);
    else if ((joined.empty() || joined.back() != '/') && (right.empty() || right.front() != '/'))
        joined += '/';
    joined += right;
    return joined;
}

// The user's application-data folder: $APPDATA, else $XDG_DATA_HOME, else
// ~/.local/share.
std::string UserAppDataFolder() {
    if (std::string s = EnvText("APPDATA"); !s.empty()) return s;
    if (std::string s = EnvText("XDG_DATA_HOME"); !s.empty()) return s;
    if (std::string home = EnvText("HOME"); !home.empty()) return JoinPath(home, ".local/share");
    automation::Raise(automation::kPathNotFound, "APPDATA, XDG_DATA_HOME and HOME are all unset");
}

// The last "/"-separated segment of folderText, trimmed of blanks, enclosed in
// "/": the all-users folder repeats it ("/Roaming/" and the like).
std::string FolderTail(std::string_view folderText) {
    std::string_view segment = folderText.substr(folderText.rfind('/') + 1);
    std::size_t first = segment.find_first_not_of(' ');
    if (first == std::string_view::npos) return "/Application Data/";
    segment = segment.substr(first, segment.find_last_not_of(' ') - first + 1);
    return "/" + std::string(segment) + "/";
}

void LibraryAnchor() {}

// The folder of the library holding this code (libsheetforge.so, or the
// program it is linked into), without trailing "/"; "" when unknown.
std::string LibraryFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&LibraryAnchor), &info) == 0 || !info.dli_fname) return {};
    std::error_code ec;
    fs::path library = fs::weakly_canonical(fs::absolute(info.dli_fname, ec), ec);
    if (ec) return {};
    return library.parent_path().string();
}

// The user's own data folder, made when neither it nor an all-users copy
// exists: the log and the temporary files always need a place of the
// user's, never one inside the installation. False, with the reason on
// stderr, when it cannot be made.
bool CreateUserFolder(const std::string& folderText) {
    std::error_code ec;
    fs::create_directories(fs::path(folderText), ec);
    if (!ec && !RealFolderPath(folderText).empty()) return true;
    std::cerr << "Unable to create the user data folder " << folderText << ": "
              << (ec ? ec.message() : std::string("it is no folder")) << std::endl;
    return false;
}

std::string DirOfKey(std::string_view key, std::string& base) {
    if (key == "RELEASE_DIR") return (base = LibraryFolder()) + "/";
    if (key == "HELP_DIR") return (base = LibraryFolder()) + "/help";

    // Every other key looks the root up first, even where it does not use it.
    const std::string root = UserDataRoot();
    base = root;
    if (key == "APP_PATH") return (base = LibraryFolder()) + "/";
    // Without a root of the user's there is no folder to give: never one
    // inside the installation.
    if (root.empty()) {
        base = JoinPath(UserAppDataFolder(), kDataFolderName);
        automation::Raise(automation::kPathNotFound, "no user data folder");
    }
    if (key == "APP_DATA_ROOT_DIR") return root;
    if (key == "CACHE_DIR") return root + "cache";
    if (key == "CONFIG_DIR") return root + "config";
    if (key == "DOWNLOAD_DIR") return root + "config/download";
    if (key == "ADDINS_DIR") return root + "config/addins";
    if (key == "SETTINGS_DIR") return root + "config/settings";
    if (key == "REPORTS_DIR") return root + "config/reports";
    if (key == "CONNECTIONS_DIR") return root + "connections";
    if (key == "TEMP_DIR") return root + "temp";
    if (key == "KDX_EXPORT_TEMP_DIR") return root + "Addin Modules/Bundlery/Export/Temp/";
    if (key == "KDX_EXPORT_DIR") return root + "Addin Modules/Bundlery/Export/";
    if (key == "KDX_IMPORT_DIR") return root + "Addin Modules/Bundlery/Import/";
    if (key == "KDX_HELP_DIR") {
        base = LibraryFolder();
        return base.substr(0, base.rfind('/') + 1) + "Help/";
    }
    return {};
}

// ---- The all-users copy ----

std::string ErrorText(int error) { return std::strerror(error); }

// What an entry other than a regular file or a folder is, for the note that
// it was left out.
std::string KindOf(mode_t mode) {
    if (S_ISLNK(mode)) return "a symbolic link";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "no regular file";
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0) ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return m_fd; }
    // Closes now, so that a failing close is seen; errno tells why.
    bool Close() {
        const int fd = std::exchange(m_fd, -1);
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

// Copies the regular file source (never following a link, never opening a
// FIFO or a device: the type is checked on the open file) to the new file
// target with the source's permission bits.
bool CopyRegularFile(const std::string& source, const std::string& target, std::string& reason) {
    FileDescriptor in(::open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat status {};
    if (in.Get() < 0 || ::fstat(in.Get(), &status) != 0) {
        reason = source + ": " + ErrorText(errno);
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        reason = source + ": " + KindOf(status.st_mode) + " where a regular file was";
        return false;
    }
    FileDescriptor out(::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (out.Get() < 0) {
        reason = target + ": " + ErrorText(errno);
        return false;
    }
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(in.Get(), buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            reason = source + ": " + ErrorText(errno);
            return false;
        }
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(out.Get(), buffer + done, static_cast<std::size_t>(got - done));
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) {
                reason = target + ": " + ErrorText(put < 0 ? errno : ENOSPC);
                return false;
            }
            done += put;
        }
    }
    if (::fchmod(out.Get(), status.st_mode & 0777) != 0 || !out.Close()) {
        reason = target + ": " + ErrorText(errno);
        return false;
    }
    return true;
}

// Copies the folders and regular files below source into the existing
// folder target. Symbolic links, FIFOs, devices and sockets are left out,
// each with a line on stderr: what they lead to is none of the user's copy.
bool CopyTree(const std::string& source, const std::string& target, std::string& reason) {
    std::error_code ec;
    for (fs::directory_iterator it(source, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string from = it->path().string();
        const std::string to = target + "/" + it->path().filename().string();
        struct stat status {};
        if (::lstat(from.c_str(), &status) != 0) {
            reason = from + ": " + ErrorText(errno);
            return false;
        }
        if (S_ISDIR(status.st_mode)) {
            if (::mkdir(to.c_str(), 0700) != 0) {
                reason = to + ": " + ErrorText(errno);
                return false;
            }
            if (!CopyTree(from, to, reason)) return false;
            // The folder's own bits only once it is filled: a read-only
            // folder still takes its copies.
            if (::chmod(to.c_str(), status.st_mode & 0777) != 0) {
                reason = to + ": " + ErrorText(errno);
                return false;
            }
        } else if (S_ISREG(status.st_mode)) {
            if (!CopyRegularFile(from, to, reason)) return false;
        } else {
            std::cerr << "Sheetforge: " << from << " is not copied into the user data folder: it is "
                      << KindOf(status.st_mode) << " (only regular files and folders are copied)" << std::endl;
        }
    }
    if (ec) {
        reason = source + ": " + ec.message();
        return false;
    }
    return true;
}

// Removes a half-made copy, whatever it holds.
void RemoveTree(const std::string& path) {
    std::error_code ec;
    // A copied read-only folder would refuse its own removal.
    for (fs::recursive_directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_directory(ec) && !it->is_symlink(ec))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path, ec);
}

// Copies source into a hidden folder beside target and renames it to target
// once complete: target is either missing or the whole copy, never a part.
// A target another run completed meanwhile is as good as this copy.
bool CopyTreeAtomically(const std::string& source, const std::string& target, std::string& reason) {
    const std::string sourceFolder = RealFolderPath(source);
    if (sourceFolder.empty()) {
        reason = source + ": no folder";
        return false;
    }
    fs::path targetPath(target);
    while (targetPath.has_relative_path() && !targetPath.has_filename()) targetPath = targetPath.parent_path();
    const fs::path parent = targetPath.parent_path();
    std::error_code ec;
    fs::create_directories(parent, ec);
    if (ec) {
        reason = parent.string() + ": " + ec.message();
        return false;
    }
    std::string temporary = (parent / ("." + targetPath.filename().string() + ".copy-XXXXXX")).string();
    if (!::mkdtemp(temporary.data())) {
        reason = parent.string() + ": " + ErrorText(errno);
        return false;
    }
    struct stat sourceStatus {};
    bool copied = CopyTree(sourceFolder, temporary, reason);
    if (copied && (::stat(sourceFolder.c_str(), &sourceStatus) != 0 ||
                   ::chmod(temporary.c_str(), sourceStatus.st_mode & 0777) != 0)) {
        reason = temporary + ": " + ErrorText(errno);
        copied = false;
    }
    if (copied && ::rename(temporary.c_str(), targetPath.c_str()) != 0) {
        const int error = errno;
        copied = (error == EEXIST || error == ENOTEMPTY) && !RealFolderPath(targetPath.string()).empty();
        if (!copied) reason = targetPath.string() + ": " + ErrorText(error);
    }
    // After a rename nothing is left at the temporary name.
    RemoveTree(temporary);
    return copied;
}

}  // namespace

std::string GetDir(std::string_view key) {
    std::string base;
    // Whatever went wrong, the caller sees one error that names the folder
    // reached so far; its own trap logs it.
    try {
        std::string dir = DirOfKey(key, base);
        if (dir.empty() || dir.back() != '/') dir += '/';
        return dir;
    } catch (...) {
        automation::Raise(kAppDataNotFound, "could not find application data folder:" + base);
    }
}

std::string UserDataRoot() {
    std::string& userDataRoot = UserDataRootCache();
    if (!userDataRoot.empty()) return userDataRoot;

    const std::string userAppData = UserAppDataFolder();
    std::string folderText = JoinPath(userAppData, kDataFolderName);
    if (RealFolderPath(folderText).empty()) {
        const std::string allUsersProfile = EnvText("ALLUSERSPROFILE");
        const std::string allUsers =
            allUsersProfile.empty() ? JoinPath(AllUsersDataFolder(), kDataFolderName)
                                    : JoinPath(JoinPath(allUsersProfile, FolderTail(userAppData)), kDataFolderName);
        if (!RealFolderPath(allUsers).empty()) {
            std::string failure;
            if (!CopyFolder(allUsers, folderText, &failure)) {
                std::cerr << "Unable to create user profile copy: " << failure << std::endl;
                userDataRoot.clear();
                return {};
            }
        } else if (!CreateUserFolder(folderText)) {
            return {};
        }
    }
    userDataRoot = folderText + "/";
    return userDataRoot;
}

std::string ReleaseFolder() { return LibraryFolder() + "/"; }

std::string RealFolderPath(std::string_view pathText) {
    if (pathText.empty()) return {};
    std::error_code ec;
    fs::path folder = fs::canonical(fs::path(pathText), ec);
    if (ec || !fs::is_directory(folder, ec) || ec) return {};
    return folder.string();
}

bool CopyFolder(std::string_view source, std::string_view target, std::string* failure) {
    std::string reason;
    const bool copied = CopyTreeAtomically(std::string(source), std::string(target), reason);
    if (failure) *failure = reason;
    return copied;
}

std::string AllUsersDataFolder() {
    std::string dirs = EnvText("XDG_DATA_DIRS");
    if (dirs.empty()) dirs = "/usr/local/share:/usr/share";
    std::string firstText;
    std::string_view rest(dirs);
    while (!rest.empty()) {
        std::string_view entry = rest.substr(0, rest.find(':'));
        rest.remove_prefix(std::min(rest.size(), entry.size() + 1));
        while (entry.size() > 1 && entry.back() == '/') entry.remove_suffix(1);
        if (entry.empty()) continue;
        if (!RealFolderPath(JoinPath(entry, kDataFolderName)).empty()) return std::string(entry);
        if (firstText.empty()) firstText = entry;
    }
    return firstText;
}

}  // namespace sheetforge
