// The run sequence: every rejection as the exact log entry it writes, the
// setup-string decision, the caption and label tables, the workbook path,
// the reset at the end of a run, and runs in a row and side by side.
#include "RunTestSupport.hpp"

#include "RunController.hpp"
#include "AppFolders.hpp"
#include "KeptText.hpp"
#include "RunState.hpp"
#include "RuntimeError.hpp"
#include "SetupStringReader.hpp"
#include "SheetWriter.hpp"
#include "Trap.hpp"
#include "WorkbookReader.hpp"
#include "WorkbookTarget.hpp"
#include "sheetforge.hpp"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <regex>
#include <thread>

namespace sheetforge::test {
namespace {

// Read once while the program starts. The tests change copies of this text and write them to their
// own folder, so the fixture file itself stays as it is. The constants below that are built at
// start-up rely on being defined in this order.
const std::string kBaseConfig = ReadFile(fs::path(TEST_FIXTURES) / "config.xml");

// Builds a setup string around the three values the tests vary. The values go in without escaping,
// so a text with & or < would change the XML itself. The package text becomes the second caption
// value and with it the workbook name.
std::string SetupString(std::string_view spaceText, std::string_view typeText, std::string_view packageText = "PK1") {
    return "<EXCEL><USER_NAME>jdoe</USER_NAME><PACKAGE_ID>" + std::string(packageText) +
           "</PACKAGE_ID><PROJECT_ID>PR7</PROJECT_ID><SPACE_TYPE>" + std::string(spaceText) +
           "</SPACE_TYPE><OBJECT_TYPE>" + std::string(typeText) +
           "</OBJECT_TYPE><SETUP_NAME>Std</SETUP_NAME><EXPORTED_LINKS><PARTLIST/></EXPORTED_LINKS></EXCEL>";
}

// An export folder below APPDATA in a temporary folder, a configuration and
// an export data file beside it.
class RunFixture : public ::testing::Test {
protected:
    // The run state is cleared first because tests share a thread and an earlier one may have left
    // entries in it. The cached user data root has to be cleared after APPDATA is set, or the log
    // path could still be built from the folder of an earlier test.
    void SetUp() override {
        ResetRunState();
        m_exportDir = m_tmp.Path() / "appdata" / "Corvane" / "Addin Modules" / "Bundlery" / "Export";
        fs::create_directories(m_exportDir);
        setenv("APPDATA", (m_tmp.Path() / "appdata").c_str(), 1);
        UserDataRootCache().clear();
        m_log = m_exportDir / "ExportExcel.log";
        m_config = m_tmp.Path() / "config.xml";
        WriteFile(m_config, kBaseConfig);
        m_data = m_tmp.Path() / "data.xml";
        WriteFile(m_data, "<Root_Element/>");
    }

    // Takes the public way in, with a new object for each call. What carries over between two
    // calls on one thread can therefore only come from the thread's run state or from files, which
    // several tests below depend on.
    bool RunExport(const std::string& dataText, const std::string& configText, const std::string& setupText,
             const std::string& extension = "") {
        return iclsExportExcel().ParseMain(dataText, configText, setupText, extension);
    }

    // The log with the temporary folder written as {tmp}.
    std::vector<std::string> Log() {
        // A log that does not exist counts as no entries, so a run that logs nothing compares
        // equal to an empty list.
        std::vector<std::string> lines = fs::exists(m_log) ? LogLines(m_log) : std::vector<std::string>{};
        // The name of the temporary folder differs from run to run; with the placeholder the
        // expected entries can be fixed texts.
        for (std::string& line : lines) line = ReplacedAll(line, m_tmp.Str(), "{tmp}");
        return lines;
    }

