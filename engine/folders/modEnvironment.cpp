/*
 * Turns folder keys into path strings, based either on the folder of the loaded library or on a
 * per-user data root. GetDir passes the key to DirOfKey, which asks GetUserDataRoot for the root
 * unless one of the two library keys tested first matches. That lookup tries the user's own
 * folder, then an all-users folder to copy from, then a Release folder near the library, and keeps
 * the result for the thread.
 */
#include "modEnvironment.hpp"

#include "RuntimeError.hpp"

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <system_error>

namespace sheetforge {

// Empty means not looked up yet or failed, so the next call searches again. Once set, it stays for
// the life of the thread, whatever happens to the environment variables.
thread_local std::string g_sUserDataRoot;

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
std::string JoinPath(std::string_view sLeft, std::string_view sRight) {
    std::string joined(sLeft);
    // One of two slashes is dropped, and one is added when neither side has it: "/srv/" and
    // "/Roaming/" give "/srv/Roaming/". An empty left piece still gets the slash.
    if (!joined.empty() && joined.back() == '/' && !sRight.empty() && sRight.front() == '/')
        sRight.remove_prefix(1);
    else if ((joined.empty() || joined.back() != '/') && (sRight.empty() || sRight.front() != '/'))
        joined += '/';
    joined += sRight;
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

// The last "/"-separated segment of sFolder, trimmed of blanks, enclosed in
// "/": the all-users folder repeats it ("/Roaming/" and the like).
std::string FolderTail(std::string_view sFolder) {
    // Without a "/" rfind gives npos, and npos + 1 wraps to 0, so the whole text is the segment. A
    // path ending in "/" leaves an empty segment, which takes the fixed name below.
    std::string_view segment = sFolder.substr(sFolder.rfind('/') + 1);
    std::size_t first = segment.find_first_not_of(' ');
    if (first == std::string_view::npos) return "/Application Data/";
    segment = segment.substr(first, segment.find_last_not_of(' ') - first + 1);
    return "/" + std::string(segment) + "/";
}

// Does nothing; its address lies inside this module, which is what dladdr needs to find the file.
void LibraryAnchor() {}

// The folder of the library holding this code (libsheetforge.so, or the
// program it is linked into), without trailing "/"; "" when unknown.
std::string LibraryFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&LibraryAnchor), &info) == 0 || !info.dli_fname) return {};
    std::error_code ec;
    // Links are resolved before the file name is cut off, so a linked library yields the folder of
    // the real file.
    fs::path library = fs::weakly_canonical(fs::absolute(info.dli_fname, ec), ec);
    if (ec) return {};
    return library.parent_path().string();
}

// The Release folder in the library folder's grandparent, "" when there is none.
std::string ReleaseFolderFallback() {
    std::string sLibrary = LibraryFolder();
    if (sLibrary.empty()) return {};
    // For a library in /opt/app/bin/lib this tests /opt/app/Release.
    return GetFolderPath(fs::path(sLibrary).parent_path().parent_path().string() + "/Release");
}

std::string DirOfKey(std::string_view sKey, std::string& sBase) {
    if (sKey == "RELEASE_DIR") return (sBase = LibraryFolder()) + "/";
    if (sKey == "HELP_DIR") return (sBase = LibraryFolder()) + "/help";

    // Every other key looks the root up first, even where it does not use it.
    const std::string sRoot = GetUserDataRoot();
    sBase = sRoot;
    // A root of "/" comes from an empty fallback folder and "" from a failed copy; both count as
    // no root, and the export and import keys then use the library folder.
    const bool bHasRoot = sRoot.size() > 1;
    if (sKey == "APP_PATH") return (sBase = LibraryFolder()) + "/";
    if (sKey == "APP_DATA_ROOT_DIR") return sRoot;
    if (sKey == "CACHE_DIR") return sRoot + "cache";
    if (sKey == "CONFIG_DIR") return sRoot + "config";
    if (sKey == "DOWNLOAD_DIR") return sRoot + "config/download";
    if (sKey == "ADDINS_DIR") return sRoot + "config/addins";
    if (sKey == "SETTINGS_DIR") return sRoot + "config/settings";
    if (sKey == "REPORTS_DIR") return sRoot + "config/reports";
    if (sKey == "CONNECTIONS_DIR") return sRoot + "connections";
    if (sKey == "TEMP_DIR") return sRoot + "temp";
    if (sKey == "KDX_EXPORT_TEMP_DIR")
        return bHasRoot ? sRoot + "Addin Modules/Bundlery/Export/Temp/" : (sBase = LibraryFolder()) + "/Temp/";
    if (sKey == "KDX_EXPORT_DIR")
        return bHasRoot ? sRoot + "Addin Modules/Bundlery/Export/" : (sBase = LibraryFolder()) + "/";
    if (sKey == "KDX_IMPORT_DIR")
        return bHasRoot ? sRoot + "Addin Modules/Bundlery/Import/" : (sBase = LibraryFolder()) + "/";
    if (sKey == "KDX_HELP_DIR") {
        sBase = LibraryFolder();
        // Keeps the slash before the last segment: /opt/app/lib becomes /opt/app/Help/.
        return sBase.substr(0, sBase.rfind('/') + 1) + "Help/";
    }
    return {};
}

}  // namespace

