// Gridmint as a real process: how its command line becomes the ParseMain
// call, its exit status, and its messages.
#include "ChildProcess.hpp"
#include "Files.hpp"
#include "TempFolder.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using testsupport::ReadFile;
using Outcome = testsupport::ProgramOutcome;

class Gridmint : public ::testing::Test {
protected:
    void SetUp() override {
        m_record = m_tmp.Path() / "record";
        m_exportDir = m_tmp.Path() / "appdata" / "Corvane" / "Addin Modules" / "Bundlery" / "Export";
        fs::create_directories(m_exportDir);
    }

    // Runs the program with the given arguments and extra environment.
    Outcome Run(const std::vector<std::string>& args, std::map<std::string, std::string> env = {},
                const std::string& program = GRIDMINT) {
        env.emplace("APPDATA", (m_tmp.Path() / "appdata").string());
        std::vector<std::string> argv{program};
        argv.insert(argv.end(), args.begin(), args.end());
        return testsupport::RunProgram(argv, env);
    }

    // Runs against the recording stand-in; returns ParseMain's arguments.
    Outcome Recorded(const std::vector<std::string>& args, std::vector<std::string>& recorded,
                     const char* result = "False") {
        fs::remove(m_record);
        Outcome outcome = Run(args, {{"GRIDMINT_RECORD", m_record.string()}, {"GRIDMINT_RESULT", result}},
                              RECORDING_GRIDMINT);
        recorded.clear();
        if (fs::exists(m_record)) {
            std::string text = ReadFile(m_record);
            for (std::size_t start = 0, end; (end = text.find('\0', start)) != std::string::npos; start = end + 1)
                recorded.push_back(text.substr(start, end - start));
        }
        return outcome;
    }

    testsupport::TempFolder m_tmp;
    fs::path m_record, m_exportDir;
};

std::string SetupOf(const std::vector<std::string>& f) {
    return "<EXCEL><USER_NAME>" + f[0] + "</USER_NAME><PACKAGE_ID>" + f[1] + "</PACKAGE_ID><PROJECT_ID>" + f[2] +
           "</PROJECT_ID><SPACE_TYPE>" + f[3] + "</SPACE_TYPE><OBJECT_TYPE>" + f[4] + "</OBJECT_TYPE><SETUP_NAME>" +
           f[5] +
           "</SETUP_NAME><EXPORTED_LINKS><PARTLIST/><REFERENCE_DES/><DOC_DATASET/><MANUFACTURERS/>"
           "<LOCAL_ALTERNATIVES/></EXPORTED_LINKS></EXCEL>";
}