    TempFolder m_tmp;
    fs::path m_exportDir, m_log, m_config, m_data;
};

// One rejected run: how the configuration is changed, which paths and setup string are passed, and
// the complete log expected. The paths hold placeholders because the table is built at program
// start, when no temporary folder exists yet.
struct RejectionCase {
    const char* name;
    // Gets the base configuration by value and returns the text to write, so one case cannot
    // affect the next.
    std::function<std::string(std::string)> config;  // the fixture configuration, changed
    const char* configPath;                            // {cfg}, {tmp}/..., or ""
    const char* dataPath;                              // {data}, {tmp}/..., or ""
    std::string setup;
    std::vector<std::string> expected;
};

// For cases whose configuration stays valid and whose fault lies in a path or in the setup string.
std::string Same(std::string text) { return text; }

// A setup string that passes, for cases that are to fail elsewhere. It is defined ahead of
// kRejections, which copies it during start-up.
const std::string kOk = SetupString("STRUCTURE", "Part");
// The catalogue text, then the detail sentence that names the cause.
std::string SetupError(std::string_view detail) {
    return "Setup string is not valid. " + std::string(detail) + " <DT>";
}
std::string Incomplete(std::string_view detail) {
    return "Configuration lacks a section. " + std::string(detail) + " <DT>";
}
// A section that is absent and one that is empty give the same sentence, so the cases need only
// the path of the section.
std::string NoSection(std::string_view path) {
    return Incomplete("The configuration has no section " + std::string(path) +
                      ", or it is empty; expected the section with its entries.");
}
// Shared by the cases for an unknown and for a missing object type. The three names are those of
// the fixture configuration; a change there has to be repeated here.
const char* const kObjectNames = "expected one of the configured object names \"Part\", \"Document\" or \"Folder\".";
const char* const kNoCaptions =
    "The configuration section EXL_CAPTION_LBL has no caption entry (none with an ORDER above 0); expected at least "
    "one.";

// One row per case (the formatter would give each field a line of its own).
// clang-format off
const RejectionCase kRejections[] = {
    {"ConfigNameEmpty", Same, "", "{data}", kOk, {"INI FILE NAME IS EMPTY <DT>"}},
    {"ConfigMissing", Same, "{tmp}/none.xml", "{data}", kOk,
     {"INI FILE {tmp}/none.xml WAS NOT FOUND The folder {tmp} holds no file of that name. <DT>"}},
    {"ConfigIsADirectory", Same, "{tmp}", "{data}", kOk,
     {"INI FILE {tmp} is a folder, not a file; expected the configuration file. <DT>"}},
    {"ExportNameEmpty", Same, "{cfg}", "", kOk, {"Export file name is empty. <DT>"}},
    {"ExportMissing", Same, "{cfg}", "{tmp}/missing.xml", kOk,
     {"File {tmp}/missing.xml was not found The folder {tmp} holds no file of that name. <DT>"}},
    {"ExportIsADirectory", Same, "{cfg}", "{tmp}/appdata", kOk,
     {"File {tmp}/appdata is a folder, not a file; expected the export data file. <DT>"}},
    {"SetupUnparsable", Same, "{cfg}", "{data}", "<EXCEL><SPACE_TYPE>A&B</SPACE_TYPE></EXCEL>",
     {SetupError(std::string("The setup string has no OBJECT_TYPE; ") + kObjectNames)}},
    {"SetupEmpty", Same, "{cfg}", "{data}", "",
     {SetupError("The setup string is not well-formed XML: No document element found at line 1, column 1; expected " "<EXCEL> with one element per field.")}},
    {"SpaceTypeLowerCase", Same, "{cfg}", "{data}", SetupString("structure", "Part"),
     {SetupError("SPACE_TYPE is \"structure\"; expected STRUCTURE or COLLECTION. It differs from \"STRUCTURE\" only " "in letter case; the names are compared exactly.")}},
    {"SpaceTypeUnknown", Same, "{cfg}", "{data}", SetupString("TREE", "Part"),
     {SetupError("SPACE_TYPE is \"TREE\"; expected STRUCTURE or COLLECTION.")}},
    {"SpaceTypeEmpty", Same, "{cfg}", "{data}", SetupString("", "Part"),
     {SetupError("SPACE_TYPE is empty; expected STRUCTURE or COLLECTION.")}},
    {"SpaceTypeMissing", Same, "{cfg}", "{data}", "<EXCEL><OBJECT_TYPE>Part</OBJECT_TYPE></EXCEL>",
     {SetupError("The setup string has no SPACE_TYPE; expected STRUCTURE or COLLECTION.")}},
    {"ObjectTypeUnknown", Same, "{cfg}", "{data}", SetupString("STRUCTURE", "Widget"),
     {SetupError(std::string("OBJECT_TYPE is \"Widget\"; ") + kObjectNames)}},
    {"ObjectTypeWrongCase", Same, "{cfg}", "{data}", SetupString("STRUCTURE", "part"),
     {SetupError(std::string("OBJECT_TYPE is \"part\"; ") + kObjectNames + " It differs from \"Part\" only in letter case; the names are compared exactly.")}},
    {"ObjectTypeMissing", Same, "{cfg}", "{data}", "<EXCEL><SPACE_TYPE>STRUCTURE</SPACE_TYPE></EXCEL>",
     {SetupError(std::string("The setup string has no OBJECT_TYPE; ") + kObjectNames)}},
    {"NoCaptionEntries", [](std::string t) { return Without(t, "<EXL_CAPTION_LBL>", "</EXL_CAPTION_LBL>"); }, "{cfg}",
     "{data}", kOk, {SetupError(kNoCaptions)}},
    {"CaptionEntriesWithoutOrder",
     [](std::string t) { return ReplacedAll(ReplacedAll(ReplacedAll(t, "<USER_NAME ORDER=\"1\">", "<USER_NAME>"), "<PACKAGE_ID ORDER=\"2\">", "<PACKAGE_ID ORDER=\"0\">"), "<PROJECT_ID ORDER=\"3\">", "<PROJECT_ID>"); },
     "{cfg}", "{data}", kOk, {SetupError(kNoCaptions)}},
    {"NoCustomObjects", [](std::string t) { return Without(t, "<CUSTOM_OBJECTS>", "</CUSTOM_OBJECTS>"); }, "{cfg}",
     "{data}", kOk,
     {SetupError("OBJECT_TYPE is \"Part\"; the configuration names no object types (CUSTOM_OBJECTS/ITEM, DOC " "and FOLDER are missing or empty).")}},
    {"NoMessages", [](std::string t) { return Without(t, "<MESSAGES>", "</MESSAGES>"); }, "{cfg}", "{tmp}/missing.xml",
     kOk,
     {"Resources was not initialized The configuration has no MESSAGES section: the built-in English texts stand in " "for the log messages, and without it the names of CUSTOM_OBJECTS and CUSTOM_FIELDS are not read either. <DT>", "File {tmp}/missing.xml was not found The folder {tmp} holds no file of that name. <DT>"}},
    {"ItemCaptionNodeMissing", [](std::string t) { return Without(t, "<ITEM_CAP_LBL>", "</ITEM_CAP_LBL>"); }, "{cfg}",
     "{data}", kOk, {NoSection("PROPERTY_LBL/ITEM_LBL/ITEM_CAP_LBL")}},
    {"FolderCaptionNodeMissingInItemRun",
     [](std::string t) { return Without(t, "<FOLDER_CAP_LBL>", "</FOLDER_CAP_LBL>"); }, "{cfg}", "{data}", kOk,
     {NoSection("PROPERTY_LBL/FOLDER_LBL/FOLDER_CAP_LBL")}},
    {"FolderAttributesEmptyInItemRun",
     [](std::string t) { return Replaced(t, "<OWNER ORDER=\"1\" FIELD=\"Owner\">Owner</OWNER></ATTRIBUTE_LIST_LBL></FOLDER_ATTR_LBL>", "<OWNER ORDER=\"0\" FIELD=\"Owner\">Owner</OWNER></ATTRIBUTE_LIST_LBL></FOLDER_ATTR_LBL>"); },
     "{cfg}", "{data}", kOk,
     {Incomplete("The section PROPERTY_LBL/FOLDER_LBL/FOLDER_ATTR_LBL/ATTRIBUTE_LIST_LBL has no entry with an " "ORDER above 0; expected at least one entry.")}},
    {"DatasetAttributesMissing", [](std::string t) { return Without(t, "<FILE_ATTR_LBL>", "</FILE_ATTR_LBL>"); },
     "{cfg}", "{data}", SetupString("COLLECTION", "Document"),
     {NoSection("PROPERTY_LBL/DOCUMENT_LBL/FILE_ATTR_LBL/ATTRIBUTE_LIST_LBL")}},
    {"MainItemNodeMissing", [](std::string t) { return Without(t, "<ITEM><NUMBER ORDER=\"3\"", "</ITEM>"); }, "{cfg}",
     "{data}", kOk, {NoSection("MAIN_LBL/ITEM")}},
    {"MainDocNodeMissing", [](std::string t) { return Without(t, "<DOC><TYPE", "</DOC>"); }, "{cfg}", "{data}",
     SetupString("STRUCTURE", "Document"), {NoSection("MAIN_LBL/DOC")}},
    {"MainFolderNodeMissing", [](std::string t) { return Without(t, "<FOLDER><OWNER", "</FOLDER>"); }, "{cfg}",
     "{data}", SetupString("COLLECTION", "Folder"), {NoSection("MAIN_LBL/FOLDER")}},
    {"AlternateListMissing", [](std::string t) { return Without(t, "<ALTERNATE_LIST_LBL>", "</ALTERNATE_LIST_LBL>"); },
     "{cfg}", "{data}", kOk, {NoSection("PROPERTY_LBL/PART_LIST_LBL/ALTERNATE_LIST_LBL")}},
    {"VendorCaptionMissing", [](std::string t) { return Without(t, "<VND_CAP_LBL>", "</VND_CAP_LBL>"); }, "{cfg}",
     "{data}", kOk, {NoSection("PROPERTY_LBL/VND_LBL/VND_CAP_LBL")}},
    {"ManufacturerAttributesMissing", [](std::string t) { return Without(t, "<MNF_ATTR_LBL>", "</MNF_ATTR_LBL>"); },
     "{cfg}", "{data}", kOk, {NoSection("PROPERTY_LBL/MNF_LBL/MNF_ATTR_LBL/ATTRIBUTE_LIST_LBL")}},
    {"AttributeEntryWithoutField",
     [](std::string t) { return Replaced(t, "<UOM ORDER=\"1\" FIELD=\"UOM\">", "<UOM ORDER=\"1\">"); }, "{cfg}",
     "{data}", kOk,
     {"Run error: Object required: entry UOM has no FIELD attribute 424 <DT> in " "Sheetforge:clsExportExcel[FillAttrLabelArray]", Incomplete("The section PROPERTY_LBL/ITEM_LBL/ITEM_ATTR_LBL/ATTRIBUTE_LIST_LBL could not be read: Object " "required: entry UOM has no FIELD attribute.")}},
};
// clang-format on

void PrintTo(const RejectionCase& c, std::ostream* os) { *os << c.name; }

// Joins the folders and helpers of RunFixture with the parameter, so SetUp gives every case its
// own temporary folder and an empty log.
class Rejection : public RunFixture, public ::testing::WithParamInterface<RejectionCase> {};

// Every case runs the controller directly instead of going through RunExport, because the checks
// after the run look into the controller itself. A rejected run must return false, let go of its
// configuration and tables, and leave exactly the expected entries.
TEST_P(Rejection, LogsItsEntryAndReturnsFalse) {
    const RejectionCase& c = GetParam();
    WriteFile(m_config, c.config(kBaseConfig));
    // Puts the real paths in place of the placeholders. An empty text stays empty, which is how
    // the cases for an empty file name reach the controller. The setup string is passed as it
    // stands, without this step.
    auto path = [&](std::string text) {
        text = ReplacedAll(text, "{cfg}", m_config.string());
        text = ReplacedAll(text, "{data}", m_data.string());
        return ReplacedAll(text, "{tmp}", m_tmp.Str());
    };
    RunController controller;
    EXPECT_FALSE(controller.Run(path(c.dataPath), path(c.configPath), c.setup, ""));
    // The run leaves no configuration reader and no tables behind.
    EXPECT_FALSE(controller.HasConfiguration());
    EXPECT_TRUE(controller.Setup().captions.captionRows.IsEmpty());
    EXPECT_TRUE(controller.Setup().labels.itemAttributes.IsEmpty());
    EXPECT_TRUE(controller.Setup().captions.additionalFields.IsEmpty());
    // The whole list is compared, so an extra entry or another order fails too. NoMessages relies
    // on this: it expects the note about the missing section first and the missing export file
    // second.
    EXPECT_EQ(Log(), c.expected);
}

// The case names become part of the test names, so they have to be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(RunSequence, Rejection, ::testing::ValuesIn(kRejections),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RunFixture, UnparsableConfigurationLogsTheReadersTextAsARawLine) {
    // MESSAGES is still open when CFG is closed. The faulty end tag stands on the third line,
    // which is the line number the entry must give.
    WriteFile(m_config, "<CFG><MESSAGES>\n<MSG_FILE>x</MSG_FILE>\n</CFG>");
    EXPECT_FALSE(RunExport(m_data.string(), m_config.string(), kOk));
    std::vector<std::string> lines = Log();
    ASSERT_EQ(lines.size(), 1u);
    // The wording of the parser is left open, but the position is not: \1 repeats the number
    // captured after "At Position:", so both halves of the entry must name the same column. The
    // whole line has to match, not just a part of it.
    EXPECT_TRUE(std::regex_match(
        lines[0],
        std::regex(R"(<DT> IniDoc Load Parse error: .+ On Line: 3 At Position: (\d+) )"
                   R"(The configuration file \{tmp\}/config.xml is not well-formed XML at line 3, column \1\.)")))
        << lines[0];
}

TEST_F(RunFixture, UnreadableConfigurationIsReportedNotFatal) {
    // The file still exists and is a regular file, so the check of the path passes and the run
    // fails only when it tries to read.
    fs::permissions(m_config, fs::perms::none);
    if (geteuid() != 0) {
        EXPECT_FALSE(RunExport(m_data.string(), m_config.string(), kOk));
    } else {
        // Permissions do not bind the superuser: the run goes to a process
        // of an ordinary user, which may write the log but not read the file.
        for (fs::path dir = m_exportDir; dir != m_tmp.Path().parent_path(); dir = dir.parent_path())
            fs::permissions(dir, fs::perms::all);
        // The child is a copy of this process, so the fixture's paths and run state are there
        // already. It tells its result through the exit status alone, since a failed check inside
        // it would not be counted by the parent.
        pid_t pid = fork();
        if (pid == 0) {
            // The group has to change before the user: once the process has given up the superuser
            // it may no longer change its group. Status 3 stands for a failed change, 1 for a run
            // that was accepted and 0 for the expected rejection. _exit ends the child without the
            // parent's exit handlers and buffered output running a second time.
            if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
            _exit(RunExport(m_data.string(), m_config.string(), kOk) ? 1 : 0);
        }
        int status = -1;
        waitpid(pid, &status, 0);
        // A child ended by a signal has no exit status to read, so this is checked before the
        // value.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    std::vector<std::string> lines = Log();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("IniDoc Load Parse error"), std::string::npos) << lines[0];
}

TEST_F(RunFixture, AdditionalTagWithoutFieldIsLoggedButTheLabelsStand) {
    WriteFile(m_config, Replaced(kBaseConfig, "<PHASE ORDER=\"1\" FIELD=\"Lifecycle\"", "<PHASE ORDER=\"1\""));
    // The steps are called one by one here, without BeginRun, so the test sets the log path
    // itself.
    ThisRun().context.logFile = m_log.string();
    RunController controller;
    ASSERT_TRUE(controller.LoadConfiguration(m_config.string()));
    // The catalogue comes before the setup string: with it the names of CUSTOM_OBJECTS are read,
    // and ReadSetupString compares OBJECT_TYPE with them.
    controller.LoadMessages();
    ASSERT_TRUE(controller.ReadSetupString(kOk));
    // The faulty entry costs only the table of additional fields. The same fault in an attribute
    // list, as in the case AttributeEntryWithoutField, ends the run.
    EXPECT_TRUE(controller.ReadLabelTables());
    EXPECT_TRUE(controller.Setup().captions.additionalFields.IsEmpty());
    EXPECT_EQ(Log(), (std::vector<std::string>{
        "Run error: Object required: entry PHASE has no FIELD attribute 424 <DT> in "
        "Sheetforge:clsExportExcel[GetAdditionalTags]"}));
}

// The tables of one run, read on the run's thread before the reset.
class Tables : public RunFixture {
protected:
    // Loads the configuration and the message catalogue, as a run does first.
    RunController& Prepared(const std::string& configText) {
        // May be called several times in one test, as the caption test does; each call loads the
        // new text into the same controller. The reference returned is to the member, so it stays
        // valid as long as the fixture.
        WriteFile(m_config, configText);
        ThisRun().context.logFile = m_log.string();
        EXPECT_TRUE(m_export.LoadConfiguration(m_config.string()));
        m_export.LoadMessages();
        return m_export;
    }

    RunController m_export;
};

// Marks for "not touched": the decision test puts them in beforehand and expects them back
// wherever the reader must not assign. With a real kind as the starting value, an assignment of
// that same kind would go unnoticed.
constexpr auto kUnchangedKind = static_cast<ObjectKind>(9);
constexpr auto kUnchangedSpace = static_cast<SpaceType>(9);

// The first two texts go into the setup string, the next two replace the configured names it is
// compared with. The folder name is not varied and comes from the fixture configuration.
struct DecisionCase {
    const char* space;
    const char* type;
    const char* custItem;
    const char* custDoc;
    bool result;
    ObjectKind kind;   // after the decision; kUnchangedKind = left as it was
    SpaceType space_;  // after the decision; kUnchangedSpace = left as it was
};

// The rows also fix the order of the checks. For "structure" with Part the kind is already Item
// when the space type is refused, while for an empty space type with Part the kind is still
// untouched. An implementation that checks in another order fails here although it returns the
// same false.
TEST_F(Tables, SetupStringDecidesKindAndSpaceType) {
    const DecisionCase cases[] = {
        {"STRUCTURE", "Part", "Part", "Document", true, ObjectKind::Item, SpaceType::Structure},
        {"COLLECTION", "Document", "Part", "Document", true, ObjectKind::Document, SpaceType::Collection},
        {"STRUCTURE", "Folder", "Part", "Document", true, ObjectKind::Folder, SpaceType::Structure},
        {"STRUCTURE", "Same", "Same", "Same", true, ObjectKind::Item, SpaceType::Structure},  // item wins
        {"structure", "Part", "Part", "Document", false, ObjectKind::Item, kUnchangedSpace},  // kind is already set
        {"Structure", "Document", "Part", "Document", false, ObjectKind::Document, kUnchangedSpace},
        {"STRUCTURE", "part", "Part", "Document", false, kUnchangedKind, kUnchangedSpace},
        {"STRUCTURE", "Widget", "Part", "Document", false, kUnchangedKind, kUnchangedSpace},
        {"", "Part", "Part", "Document", false, kUnchangedKind, kUnchangedSpace},
        {"STRUCTURE", "", "", "", false, kUnchangedKind, kUnchangedSpace},  // empty names never match
    };
    // The reader works on the controller's configuration, so the controller has to be prepared
    // first and must keep that configuration for the whole loop.
    RunController& controller = Prepared(kBaseConfig);
    SetupStringReader reader(controller.Configuration());
    for (const DecisionCase& c : cases) {
        SCOPED_TRACE(std::string(c.space) + " / " + c.type);
        // A fresh setup for every row; otherwise the kind decided by one row would show up in the
        // next, where it is expected to stay unchanged.
        RunSetup setup;
        // Copies the configured names first, so that "Folder" is known, and then puts the row's
        // item and document names over them.
        setup.names = controller.Setup().names;
        setup.names.item = c.custItem;
        setup.names.document = c.custDoc;
        setup.objectKind = kUnchangedKind;
        setup.spaceType = kUnchangedSpace;
        EXPECT_EQ(reader.Read(SetupString(c.space, c.type), setup), c.result);
        EXPECT_EQ(setup.objectKind, c.kind);
        EXPECT_EQ(setup.spaceType, c.space_);
    }
}

// Takes the caption section out of the base configuration and puts one with the given entries in
// front of MAIN_LBL. The rest stays valid, so a difference in the result comes from the entries.
std::string CaptionConfig(std::string_view entries) {
    return Replaced(Without(kBaseConfig, "<EXL_CAPTION_LBL>", "</EXL_CAPTION_LBL>"), "<MAIN_LBL>",
                    "<EXL_CAPTION_LBL>" + std::string(entries) + "</EXL_CAPTION_LBL><MAIN_LBL>");
}

std::vector<std::vector<std::string>> Rows(const StringTable& table, int columns) {
    std::vector<std::vector<std::string>> rows;
    // UBound is the last index, not the count, hence the <=: a table with UBound 2 gives three
    // rows. The index is signed so that a bound below zero gives no rows.
    for (long i = 0; i <= table.UBound(); ++i) {
        rows.emplace_back();
        for (int c = 0; c < columns; ++c) rows.back().push_back(table.At(i, c));
    }
    return rows;
}

// The first case lists its entries in the order 3, 1, 0, none, 2 and expects By, Package, Project:
// sorted by ORDER, with X (0) and Y (no ORDER) left out. With exactly four entries and the text
// Exported, the second case shows the export time in row four; the third has a fifth entry and the
// text Setup, and shows the value Std there.
TEST_F(Tables, CaptionsFollowOrderAndTheFourthShowsTheExportTime) {
    struct Case {
        const char* entries;
        std::vector<std::vector<std::string>> rows;  // "{date}" for the export time
    };
    const Case cases[] = {
        {R"(<PROJECT_ID ORDER="3">Project</PROJECT_ID><USER_NAME ORDER="1">By</USER_NAME><X ORDER="0">-</X>)"
         R"(<Y>-</Y><PACKAGE_ID ORDER="2">Package</PACKAGE_ID>)",
         {{"By", "jdoe"}, {"Package", "PK1"}, {"Project", "PR7"}}},
        {R"(<USER_NAME ORDER="1">By</USER_NAME><PACKAGE_ID ORDER="2">Package</PACKAGE_ID>)"
         R"(<PROJECT_ID ORDER="3">Project</PROJECT_ID><SETUP_NAME ORDER="4">Exported</SETUP_NAME>)",
         {{"By", "jdoe"}, {"Package", "PK1"}, {"Project", "PR7"}, {"Exported", "{date}"}}},
        {R"(<USER_NAME ORDER="1">By</USER_NAME><PACKAGE_ID ORDER="2">Package</PACKAGE_ID>)"
         R"(<PROJECT_ID ORDER="3">Project</PROJECT_ID><SETUP_NAME ORDER="4">Setup</SETUP_NAME>)"
         R"(<NOT_IN_SETUP ORDER="5">Absent</NOT_IN_SETUP>)",
         {{"By", "jdoe"}, {"Package", "PK1"}, {"Project", "PR7"}, {"Setup", "Std"}, {"Absent", ""}}},
        {R"(<PACKAGE_ID ORDER="1">Package</PACKAGE_ID>)", {{"Package", "PK1"}}},
    };
    // Describes the shape of the time, such as 01/02/2024 10:20:30, because its value changes with
    // each run.
    const std::regex captionDate(R"(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d)");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entries);
        RunController& controller = Prepared(CaptionConfig(c.entries));
        ASSERT_TRUE(controller.ReadSetupString(SetupString("STRUCTURE", "Part")));
        std::vector<std::vector<std::string>> rows = Rows(controller.Setup().captions.captionRows, 2);
        // Only a value that is a date and time from end to end is replaced. A row that should show
        // the setup's own text and showed the time instead would turn into {date} and fail.
        for (auto& row : rows)
            if (std::regex_match(row[1], captionDate)) row[1] = "{date}";
        EXPECT_EQ(rows, c.rows);
    }
}

