// Built into a folder without the grouping library: the reader alone loses
// only the designators, and a whole part run refuses to start.
#include "ReaderFixture.hpp"
#include "AppFolders.hpp"
#include "Files.hpp"
#include "RunController.hpp"
#include "RunState.hpp"

#include <cstdlib>
#include <filesystem>
#include <regex>

namespace sheetforge::test {
namespace {

using GroupingUnavailableTest = ReaderTest;

TEST_F(GroupingUnavailableTest, OnlyTheDesignatorTextIsLost) {
    ASSERT_TRUE(Read(Fixture("item_designators.xml"), ObjectKind::Item, SpaceType::Structure));
    ASSERT_EQ(4, EntryCount());
    for (const ItemRecord& rec : m_records.items) EXPECT_EQ("", rec.designators);
    EXPECT_EQ(1u, m_records.items[1].alternates.size());  // read before the component was asked for
    EXPECT_EQ("B-ALT", m_records.items[1].alternates[0]);
    EXPECT_EQ(0u, m_records.items[1].manufacturers.size());

    // One entry per structure line that has designators (B and C).
    const std::vector<std::string> lines = LogLines();
    ASSERT_EQ(2u, lines.size());
    const std::regex entry(R"(Run error: .+ 429 <T> in Sheetforge:clsXMLPars\[FillLAIAndRefDes\])");
    for (const std::string& line : lines) EXPECT_TRUE(std::regex_match(line, entry)) << line;
}

TEST_F(GroupingUnavailableTest, LinesWithoutDesignatorsNeverAskForTheComponent) {
    ASSERT_TRUE(Read(Fixture("item_structure.xml"), ObjectKind::Item, SpaceType::Structure));
    EXPECT_EQ(4, EntryCount());
    EXPECT_TRUE(LogLines().empty());
}

}  // namespace
}  // namespace sheetforge::test

namespace sheetforge::test {
namespace {

namespace fs = std::filesystem;

// A whole run in this folder: a part run fails at its start with one entry
// naming the grouping library and the loader's reason, and writes nothing;
// runs of documents or folders group nothing and need no such library.
TEST(GroupingUnavailableRun, APartRunFailsAtItsStartNamingTheLibrary) {
    struct Case {
        const char* exportFile;
        const char* space;
        const char* type;
        bool built;
    };
    const Case cases[] = {
        {"item-structure.xml", "STRUCTURE", "Part", false},
        {"doc-collection.xml", "COLLECTION", "Document", true},
        {"folder-structure.xml", "STRUCTURE", "Folder", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exportFile);
        testsupport::TempFolder tmp;
        setenv("APPDATA", (tmp.Path() / "appdata").c_str(), 1);
        UserDataRootCache().clear();
        ResetRunState();
        const fs::path data = tmp.Path() / c.exportFile;
        fs::copy_file(fs::path(EXAMPLES_DIR) / c.exportFile, data);
        const std::string setup = std::string("<EXCEL><USER_NAME>jdoe</USER_NAME><PACKAGE_ID>PK1</PACKAGE_ID>") +
                                  "<PROJECT_ID>P</PROJECT_ID><SPACE_TYPE>" + c.space + "</SPACE_TYPE><OBJECT_TYPE>" +
                                  c.type + "</OBJECT_TYPE><SETUP_NAME>S</SETUP_NAME></EXCEL>";

        EXPECT_EQ(RunController().Run(data.string(), std::string(EXAMPLES_DIR) + "/config.xml", setup, ".xlsx"),
                  c.built);
        EXPECT_EQ(fs::exists(tmp.Path() / "PK1.xlsx"), c.built);
        const fs::path log =
            tmp.Path() / "appdata" / "Corvane" / "Addin Modules" / "Bundlery" / "Export" / "ExportExcel.log";
        const std::string logText = fs::exists(log) ? testsupport::ReadFile(log) : "";
        if (c.built) {
            EXPECT_EQ(logText.find("grouping library"), std::string::npos) << logText;
            continue;
        }
        const std::regex entry(
            "The grouping library Quillon\\.IclsGroup \\(libquillon\\.so\\) cannot be created, so no designators "
            "can be grouped: ActiveX component can't create object: libquillon\\.so\\.1: cannot open shared object "
            "file: No such file or directory; .+ \\d\\d/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d\r\n");
        EXPECT_TRUE(std::regex_match(logText, entry)) << logText;
    }
    ResetRunState();
}

}  // namespace
}  // namespace sheetforge::test
