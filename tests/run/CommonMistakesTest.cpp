// The mistakes people make while setting up a site, each with the exact log
// entry a run writes and its result (gridmint exits 0 when the run returns
// True, 1 when it returns False). The shipped configuration is the base; each
// case changes it, the export, the setup fields or the extension. The
// "Common mistakes" section of docs/configuration.md is this table: a test
// compares the two, and prints the section to paste when they differ.
#include "RunTestSupport.hpp"

#include "AppFolders.hpp"
#include "RunState.hpp"
#include "sheetforge.hpp"

#include <functional>
#include <sstream>

namespace sheetforge::test {
namespace {

// Read once, before the tests start. The edits take the text by value, so a case changes its own
// copy and the next case starts from the shipped text again.
const std::string kShippedConfig = ReadFile(fs::path(SHEETFORGE_EXAMPLES) / "config.xml");

// Two Part elements, 100 with 200 below it, joined by one BomLine: the 2 in the expected warning
// about the identifier is this count. Replacing Number= in this text also turns FindNumber into
// FindPartNo, but that attribute sits on the BomLine, so the warning about Part elements names
// PartNo alone.
const std::string kExport =
    R"(<?xml version="1.0"?><Root_Element><Part Number="100" Revision="A" Description="Hub">)"
    R"(<BomLine FindNumber="10" Quantity="1"><Part Number="200" Revision="B" Description="Board"/></BomLine>)"
    R"(</Part></Root_Element>)";

// The six fields of the setup string, as gridmint passes them.
struct Fields {
    // With these defaults a run is accepted, so a refusal comes from what the case changed. The
    // package id also names the workbook, hence PK-1005.xlsx in the table.
    std::string user = "jdoe", package = "PK-1005", project = "PR7", space = "STRUCTURE", type = "Part",
                setup = "Standard";
};

// Values go in unescaped, and the case with a less-than sign in the package id depends on it: 46
// characters lead up to that value, P and K take columns 47 and 48, the stray sign takes 49, and
// the parser reports the 1 after it, column 50.
std::string SetupString(const Fields& f) {
    return "<EXCEL><USER_NAME>" + f.user + "</USER_NAME><PACKAGE_ID>" + f.package + "</PACKAGE_ID><PROJECT_ID>" +
           f.project + "</PROJECT_ID><SPACE_TYPE>" + f.space + "</SPACE_TYPE><OBJECT_TYPE>" + f.type +
           "</OBJECT_TYPE><SETUP_NAME>" + f.setup +
           "</SETUP_NAME><EXPORTED_LINKS><PARTLIST/><REFERENCE_DES/><DOC_DATASET/><MANUFACTURERS/>"
           "<LOCAL_ALTERNATIVES/></EXPORTED_LINKS></EXCEL>";
}

// The identity edit, for cases that leave the configuration or the export alone. An empty
// std::function in its place would throw when the test calls it.
std::string Same(std::string text) { return text; }

// An aggregate filled by designated initializers, which must follow the order of declaration:
// moving a member here means reordering the rows that name it. Members a row leaves out keep the
// defaults below.
struct Mistake {
    const char* mistake;  // as the documentation names it
    // Gets the shipped configuration and returns the text written to config.xml; data does the
    // same with the export.
    std::function<std::string(std::string)> config = Same;
    std::function<std::string(std::string)> data = Same;
    // Edits the default fields in place, before SetupString turns them into XML.
    std::function<void(Fields&)> fields = [](Fields&) {};
    std::string extension = ".xlsx";
    // Where the run looks: "{tmp}/config.xml" and "{tmp}/export.xml" unless a
    // case points elsewhere ({tmp} is the temporary folder, "/data" in the
    // documentation).
    std::string configPath = "{tmp}/config.xml";
    std::string exportPath = "{tmp}/export.xml";
    // The expected result of ParseMain. The documentation derives the exit status from it: true
    // becomes 0, false becomes 1.
    bool built = false;
    std::vector<std::string> entries;  // exact, the date-time as <DT>
    const char* workbook = "";         // built: the workbook in {tmp}
};

// Ends in a space because the detail follows directly. These three are plain character pointers,
// which cannot be added to each other, so the rows wrap one operand of each sum in std::string.
const char* const kSetupError = "The export settings (setup string) are not valid. ";
const char* const kIncomplete = "The configuration file lacks a required section. ";
// Lists the object names of the shipped configuration, so renaming one there changes several
// expected entries at once. It has no trailing space; the rows add their own.
const char* const kObjectNames = "expected one of the configured object names \"Part\", \"Document\" or \"Folder\".";

// Takes a section out of the configuration by its opening and closing text. The MAIN_LBL case also
// matches the line break and the six spaces before LEVEL, because CUSTOM_OBJECTS has an ITEM as
// well; indenting the shipped file differently would break that match.
std::string Cut(const std::string& text, std::string_view begin, std::string_view end) {
    return Without(text, begin, end);
}

// The order of the rows counts twice: it numbers the test cases and it is the order of the
// documentation's table. After a change to a row, a new row or a move, the page has to be pasted
// anew.
const Mistake kMistakes[] = {
    {.mistake = "Object type `Item` (the configuration calls parts `Part`)",
     .fields = [](Fields& f) { f.type = "Item"; },
     .entries = {kSetupError + std::string("OBJECT_TYPE is \"Item\"; ") + kObjectNames + " <DT>"}},
    {.mistake = "Object type `part` in the wrong letter case",
     .fields = [](Fields& f) { f.type = "part"; },
     .entries = {kSetupError + std::string("OBJECT_TYPE is \"part\"; ") + kObjectNames +
                 " It differs from \"Part\" only in letter case; the names are compared exactly. <DT>"}},
    {.mistake = "Space type `Structure` instead of `STRUCTURE`",
     .fields = [](Fields& f) { f.space = "Structure"; },
     .entries = {kSetupError + std::string("SPACE_TYPE is \"Structure\"; expected STRUCTURE or COLLECTION. It differs "
                                           "from \"STRUCTURE\" only in letter case; the names are compared exactly. "
                                           "<DT>")}},
    {.mistake = "Fields 5 and 6 swapped (`Part;STRUCTURE`)",
     .fields = [](Fields& f) { std::swap(f.space, f.type); },
     .entries = {kSetupError + std::string("OBJECT_TYPE is \"STRUCTURE\"; ") + kObjectNames +
                 " STRUCTURE is a value of SPACE_TYPE: are the fields swapped, or shifted by a \";\" inside a value? "
                 "<DT>"}},
    {.mistake = "A `;` inside the package id (`PK;1005` shifts the fields after it)",
     .fields = [](Fields& f) { f = Fields{"jdoe", "PK", "1005", "PR7", "STRUCTURE", "Part"}; },
     .entries = {kSetupError + std::string("OBJECT_TYPE is \"STRUCTURE\"; ") + kObjectNames +
                 " STRUCTURE is a value of SPACE_TYPE: are the fields swapped, or shifted by a \";\" inside a value? "
                 "<DT>"}},
    {.mistake = "A `;` inside the object type (named options: `--type \"Part;BOM\"`)",
     .fields = [](Fields& f) { f.type = "Part;BOM"; },
     .entries = {kSetupError + std::string("OBJECT_TYPE is \"Part;BOM\"; ") + kObjectNames +
                 " The value holds a \";\", which separates the fields of the command line: was a field added or "
                 "shifted? <DT>"}},
    {.mistake = "An empty space type",
     .fields = [](Fields& f) { f.space = ""; },
     .entries = {kSetupError + std::string("SPACE_TYPE is empty; expected STRUCTURE or COLLECTION. <DT>")}},
    {.mistake = "A setup string that is not XML (a `<` in a field that its caller did not escape)",
     .fields = [](Fields& f) { f.package = "PK<1"; },
     .entries = {kSetupError + std::string("The setup string is not well-formed XML: Could not determine tag type at "
                                           "line 1, column 50; expected <EXCEL> with one element per field. <DT>")}},
    {.mistake = "No `EXL_CAPTION_LBL` in the configuration",
     .config = [](std::string t) { return Cut(t, "<EXL_CAPTION_LBL>", "</EXL_CAPTION_LBL>"); },
     .entries = {kSetupError + std::string("The configuration section EXL_CAPTION_LBL has no caption entry (none "
                                           "with an ORDER above 0); expected at least one. <DT>")}},
    {.mistake = "No `CUSTOM_OBJECTS` in the configuration",
     .config = [](std::string t) { return Cut(t, "<CUSTOM_OBJECTS>", "</CUSTOM_OBJECTS>"); },
     .entries = {kSetupError + std::string("OBJECT_TYPE is \"Part\"; the configuration names no object types "
                                           "(CUSTOM_OBJECTS/ITEM, DOC and FOLDER are missing or empty). <DT>")}},
    {.mistake = "No `MAIN_LBL/ITEM` in the configuration",
     .config = [](std::string t) { return Cut(t, "<ITEM>\n      <LEVEL", "</ITEM>"); },
     .entries = {kIncomplete + std::string("The configuration has no section MAIN_LBL/ITEM, or it is empty; expected "
                                           "the section with its entries. <DT>")}},
    {.mistake = "An attribute list whose entries have no `ORDER` above 0",
     .config =
         [](std::string t) {
             // Points at the opening tag, which the new text brings along again. Were the section
             // renamed in the shipped file, this would be npos and replace would throw
             // out_of_range instead of leaving the text unchanged.
             const std::size_t from = t.find("<FOLDER_ATTR_LBL>");
             // Points at the start of the closing tag, which therefore stays in place and closes
             // the new section.
             const std::size_t to = t.find("</FOLDER_ATTR_LBL>");
             // The one entry left has a FIELD but no ORDER, so the section exists and is not
             // empty, yet has nothing to show. That separates this refusal from the one for a
             // missing section.
             return t.replace(from, to - from,
                              "<FOLDER_ATTR_LBL><ATTRIBUTE_LIST_LBL><OWNER FIELD=\"Owner\">Owner</OWNER>"
                              "</ATTRIBUTE_LIST_LBL>");
         },
     .entries = {kIncomplete + std::string("The section PROPERTY_LBL/FOLDER_LBL/FOLDER_ATTR_LBL/ATTRIBUTE_LIST_LBL "
                                           "has no entry with an ORDER above 0; expected at least one entry. <DT>")}},
    {.mistake = "No `MESSAGES` in the configuration",
     .config = [](std::string t) { return Cut(t, "<MESSAGES>", "</MESSAGES>"); },
     .entries = {"Resources was not initialized The configuration has no MESSAGES section: the built-in English "
                 "texts stand in for the log messages, and without it the names of CUSTOM_OBJECTS and CUSTOM_FIELDS "
                 "are not read either. <DT>",
                 kSetupError + std::string("(built-in text: the configuration has no MESSAGES/MSG_SETUP_STRING_ERROR) "
                                           "OBJECT_TYPE is \"Part\"; the configuration names no object types "
                                           "(CUSTOM_OBJECTS/ITEM, DOC and FOLDER are missing or empty). <DT>")}},
    {.mistake = "A message missing from `MESSAGES` (here `MSG_WAS_NOT_FOUND`)",
     .config = [](std::string t) { return Cut(t, "<MSG_WAS_NOT_FOUND>", "</MSG_WAS_NOT_FOUND>"); },
     .exportPath = "{tmp}/missing.xml",
     .entries = {"File {tmp}/missing.xml was not found The folder {tmp} holds no file of that name. <DT>"}},
    {.mistake = "A configuration that is not well-formed XML",
     .config = [](std::string t) { return Replaced(t, "</MESSAGES>", "</MESSAGE>"); },
     .entries = {"<DT> IniDoc Load Parse error: Start-end tags mismatch On Line: 30 At Position: 5 The "
                 "configuration file {tmp}/config.xml is not well-formed XML at line 30, column 5."}},
    {.mistake = "The configuration path names a folder",
     .configPath = "{tmp}",
     .entries = {"INI FILE {tmp} is a folder, not a file; expected the configuration file. <DT>"}},
    {.mistake = "The configuration file does not exist",
     .configPath = "{tmp}/confg.xml",
     .entries = {"INI FILE {tmp}/confg.xml WAS NOT FOUND The folder {tmp} holds no file of that name. <DT>"}},
    {.mistake = "The export path names a folder",
     .exportPath = "{tmp}",
     .entries = {"File {tmp} is a folder, not a file; expected the export data file. <DT>"}},
    {.mistake = "The export file lies in a folder that does not exist",
     .exportPath = "{tmp}/exports/export.xml",
     .entries = {"File {tmp}/exports/export.xml was not found The folder {tmp}/exports does not exist. <DT>"}},
    {.mistake = "The format given without its dot (`xlsx`)",
     .extension = "xlsx",
     .built = true,
     .entries = {},
     .workbook = "PK-1005.xlsx"},
    {.mistake = "A format that is not a workbook (`.csv`)",
     .extension = ".csv",
     .entries = {"The workbook format \".csv\" is not known; expected \".xls\" (the legacy workbook, also for \"\") "
                 "or \".xlsx\" (Office Open XML), in any letter case. <DT>"}},
    {.mistake = "The export names the identifier `PartNo` (the configuration reads `Number`)",
     .data = [](std::string t) { return ReplacedAll(t, "Number=", "PartNo="); },
     .built = true,
     .entries = {"Warning: the attribute Number, configured as the identifier of Part (PROPERTY_LBL/ITEM_LBL/"
                 "ITEM_CAP_LBL ORDER 1), occurs on none of the 2 Part elements of the export; attributes they carry "
                 "that the configuration does not name: PartNo. <DT>"},
     .workbook = "PK-1005.xlsx"},
    {.mistake = "The export names its structure lines `BOMLine` (the configuration reads `BomLine`)",
     .data = [](std::string t) { return ReplacedAll(t, "BomLine", "BOMLine"); },
     .built = true,
     .entries = {"Warning: the top Part yields no structure line: none of its child elements is named BomLine "
                 "(CUSTOM_OBJECTS/ITEM_PS_DEF); it has BOMLine, which the configuration does not name. <DT>"},
     .workbook = "PK-1005.xlsx"},
};

// Serves two readers of the table: the test puts in the real temporary folder, the documentation
// puts in /data, so {tmp}/missing.xml becomes /data/missing.xml there.
std::string Expand(std::string text, const std::string& tmp) { return ReplacedAll(text, "{tmp}", tmp); }

class CommonMistakes : public ::testing::TestWithParam<Mistake> {};

// Runs one row in this process and on the test's own thread, so whatever an earlier row left
// behind has to be cleared before ParseMain is called.
TEST_P(CommonMistakes, LogTheExactEntry) {
    const Mistake& m = GetParam();
    TempFolder tmp;
    // The folder below APPDATA in which the log is looked for after the run.
    const fs::path exportDir = tmp.Path() / "appdata" / "Corvane" / "Addin Modules" / "Bundlery" / "Export";
    fs::create_directories(exportDir);
    // The environment belongs to the whole process and keeps this value after the test. Each row
    // therefore points it at its own folder.
    setenv("APPDATA", (tmp.Path() / "appdata").c_str(), 1);
    // Has to follow setenv: a root remembered from an earlier row would still name that row's
    // temporary folder, and the log would not turn up here.
    UserDataRootCache().clear();
    ResetRunState();
    // Both files are written even for rows whose path points elsewhere, so in those rows the wrong
    // path is the only mistake.
    WriteFile(tmp.Path() / "config.xml", m.config(kShippedConfig));
    WriteFile(tmp.Path() / "export.xml", m.data(kExport));
    Fields fields;
    m.fields(fields);

    // The export path comes first and the configuration path second, the reverse of their order in
    // the table's struct.
    const bool built = iclsExportExcel().ParseMain(Expand(m.exportPath, tmp.Str()), Expand(m.configPath, tmp.Str()),
                                                   SetupString(fields), m.extension);
    // Not an assertion that stops the test: when the result is wrong, the log compared below
    // usually tells why.
    EXPECT_EQ(built, m.built);
    const fs::path log = exportDir / "ExportExcel.log";
    // A missing log counts as no entries. The row with the dotless xlsx expects just that, as a
    // run without complaints need not create the file.
    std::vector<std::string> lines = fs::exists(log) ? LogLines(log) : std::vector<std::string>{};
    // The reverse of Expand, so that the entries can be compared as the table spells them,
    // whatever the temporary folder is called.
    for (std::string& line : lines) line = ReplacedAll(line, tmp.Str(), "{tmp}");
    // Compares the whole list in order, so an additional entry fails the row just as a missing one
    // does.
    EXPECT_EQ(lines, m.entries);
    // Tests the first character, so rows that name no workbook skip the look-up.
    if (*m.workbook) {
        EXPECT_TRUE(fs::is_regular_file(tmp.Path() / m.workbook));
    }
    // A refused run writes no workbook at all.
    if (!m.built) {
        // Looks at the direct children of the temporary folder, which is where PK-1005.xlsx lands
        // when a run succeeds.
        for (const auto& entry : fs::directory_iterator(tmp.Path()))
            EXPECT_FALSE(entry.path().extension() == ".xlsx" || entry.path().extension() == ".xls") << entry.path();
    }
}

// GoogleTest finds this function through the namespace of Mistake, so the two must stay together.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const Mistake& m, std::ostream* os) { *os << m.mistake; }

// Test names may hold only letters, digits and underscores, which rules out the mistake texts with
// their spaces and backticks. The first row is Mistake0; a row put in the middle renumbers those
// after it.
std::string CaseName(const ::testing::TestParamInfo<Mistake>& info) { return "Mistake" + std::to_string(info.index); }

INSTANTIATE_TEST_SUITE_P(Table, CommonMistakes, ::testing::ValuesIn(kMistakes), CaseName);

// The documentation's table, made from this one: the temporary folder is
// /data, the date-time <date-time>.
std::string DocumentedSection() {
    std::ostringstream out;
    out << "| Mistake | What the log says | Exit status |\n|---|---|---|\n";
    for (const Mistake& m : kMistakes) {
        std::string entries;
        // Each entry becomes a code span, and entries after the first get a line break in front,
        // since a table row must stay on one line.
        for (const std::string& entry : m.entries)
            entries += (entries.empty() ? "" : "<br>") +
                       ("`" + ReplacedAll(Expand(entry, "/data"), "<DT>", "<date-time>") + "`");
        // Without this the cell of a run that logs nothing would be blank.
        if (entries.empty()) entries = "nothing";
        // Nothing escapes a vertical bar here, so the texts of the table must do without one or
        // the row gains a column.
        out << "| " << m.mistake << " | " << entries << " | " << (m.built ? "0" : "1") << " |\n";
    }
    return out.str();
}

TEST(CommonMistakesDocument, TheConfigurationPageShowsThisTable) {
    const std::string page = ReadFile(fs::path(SHEETFORGE_DOCS) / "configuration.md");
    // The begin marker takes its line break along and the end marker does not. The text between
    // them thus starts at the table's header and ends with the last row's line break, just as
    // DocumentedSection builds it.
    const std::string begin = "<!-- common-mistakes: begin -->\n";
    const std::string end = "<!-- common-mistakes: end -->";
    const std::size_t from = page.find(begin);
    const std::size_t to = page.find(end);
    // These two checks must stop the test, because the arithmetic below would wrap around with
    // npos.
    ASSERT_NE(from, std::string::npos) << "docs/configuration.md lacks " << begin;
    ASSERT_NE(to, std::string::npos) << "docs/configuration.md lacks " << end;
    // The begin marker is 32 characters long with its line break: found at 100, with the end
    // marker at 500, it leaves the 368 characters from 132 on.
    EXPECT_EQ(page.substr(from + begin.size(), to - from - begin.size()), DocumentedSection())
        << "the section to paste between the markers:\n"
        << DocumentedSection();
}

}  // namespace
}  // namespace sheetforge::test