TEST_F(Gridmint, CommandLineBecomesTheParseMainCall) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> call;  // export, configuration, six setup fields
        std::string extension = "";
    };
    const Case cases[] = {
        {"eight fields", {"/x/data.xml;/x/cfg.xml;jdoe;PK1;PR7;STRUCTURE;Part;Std"},
         {"/x/data.xml", "/x/cfg.xml", "jdoe", "PK1", "PR7", "STRUCTURE", "Part", "Std"}},
        {"arguments joined with single blanks", {"/x/my", "data.xml;/x/cfg.xml;Jane", "Doe;PK1;PR7;COLLECTION;Part;Std"},
         {"/x/my data.xml", "/x/cfg.xml", "Jane Doe", "PK1", "PR7", "COLLECTION", "Part", "Std"}},
        {"blanks belong to their field", {"/x/data.xml; /x/cfg.xml ;jdoe;PK1;PR7;STRUCTURE;Part; Std"},
         {"/x/data.xml", " /x/cfg.xml ", "jdoe", "PK1", "PR7", "STRUCTURE", "Part", " Std"}},
        {"fields after the eighth are ignored", {"a;b;c;d;e;f;g;h;i;j"}, {"a", "b", "c", "d", "e", "f", "g", "h"}},
        {"empty fields", {";;;;;;;"}, {"", "", "", "", "", "", "", ""}},
        {"markup is escaped", {"/x/a&b.xml;/x/c.xml;O'Neil & Sons;<PK>;\"q\";STRUCTURE;A&ampB;x>y"},
         {"/x/a&b.xml", "/x/c.xml", "O&apos;Neil &amp; Sons", "&lt;PK&gt;", "&quot;q&quot;", "STRUCTURE",
          "A&amp;ampB", "x&gt;y"}},
        {"named options, whose values may hold \";\"",
         {"--export", "/x/d;1.xml", "--config", "/x/c.xml", "--user", "jdoe", "--package", "P;K", "--project", "PR7",
          "--space", "STRUCTURE", "--type", "Part", "--setup", "Standard;BOM"},
         {"/x/d;1.xml", "/x/c.xml", "jdoe", "P;K", "PR7", "STRUCTURE", "Part", "Standard;BOM"}},
        {"named options with \"=\", the fields not given empty",
         {"--type=Part", "--export=/x/d.xml", "--config=/x/c.xml", "--setup=a=b"},
         {"/x/d.xml", "/x/c.xml", "", "", "", "", "Part", "a=b"}},
        {"--format xlsx with the fields text", {"--format", "xlsx", "/x/d.xml;/x/c.xml;u;p;r;COLLECTION;Part;S"},
         {"/x/d.xml", "/x/c.xml", "u", "p", "r", "COLLECTION", "Part", "S"}, ".xlsx"},
        {"--format in any letter case", {"--format=XLS", "-q", "/x/d.xml;/x/c.xml;u;p;r;COLLECTION;Part;S"},
         {"/x/d.xml", "/x/c.xml", "u", "p", "r", "COLLECTION", "Part", "S"}, ".xls"},
        {"-- ends the options", {"--", "-d", "x.xml;/x/c.xml;u;p;r;COLLECTION;Part;S"},
         {"-d x.xml", "/x/c.xml", "u", "p", "r", "COLLECTION", "Part", "S"}},
        {"a first argument holding \";\" is the fields text", {"-d.xml;-c.xml;u;p;r;COLLECTION;Part;S"},
         {"-d.xml", "-c.xml", "u", "p", "r", "COLLECTION", "Part", "S"}},
        {"options end at the fields text", {"/x/d.xml;/x/c.xml;u;p;r;COLLECTION;Part;S", "-q"},
         {"/x/d.xml", "/x/c.xml", "u", "p", "r", "COLLECTION", "Part", "S -q"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> recorded;
        Outcome outcome = Recorded(c.args, recorded);
        EXPECT_EQ(outcome.status, 1) << outcome.err;
        const std::vector<std::string> setup(c.call.begin() + 2, c.call.end());
        EXPECT_EQ(recorded, (std::vector<std::string>{c.call[0], c.call[1], SetupOf(setup), c.extension}));
    }
}

constexpr const char* kUsage =
    "Usage: gridmint [OPTION]... 'EXPORT;CONFIG;USER;PACKAGE;PROJECT;SPACE;TYPE;SETUP'\n"
    "       gridmint [OPTION]... --export FILE --config FILE [--user TEXT] [--package TEXT]\n"
    "                [--project TEXT] [--space SPACE] [--type NAME] [--setup TEXT]\n"
    "       gridmint --help | --version\n";

// What gridmint prints and returns, against the stand-in and the engine.
TEST_F(Gridmint, OutputAndExitStatus) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::map<std::string, std::string> env;
        std::string program;
        int status;
        std::string out, err;
    };
    const std::string kGridmintVersion = std::string("gridmint ") + GRIDMINT_VERSION + "\n";
    const std::map<std::string, std::string> built{{"GRIDMINT_RESULT", "True"}};
    const Case cases[] = {
        {"no arguments: usage", {}, {}, RECORDING_GRIDMINT, 2, "", kUsage},
        {"version of gridmint and the stand-in", {"--version"}, {}, RECORDING_GRIDMINT, 0,
         kGridmintVersion + "libsheetforge 0.9.9-recording\n", ""},
        {"version of gridmint and the engine", {"--version"}, {}, GRIDMINT, 0,
         kGridmintVersion + "libsheetforge " + GRIDMINT_VERSION + "\n", ""},
        {"a built workbook: its path alone on stdout", {"a;b;c;d;e;f;g;h"}, built, RECORDING_GRIDMINT, 0,
         "/recorded/PK1.xls\n", ""},
        {"a failed export: the log on stderr", {"a;b;c;d;e;f;g;h"}, {{"GRIDMINT_RESULT", "False"}},
         RECORDING_GRIDMINT, 1, "", "gridmint: the export failed; see the log /recorded/ExportExcel.log\n"},
        {"a slow run off a terminal shows no progress", {"a;b;c;d;e;f;g;h"},
         {{"GRIDMINT_RESULT", "True"}, {"GRIDMINT_PROGRESS_MS", "1200"}}, RECORDING_GRIDMINT, 0,
         "/recorded/PK1.xls\n", ""},
        {"-o names the workbook", {"-o", "/x/out.xlsx", "a;b;c;d;e;f;g;h"}, built, RECORDING_GRIDMINT, 0,
         "/x/out.xlsx\n", ""},
        {"--log names the log of a failed export", {"--log", "/x/my.log", "a;b;c;d;e;f;g;h"},
         {{"GRIDMINT_RESULT", "False"}}, RECORDING_GRIDMINT, 1, "", "gridmint: the export failed; see the log /x/my.log\n"},
        {"text after the eighth field: a warning names it", {"a;b;c;d;e;f;g;h;i; j"}, built, RECORDING_GRIDMINT, 0,
         "/recorded/PK1.xls\n", "gridmint: warning: the text after the eighth field is ignored: \"i; j\"\n"},
        {"an empty ninth field is text after the eighth", {"a;b;c;d;e;f;g;h;"}, built, RECORDING_GRIDMINT, 0,
         "/recorded/PK1.xls\n", "gridmint: warning: the text after the eighth field is ignored: \"\"\n"},
        {"--check: the report on stdout, 0 a run would succeed", {"--check", "a;b;c;d;e;f;g;h"}, {},
         RECORDING_GRIDMINT, 0, "report line 1\nreport line 2\n", ""},
        {"--check: 1 a run would fail", {"--check", "a;b;c;d;e;f;g;h"}, {{"GRIDMINT_CHECK_STATUS", "1"}},
         RECORDING_GRIDMINT, 1, "report line 1\nreport line 2\n", ""},
        {"--check: 3 a run would succeed with warnings", {"--check", "a;b;c;d;e;f;g;h"},
         {{"GRIDMINT_CHECK_STATUS", "3"}}, RECORDING_GRIDMINT, 3, "report line 1\nreport line 2\n", ""},
        {"--check: a status the engine should not give", {"--check", "a;b;c;d;e;f;g;h"},
         {{"GRIDMINT_CHECK_STATUS", "7"}}, RECORDING_GRIDMINT, 2, "",
         "Error in Gridmint\nInvalid procedure call or argument: the engine's check returned the status 7, expected 0, 1 or 3\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome outcome = Run(c.args, c.env, c.program);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.out, c.out);
        EXPECT_EQ(outcome.err, c.err);
    }
}