TEST_F(Tables, LabelTablesAndFieldNamesOfAnItemRun) {
    RunController& controller = Prepared(kBaseConfig);
    // The setup string has to be read before the label tables, the order in which the other tests
    // and the run itself take these steps.
    ASSERT_TRUE(controller.ReadSetupString(SetupString("STRUCTURE", "Part")));
    ASSERT_TRUE(controller.ReadLabelTables());
    const RunSetup& setup = controller.Setup();
    // Each row holds the text shown and then the name of the field it is filled from. The table of
    // additional fields has a third column with the object the entry belongs to, here ITEM.
    EXPECT_EQ(Rows(setup.labels.itemAttributes, 2), (std::vector<std::vector<std::string>>{{"Unit", "UOM"}}));
    EXPECT_EQ(Rows(setup.labels.vendorAttributes, 2), (std::vector<std::vector<std::string>>{{"Code", "Code"}}));
    EXPECT_EQ(Rows(setup.captions.additionalFields, 3), (std::vector<std::vector<std::string>>{{"Lifecycle", "Phase", "ITEM"}}));
    // Fewer than three ordered caption entries leave the rest "".
    EXPECT_EQ(setup.fields.itemCaptionField1, "Number");
    EXPECT_EQ(setup.fields.itemCaptionField2, "Revision");
    EXPECT_EQ(setup.fields.itemCaptionField3, "");
    EXPECT_EQ(setup.fields.itemMainField5, "Quantity");
    EXPECT_EQ(setup.fields.itemMainField3, "FindNumber");
    EXPECT_EQ(setup.fields.alternateListField1, "Number");
}