std::string GetDir(std::string_view sKey) {
    std::string sBase;
    // Whatever went wrong, the caller sees one error that names the folder
    // reached so far; its own trap logs it.
    try {
        std::string sDir = DirOfKey(sKey, sBase);
        if (sDir.empty() || sDir.back() != '/') sDir += '/';
        return sDir;
    } catch (...) {
        // sBase is still empty when the root lookup itself raised, and the message then ends at
        // the colon.
        automation::Raise(kAppDataNotFound, "could not find application data folder:" + sBase);
    }
}

std::string GetUserDataRoot() {
    if (!g_sUserDataRoot.empty()) return g_sUserDataRoot;

    const std::string sUserAppData = UserAppDataFolder();
    std::string sFolder = JoinPath(sUserAppData, kDataFolderName);
    // An existing user folder wins and is not refreshed from the all-users one.
    if (GetFolderPath(sFolder).empty()) {
        const std::string sAllUsersProfile = EnvText("ALLUSERSPROFILE");
        const std::string sAllUsers =
            sAllUsersProfile.empty()
                ? JoinPath(GetAllUsersAppData(), kDataFolderName)
                : JoinPath(JoinPath(sAllUsersProfile, FolderTail(sUserAppData)), kDataFolderName);
        if (!GetFolderPath(sAllUsers).empty()) {
            if (!CopyFolder(sAllUsers, sFolder)) {
                std::cerr << "Unable to create user profile copy" << std::endl;
                g_sUserDataRoot.clear();
                return {};
            }
        } else {
            sFolder = ReleaseFolderFallback();
        }
    }
    g_sUserDataRoot = sFolder + "/";
    return g_sUserDataRoot;
}

std::string GetReleaseDir() { return LibraryFolder() + "/"; }

std::string GetFolderPath(std::string_view sPath) {
    if (sPath.empty()) return {};
    std::error_code ec;
    // canonical fails on a path that does not exist, so a missing folder gives "" just as a
    // regular file does below.
    fs::path folder = fs::canonical(fs::path(sPath), ec);
    if (ec || !fs::is_directory(folder, ec) || ec) return {};
    return folder.string();
}

bool CopyFolder(std::string_view sSource, std::string_view sTarget) {
    std::error_code ec;
    if (!fs::is_directory(fs::path(sSource), ec)) return false;
    // The call also returns false for a folder that already exists, so only ec tells a failure.
    fs::create_directories(fs::path(sTarget), ec);
    if (ec) return false;
    fs::copy(fs::path(sSource), fs::path(sTarget),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    return !ec;
}

std::string GetAllUsersAppData() {
    std::string sDirs = EnvText("XDG_DATA_DIRS");
    if (sDirs.empty()) sDirs = "/usr/local/share:/usr/share";
    std::string sFirst;
    std::string_view rest(sDirs);
    while (!rest.empty()) {
        std::string_view entry = rest.substr(0, rest.find(':'));
        // The last entry has no colon after it, so the cut is capped at what is left: "/b" would
        // otherwise ask for 3 of 2 characters.
        rest.remove_prefix(std::min(rest.size(), entry.size() + 1));
        while (entry.size() > 1 && entry.back() == '/') entry.remove_suffix(1);
        if (entry.empty()) continue;
        if (!GetFolderPath(JoinPath(entry, kDataFolderName)).empty()) return std::string(entry);
        if (sFirst.empty()) sFirst = entry;
    }
    return sFirst;
}

}  // namespace sheetforge