// On a terminal (a pseudo-terminal made by script(1), which merges stdout
// and stderr) a run past one second shows its phases and percentages on one
// line, cleared before the workbook's path; a quick run shows nothing.
TEST_F(Gridmint, ProgressShowsOnATerminalWhenARunIsSlow) {
    const auto onTerminal = [&](const char* pauseMs) {
        const std::string command = std::string("'") + RECORDING_GRIDMINT + "' 'a;b;c;d;e;f;g;h'";
        return Run({"-qefc", command, "/dev/null"},
                   {{"GRIDMINT_RESULT", "True"}, {"GRIDMINT_PROGRESS_MS", pauseMs}}, "/usr/bin/script");
    };
    Outcome slow = onTerminal("1200");
    EXPECT_EQ(slow.status, 0) << slow.err;
    EXPECT_EQ(slow.out.find("reading the export 0%"), std::string::npos) << slow.out;
    std::size_t at = 0;
    for (const char* shown : {"\rgridmint: reading the export 50%\x1b[K", "\rgridmint: building the sheet 0%\x1b[K",
                              "\rgridmint: saving the workbook 100%\x1b[K"}) {
        at = slow.out.find(shown, at);
        EXPECT_NE(at, std::string::npos) << shown << " in " << slow.out;
    }
    const std::string end = "\r\x1b[K/recorded/PK1.xls\r\n";
    EXPECT_TRUE(slow.out.size() >= end.size() && slow.out.compare(slow.out.size() - end.size(), end.size(), end) == 0)
        << slow.out;

    Outcome quick = onTerminal("0");
    EXPECT_EQ(quick.status, 0);
    EXPECT_EQ(quick.out, "/recorded/PK1.xls\r\n");
}

