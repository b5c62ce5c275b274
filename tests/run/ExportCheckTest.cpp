// The check: a report and a status for the shipped examples, a misnamed
// configuration and a run that would fail, and nothing written anywhere
// (the log, the export folder and the user's data folder stay as they were).
#include "RunTestSupport.hpp"

#include "AppFolders.hpp"
#include "ExportCheck.hpp"
#include "RunState.hpp"

#include <algorithm>

namespace sheetforge::test {
namespace {

const fs::path kExamples = SHEETFORGE_EXAMPLES;

// The two fields that decide what is exported vary, the rest is fixed. The package id makes
// PKG-1001 the name of the workbook in the reports.
std::string SetupString(std::string_view space, std::string_view type) {
    return "<EXCEL><USER_NAME>jdoe</USER_NAME><PACKAGE_ID>PKG-1001</PACKAGE_ID><PROJECT_ID>PRJ-7</PROJECT_ID>"
           "<SPACE_TYPE>" +
           std::string(space) + "</SPACE_TYPE><OBJECT_TYPE>" + std::string(type) +
           "</OBJECT_TYPE><SETUP_NAME>Standard</SETUP_NAME></EXCEL>";
}

// Every file below a folder with its size and modification time.
std::vector<std::string> Listing(const fs::path& folder) {
    // A file rewritten with equal length still shows by its time. Folders are listed by path
    // alone, so a new empty one is noticed too.
    std::vector<std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        std::string line = entry.path().string();
        if (entry.is_regular_file())
            line += " " + std::to_string(entry.file_size()) + " " +
                    std::to_string(entry.last_write_time().time_since_epoch().count());
        entries.push_back(line);
    }
    // The iterator promises no order, so two listings of the same folder are comparable only when
    // sorted.
    std::sort(entries.begin(), entries.end());
    return entries;
}

// Looks within single lines: a text that runs over a line break is never found.
bool Has(const CheckReport& report, std::string_view text) {
    return std::any_of(report.lines.begin(), report.lines.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

// The whole report for failure messages, as a bare mismatch would not show what the check found.
std::string Text(const CheckReport& report) {
    std::string text;
    for (const std::string& line : report.lines) text += line + "\n";
    return text;
}

// Compares the temporary folder before and after each test, so a check that writes something fails
// even when its report is right.
class Check : public ::testing::Test {
protected:
    void SetUp() override {
        ResetRunState();
        m_appData = m_tmp.Path() / "appdata";
        fs::create_directories(m_appData / "Corvane" / "Addin Modules" / "Bundlery" / "Export");
        m_log = m_appData / "Corvane" / "Addin Modules" / "Bundlery" / "Export" / "ExportExcel.log";
        // The log exists beforehand, so an entry added by the check changes its size and shows in
        // the listing.
        WriteFile(m_log, "an entry of an earlier run\r\n");
        setenv("APPDATA", m_appData.c_str(), 1);
        // Must follow setenv, or a folder remembered from an earlier test could still be in use.
        UserDataRootCache().clear();
        m_exports = m_tmp.Path() / "exports";
        fs::create_directories(m_exports);
        for (const char* name : {"item-structure.xml", "doc-collection.xml", "folder-structure.xml", "config.xml"})
            fs::copy_file(kExamples / name, m_exports / name);
        // Taken last, after all that SetUp itself writes. A test that writes a file of its own has
        // to take the listing again before it runs the check, or TearDown reports that file.
        m_before = Listing(m_tmp.Path());
    }
    // Nothing was written: not the log, not a workbook, not a temporary file.
    void TearDown() override { EXPECT_EQ(Listing(m_tmp.Path()), m_before); }

    // With the default extension the report speaks of the legacy workbook, .xls.
    CheckReport Run(const fs::path& exportPath, const fs::path& config, std::string_view setup,
                    std::string_view extension = "") {
        return ExportCheck().Run(exportPath.string(), config.string(), setup, extension);
    }

    TempFolder m_tmp;
    fs::path m_appData, m_log, m_exports;
    std::vector<std::string> m_before;
};

TEST_F(Check, TheShippedExamplesAreClean) {
    const struct {
        const char* file;
        const char* space;
        const char* type;
    } examples[] = {{"item-structure.xml", "STRUCTURE", "Part"},
                    {"doc-collection.xml", "COLLECTION", "Document"},
                    {"folder-structure.xml", "STRUCTURE", "Folder"}};
    for (const auto& example : examples) {
        SCOPED_TRACE(example.file);
        const CheckReport report =
            Run(m_exports / example.file, m_exports / "config.xml", SetupString(example.space, example.type));
        EXPECT_EQ(report.status, CheckReport::kClean) << Text(report);
        // Stops here when the report is empty, because front() needs a line.
        ASSERT_FALSE(report.lines.empty());
        EXPECT_EQ(report.lines.front(),
                  "Check of " + (m_exports / example.file).string() + ": a run would succeed without warnings.");
        EXPECT_FALSE(Has(report, "Problems:")) << Text(report);
        EXPECT_TRUE(Has(
            report, "Workbook: " + (m_exports / "PKG-1001.xls").string() + " (folder writable), format legacy (.xls)"))
            << Text(report);
        EXPECT_TRUE(Has(report, "Sections: ")) << Text(report);
        EXPECT_FALSE(Has(report, "missing")) << Text(report);
        EXPECT_TRUE(Has(report, "Elements the configuration does not know: none")) << Text(report);
    }
}

TEST_F(Check, AMisnamedConfigurationIsNamedWithWarnings) {
    std::string data = ReadFile(m_exports / "item-structure.xml");
    // The space before Number keeps the replacement to that one attribute: FindNumber, for
    // example, stays as it is.
    data = ReplacedAll(ReplacedAll(data, "BomLine", "BOMLine"), " Number=", " PartNo=");
    WriteFile(m_exports / "misnamed.xml", data);
    m_before = Listing(m_tmp.Path());
    // The extension is given without its dot, and the report still has to name it as .xlsx.
    const CheckReport report =
        Run(m_exports / "misnamed.xml", m_exports / "config.xml", SetupString("STRUCTURE", "Part"), "xlsx");
    EXPECT_EQ(report.status, CheckReport::kWarnings) << Text(report);
    EXPECT_EQ(report.lines.at(0),
              "Check of " + (m_exports / "misnamed.xml").string() + ": a run would succeed with 3 warnings.");
    EXPECT_EQ(report.lines.at(1), "Problems:");
    // Problems are indented by two spaces below their heading, and the identifier comes first
    // among them. Only the beginning is compared.
    EXPECT_EQ(report.lines.at(2).rfind("  Warning: the attribute Number, configured as the identifier of Part", 0), 0u);
    EXPECT_TRUE(Has(report, "it has BOMLine, which the configuration does not name.")) << Text(report);
    EXPECT_TRUE(Has(report, "format Office Open XML (the extension .xlsx asks for it)")) << Text(report);
    // None of the 30 Part elements carries Number. The 29 unknown BOMLine elements below fit that
    // count: one top Part, and one more Part for each line.
    EXPECT_TRUE(Has(report, "  0 of 30  Part@Number (PROPERTY_LBL/ITEM_LBL/ITEM_CAP_LBL ORDER 1)  <- on none"));
    EXPECT_TRUE(Has(report, "  BOMLine: 29")) << Text(report);
}

TEST_F(Check, ARunThatWouldFailSaysWhy) {
    const struct {
        const char* name;
        std::string setup;
        const char* extension;
        const char* problem;
    } cases[] = {
        {"object type", SetupString("STRUCTURE", "Item"), "",
         "  The export settings (setup string) are not valid. "
         "OBJECT_TYPE is \"Item\"; expected one of the configured "
         "object names \"Part\", \"Document\" or \"Folder\"."},
        {"format", SetupString("STRUCTURE", "Part"), ".csv", "  The workbook format \".csv\" is not known"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CheckReport report =
            Run(m_exports / "item-structure.xml", m_exports / "config.xml", c.setup, c.extension);
        EXPECT_EQ(report.status, CheckReport::kWouldFail) << Text(report);
        EXPECT_EQ(report.lines.at(0),
                  "Check of " + (m_exports / "item-structure.xml").string() + ": a run would fail.");
        EXPECT_EQ(report.lines.at(1), "Problems:");
        // Compared from the start of the line, so the case for the format can give just the
        // beginning of its message.
        EXPECT_EQ(report.lines.at(2).rfind(c.problem, 0), 0u) << Text(report);
    }
}

TEST_F(Check, OrderProblemsAreWarnings) {
    std::string config = ReadFile(m_exports / "config.xml");
    // ACCESS moves from 2 to 1, where OWNER already is, and CREATED loses its 3. That makes one
    // duplicate and one entry without an order. Both edits need the exact text of the shipped
    // configuration.
    config = Replaced(config, "<ACCESS ORDER=\"2\" FIELD=\"Access\">", "<ACCESS ORDER=\"1\" FIELD=\"Access\">");
    config = Replaced(config, "<CREATED ORDER=\"3\" FIELD=\"Created\">", "<CREATED FIELD=\"Created\">");
    WriteFile(m_exports / "orders.xml", config);
    m_before = Listing(m_tmp.Path());
    // The export is one of parts, while the changed entries belong to the folder section: the
    // check goes through the orders of sections this export does not ask for.
    const CheckReport report =
        Run(m_exports / "item-structure.xml", m_exports / "orders.xml", SetupString("STRUCTURE", "Part"));
    EXPECT_EQ(report.status, CheckReport::kWarnings) << Text(report);
    EXPECT_TRUE(Has(report,
                    "  ORDER: the entry CREATED of PROPERTY_LBL/FOLDER_LBL/FOLDER_ATTR_LBL/ATTRIBUTE_LIST_LBL "
                    "has no ORDER; a run leaves it out."))
        << Text(report);
    EXPECT_TRUE(Has(report,
                    "  ORDER: 1 is given to 2 entries of PROPERTY_LBL/FOLDER_LBL/FOLDER_ATTR_LBL/"
                    "ATTRIBUTE_LIST_LBL (OWNER, ACCESS); a run shows only one of them."))
        << Text(report);
}

TEST_F(Check, MissingMessagesAreNamed) {
    // Cuts from the first opening tag to the second closing tag, which takes out both messages in
    // one go.
    WriteFile(m_exports / "short.xml",
              Without(ReadFile(m_exports / "config.xml"), "<MSG_ON_LINE>", "</MSG_AT_POSITION>"));
    m_before = Listing(m_tmp.Path());
    const CheckReport report =
        Run(m_exports / "item-structure.xml", m_exports / "short.xml", SetupString("STRUCTURE", "Part"));
    // Missing message texts are mentioned but do not count as warnings, since a run has built-in
    // texts to use. The order problems above do change the status.
    EXPECT_EQ(report.status, CheckReport::kClean) << Text(report);
    EXPECT_TRUE(Has(report, "  MESSAGES lacks MSG_ON_LINE, MSG_AT_POSITION; their built-in English texts stand in"))
        << Text(report);
}

TEST_F(Check, TheHostsWorkbookPathIsCheckedAsARunWould) {
    // Set after SetUp, which resets the run state. The folder is never created, and TearDown would
    // also notice if the check made it.
    ThisHost().outputFile = (m_tmp.Path() / "no-such-folder" / "book.xlsx").string();
    const CheckReport report =
        Run(m_exports / "item-structure.xml", m_exports / "config.xml", SetupString("STRUCTURE", "Part"), ".xlsx");
    // Cleared before the expectations, as the host's path holds for later runs on this thread and
    // would reach the next test.
    ThisHost().outputFile.clear();
    EXPECT_EQ(report.status, CheckReport::kWouldFail) << Text(report);
    EXPECT_TRUE(
        Has(report, "The folder " + (m_tmp.Path() / "no-such-folder").string() + " of the workbook is not writable."))
        << Text(report);
}

}  // namespace
}  // namespace sheetforge::test
