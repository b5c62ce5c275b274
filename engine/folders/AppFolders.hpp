// The host application's folders for the current user: the data root
// "Corvane" below the user's application-data folder, the export and import
// folders of the add-in below it, and the folder of the engine library.
//
//     std::string sLogDir = GetDir("KDX_EXPORT_DIR");  // ".../Corvane/Addin Modules/Bundlery/Export/"
//
// Every folder result ends with "/".
#pragma once

#include <string>
#include <string_view>

namespace sheetforge {

// The user data root once found (ending with "/"); "" until then and after a
// failed lookup, so the next call tries again. One copy per thread, in the
// thread's store.
std::string& UserDataRootCache();

// The folder of key ("KDX_EXPORT_DIR", "RELEASE_DIR", ...), ending with
// "/"; an unknown key gives "/". Keys are case-sensitive. Raises
// -2147220504 "could not find application data folder:<base>" on failure,
// also when a key below the data root has no root of the user's.
std::string GetDir(std::string_view key);

// The user's "Corvane" folder with a trailing "/". On first use a missing
// user folder is copied from the all-users folder; without either it is
// created. Nothing is ever written inside the installation: the library
// and Release folders are no root. "" (and the reason on stderr) when the
// copy or the folder could not be made.
std::string UserDataRoot();

// The library folder and "/".
std::string ReleaseFolder();

// The folder's full path as the file system reports it (symbolic links and
// ".." resolved, no trailing "/"), or "" when it is no existing folder.
std::string RealFolderPath(std::string_view path);

// Copies the folders and regular files below source to the missing folder
// target: into a hidden folder beside it, renamed to target once complete,
// so target is never a partial copy. No symbolic link is followed and no
// FIFO or device opened (they are left out, with a line on stderr). True
// when target holds the copy; otherwise failure, when given, names the
// entry and the reason, and nothing is left behind.
bool CopyFolder(std::string_view source, std::string_view target, std::string* failure = nullptr);

// The all-users application-data folder: the first folder of
// $XDG_DATA_DIRS (default /usr/local/share:/usr/share) that holds
// "Corvane", else the first folder of that list; no trailing "/".
std::string AllUsersDataFolder();

}  // namespace sheetforge