// On a terminal 20 columns wide the line is cut to 19 characters, so it
// never wraps; SIGTERM in the middle of the run clears it before gridmint
// ends.
TEST_F(Gridmint, TheProgressLineNeverWrapsAndASignalClearsIt) {
    const fs::path mark = m_tmp.Path() / "mark";
    const std::string command = "stty cols 20; '" + std::string(RECORDING_GRIDMINT) +
                                "' 'a;b;c;d;e;f;g;h' & while [ ! -e '" + mark.string() +
                                "' ]; do sleep 0.05; done; kill -TERM $!; wait $!";
    Outcome outcome = Run({"-qfc", command, "/dev/null"},
                          {{"GRIDMINT_RESULT", "True"}, {"GRIDMINT_PROGRESS_MS", "1200"}, {"GRIDMINT_MARK", mark.string()},
                           {"GRIDMINT_MARK_AT", "building"}, {"GRIDMINT_MARK_MS", "5000"}, {"SHELL", "/bin/sh"}},
                          "/usr/bin/script");
    const std::string shown = "\rgridmint: building \x1b[K";
    const std::size_t at = outcome.out.find(shown);
    ASSERT_NE(at, std::string::npos) << outcome.out;
    // The line cleared, then only what the shell says of the ended job.
    EXPECT_EQ(outcome.out.substr(at + shown.size(), 4), "\r\x1b[K") << outcome.out;
    EXPECT_EQ(outcome.out.find("gridmint", at + shown.size()), std::string::npos) << outcome.out;
    EXPECT_EQ(outcome.out.find("/recorded/PK1.xls"), std::string::npos) << outcome.out;
}

TEST_F(Gridmint, ACommandLineItCannotUseStopsBeforeTheEngineIsCalled) {
    const std::vector<std::vector<std::string>> cases = {
        {"a;b;c;d;e;f;g"},  // seven fields
        {""},               // an empty command line
        {"/x/data.xml"},
    };
    for (const auto& args : cases) {
        std::vector<std::string> recorded;
        Outcome outcome = Recorded(args, recorded);
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.err.rfind("Error in Gridmint\n", 0), 0u) << outcome.err;
        EXPECT_NE(outcome.err.find("eight are needed"), std::string::npos) << outcome.err;
        EXPECT_TRUE(recorded.empty());
    }
}

// Options gridmint cannot use: exit 2, the reason named, no engine call.
TEST_F(Gridmint, AnUnusableOptionIsRefusedWithItsName) {
    struct Case {
        std::vector<std::string> args;
        const char* reason;
    };
    const Case cases[] = {
        {{"--bogus", "a;b;c;d;e;f;g;h"}, "unknown option \"--bogus\""},
        {{"-x", "a;b;c;d;e;f;g;h"}, "unknown option \"-x\""},
        {{"--bogus=1", "a;b;c;d;e;f;g;h"}, "unknown option \"--bogus\""},
        {{"--format", "csv", "a;b;c;d;e;f;g;h"}, "--format takes xls or xlsx, not \"csv\""},
        {{"--quiet=yes", "a;b;c;d;e;f;g;h"}, "option \"--quiet\" takes no value"},
        {{"a;b;c;d;e;f;g;h", "--export"}, nullptr},  // after the fields text it is text: a run
        {{"--config", "/x/c.xml", "--export"}, "option \"--export\" needs a value"},
        {{"--user", "a", "--user", "b", "--export", "/x/d.xml", "--config", "/x/c.xml"},
         "option \"--user\" is given twice"},
        {{"-o", "/x/a.xls", "--output", "/x/b.xls", "a;b;c;d;e;f;g;h"}, "option \"--output\" is given twice"},
        {{"--export", "/x/d.xml", "a;b;c;d;e;f;g;h"}, "the fields are given both as options and as the text"},
        {{"--export", "/x/d.xml", "--type", "Part"}, "option \"--config\" is needed"},
        {{"-q"}, "no fields"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        std::vector<std::string> recorded;
        Outcome outcome = Recorded(c.args, recorded);
        if (!c.reason) {
            EXPECT_EQ(outcome.status, 1) << outcome.err;
            continue;
        }
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.err.rfind("Error in Gridmint\n", 0), 0u) << outcome.err;
        EXPECT_NE(outcome.err.find(c.reason), std::string::npos) << outcome.err;
        EXPECT_TRUE(recorded.empty());
    }
}

// --check calls the engine's Check with ParseMain's arguments, after the
// host settings the options give.
TEST_F(Gridmint, CheckGetsTheArgumentsOfTheRun) {
    std::vector<std::string> recorded;
    Outcome outcome = Recorded({"--check", "--format", "xlsx", "-o", "/x/o.xlsx", "--log", "/x/l.log",
                                "/x/d.xml;/x/c.xml;u;p;r;STRUCTURE;Part;S"},
                               recorded);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(recorded, (std::vector<std::string>{"/x/d.xml", "/x/c.xml",
                                                  SetupOf({"u", "p", "r", "STRUCTURE", "Part", "S"}), ".xlsx"}));
}