// The section is optional: without it the table is empty, the step succeeds and not even a log
// file is made. An entry that is present but lacks its FIELD is logged, as an earlier test shows.
TEST_F(Tables, MissingAdditionalTagsLeaveTheTableEmpty) {
    RunController& controller = Prepared(Without(kBaseConfig, "<MAIN_ADD_LBL>", "</MAIN_ADD_LBL>"));
    ASSERT_TRUE(controller.ReadSetupString(SetupString("COLLECTION", "Part")));
    EXPECT_TRUE(controller.ReadLabelTables());
    EXPECT_TRUE(controller.Setup().captions.additionalFields.IsEmpty());
    EXPECT_FALSE(fs::exists(m_log));
}

// The folder comes from the export file, the name from the caption and, if that is empty, from the
// export file without its last extension. So "/e/data.tar.xml" gives "/e/data.tar.xls", and the
// dot in the folder "/e/v1.2" is left alone.
TEST(WorkbookPath, StaysInTheExportFilesFolder) {
    struct Case {
        const char* data;
        const char* ext;
        const char* caption;
        const char* path;
    };
    // Separators turn into underscores one for one, so "../../etc/x" becomes the single name
    // ".._.._etc_x" and stays in /e. The names "." and ".." would mean folders and are replaced as
    // well; "..." is an ordinary name and remains. In the case with control characters the line
    // feed gives one underscore and the five characters after the 1 give five.
    const Case cases[] = {
        {"/e/run1/data.xml", ".xls", "PK-0042", "/e/run1/PK-0042.xls"},
        {"/e/run1/data.xml", ".xls", "", "/e/run1/data.xls"},
        {"/e/run1/data.xml", ".xlsx", "", "/e/run1/data.xlsx"},
        {"data.xml", ".xls", "PK1", "PK1.xls"},  // the current folder
        {"data.xml", ".xls", "", "data.xls"},
        {"/data.xml", ".xls", "PK1", "/PK1.xls"},
        {"/e/v1.2/data", ".xls", "", "/e/v1.2/data.xls"},  // a dot in a folder name stays
        {"/e/data.tar.xml", ".xls", "", "/e/data.tar.xls"},
        {"/e/data.xml", ".xls", "../../etc/x", "/e/.._.._etc_x.xls"},
        {"/e/data.xml", ".xls", "a\\b", "/e/a_b.xls"},
        {"/e/data.xml", ".xls", ".", "/e/_.xls"},
        {"/e/data.xml", ".xls", "..", "/e/__.xls"},
        {"/e/data.xml", ".xls", "...", "/e/....xls"},
        // Control characters never break the path into lines.
        {"/e/data.xml", ".xls", "PK\n1\r\t\x01\x1f\x7f~", "/e/PK_1_____~.xls"},
        {"/e/data.xml", ".xls", "\x1b[31mred", "/e/_[31mred.xls"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.data) + " | " + c.caption);
        EXPECT_EQ(WorkbookPath(c.data, c.ext, c.caption), c.path);
    }
    // The length is given because a plain C string would end at the zero byte: the name would be
    // "a" and the test would say nothing about the byte itself.
    EXPECT_EQ(WorkbookPath("/e/d.xml", ".xls", std::string_view("a\0b", 3)), "/e/a_b.xls");
}

