#include "AppFolders.hpp"

#include "RuntimeError.hpp"

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <system_error>

namespace sheetforge {

thread_local std::string userDataRoot;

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

// The Release folder in the library folder's grandparent, "" when there is none.
std::string ReleaseFolderFallback() {
    std::string libraryText = LibraryFolder();
    if (libraryText.empty()) return {};
    return RealFolderPath(fs::path(libraryText).parent_path().parent_path().string() + "/Release");
}

std::string DirOfKey(std::string_view key, std::string& base) {
    if (key == "RELEASE_DIR") return (base = LibraryFolder()) + "/";
    if (key == "HELP_DIR") return (base = LibraryFolder()) + "/help";

    // Every other key looks the root up first, even where it does not use it.
    const std::string root = UserDataRoot();
    base = root;
    const bool hasRoot = root.size() > 1;
    if (key == "APP_PATH") return (base = LibraryFolder()) + "/";
    if (key == "APP_DATA_ROOT_DIR") return root;
    if (key == "CACHE_DIR") return root + "cache";
    if (key == "CONFIG_DIR") return root + "config";
    if (key == "DOWNLOAD_DIR") return root + "config/download";
    if (key == "ADDINS_DIR") return root + "config/addins";
    if (key == "SETTINGS_DIR") return root + "config/settings";
    if (key == "REPORTS_DIR") return root + "config/reports";
    if (key == "CONNECTIONS_DIR") return root + "connections";
    if (key == "TEMP_DIR") return root + "temp";
    if (key == "KDX_EXPORT_TEMP_DIR")
        return hasRoot ? root + "Addin Modules/Bundlery/Export/Temp/" : (base = LibraryFolder()) + "/Temp/";
    if (key == "KDX_EXPORT_DIR")
        return hasRoot ? root + "Addin Modules/Bundlery/Export/" : (base = LibraryFolder()) + "/";
    if (key == "KDX_IMPORT_DIR")
        return hasRoot ? root + "Addin Modules/Bundlery/Import/" : (base = LibraryFolder()) + "/";
    if (key == "KDX_HELP_DIR") {
        base = LibraryFolder();
        return base.substr(0, base.rfind('/') + 1) + "Help/";
    }
    return {};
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
    if (!userDataRoot.empty()) return userDataRoot;

    const std::string userAppData = UserAppDataFolder();
    std::string folderText = JoinPath(userAppData, kDataFolderName);
    if (RealFolderPath(folderText).empty()) {
        const std::string allUsersProfile = EnvText("ALLUSERSPROFILE");
        const std::string allUsers =
            allUsersProfile.empty() ? JoinPath(AllUsersDataFolder(), kDataFolderName)
                                    : JoinPath(JoinPath(allUsersProfile, FolderTail(userAppData)), kDataFolderName);
        if (!RealFolderPath(allUsers).empty()) {
            if (!CopyFolder(allUsers, folderText)) {
                std::cerr << "Unable to create user profile copy" << std::endl;
                userDataRoot.clear();
                return {};
            }
        } else {
            folderText = ReleaseFolderFallback();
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

bool CopyFolder(std::string_view source, std::string_view target) {
    std::error_code ec;
    if (!fs::is_directory(fs::path(source), ec)) return false;
    fs::create_directories(fs::path(target), ec);
    if (ec) return false;
    fs::copy(fs::path(source), fs::path(target), fs::copy_options::recursive | fs::copy_options::overwrite_existing,
             ec);
    return !ec;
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