// SHEETFORGE_SAVE_THREADS holding a whole number reaches the engine as
// SetSaveThreads before the run; any other text, or none, calls nothing.
TEST_F(Gridmint, TheSaveThreadVariableBecomesTheEnginesSetting) {
    const fs::path record = m_tmp.Path() / "threads";
    const std::pair<const char*, const char*> cases[] = {
        {nullptr, nullptr}, {"3", "3"}, {"0", "0"}, {"-2", "-2"}, {"two", nullptr}, {"", nullptr}, {"4x", nullptr}};
    for (const auto& [setting, expected] : cases) {
        SCOPED_TRACE(setting ? setting : "(unset)");
        fs::remove(record);
        std::map<std::string, std::string> env{{"GRIDMINT_SAVE_THREADS_RECORD", record.string()},
                                               {"GRIDMINT_RESULT", "True"}};
        if (setting) env.emplace("SHEETFORGE_SAVE_THREADS", setting);
        const Outcome outcome = Run({"/x/d.xml;/x/c.xml;u;p;r;STRUCTURE;Part;S"}, env, RECORDING_GRIDMINT);
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        if (expected) EXPECT_EQ(fs::exists(record) ? ReadFile(record) : "(not called)", expected);
        else EXPECT_FALSE(fs::exists(record));
    }
}

TEST_F(Gridmint, AMissingEngineIsReported) {
    const fs::path lonely = m_tmp.Path() / "gridmint";
    fs::copy_file(GRIDMINT, lonely);
    Outcome outcome = Run({"a;b;c;d;e;f;g;h"}, {}, lonely.string());
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.err.rfind("Error in Gridmint\n", 0), 0u) << outcome.err;
    EXPECT_NE(outcome.err.find("libsheetforge.so.1"), std::string::npos) << outcome.err;
}

TEST_F(Gridmint, HelpExplainsTheEightFields) {
    Outcome outcome = Run({"--help"});
    EXPECT_EQ(outcome.status, 0);
    for (const char* word : {"EXPORT", "CONFIG", "USER_NAME", "PACKAGE_ID", "PROJECT_ID", "SPACE_TYPE", "OBJECT_TYPE",
                             "SETUP_NAME", "STRUCTURE", "COLLECTION", "ExportExcel.log", "Exit status"})
        EXPECT_NE(outcome.out.find(word), std::string::npos) << word;
}

TEST_F(Gridmint, TheEngineLogsAFailedExportAndGridmintNamesTheLog) {
    const std::string missing = (m_tmp.Path() / "missing.xml").string();
    Outcome outcome = Run({missing + ";" + TEST_FIXTURES + "/config.xml;jdoe;PK1;PR7;STRUCTURE;Part;Std"});
    const fs::path log = m_exportDir / "ExportExcel.log";
    EXPECT_EQ(outcome.status, 1);
    const std::string entry = ReadFile(log);
    EXPECT_EQ(entry.rfind("File " + missing + " was not found ", 0), 0u) << entry;
    // The reason itself follows on stderr, without its CR LF.
    EXPECT_EQ(outcome.err, "gridmint: the export failed; see the log " + log.string() + "\n" +
                               entry.substr(0, entry.size() - 2) + "\n");
}

TEST_F(Gridmint, AnyTextReachesTheEngineUnchanged) {
    const fs::path data = m_tmp.Path() / "data.xml";
    testsupport::WriteFile(data, "<Root_Element/>");
    Outcome outcome = Run({data.string() + ";" + TEST_FIXTURES +
                           "/config.xml;jdoe;PK1;PR7;STRUCTURE;A&B<C>\"D\"'E';Std"});
    EXPECT_EQ(outcome.status, 1);
    // The object type matched the configured name: the labels were next.
    std::string log = ReadFile(m_exportDir / "ExportExcel.log");
    EXPECT_EQ(log.rfind("Setup accepted, labels missing. ", 0), 0u) << log;
}