// Three runs on one thread: the first in the first folder, the second and third in another. Each
// has to use the log path, texts and tables of its own configuration, although the thread's run
// state passes from one to the next.
TEST_F(RunFixture, TwoRunsInARowUseTheirOwnLogMessagesAndTables) {
    const fs::path otherAppData = m_tmp.Path() / "other";
    const fs::path otherExport = otherAppData / "Corvane" / "Addin Modules" / "Bundlery" / "Export";
    fs::create_directories(otherExport);
    const fs::path german = m_tmp.Path() / "german.xml";
    // Without PROPERTY_LBL the second run gets as far as the kind and the captions and then fails
    // at the labels, so there is something begun that has to be reset.
    std::string germanText = Without(kBaseConfig, "<PROPERTY_LBL>", "</PROPERTY_LBL>");
    // The changed texts are what tells the runs apart: an entry with "Datei" in the third run
    // would show that it had kept the second run's catalogue.
    germanText = Replaced(germanText, "Configuration lacks a section.", "Abschnitt fehlt.");
    germanText = Replaced(germanText, "<MSG_FILE>File ", "<MSG_FILE>Datei ");
    germanText = Replaced(germanText, " was not found<", " nicht gefunden<");
    WriteFile(german, germanText);
    EXPECT_FALSE(RunExport((m_tmp.Path() / "gone.xml").string(), m_config.string(), kOk));
    // The log path is still in the thread's run state after the run has ended, so the second run
    // really starts with an old value.
    EXPECT_EQ(ThisRun().context.logFile, m_log.string());

    // The second run fixes its log path anew.
    setenv("APPDATA", otherAppData.c_str(), 1);
    // The folder is cached, so changing APPDATA alone would not be enough; the cache has to be
    // emptied before the run starts.
    UserDataRootCache().clear();
    // Its steps, as Run takes them: the kind is decided, the tables begun
    // for the incomplete configuration are reset.
    RunController secondRun;
    secondRun.BeginRun();
    // Configure does the part of a run up to the label tables. It is called here instead of
    // ParseMain because the kind and the space type have to be read before ReleaseRun.
    EXPECT_FALSE(secondRun.Configure(m_data.string(), german.string(), SetupString("COLLECTION", "Document")));
    EXPECT_EQ(ThisRun().context.logFile, (otherExport / "ExportExcel.log").string());
    // Kind and space type stay after the failure, while the caption rows, read before the labels
    // failed, are gone again.
    EXPECT_EQ(secondRun.Setup().objectKind, ObjectKind::Document);
    EXPECT_EQ(secondRun.Setup().spaceType, SpaceType::Collection);
    EXPECT_TRUE(secondRun.Setup().captions.captionRows.IsEmpty());
    secondRun.ReleaseRun();

    // A configuration without MESSAGES gets the built-in texts, never the
    // earlier run's.
    WriteFile(german, Without(kBaseConfig, "<MESSAGES>", "</MESSAGES>"));
    EXPECT_FALSE(RunExport((m_tmp.Path() / "gone.xml").string(), german.string(), kOk));
    const std::string gone = "{tmp}/gone.xml was not found The folder {tmp} holds no file of that name. <DT>";
    // The first log still holds the one entry of the first run, so neither later run wrote to the
    // old path.
    EXPECT_EQ(Log(), (std::vector<std::string>{"File " + gone}));
    // Log() reads only the fixture's own file; the second log is read here and gets its
    // placeholder by hand.
    std::vector<std::string> second = LogLines(otherExport / "ExportExcel.log");
    for (std::string& line : second) line = ReplacedAll(line, m_tmp.Str(), "{tmp}");
    EXPECT_EQ(second,
              (std::vector<std::string>{
                  "Abschnitt fehlt. The configuration has no section PROPERTY_LBL/ITEM_LBL/ITEM_CAP_LBL, or it is "
                  "empty; expected the section with its entries. <DT>",
                  "Resources was not initialized The configuration has no MESSAGES section: the built-in English texts "
                  "stand in for the log messages, and without it the names of CUSTOM_OBJECTS and CUSTOM_FIELDS are "
                  "not read either. <DT>",
                  "File " + gone}));
}

