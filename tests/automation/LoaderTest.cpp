// Which library file "Probe.Where" comes from: the runtime name
// libprobe.so.1 before the development name libprobe.so, each beside the
// loading program (its real folder, also when started through a link)
// before the loader's search (here LD_LIBRARY_PATH).
#include "ChildProcess.hpp"
#include "TempFolder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The loader tries this name first, beside the program and then through the search, before it
// tries kDevelopment at either place.
constexpr const char* kRuntime = "libprobe.so.1";
constexpr const char* kDevelopment = "libprobe.so";

class Loader : public ::testing::Test {
protected:
    // A fresh layout: the program in program/, the library copies named.
    void Place(const fs::path& folder, const std::vector<const char*>& names) {
        // Creates the folder even when no names are given, so a test can still copy the program
        // into it afterwards.
        fs::create_directories(folder);
        // Each copy is the same library under another name, so only the path the probe prints
        // tells them apart.
        for (const char* name : names) fs::copy_file(PROBE_LIBRARY, folder / name);
    }

    // Runs the program (or a link to it) with LD_LIBRARY_PATH = search.
    std::string Load(const fs::path& program, const fs::path& search) {
        std::string out = testsupport::RunProgram({program.string()}, {{"LD_LIBRARY_PATH", search.string()}}).out;
        // The probe ends its line with a newline, which would spoil the comparison with a path.
        if (!out.empty() && out.back() == '\n') out.pop_back();
        return out;
    }

    // Must stay declared before m_tmp, which is initialised from it; members initialise in
    // declaration order.
    testsupport::TempFolder m_folder;
    const fs::path m_tmp = m_folder.Path();
};

TEST_F(Loader, RuntimeNameFirstThenDevelopmentNameEachBesideThenSearched) {
    struct Case {
        const char* name;
        std::vector<const char*> beside, searched;
        const char* expectedFolder;  // "beside" or "searched"
        const char* expectedFile;
    };
    const Case cases[] = {
        {"both names beside", {kRuntime, kDevelopment}, {}, "beside", kRuntime},
        {"only the runtime name beside", {kRuntime}, {}, "beside", kRuntime},
        {"only the development name beside", {kDevelopment}, {}, "beside", kDevelopment},
        {"beside before the search", {kRuntime}, {kRuntime}, "beside", kRuntime},
        {"only the search", {}, {kRuntime, kDevelopment}, "searched", kRuntime},
        {"development name through the search", {}, {kDevelopment}, "searched", kDevelopment},
        {"the runtime name searched before the development name beside", {kDevelopment}, {kRuntime}, "searched",
         kRuntime},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own numbered folder. Reusing one would leave copies from earlier
        // cases for the loader to find, and copy_file throws when its target already exists.
        const fs::path root = m_tmp / std::to_string(i++);
        Place(root / "beside", c.beside);
        Place(root / "searched", c.searched);
        fs::copy_file(LOAD_PROBE, root / "beside" / "load_probe");
        // Compares the whole path, so both the folder and the file name must be right. In the last
        // case beside/libprobe.so exists, yet searched/libprobe.so.1 is expected.
        EXPECT_EQ(Load(root / "beside" / "load_probe", root / "searched"),
                  (root / c.expectedFolder / c.expectedFile).string());
    }
}

TEST_F(Loader, AProgramStartedThroughALinkLoadsFromItsRealFolder) {
    Place(m_tmp / "real", {kRuntime});
    fs::copy_file(LOAD_PROBE, m_tmp / "real" / "load_probe");
    // The link's folder holds a library too, so a loader that took the link's folder for the
    // program's would print link/libprobe.so.
    Place(m_tmp / "link", {kDevelopment});
    fs::create_symlink(m_tmp / "real" / "load_probe", m_tmp / "link" / "load_probe");
    // The folder "none" is never created, so the search can't supply a library.
    EXPECT_EQ(Load(m_tmp / "link" / "load_probe", m_tmp / "none"), (m_tmp / "real" / kRuntime).string());
}

TEST_F(Loader, NoLibraryNamesBothFiles) {
    Place(m_tmp / "beside", {});
    fs::copy_file(LOAD_PROBE, m_tmp / "beside" / "load_probe");
    const std::string out = Load(m_tmp / "beside" / "load_probe", m_tmp / "none");
    // rfind with position 0 matches only at the start of the text.
    EXPECT_EQ(out.rfind("error 429: ", 0), 0u) << out;
    EXPECT_NE(out.find("libprobe.so.1: cannot open"), std::string::npos) << out;
    // This can't match inside the message for the runtime name, where ".1" follows "libprobe.so".
    EXPECT_NE(out.find("libprobe.so: cannot open"), std::string::npos) << out;
}

}  // namespace
