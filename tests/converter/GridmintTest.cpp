// Gridmint as a real process: how its command line becomes the ParseMain
// call, its exit status, and its messages.
#include "ChildProcess.hpp"
#include "Files.hpp"
#include "TempFolder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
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
        Outcome outcome = Run(args, {{"LD_LIBRARY_PATH", RECORDING_ENGINE_DIR},
                                     {"GRIDMINT_RECORD", m_record.string()},
                                     {"GRIDMINT_RESULT", result}});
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> recorded;
        Outcome outcome = Recorded(c.args, recorded);
        EXPECT_EQ(outcome.status, 1) << outcome.err;
        const std::vector<std::string> setup(c.call.begin() + 2, c.call.end());
        EXPECT_EQ(recorded, (std::vector<std::string>{c.call[0], c.call[1], SetupOf(setup), ""}));
    }
}

TEST_F(Gridmint, ExitStatusFollowsTheExportResult) {
    std::vector<std::string> recorded;
    Outcome built = Recorded({"a;b;c;d;e;f;g;h"}, recorded, "True");
    EXPECT_EQ(built.status, 0);
    EXPECT_EQ(built.out + built.err, "");

    Outcome failed = Recorded({"a;b;c;d;e;f;g;h"}, recorded, "False");
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.err, "gridmint: the export failed; see the log /recorded/ExportExcel.log\n");
}

TEST_F(Gridmint, ACommandLineItCannotUseStopsBeforeTheEngineIsCalled) {
    const std::vector<std::vector<std::string>> cases = {
        {"a;b;c;d;e;f;g"},  // seven fields
        {""},               // an empty command line
        {},                 // no arguments at all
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

TEST_F(Gridmint, AMissingEngineIsReported) {
    const fs::path lonely = m_tmp.Path() / "gridmint";
    fs::copy_file(GRIDMINT, lonely);
    Outcome outcome = Run({"a;b;c;d;e;f;g;h"}, {}, lonely.string());
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.err.rfind("Error in Gridmint\n", 0), 0u) << outcome.err;
    EXPECT_NE(outcome.err.find("libsheetforge.so"), std::string::npos) << outcome.err;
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
    EXPECT_EQ(outcome.err, "gridmint: the export failed; see the log " + log.string() + "\n");
    EXPECT_EQ(ReadFile(log).rfind("File " + missing + " was not found ", 0), 0u) << ReadFile(log);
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

}  // namespace