// Two threads run at the same time with different kinds, texts and files, and share the log file
// and APPDATA. The side's name is part of each message text, so an entry that mixed the state of
// both would carry the wrong letter or the wrong path.
TEST_F(RunFixture, RunsOnTwoThreadsNeverSeeEachOthersState) {
    struct Side {
        std::string name, config, data, setup;
        ObjectKind kind;
    };
    std::vector<Side> sides;
    for (const char* name : {"A", "B"}) {
        Side side{name, (m_tmp.Path() / (std::string(name) + ".xml")).string(),
                  (m_tmp.Path() / (std::string(name) + "-missing.xml")).string(), "", ObjectKind::None};
        // Side A is a STRUCTURE run for items, side B a COLLECTION run for documents, so kinds
        // that were mixed up would show as well.
        const bool items = side.name == "A";
        side.setup = items ? SetupString("STRUCTURE", "Part") : SetupString("COLLECTION", "Document");
        side.kind = items ? ObjectKind::Item : ObjectKind::Document;
        // Both sides get their own texts: for A the file message becomes "A: " and the
        // configuration message "A lacks a section."; the expected lines below are put together
        // from these.
        WriteFile(side.config, Replaced(Replaced(kBaseConfig, "<MSG_FILE>File </MSG_FILE>",
                                                 "<MSG_FILE>" + side.name + ": </MSG_FILE>"),
                                        "Configuration lacks", side.name + " lacks"));
        sides.push_back(side);
    }
    // The number of rounds for each thread; the count of log lines at the end is derived from it.
    constexpr int kRuns = 40;
    std::vector<std::thread> threads;
    for (const Side& side : sides)
        threads.emplace_back([&, side] {
            for (int i = 0; i < kRuns; ++i) {
                // A missing export file, then a run that decides its kind and
                // stops at the labels of a configuration cut short; each
                // taken step by step as Run takes it.
                RunController first;
                first.BeginRun();
                // The export file is missing, so this run stops early, but the messages are loaded
                // by then and must be the side's own.
                EXPECT_FALSE(first.Configure(side.data, side.config, side.setup));
                EXPECT_EQ(first.Setup().messages.file, side.name + ": ");
                first.ReleaseRun();
                // Without the item captions a document run fails too, because the labels of the
                // other kinds are read in every run. Each side writes its own .cut file, so the
                // threads do not overwrite each other's configuration.
                WriteFile(side.config + ".cut", Without(ReadFile(side.config), "<ITEM_CAP_LBL>", "</ITEM_CAP_LBL>"));
                RunController second;
                second.BeginRun();
                EXPECT_FALSE(second.Configure(m_data.string(), side.config + ".cut", side.setup));
                EXPECT_EQ(second.Setup().objectKind, side.kind);
                EXPECT_EQ(second.Setup().messages.incorrectConfiguration, side.name + " lacks a section.");
                second.ReleaseRun();
                // The thread's run state holds this run's entry only.
                ASSERT_EQ(ThisRun().context.appendedLines.size(), 1u);
                // Searching backwards from position 0 can only match at the start of the text, so
                // this asks whether the entry begins with the side's own message.
                EXPECT_EQ(ThisRun().context.appendedLines[0].rfind(side.name + " lacks a section.", 0), 0u);
            }
        });
    // Both threads must have ended before the log is read, as they append to the same file.
    for (auto& thread : threads) thread.join();

    std::vector<std::string> lines = Log();
    // Two threads with 40 rounds of two entries each give 160 lines. Fewer would mean entries lost
    // when both threads wrote at once.
    ASSERT_EQ(lines.size(), 4u * kRuns);
    for (const std::string& line : lines) {
        const std::string notFound = " was not found The folder {tmp} holds no file of that name. <DT>";
        const std::string lacks =
            " lacks a section. The configuration has no section PROPERTY_LBL/ITEM_LBL/ITEM_CAP_LBL, "
            "or it is empty; expected the section with its entries. <DT>";
        // The line is compared as a whole, so two entries written into each other fail, and so
        // does the text of one side with the path of the other.
        const bool bA = line == "A: {tmp}/A-missing.xml" + notFound || line == "A" + lacks;
        const bool bB = line == "B: {tmp}/B-missing.xml" + notFound || line == "B" + lacks;
        EXPECT_TRUE(bA || bB) << line;
    }
}

}  // namespace
}  // namespace sheetforge::test

