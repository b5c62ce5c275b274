// The folder lookup against temporary folders: APPDATA, XDG_DATA_HOME, HOME,
// ALLUSERSPROFILE and XDG_DATA_DIRS are set per test.
#include "Files.hpp"
#include "RuntimeError.hpp"
#include "TempFolder.hpp"
#include "AppFolders.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

namespace sheetforge::test {
namespace {

namespace fs = std::filesystem;

using testsupport::ReadFile;
using testsupport::WriteFile;

// This test program stands in for the engine library: the code is linked in.
std::string LibraryFolder() { return fs::canonical("/proc/self/exe").parent_path().string(); }

// Each test works on folders of its own and on environment variables that SetUp puts back to a
// known state, so neither the real user's data folders nor an earlier test's settings decide a
// result. Tests change the variables with Set or unsetenv and then call the lookup; the root it
// finds is remembered in UserDataRootCache(), which is why the fixture clears that on both sides
// of a test.
class Folders : public ::testing::Test {
protected:
    // Leaves HOME as the one source of a user folder and no all-users folder. XDG_DATA_DIRS names
    // a missing folder instead of being unset, because the XDG specification gives an unset one
    // the system's default folders. m_tmp comes first, as the values are built from it.
    void SetUp() override {
        m_tmp = m_folder.Path();
        for (const char* name : {"APPDATA", "XDG_DATA_HOME", "ALLUSERSPROFILE"}) unsetenv(name);
        Set("HOME", m_tmp / "home");
        Set("XDG_DATA_DIRS", m_tmp / "no-system-data");
        UserDataRootCache().clear();
    }
    // Also called inside tests, followed by SetUp, to start a new case. That resets variables and
    // cache only: m_folder lives as long as the test object, so folders made by earlier cases are
    // still on disk.
    void TearDown() override { UserDataRootCache().clear(); }
    static void Set(const char* name, const fs::path& value) { setenv(name, value.c_str(), 1); }
    // Expects GetDir to raise the folder error for the key. A missing error is a non-fatal
    // failure, so a caller can go on to check further keys. The folder is given without a trailing
    // slash, as the description ends in it.
    static void ExpectApplicationDataError(const char* key, const std::string& folder) {
        try {
            GetDir(key);
            ADD_FAILURE() << key << ": no error raised";
        } catch (const automation::RuntimeError& e) {
            EXPECT_EQ(e.Number(), -2147220504) << key;
            EXPECT_EQ(e.Description(), "could not find application data folder:" + folder) << key;
        }
    }
    // Makes the data folder below a base before the lookup runs, so that it is found and needs no
    // copy or creation. The path has no trailing slash, while the roots that the lookup returns
    // do.
    fs::path UserFolder(const char* base) {
        fs::create_directories(m_tmp / base / "Corvane");
        return m_tmp / base / "Corvane";
    }