// A run that succeeds but logged something says so in one line; one that
// logged nothing stays silent.
TEST_F(Gridmint, ASuccessfulRunNamesHowManyEntriesItLogged) {
    struct Case {
        const char* name;
        const char* xml;
        const char* err;  // after the log path: "" for none
        std::vector<std::string> options = {};
    };
    const Case cases[] = {
        {"nothing logged", "<Root_Element><Part Number='A'/></Root_Element>", ""},
        {"two lines without a part",
         "<Root_Element><Part Number='A'><BomLine/><BomLine><RefDes/></BomLine>"
         "<BomLine><Part Number='B'/></BomLine></Part></Root_Element>",
         "gridmint: the workbook was built; the export logged 2 entries in {log}\n"},
        {"-q: logged, but no line",
         "<Root_Element><Part Number='A'><BomLine/><BomLine><RefDes/></BomLine>"
         "<BomLine><Part Number='B'/></BomLine></Part></Root_Element>",
         "", {"-q"}},
    };
    const fs::path log = m_exportDir / "ExportExcel.log";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path data = m_tmp.Path() / "data.xml";
        std::ofstream(data) << c.xml;
        std::ofstream(log, std::ios::app) << "an entry of an earlier run\r\n";
        std::vector<std::string> args = c.options;
        args.push_back(data.string() + ";" + EXAMPLES_DIR + "/config.xml;jdoe;PK1;PR7;STRUCTURE;Part;Std");
        Outcome outcome = Run(args);
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        std::string expected = c.err;
        if (const std::size_t at = expected.find("{log}"); at != std::string::npos)
            expected.replace(at, 5, log.string());
        EXPECT_EQ(outcome.err, expected);
        EXPECT_TRUE(fs::is_regular_file(m_tmp.Path() / "PK1.xls"));
    }
}

// SIGTERM, SIGINT or SIGHUP in the middle of the final save: gridmint ends by
// that signal, the old workbook is left byte for byte and the temporary file
// of the save is gone.
TEST_F(Gridmint, ASignalDuringTheSaveLeavesTheOldWorkbookAndNoTemporaryFile) {
    // The temporary folder of a save, once something is being written in it.
    const auto Temporary = [&] {
        for (const auto& entry : fs::directory_iterator(m_tmp.Path()))
            if (entry.path().filename().string().starts_with(".sheetforge-")) return entry.path();
        return fs::path();
    };
    const auto Writing = [&](const fs::path& temporary) {
        std::error_code ec;
        return !temporary.empty() && fs::is_directory(temporary, ec) && !fs::is_empty(temporary, ec) && !ec;
    };
    const fs::path book = m_tmp.Path() / "PK1.xls";
    // 6,000 parts fit the legacy format; 20,000 are saved as Office Open
    // XML, whose writer adds a scratch file of its own in the folder.
    for (int parts : {6000, 20000}) {
        const fs::path data = m_tmp.Path() / "data.xml";
        {
            std::ofstream out(data);
            out << "<Root_Element>";
            for (int i = 0; i < parts; ++i)
                out << "<Part Number=\"P" << i << "\" Description=\"part " << i << " with a text long enough to wrap\"/>";
            out << "</Root_Element>";
        }
        for (int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
            SCOPED_TRACE(std::to_string(parts) + " parts, signal " + std::to_string(signalNumber));
            std::ofstream(book) << "old workbook";
            const std::string line =
                data.string() + ";" + EXAMPLES_DIR + "/config.xml;jdoe;PK1;PR7;COLLECTION;Part;Std";
            const pid_t pid = fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                setenv("APPDATA", (m_tmp.Path() / "appdata").c_str(), 1);
                execl(GRIDMINT, GRIDMINT, line.c_str(), static_cast<char*>(nullptr));
                _exit(127);
            }
            bool sent = false;
            int status = 0;
            while (waitpid(pid, &status, WNOHANG) == 0) {
                if (!sent && Writing(Temporary())) {
                    kill(pid, signalNumber);
                    sent = true;
                }
                usleep(500);
            }
            ASSERT_TRUE(sent) << "the save ended before it could be interrupted";
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signalNumber) << status;
            EXPECT_EQ(ReadFile(book), "old workbook");
            EXPECT_EQ(Temporary(), fs::path());
        }
    }
}

// How the truthful-exit rows start gridmint and what they do to it.
enum class StandardOutput { File, ClosedPipe, FullPipe, DevFull, Closed };
enum class SendWhen { Marked, WorkbookReplaced };

struct Started {
    StandardOutput out = StandardOutput::File;
    int ignoredAtStart = 0;       // a signal ignored when gridmint starts
    rlim_t fileSizeLimit = 0;     // RLIMIT_FSIZE in bytes, 0 for none
    int signal = 0;               // sent once the moment has come
    SendWhen when = SendWhen::Marked;
};