namespace sheetforge::test {
namespace {

// Runs that reach the writer: where the workbook goes.
class Build : public RunFixture {
protected:
    // The base class has to go first, since it sets m_data. The file then gets a single part at
    // the top level, which is enough for a run that builds a workbook.
    void SetUp() override {
        RunFixture::SetUp();
        WriteFile(m_data, R"(<Root_Element><Part Number="P1" Revision="A"/></Root_Element>)");
    }
};

// The caption value names the workbook, and .xls is the default extension. With an empty value, or
// with no second caption entry, the name comes from data.xml and is data.xls. Folder separators in
// the value are replaced, so "../up" gives ".._up.xlsx" beside the export file.
TEST_F(Build, WorkbookNameAndExtension) {
    struct Case {
        const char* name;
        const char* package;  // the second caption value
        const char* ext;
        bool oneCaption;
        const char* workbook;
    };
    const Case cases[] = {
        {"default extension", "PK1", "", false, "PK1.xls"},
        {"given extension", "PK1", ".xlsx", false, "PK1.xlsx"},
        {"empty caption value", "", "", false, "data.xls"},
        {"a single caption entry", "PK1", "", true, "data.xls"},
        {"caption value with folders", "../up", ".xlsx", false, ".._up.xlsx"},
    };
    // The cut runs from the start of PACKAGE_ID to the end of PROJECT_ID and leaves USER_NAME as
    // the only caption entry, so there is no second value to name the workbook.
    const std::string oneCaptionText = Without(kBaseConfig, "<PACKAGE_ID ORDER=\"2\">", "</PROJECT_ID>");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(m_config, c.oneCaption ? oneCaptionText : kBaseConfig);
        ResetRunState();
        EXPECT_TRUE(RunExport(m_data.string(), m_config.string(), SetupString("COLLECTION", "Part", c.package), c.ext));
        EXPECT_TRUE(fs::is_regular_file(m_tmp.Path() / c.workbook));
        // The log is not removed between the cases, so this also shows that none of the earlier
        // ones wrote to it.
        EXPECT_EQ(Log(), std::vector<std::string>{});
        // Two cases in a row expect data.xls; if the first file stayed, the second case would pass
        // without writing anything.
        fs::remove(m_tmp.Path() / c.workbook);
    }
}

TEST_F(Build, RelativeExportPathWritesIntoTheCurrentFolder) {
    // The current folder belongs to the whole process. It is put back before the checks, so that
    // later tests do not start in a temporary folder that has been removed.
    const fs::path before = fs::current_path();
    fs::current_path(m_tmp.Path());
    const bool built = RunExport("data.xml", m_config.string(), SetupString("COLLECTION", "Part", "PK1"));
    fs::current_path(before);
    EXPECT_TRUE(built);
    EXPECT_TRUE(fs::is_regular_file(m_tmp.Path() / "PK1.xls"));
}

TEST_F(Build, AnOldWorkbookIsReplacedOnlyWhenThereIsSomethingToBuild) {
    const fs::path workbook = m_tmp.Path() / "PK1.xls";
    WriteFile(workbook, "old workbook");
    const fs::path empty = m_tmp.Path() / "empty.xml";
    // The setup asks for Part and the file holds only a Document, so the run has nothing to build
    // and returns false. The old workbook must still be there, which means it may not be removed
    // or opened for writing before that is known.
    WriteFile(empty, R"(<Root_Element><Document Number="D1"/></Root_Element>)");  // no Part at the top
    EXPECT_FALSE(RunExport(empty.string(), m_config.string(), SetupString("COLLECTION", "Part")));
    EXPECT_EQ(ReadFile(workbook), "old workbook");

    ResetRunState();
    EXPECT_TRUE(RunExport(m_data.string(), m_config.string(), SetupString("COLLECTION", "Part")));
    EXPECT_NE(ReadFile(workbook), "old workbook");
}

// The save needs only the sheet: the records go before it, and the saved
// workbook holds what they held.
TEST_F(Build, TheRecordsGoBeforeTheSave) {
    // The steps are taken one at a time because the records can only be counted between them; a
    // complete run would have released them by its end.
    RunController run;
    run.BeginRun();
    ASSERT_TRUE(run.Configure(m_data.string(), m_config.string(), SetupString("COLLECTION", "Part")));
    ASSERT_TRUE(run.Read(m_data.string()));
    EXPECT_EQ(run.Records().EntryCount(ObjectKind::Item), 1);
    const fs::path workbook = m_tmp.Path() / "built.xlsx";
    ASSERT_TRUE(run.Build(workbook.string()));
    // Building still needs the record and leaves it in place. Only after Save does the count drop
    // from 1 to 0, so code that runs after the save cannot read the records.
    EXPECT_EQ(run.Records().EntryCount(ObjectKind::Item), 1);
    ASSERT_TRUE(run.Save());
    EXPECT_EQ(run.Records().EntryCount(ObjectKind::Item), 0);
    run.ReleaseRun();
    // The number is read back from the saved file. This shows that the sheet had its own hold on
    // the text when the records went.
    const std::string content = testsupport::ReadWorkbook("content", workbook);
    EXPECT_NE(content.find("'P1'"), std::string::npos) << content;
}

// The workbook path is compared with the run's input files by file
// identity: a link to the export or the configuration counts as that file.
// The inputs carry the workbook's extension, the only way a workbook path
// can name them.
TEST_F(Build, AWorkbookNeverReplacesAnInputFile) {
    const fs::path data = m_tmp.Path() / "data.xlsx";
    const fs::path config = m_tmp.Path() / "config.xlsx";
    fs::copy_file(m_data, data);
    fs::copy_file(m_config, config);
    // The symbolic link can be followed to its target by path. The hard link is simply a second
    // name for the same file, so comparing resolved paths would miss it and only the file's
    // identity tells.
    fs::create_symlink(config, m_tmp.Path() / "cfglink.xlsx");
    fs::create_hard_link(data, m_tmp.Path() / "datahard.xlsx");
    struct Case {
        const char* name;
        const char* package;  // names the workbook, with the extension .xlsx
        const char* input;    // the input file it would replace, in the entry
    };
    // The package text with .xlsx gives the workbook path: "config" leads to the configuration
    // itself, "cfglink" and "datahard" to the links. The empty text falls back to the export
    // file's own name, data.xlsx.
    const Case cases[] = {
        {"the export file itself (empty caption value)", "", "{tmp}/data.xlsx"},
        {"the configuration file", "config", "{tmp}/config.xlsx"},
        {"a symbolic link to the configuration", "cfglink", "{tmp}/config.xlsx"},
        {"a hard link to the export file", "datahard", "{tmp}/data.xlsx"},
    };
    const std::string dataText = ReadFile(data);
    const std::string configText = ReadFile(config);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case expects exactly one entry, so the one from the case before has to go.
        fs::remove(m_log);
        ResetRunState();
        EXPECT_FALSE(RunExport(data.string(), config.string(), SetupString("COLLECTION", "Part", c.package), ".xlsx"));
        // The contents are compared as well as the log: a refusal that came only after the file
        // had been opened for writing would leave it cut.
        EXPECT_EQ(ReadFile(data), dataText);
        EXPECT_EQ(ReadFile(config), configText);
        // The entry names the workbook by the path asked for and the input by its own path, so for
        // a link the two differ. An empty package text is replaced by "data", as in the workbook
        // name.
        const std::string workbookText = std::string("{tmp}/") + (*c.package ? c.package : "data") + ".xlsx";
        EXPECT_EQ(Log(), (std::vector<std::string>{"Run error: Permission denied: the workbook " + workbookText +
                                                   " would replace the input file " + c.input + " 70 <DT> in "
                                                   "Sheetforge:clsExportExcel[BuildExcel]"}));
    }
    // Saving over the link could have put an ordinary file in its place without touching the
    // configuration, which the comparison of contents would not show.
    EXPECT_TRUE(fs::is_symlink(m_tmp.Path() / "cfglink.xlsx"));
}

}  // namespace
}  // namespace sheetforge::test

namespace sheetforge::test {
namespace {

// A loss repeated block after block is logged ten times, then counted in
// one entry that names the last object (here: cell) concerned.
TEST_F(Build, ManyCutTextsAreCountedAfterTheFirstTen) {
    // 33000 characters are 233 more than the 32767 a cell holds, so each of these texts has to be
    // cut.
    const std::string longText(33'000, 'u');
    std::string data = "<Root_Element>";
    for (int i = 1; i <= 12; ++i)
        data += "<Part Number=\"P" + std::to_string(i) + "\" Revision=\"A\" UOM=\"" + longText + "\"/>";
    WriteFile(m_data, data + "</Root_Element>");
    // Cutting a text is logged but does not fail the run.
    EXPECT_TRUE(RunExport(m_data.string(), m_config.string(), SetupString("COLLECTION", "Part"), ".xlsx"));
    const std::vector<std::string> lines = Log();
    // Twelve cut texts give ten entries of their own and one that counts the remaining two, which
    // makes eleven lines.
    ASSERT_EQ(lines.size(), 11u);
    // The row is left open, because it depends on the layout of the blocks; the column and the two
    // lengths are fixed.
    const std::regex single(R"(The text of cell B\d+ has 33000 characters; the workbook holds its first 32767\. <DT>)");
    for (std::size_t i = 0; i < 10; ++i) EXPECT_TRUE(std::regex_match(lines[i], single)) << lines[i];
    EXPECT_TRUE(std::regex_match(lines[10], std::regex(R"(2 further entries like the 10 above were not logged one by )"
                                                       R"(one: texts cut to 32767 characters; the last concerned )"
                                                       R"(cell B\d+\. <DT>)")))
        << lines[10];
}

// An empty request means .xls. The leading dot may be missing and the case does not matter, but
// the result is in small letters with the dot. Only one dot is accepted and spaces are not
// trimmed, so "..xls" and ".xlsx " are refused; null in the table stands for a refusal.
TEST(WorkbookExtension, NamesTheFormatInAnyCase) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ".xls"},       {".xls", ".xls"},   {".XLS", ".xls"},    {"xls", ".xls"},
        {".xlsx", ".xlsx"}, {"XLSX", ".xlsx"},  {".XlsX", ".xlsx"},  {".csv", nullptr},
        {"xml", nullptr},   {"..xls", nullptr}, {" .xlsx", nullptr}, {".xlsx ", nullptr},
    };
    for (auto [requested, expected] : cases) {
        SCOPED_TRACE(requested);
        const std::optional<std::string> extension = WorkbookExtension(requested);
        if (expected)
            EXPECT_EQ(extension, std::optional<std::string>(expected));
        else
            EXPECT_EQ(extension, std::nullopt);
    }
}