    testsupport::TempFolder m_folder;
    fs::path m_tmp;  // the folder's path
};

TEST_F(Folders, KeysBelowAnExistingUserFolder) {
    Set("APPDATA", m_tmp / "Roaming");
    const std::string root = UserFolder("Roaming").string() + "/";
    const std::string lib = LibraryFolder();
    // Most keys hang off the user's root, the release and help keys off the library's folder. With
    // the library in /x/bin, HELP_DIR is /x/bin/help/ but KDX_HELP_DIR is /x/Help/, one level up
    // and with a capital. An unknown or empty key raises no error and gives "/".
    const std::pair<const char*, std::string> cases[] = {
        {"KDX_EXPORT_DIR", root + "Addin Modules/Bundlery/Export/"},
        {"KDX_EXPORT_TEMP_DIR", root + "Addin Modules/Bundlery/Export/Temp/"},
        {"KDX_IMPORT_DIR", root + "Addin Modules/Bundlery/Import/"},
        {"APP_DATA_ROOT_DIR", root},
        {"CACHE_DIR", root + "cache/"},
        {"CONFIG_DIR", root + "config/"},
        {"DOWNLOAD_DIR", root + "config/download/"},
        {"ADDINS_DIR", root + "config/addins/"},
        {"SETTINGS_DIR", root + "config/settings/"},
        {"REPORTS_DIR", root + "config/reports/"},
        {"CONNECTIONS_DIR", root + "connections/"},
        {"TEMP_DIR", root + "temp/"},
        {"RELEASE_DIR", lib + "/"},
        {"APP_PATH", lib + "/"},
        {"HELP_DIR", lib + "/help/"},
        {"KDX_HELP_DIR", fs::path(lib).parent_path().string() + "/Help/"},
        {"NO_SUCH_KEY", "/"},
        {"kdx_export_dir", "/"},  // keys are case-sensitive
        {"", "/"},
    };
    for (const auto& [key, expected] : cases) EXPECT_EQ(GetDir(key), expected) << key;
    EXPECT_EQ(UserDataRoot(), root);
    EXPECT_EQ(ReleaseFolder(), lib + "/");
}

TEST_F(Folders, UserFolderComesFromAppDataThenXdgDataHomeThenHome) {
    struct Case {
        bool appData, xdgDataHome;
        const char* base;
    };
    for (const Case& c :
         {Case{true, true, "appdata"}, Case{false, true, "xdg"}, Case{false, false, "home/.local/share"}}) {
        // Without this restart the first case's APPDATA would still be set and win in the later
        // ones, and this thread would answer with the root it already holds.
        TearDown();
        SetUp();
        if (c.appData) Set("APPDATA", m_tmp / "appdata");
        if (c.xdgDataHome) Set("XDG_DATA_HOME", m_tmp / "xdg");
        // All three candidates exist in each case, so only the variables can decide, not which
        // folder happens to be there.
        for (const char* base : {"appdata", "xdg", "home/.local/share"}) UserFolder(base);
        EXPECT_EQ(UserDataRoot(), (m_tmp / c.base / "Corvane").string() + "/") << c.base;
    }
}

TEST_F(Folders, AllUsersFolderIsCopiedOnceIntoTheUserFolder) {
    struct Case {
        const char* appData;  // below the temporary folder
        const char* tail;     // the all-users folder's matching segment
    };
    const Case cases[] = {{"u/Roaming", "Roaming"}, {"u/ Roaming ", "Roaming"}, {"u/Roaming/", "Application Data"}};
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        Set("APPDATA", m_tmp / c.appData);
        Set("ALLUSERSPROFILE", m_tmp / "all");
        const fs::path shared = m_tmp / "all" / c.tail / "Corvane";
        // Writes v1 again for each case: the second one shares its all-users folder with the
        // first, which left v2 there.
        WriteFile(shared / "config" / "settings.xml", "shared v1");
        const fs::path user =
            fs::path((m_tmp / c.appData).string() + (std::string(c.appData).back() == '/' ? "" : "/")) / "Corvane";

        EXPECT_EQ(GetDir("KDX_EXPORT_DIR"), user.string() + "/Addin Modules/Bundlery/Export/") << c.appData;
        EXPECT_EQ(ReadFile(user / "config" / "settings.xml"), "shared v1") << c.appData;

        // Once the user has a folder of their own, it is never copied again.
        WriteFile(shared / "config" / "settings.xml", "shared v2");
        // Forces a real second lookup. Otherwise the remembered root would be returned and the
        // file would stay at v1 whatever the lookup does with an existing folder.
        UserDataRootCache().clear();
        EXPECT_EQ(UserDataRoot(), user.string() + "/");
        EXPECT_EQ(ReadFile(user / "config" / "settings.xml"), "shared v1");
    }
}

// The all-users copy takes regular files and folders only: no link is
// followed (a private file or a system folder would land in the user's
// copy), no FIFO or device is opened (a FIFO would hang the copy).
TEST_F(Folders, AllUsersCopyTakesRegularFilesAndFoldersOnly) {
    Set("APPDATA", m_tmp / "Roaming");
    Set("ALLUSERSPROFILE", m_tmp / "all");
    const fs::path shared = m_tmp / "all" / "Roaming" / "Corvane";
    WriteFile(shared / "config" / "settings.xml", "shared");
    // Lies outside the shared folder, so its content could reach the user's copy only through one
    // of the links below.
    WriteFile(m_tmp / "private" / "key", "secret");
    struct Left {
        const char* name;
        std::function<void(const fs::path&)> make;
        const char* kind;
    };
    const Left leftOut[] = {
        {"key-link", [&](const fs::path& at) { fs::create_symlink(m_tmp / "private" / "key", at); }, "a symbolic link"},
        {"folder-link", [&](const fs::path& at) { fs::create_directory_symlink(m_tmp / "private", at); },
         "a symbolic link"},
        {"fifo", [](const fs::path& at) { ASSERT_EQ(mkfifo(at.c_str(), 0600), 0); }, "a FIFO"},
    };
    // The entries sit beside settings.xml in the same folder, so the copy has to pass over them
    // and still deliver the regular file.
    for (const Left& entry : leftOut) entry.make(shared / "config" / entry.name);

    testing::internal::CaptureStderr();
    const std::string root = UserDataRoot();
    const std::string said = testing::internal::GetCapturedStderr();
    const fs::path user = m_tmp / "Roaming" / "Corvane";
    EXPECT_EQ(root, user.string() + "/");
    EXPECT_EQ(ReadFile(user / "config" / "settings.xml"), "shared");
    for (const Left& entry : leftOut) {
        // symlink_status looks at the entry itself. A plain exists() follows links and would miss
        // a copied link whose target is gone.
        EXPECT_FALSE(fs::exists(fs::symlink_status(user / "config" / entry.name))) << entry.name;
        EXPECT_NE(said.find((shared / "config" / entry.name).string() +
                            " is not copied into the user data folder: it is " + entry.kind),
                  std::string::npos)
            << said;
    }
    // Nothing hidden is left beside the copy.
    for (const auto& item : fs::directory_iterator(m_tmp / "Roaming")) EXPECT_EQ(item.path(), user);
}

// A copy that fails half way (here a file whose copy's path is longer than
// any path may be, while its own is not) names the entry and the reason and
// leaves nothing under the user folder's name or beside it.
TEST_F(Folders, AFailedCopyNamesTheEntryAndLeavesNoPartialCopy) {
    Set("APPDATA", m_tmp / "Roaming");
    Set("ALLUSERSPROFILE", m_tmp / "all");
    const fs::path shared = m_tmp / "all" / "Roaming" / "Corvane";
    WriteFile(shared / "a" / "first.txt", "copied before the failure, or not");
    // The copy's path is 9 characters longer (".../Roaming/.Corvane.copy-XXXXXX/" for
    // ".../all/Roaming/Corvane/"): a source path of 4090 characters has no copy.
    fs::path deep = shared / "deep";
    while (deep.string().size() + 201 < 4000) deep /= std::string(200, 'd');
    // Fills the path up to exactly 4090 characters. If deep has 3900, the name gets 4090 - 3900 -
    // 1 = 189, the 1 being the slash between them. The copy's path would then have 4099, beyond
    // Linux's limit of 4096 with the closing NUL.
    const fs::path tooDeep = deep / std::string(4090 - deep.string().size() - 1, 'f');
    WriteFile(tooDeep, "x");

    testing::internal::CaptureStderr();
    EXPECT_EQ(UserDataRoot(), "");
    const std::string said = testing::internal::GetCapturedStderr();
    // Only the start and the end of the message are compared, because the temporary copy's name
    // goes on with characters that differ from run to run.
    EXPECT_TRUE(
        said.starts_with("Unable to create user profile copy: " + (m_tmp / "Roaming").string() + "/.Corvane.copy-"))
        << said;
    EXPECT_TRUE(said.ends_with(": File name too long\n")) << said;
    EXPECT_TRUE(fs::is_empty(m_tmp / "Roaming"));

    // Without the entry the next lookup makes the whole copy.
    fs::remove_all(shared / "deep");
    // The cache is not cleared before this call: a failed lookup must not be remembered as the
    // answer.
    EXPECT_EQ(UserDataRoot(), (m_tmp / "Roaming" / "Corvane").string() + "/");
    EXPECT_EQ(ReadFile(m_tmp / "Roaming" / "Corvane" / "a" / "first.txt"), "copied before the failure, or not");
}

TEST_F(Folders, AllUsersFolderFromXdgDataDirs) {
    Set("APPDATA", m_tmp / "Roaming");
    // The list holds a missing folder, an empty element and a folder with a trailing slash. The
    // lookup has to pass the first two and return the third without its slash. Corvane lies
    // directly below it, with no Roaming segment as there is under ALLUSERSPROFILE.
    setenv("XDG_DATA_DIRS", ((m_tmp / "empty").string() + "::" + (m_tmp / "sys").string() + "/").c_str(), 1);
    WriteFile(m_tmp / "sys" / "Corvane" / "a.txt", "from the system");
    EXPECT_EQ(AllUsersDataFolder(), (m_tmp / "sys").string());
    EXPECT_EQ(UserDataRoot(), (m_tmp / "Roaming" / "Corvane").string() + "/");
    EXPECT_EQ(ReadFile(m_tmp / "Roaming" / "Corvane" / "a.txt"), "from the system");
}

TEST_F(Folders, FailedCopyIsReportedAndRetriedOnTheNextLookup) {
    WriteFile(m_tmp / "blocked", "a file where the user folder's parent should be");
    Set("APPDATA", m_tmp / "blocked" / "Roaming");
    Set("ALLUSERSPROFILE", m_tmp / "all");
    WriteFile(m_tmp / "all" / "Roaming" / "Corvane" / "a.txt", "x");

    testing::internal::CaptureStderr();
    EXPECT_EQ(UserDataRoot(), "");
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(said.starts_with("Unable to create user profile copy: ")) << said;
    EXPECT_NE(said.find((m_tmp / "blocked").string() + "/Roaming: Not a directory"), std::string::npos) << said;
    // An empty cache means "not found yet", which is what makes the next lookup try again.
    EXPECT_EQ(UserDataRootCache(), "");
    // Never the library folder in its place: the folder error instead.
    testing::internal::CaptureStderr();
    ExpectApplicationDataError("KDX_EXPORT_DIR", (m_tmp / "blocked" / "Roaming" / "Corvane").string());
    testing::internal::GetCapturedStderr();

    // With the file out of the way the same thread succeeds, although nothing has cleared the
    // cache in between.
    fs::remove(m_tmp / "blocked");
    EXPECT_EQ(GetDir("KDX_EXPORT_DIR"),
              (m_tmp / "blocked" / "Roaming" / "Corvane").string() + "/Addin Modules/Bundlery/Export/");
}

// Nothing is ever written inside the installation: without any data folder
// the user's own is created and is the root of every folder below it.
TEST_F(Folders, WithoutAnyDataFolderTheUserFolderIsCreated) {
    // Roaming itself does not exist yet either, so the lookup has to create the parent as well.
    Set("APPDATA", m_tmp / "Roaming");
    const std::string root = (m_tmp / "Roaming" / "Corvane").string() + "/";
    EXPECT_EQ(UserDataRoot(), root);
    EXPECT_TRUE(fs::is_directory(root));
    EXPECT_EQ(GetDir("KDX_EXPORT_DIR"), root + "Addin Modules/Bundlery/Export/");
    EXPECT_EQ(GetDir("KDX_EXPORT_TEMP_DIR"), root + "Addin Modules/Bundlery/Export/Temp/");
    EXPECT_EQ(GetDir("KDX_IMPORT_DIR"), root + "Addin Modules/Bundlery/Import/");
    EXPECT_EQ(GetDir("RELEASE_DIR"), LibraryFolder() + "/");
}

TEST_F(Folders, AUserFolderThatCannotBeCreatedIsTheApplicationDataError) {
    WriteFile(m_tmp / "blocked", "a file where the user folder's parent should be");
    Set("APPDATA", m_tmp / "blocked");
    testing::internal::CaptureStderr();
    EXPECT_EQ(UserDataRoot(), "");
    const std::string said = testing::internal::GetCapturedStderr();
    // Compares the whole output: with no all-users folder to copy from, the creation failure is
    // the one thing reported, not a failed copy.
    EXPECT_EQ(said, "Unable to create the user data folder " + (m_tmp / "blocked" / "Corvane").string() +
                        ": Not a directory\n");
    testing::internal::CaptureStderr();
    ExpectApplicationDataError("KDX_EXPORT_DIR", (m_tmp / "blocked" / "Corvane").string());
    ExpectApplicationDataError("CACHE_DIR", (m_tmp / "blocked" / "Corvane").string());
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(GetDir("RELEASE_DIR"), LibraryFolder() + "/");
}

// Run in a copy of this program placed at <tmp>/P/A/Bin, beside <tmp>/P/Release:
// a Release folder there is never the root.
TEST_F(Folders, ReleaseFolderInTheLibrarysGrandparentIsNoRoot) {
    // This branch runs in the child process, where the command below has set the variable. The
    // child has a temporary folder of its own from SetUp, so its root is the one below its own
    // HOME.
    if (const char* release = std::getenv("SHEETFORGE_RELEASE_FOLDER")) {
        const std::string root = (m_tmp / "home" / ".local" / "share" / "Corvane").string() + "/";
        EXPECT_EQ(UserDataRoot(), root);
        EXPECT_EQ(GetDir("KDX_EXPORT_DIR"), root + "Addin Modules/Bundlery/Export/");
        EXPECT_TRUE(fs::is_empty(release));
        return;
    }
    fs::create_directories(m_tmp / "P" / "A" / "Bin");
    fs::create_directories(m_tmp / "P" / "Release");
    const fs::path copy = m_tmp / "P" / "A" / "Bin" / "folders_tests";
    // A real copy is needed, since the library folder is taken from /proc/self/exe and a symbolic
    // link would lead back to the original program.
    fs::copy_file("/proc/self/exe", copy);
    fs::permissions(copy, fs::perms::owner_all);
    const std::string command = "SHEETFORGE_RELEASE_FOLDER='" + (m_tmp / "P" / "Release").string() + "' '" +
                                copy.string() +
                                "' --gtest_filter=Folders.ReleaseFolderInTheLibrarysGrandparentIsNoRoot"
                                " >'" +
                                (m_tmp / "child.out").string() + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
    const std::string output = ReadFile(m_tmp / "child.out");
    // An exit status of 0 is not enough, as a filter that matches no test can also end with 0.
    // This line shows that the child ran the one test.
    EXPECT_NE(output.find("[  PASSED  ] 1 test."), std::string::npos) << output;
    EXPECT_TRUE(fs::is_empty(m_tmp / "P" / "Release"));
}

TEST_F(Folders, NoUserFolderAtAllIsTheApplicationDataError) {
    // SetUp has already unset APPDATA and XDG_DATA_HOME, so no source is left and the description
    // ends after the colon with no folder name.
    unsetenv("HOME");
    try {
        GetDir("KDX_EXPORT_DIR");
        FAIL() << "no error raised";
    } catch (const automation::RuntimeError& e) {
        EXPECT_EQ(e.Number(), -2147220504);
        EXPECT_EQ(e.Description(), "could not find application data folder:");
    }
    // The library's own folders need no user folder.
    EXPECT_EQ(GetDir("RELEASE_DIR"), LibraryFolder() + "/");
}

TEST_F(Folders, FolderPathIsTheResolvedPathOfAnExistingFolder) {
    fs::create_directories(m_tmp / "a" / "b");
    WriteFile(m_tmp / "a" / "file.txt", "");
    fs::create_directory_symlink(m_tmp / "a" / "b", m_tmp / "link");
    // A trailing slash, ".." and a link are all resolved; a file, a missing path and an empty one
    // give an empty string. The expected paths start with m_tmp as it stands, so the temporary
    // folder's own path must contain no link.
    const std::pair<std::string, std::string> cases[] = {
        {(m_tmp / "a" / "b").string(), (m_tmp / "a" / "b").string()},
        {(m_tmp / "a" / "b").string() + "/", (m_tmp / "a" / "b").string()},
        {(m_tmp / "a" / "b" / ".." / "b").string(), (m_tmp / "a" / "b").string()},
        {(m_tmp / "link").string(), (m_tmp / "a" / "b").string()},
        {(m_tmp / "a" / "file.txt").string(), ""},
        {(m_tmp / "missing").string(), ""},
        {"", ""},
    };
    for (const auto& [path, expected] : cases) EXPECT_EQ(RealFolderPath(path), expected) << path;
    EXPECT_FALSE(CopyFolder((m_tmp / "missing").string(), (m_tmp / "target").string()));
}

TEST_F(Folders, TheRootIsKeptPerThread) {
    Set("APPDATA", m_tmp / "first");
    const std::string first = UserFolder("first").string() + "/";
    // Must run before APPDATA changes, as it fills this thread's cache with the first root.
    EXPECT_EQ(UserDataRoot(), first);

    Set("APPDATA", m_tmp / "second");
    const std::string second = UserFolder("second").string() + "/";
    std::string other;
    // The environment belongs to the whole process but the cache to one thread, so the new thread
    // starts empty and finds the second folder. The join comes before other is read.
    std::thread([&] { other = UserDataRoot(); }).join();
    EXPECT_EQ(other, second);
    EXPECT_EQ(UserDataRoot(), first);  // computed once on this thread
}

}  // namespace
}  // namespace sheetforge::test