struct Ended {
    int status = -1;  // the exit status, -1 when ended by a signal
    int signal = 0;
    std::string out, err;
};

// A pipe whose buffer is full: gridmint's first write to it blocks until
// the test reads.
void FillPipe(int writeEnd) {
    const int flags = fcntl(writeEnd, F_GETFL);
    fcntl(writeEnd, F_SETFL, flags | O_NONBLOCK);
    const std::string block(4096, 'x');
    while (write(writeEnd, block.data(), block.size()) > 0) {
    }
    fcntl(writeEnd, F_SETFL, flags);
}

std::string Drain(int readEnd) {
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = read(readEnd, buffer, sizeof buffer)) != 0;) {
        if (got > 0) text.append(buffer, static_cast<std::size_t>(got));
        else if (errno != EINTR) break;
    }
    return text;
}

class GridmintExit : public Gridmint {
protected:
    Ended Start(const char* program, const std::string& fieldsText, const std::map<std::string, std::string>& env,
                const Started& how) {
        const fs::path out = m_tmp.Path() / "stdout", err = m_tmp.Path() / "stderr";
        fs::remove(m_mark);
        int pipeEnds[2] = {-1, -1};
        if (how.out == StandardOutput::ClosedPipe || how.out == StandardOutput::FullPipe) {
            EXPECT_EQ(pipe(pipeEnds), 0);
            if (how.out == StandardOutput::ClosedPipe) close(pipeEnds[0]);
            if (how.out == StandardOutput::FullPipe) FillPipe(pipeEnds[1]);
        }
        const pid_t pid = fork();
        if (pid == 0) {
            setenv("APPDATA", (m_tmp.Path() / "appdata").c_str(), 1);
            setenv("GRIDMINT_MARK", m_mark.c_str(), 1);
            for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
            if (how.ignoredAtStart) signal(how.ignoredAtStart, SIG_IGN);
            if (how.fileSizeLimit) {
                const rlimit limit{how.fileSizeLimit, how.fileSizeLimit};
                setrlimit(RLIMIT_FSIZE, &limit);
            }
            const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(e, 2);
            if (how.out == StandardOutput::File) dup2(open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
            if (how.out == StandardOutput::DevFull) dup2(open("/dev/full", O_WRONLY), 1);
            if (how.out == StandardOutput::Closed) close(1);
            if (pipeEnds[1] >= 0) dup2(pipeEnds[1], 1);
            if (pipeEnds[0] >= 0) close(pipeEnds[0]);
            execl(program, program, fieldsText.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        if (pipeEnds[1] >= 0) close(pipeEnds[1]);
        int status = 0;
        bool sent = how.signal == 0;
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (!sent && MomentHasCome(how.when)) {
                kill(pid, how.signal);
                sent = true;
            }
            usleep(1000);
            // A full pipe is read once the signal is sent, so gridmint can finish its report.
            if (sent && how.out == StandardOutput::FullPipe && pipeEnds[0] >= 0) {
                m_piped = Drain(pipeEnds[0]);
                close(pipeEnds[0]);
                pipeEnds[0] = -1;
            }
        }
        if (pipeEnds[0] >= 0) close(pipeEnds[0]);
        EXPECT_TRUE(sent) << "the moment to send the signal never came";
        Ended ended{WIFEXITED(status) ? WEXITSTATUS(status) : -1, WIFSIGNALED(status) ? WTERMSIG(status) : 0,
                    how.out == StandardOutput::FullPipe ? m_piped : ReadFile(out), ReadFile(err)};
        return ended;
    }

    bool MomentHasCome(SendWhen when) const {
        if (when == SendWhen::Marked) return fs::exists(m_mark);
        return ReadFile(m_book) != "" && ReadFile(m_book) != "old workbook";
    }

    fs::path m_mark = m_tmp.Path() / "mark";
    fs::path m_book = m_tmp.Path() / "PK1.xls";
    std::string m_piped;
};

// The exit status tells the truth about the workbook: 0 when the new one is
// in place, whatever happens after the rename; a signal before it ends
// gridmint by that signal; a write the system refuses fails as a write.
TEST_F(GridmintExit, TheExitStatusTellsTheTruthAboutTheWorkbook) {
    const fs::path data = m_tmp.Path() / "data.xml";
    {
        std::ofstream xml(data);
        xml << "<Root_Element>";
        for (int i = 0; i < 3000; ++i) xml << "<Part Number=\"P" << i << "\" Description=\"part " << i << "\"/>";
        xml << "</Root_Element>";
    }
    const std::string run = data.string() + ";" + EXAMPLES_DIR + "/config.xml;jdoe;PK1;PR7;COLLECTION;Part;Std";
    const std::string book = m_book.string() + "\n";
    const std::string pathLost = "gridmint: the workbook was built, but its path could not be written to standard output: ";
    const std::map<std::string, std::string> builtAfterMark{{"GRIDMINT_RESULT", "True"}, {"GRIDMINT_MARK_AT", "renamed"}};
    const std::map<std::string, std::string> stallBuilding{{"GRIDMINT_RESULT", "True"}, {"GRIDMINT_MARK_AT", "building"}};
    struct Case {
        const char* name;
        const char* program;
        std::map<std::string, std::string> env;
        Started how;
        Ended expected;  // err: a text stderr holds ("" for none at all)
        bool replaced;   // the new workbook is in place (the engine's rows)
    };
    const Case cases[] = {
        {"a closed pipe on stdout", GRIDMINT, {}, {.out = StandardOutput::ClosedPipe},
         {0, 0, "", pathLost + "Broken pipe"}, true},
        {"stdout on a full disk", GRIDMINT, {}, {.out = StandardOutput::DevFull},
         {0, 0, "", pathLost + "No space left on device"}, true},
        {"stdout closed", GRIDMINT, {}, {.out = StandardOutput::Closed}, {0, 0, "", pathLost + "Bad file descriptor"},
         true},
        {"a write past the file size limit", GRIDMINT, {}, {.fileSizeLimit = 8192},
         {1, 0, "", "the workbook file was not written completely"}, false},
        {"SIGTERM while the path is reported", GRIDMINT, {},
         {.out = StandardOutput::FullPipe, .signal = SIGTERM, .when = SendWhen::WorkbookReplaced}, {0, 0, book, ""},
         true},
        {"SIGINT while the path is reported", GRIDMINT, {},
         {.out = StandardOutput::FullPipe, .signal = SIGINT, .when = SendWhen::WorkbookReplaced}, {0, 0, book, ""},
         true},
        {"SIGHUP while the path is reported", GRIDMINT, {},
         {.out = StandardOutput::FullPipe, .signal = SIGHUP, .when = SendWhen::WorkbookReplaced}, {0, 0, book, ""},
         true},
        {"SIGTERM after the rename", RECORDING_GRIDMINT, builtAfterMark, {.signal = SIGTERM},
         {0, 0, "/recorded/PK1.xls\n", ""}, false},
        {"SIGINT after the rename", RECORDING_GRIDMINT, builtAfterMark, {.signal = SIGINT},
         {0, 0, "/recorded/PK1.xls\n", ""}, false},
        {"SIGHUP after the rename", RECORDING_GRIDMINT, builtAfterMark, {.signal = SIGHUP},
         {0, 0, "/recorded/PK1.xls\n", ""}, false},
        {"SIGTERM before the save ends gridmint by it", RECORDING_GRIDMINT, stallBuilding, {.signal = SIGTERM},
         {-1, SIGTERM, "", ""}, false},
        {"SIGHUP ignored at start stays ignored (nohup)", RECORDING_GRIDMINT, stallBuilding,
         {.ignoredAtStart = SIGHUP, .signal = SIGHUP}, {0, 0, "/recorded/PK1.xls\n", ""}, false},
        {"SIGINT ignored at start stays ignored (a background job)", RECORDING_GRIDMINT, stallBuilding,
         {.ignoredAtStart = SIGINT, .signal = SIGINT}, {0, 0, "/recorded/PK1.xls\n", ""}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(m_book) << "old workbook";
        const Ended ended = Start(c.program, run, c.env, c.how);
        EXPECT_EQ(ended.status, c.expected.status) << ended.err;
        EXPECT_EQ(ended.signal, c.expected.signal);
        const std::string out =
            c.how.out == StandardOutput::FullPipe && ended.out.size() >= book.size()
                ? ended.out.substr(ended.out.size() - book.size())
                : ended.out;
        EXPECT_EQ(out, c.expected.out);
        if (c.expected.err.empty()) {
            EXPECT_EQ(ended.err, "");
        } else {
            EXPECT_NE(ended.err.find(c.expected.err), std::string::npos) << ended.err;
        }
        if (c.program == std::string(GRIDMINT)) {
            EXPECT_EQ(ReadFile(m_book) != "old workbook", c.replaced);
        }
    }
}

}  // namespace