// A message the configuration lacks gets the built-in text, never the one
// an earlier run on the thread read.
TEST_F(RunFixture, AMissingMessageGetsTheBuiltInTextNotTheEarlierRuns) {
    // The first run reads its own text for the setup message. The second run follows on the same
    // thread without a reset in between, so the text would still be at hand if the run state were
    // not started afresh.
    WriteFile(m_config, Replaced(kBaseConfig, "Setup string is not valid.", "Einstellungen ungueltig."));
    EXPECT_FALSE(RunExport(m_data.string(), m_config.string(), SetupString("STRUCTURE", "Widget")));
    WriteFile(m_config, Without(kBaseConfig, "<MSG_SETUP_STRING_ERROR>", "</MSG_SETUP_STRING_ERROR>"));
    EXPECT_FALSE(RunExport(m_data.string(), m_config.string(), SetupString("STRUCTURE", "Widget")));
    const std::string detail =
        "OBJECT_TYPE is \"Widget\"; expected one of the configured object names \"Part\", "
        "\"Document\" or \"Folder\". <DT>";
    // The built-in text says that it is one and names the missing entry, and the detail sentence
    // after it is the same in both runs.
    EXPECT_EQ(Log(), (std::vector<std::string>{
                         "Einstellungen ungueltig. " + detail,
                         "The export settings (setup string) are not valid. (built-in text: the configuration has no "
                         "MESSAGES/MSG_SETUP_STRING_ERROR) " +
                             detail}));
}

}  // namespace
}  // namespace sheetforge::test

namespace sheetforge::test {
namespace {

// Blocks past the sheet's last row and links past its last link: ten entries
// each, then one that counts the rest and names the last object concerned.
TEST_F(RunFixture, RowsAndLinksPastTheLimitsAreCountedAfterTheFirstTen) {
    // Works on the loss counters directly, without building a sheet of more than a million rows.
    // As no run is started, the test sets up the log path, the setup and the records that
    // LogLossTotals needs for its sentences.
    ThisRun().context.logFile = m_log.string();
    RunSetup setup;
    setup.objectKind = ObjectKind::Item;
    setup.names.item = "Part";
    RecordTables records;
    // The number and revision of each record are what the final entries print: record 14 appears
    // there as "Part P14 A".
    records.items.resize(15);
    for (long i = 0; i < 15; ++i) {
        records.items[static_cast<std::size_t>(i)].caption.identifier = Kept("P" + std::to_string(i));
        records.items[static_cast<std::size_t>(i)].caption.revision = "A";
    }
    for (long i = 0; i < 15; ++i) {
        // Tells the counters which record an error belongs to. It has to be set before the step
        // that fails, because the final entry takes the last object concerned from it.
        ThisRun().losses.recordBeingWritten = i;
        // Trap catches the error and logs it under the class and method given, and the loop goes
        // on, as it does between the blocks of a real sheet.
        Trap("clsBldExcel", "FillItemDetail", [] {
            automation::Raise(automation::kSpreadsheetFailed,
                              "row 1048577, column 1 lies outside the sheet (1048576 rows x 16384 columns)");
        });
        // The link error occurs for the records 0 to 10 only, eleven times. The two kinds of loss
        // thus end at different records, and a counter shared by both would give wrong totals.
        if (i < 11)
            Trap("clsBldExcel", "FillFiles", [] {
                automation::Raise(automation::kSpreadsheetFailed, "a worksheet holds at most 65530 hyperlinks");
            });
    }
    SheetWriter::LogLossTotals(setup, records);
    const std::vector<std::string> lines = Log();
    // Ten single entries for the rows, ten for the links and one total for each kind make 22
    // lines. The totals come last, at 20 and 21, because LogLossTotals runs after the loop.
    ASSERT_EQ(lines.size(), 22u);
    EXPECT_EQ(
        lines[0],
        "Application-defined or object-defined error: row 1048577, column 1 lies outside the sheet (1048576 rows x "
        "16384 columns) 1004 <DT> in Sheetforge:clsBldExcel[FillItemDetail]");
    // Fifteen rows were lost and ten of them logged, which leaves five; the last record was 14.
    EXPECT_EQ(lines[20],
              "5 further entries like the 10 above were not logged one by one: rows past the sheet's last "
              "row (1048576); the last concerned Part P14 A. <DT>");
    // Eleven links less ten leave one, so the sentence is in the singular; the last record
    // concerned is 10, not the 14 of the rows.
    EXPECT_EQ(lines[21],
              "1 further entry like the 10 above was not logged on its own: links past the sheet's last "
              "allowed link (65530); the last concerned Part P10 A. <DT>");
}

}  // namespace
}  // namespace sheetforge::test

namespace sheetforge::test {
namespace {

// A path that names something other than a file is called what it is, for
// the export as for the configuration; neither is ever opened.
TEST_F(RunFixture, APathThatIsNoFileIsCalledWhatItIs) {
    const fs::path fifo = m_tmp.Path() / "pipe.xml";
    // Opening a pipe for reading waits until someone writes to it. With no writer here, a run that
    // opened the path instead of checking its type first would hang rather than fail.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string data, config;
        std::string entry;
    };
    // Each kind of path is tried in both places, first as the export and then as the
    // configuration. /dev/null lies outside the temporary folder and therefore appears in the
    // entries without a placeholder.
    const Case cases[] = {
        {fifo.string(), m_config.string(),
         "File {tmp}/pipe.xml is a FIFO (named pipe), not a file; expected the export data file. <DT>"},
        {"/dev/null", m_config.string(), "File /dev/null is a device, not a file; expected the export data file. <DT>"},
        {m_data.string(), fifo.string(),
         "INI FILE {tmp}/pipe.xml is a FIFO (named pipe), not a file; expected the configuration file. <DT>"},
        {m_data.string(), "/dev/null",
         "INI FILE /dev/null is a device, not a file; expected the configuration file. <DT>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        // The expected log has a single entry, so the one left by the case before is removed
        // first.
        fs::remove(m_log);
        EXPECT_FALSE(RunExport(c.data, c.config, kOk));
        EXPECT_EQ(Log(), std::vector<std::string>{c.entry});
    }
}

}  // namespace
}  // namespace sheetforge::test
