// The engine library's entry points, loaded as a caller loads them: by
// programmatic identifier through the automation layer, and the C interface.
#include "RunTestSupport.hpp"

#include "DispatchObject.hpp"
#include "ErrorNumber.hpp"
#include "RuntimeError.hpp"
#include "sheetforge.hpp"

#include <dlfcn.h>

#include <cctype>
#include <fstream>
#include <functional>
#include <thread>

namespace sheetforge::test {
namespace {

using automation::Variant;

// Gives each test its own data folder and lets it call the engine on a new thread. The log is read
// back from the test's thread, after the call has ended.
class EngineEntry : public ::testing::Test {
protected:
    void SetUp() override {
        m_exportDir = m_tmp.Path() / "appdata" / "Corvane" / "Addin Modules" / "Bundlery" / "Export";
        fs::create_directories(m_exportDir);
        // Set before a test starts its thread, so no other thread of the test reads the
        // environment meanwhile. No cache is cleared here, since a new thread begins without
        // remembered folders.
        setenv("APPDATA", (m_tmp.Path() / "appdata").c_str(), 1);
    }
    // Each case runs on its own thread: the library keeps its folders per thread.
    template <class F>
    void OnFreshThread(F&& body) {
        // Waits for the body to end, so it may capture locals by reference and its results can be
        // read right after the call. A failed ASSERT inside the body leaves only the body, not the
        // test, and an exception that escapes it would terminate the process.
        std::thread(std::forward<F>(body)).join();
    }

    TempFolder m_tmp;
    // Where the log goes as long as the host has not chosen another path.
    fs::path m_exportDir;
};

using testsupport::ErrorNumberOf;

// Covers the three outcomes of a call by name: a result, a wrong number of arguments and an
// unknown method.
TEST_F(EngineEntry, ParseMainByNameReturnsTheResultAndNamesTheLog) {
    OnFreshThread([&] {
        automation::ObjectPtr engine = automation::CreateObject("Sheetforge.iclsExportExcel");
        // In the order export, configuration, setup string, extension. The run stops at the empty
        // configuration path, so it does not matter that the export does not exist.
        std::vector<Variant> args{Variant("/x/data.xml"), Variant(""), Variant("<EXCEL/>"), Variant("")};
        EXPECT_EQ(engine->Invoke("ParseMain", args), Variant(false));
        EXPECT_EQ(engine->Invoke("LogFile", {}), Variant((m_exportDir / "ExportExcel.log").string()));
        // Names match as in every dispatcher: without regard to ASCII case.
        EXPECT_EQ(engine->Invoke("logfile", {}), Variant((m_exportDir / "ExportExcel.log").string()));

        // One argument fewer than ParseMain takes. The test of all methods below covers the other
        // side, one too many.
        std::vector<Variant> three{Variant(""), Variant(""), Variant("")};
        EXPECT_EQ(ErrorNumberOf([&] { engine->Invoke("ParseMain", three); }), automation::kWrongArguments);
        EXPECT_EQ(ErrorNumberOf([&] { engine->Invoke("Parse", {}); }), automation::kNotSupported);
    });
    // Exactly one entry: the two calls that raised an error must not have logged anything.
    EXPECT_EQ(LogLines(m_exportDir / "ExportExcel.log"), std::vector<std::string>{"INI FILE NAME IS EMPTY <DT>"});
}

TEST_F(EngineEntry, TheConfigurationReaderIsCreatableToo) {
    EXPECT_NE(automation::CreateObject("Sheetforge.clsXMLIniData"), nullptr);
    // An unregistered identifier raises an error and does not return a null object. The exporter
    // answers to its name with the leading i only.
    EXPECT_EQ(ErrorNumberOf([] { automation::CreateObject("Sheetforge.clsExportExcel"); }),
              automation::kCantCreateObject);
}

// Every method of every creatable object answers to its name in any ASCII
// letter case: called with one argument too many, each gives "Wrong number
// of arguments" (450), never "Object doesn't support this method" (438).
TEST(ByName, EveryMethodOfEveryCreatableObjectIgnoresLetterCase) {
    // Pairs an object with the largest number of arguments each of its methods accepts.
    struct Case {
        const char* progId;
        std::vector<std::pair<std::string, std::size_t>> methods;  // name, most arguments
    };
    // Kept by hand: a method missing from this list is not tested, and one that gains a parameter
    // fails until its number here is raised.
    const Case cases[] = {
        {"Sheetforge.iclsExportExcel",
         {{"ParseMain", 4}, {"LogFile", 0}, {"WorkbookFile", 0}, {"Version", 0}, {"SetProgressObserver", 1},
          {"LoggedLines", 0}, {"Check", 4}, {"SetLogFile", 1}, {"SetOutputFile", 1}, {"SetSaveThreads", 1}}},
        {"Sheetforge.clsXMLIniData",
         {{"LoadXDoc", 2}, {"LoadXString", 2}, {"SetCurNode", 1}, {"CurNodeChildNumber", 0},
          {"GetLabelUseCurNode", 3}, {"GetLabelUseCurNodeByID", 3}, {"GetLabelUsePath", 3},
          {"GetLabelUsePathByID", 3}, {"GetFieldNameUseCurNodeByID", 2}, {"GetNodeNameUseCurNodeByLabel", 4},
          {"GetFieldNameUseCurNodeByLabel", 4}, {"GetNodeNameUsePathByLabel", 2}, {"GetAttrValue", 2},
          {"GetAttrRows", 3}, {"GetOrderedAttrList", 3}}},
        {"Quillon.IclsGroup", {{"Group", 1}, {"Ungroup", 1}, {"IsValidRange", 1}, {"UngroupItem", 1}}},
    };
    for (const Case& c : cases) {
        automation::ObjectPtr object = automation::CreateObject(c.progId);
        for (const auto& [method, most] : c.methods) {
            std::string lower = method, upper = method;
            // The cast to unsigned char is needed because std::tolower is undefined for negative
            // values, which a plain char can hold.
            for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            for (const std::string& name : {lower, upper}) {
                SCOPED_TRACE(std::string(c.progId) + "." + name);
                // One argument too many, so ParseMain gets 5 and LogFile gets 1. The values stay
                // default-constructed, since the count alone decides and no method gets to work
                // with them.
                std::vector<Variant> args(most + 1);
                // The error about the count shows that the name was found: an unknown name gives
                // the other error number.
                EXPECT_EQ(ErrorNumberOf([&] { object->Invoke(name, args); }), automation::kWrongArguments);
            }
        }
        // The counter-check: a name the object does not have must give the other error, or the
        // loop above would prove nothing.
        std::vector<Variant> none;
        EXPECT_EQ(ErrorNumberOf([&] { object->Invoke("NoSuchMethod", none); }), automation::kNotSupported);
    }
}

TEST_F(EngineEntry, CInterfaceRunsTheExport) {
    // On Linux this link leads to the running executable. The library is looked for beside it, so
    // the test does not depend on the working directory.
    const fs::path beside = fs::canonical("/proc/self/exe").parent_path() / "libsheetforge.so";
    // RTLD_NOW resolves the functions at once, so an unresolved one fails here and not in the
    // middle of a run. RTLD_LOCAL keeps the library's symbols from serving libraries loaded later.
    void* library = dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    using ParseMain = int (*)(const char*, const char*, const char*, const char*);
    // The compiler cannot check this cast: the type above has to be kept equal to the exported
    // function by hand.
    auto parse = reinterpret_cast<ParseMain>(dlsym(library, "sheetforge_parse_main"));
    ASSERT_NE(parse, nullptr);
    // Starts at the value that is not expected, so the 0 below must come from the call.
    int result = 1;
    // Null stands in for the three arguments the run does not get to use: it is refused over the
    // configuration file, which does not exist.
    OnFreshThread([&] { result = parse(nullptr, (m_tmp.Path() / "none.xml").c_str(), nullptr, nullptr); });
    EXPECT_EQ(result, 0);
    std::vector<std::string> lines = LogLines(m_exportDir / "ExportExcel.log");
    // Stops the test before lines[0] is read from an empty list.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(ReplacedAll(lines[0], m_tmp.Str(), "{tmp}"),
              "INI FILE {tmp}/none.xml WAS NOT FOUND The folder {tmp} holds no file of that name. <DT>");
}

// An embedding host learns the reasons of its own run: by name, and through
// the C interface (the lines of earlier runs in the log are not among them).
TEST_F(EngineEntry, TheRunsLoggedLinesReachTheCaller) {
    // Puts an entry of another run into the log first. A single line from LoggedLines then shows
    // that the answer is not simply the content of the file.
    std::ofstream(m_exportDir / "ExportExcel.log") << "an earlier run\r\n";
    OnFreshThread([&] {
        automation::ObjectPtr engine = automation::CreateObject("Sheetforge.iclsExportExcel");
        std::vector<Variant> args{Variant("/x/data.xml"), Variant(""), Variant("<EXCEL/>"), Variant("")};
        engine->Invoke("ParseMain", args);
        // Asked on the same thread as the run and before the next one, as the lines belong to the
        // last run.
        const Variant linesValue = engine->Invoke("LoggedLines", {});
        ASSERT_EQ(linesValue.AsArray().size(), 1u);
        // An rfind that may match only at position 0 is a test for the beginning; the date-time
        // that follows differs from run to run.
        EXPECT_EQ(linesValue.AsArray()[0].AsString().rfind("INI FILE NAME IS EMPTY ", 0), 0u);
    });
    const fs::path beside = fs::canonical("/proc/self/exe").parent_path() / "libsheetforge.so";
    void* library = dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    using ParseLogged = int (*)(const char*, const char*, const char*, const char*, sheetforge_lines*);
    using FreeLines = void (*)(sheetforge_lines*);
    auto parse = reinterpret_cast<ParseLogged>(dlsym(library, "sheetforge_parse_main_logged"));
    auto release = reinterpret_cast<FreeLines>(dlsym(library, "sheetforge_free_lines"));
    // The function for temporary files is only checked for being exported; it is not called here.
    ASSERT_TRUE(parse && release && dlsym(library, "sheetforge_remove_temporary_files"));
    // Zeroed, so that the count and the pointer checked below were set by the library.
    sheetforge_lines logged{};
    OnFreshThread([&] { EXPECT_EQ(parse("", (m_tmp.Path() / "none.xml").c_str(), nullptr, nullptr, &logged), 0); });
    ASSERT_EQ(logged.count, 1u);
    EXPECT_EQ(ReplacedAll(logged.items[0], m_tmp.Str(), "{tmp}").rfind("INI FILE {tmp}/none.xml WAS NOT FOUND ", 0),
              0u);
    // The library allocated the lines, so it has to free them too. It also resets the struct,
    // which leaves the caller no dangling pointer.
    release(&logged);
    EXPECT_EQ(logged.items, nullptr);
    EXPECT_EQ(logged.count, 0u);
}

// The package id gives the default workbook name, PKG-1001, which the next test expects not to
// find. The element for exported links is left out, and a run still succeeds.
const char* const kItemSetup =
    "<EXCEL><USER_NAME>jdoe</USER_NAME><PACKAGE_ID>PKG-1001</PACKAGE_ID><PROJECT_ID>PRJ-7</PROJECT_ID>"
    "<SPACE_TYPE>STRUCTURE</SPACE_TYPE><OBJECT_TYPE>Part</OBJECT_TYPE><SETUP_NAME>Standard</SETUP_NAME></EXCEL>";

// The host's log and workbook paths hold for the following runs on the
// thread, until set again ("" back to the defaults).
TEST_F(EngineEntry, TheHostChoosesTheLogAndTheWorkbook) {
    // A copy in the temporary folder, so that a workbook written to its default place would land
    // there and be noticed.
    const fs::path exportFile = m_tmp.Path() / "item-structure.xml";
    fs::copy_file(fs::path(SHEETFORGE_EXAMPLES) / "item-structure.xml", exportFile);
    const std::string config = std::string(SHEETFORGE_EXAMPLES) + "/config.xml";
    const fs::path log = m_tmp.Path() / "logs" / "my.log";
    const fs::path book = m_tmp.Path() / "out" / "book.xlsx";
    // Only the workbook's folder is made. The log's folder is left missing, so the run has to
    // create it for the entry below to exist.
    fs::create_directories(book.parent_path());
    OnFreshThread([&] {
        automation::ObjectPtr engine = automation::CreateObject("Sheetforge.iclsExportExcel");
        std::vector<Variant> logArgs{Variant(log.string())}, bookArgs{Variant(book.string())};
        // Both paths are set before the run and outlast it: the second run, which fails, still
        // reports the chosen log.
        engine->Invoke("SetLogFile", logArgs);
        engine->Invoke("SetOutputFile", bookArgs);
        std::vector<Variant> args{Variant(exportFile.string()), Variant(config), Variant(kItemSetup), Variant(".xlsx")};
        EXPECT_EQ(engine->Invoke("ParseMain", args), Variant(true));
        EXPECT_EQ(engine->Invoke("WorkbookFile", {}), Variant(book.string()));
        // An export that does not exist gives a run that logs one entry, which shows where the log
        // goes.
        std::vector<Variant> missing{Variant((m_tmp.Path() / "gone.xml").string()), Variant(config),
                                     Variant(kItemSetup), Variant("")};
        EXPECT_EQ(engine->Invoke("ParseMain", missing), Variant(false));
        EXPECT_EQ(engine->Invoke("LogFile", {}), Variant(log.string()));
        // Hands both paths back to the defaults; the same failing run then has to log in the
        // export folder.
        std::vector<Variant> none{Variant("")};
        engine->Invoke("SetLogFile", none);
        engine->Invoke("SetOutputFile", none);
        EXPECT_EQ(engine->Invoke("ParseMain", missing), Variant(false));
        EXPECT_EQ(engine->Invoke("LogFile", {}), Variant((m_exportDir / "ExportExcel.log").string()));
    });
    EXPECT_TRUE(fs::is_regular_file(book));
    EXPECT_FALSE(fs::exists(m_tmp.Path() / "PKG-1001.xlsx"));
    // One entry, from the failing run: the successful run before it added none. The default log
    // checked next likewise holds only the entry of the run after the reset.
    ASSERT_EQ(LogLines(log).size(), 1u);
    EXPECT_EQ(LogLines(m_exportDir / "ExportExcel.log").size(), 1u);
}

// The check by name (status, then the report's lines) and through the C
// interface; neither writes the log.
TEST_F(EngineEntry, TheCheckAnswersByNameAndInC) {
    const fs::path exportFile = m_tmp.Path() / "item-structure.xml";
    fs::copy_file(fs::path(SHEETFORGE_EXAMPLES) / "item-structure.xml", exportFile);
    const std::string config = std::string(SHEETFORGE_EXAMPLES) + "/config.xml";
    OnFreshThread([&] {
        automation::ObjectPtr engine = automation::CreateObject("Sheetforge.iclsExportExcel");
        std::vector<Variant> args{Variant(exportFile.string()), Variant(config), Variant(kItemSetup), Variant("")};
        // The answer is one array: the status comes first, so the report's first line is element
        // 1.
        const Variant report = engine->Invoke("Check", args);
        ASSERT_GE(report.AsArray().size(), 2u);
        EXPECT_EQ(report.AsArray()[0], Variant(0L));
        EXPECT_EQ(report.AsArray()[1].AsString(),
                  "Check of " + exportFile.string() + ": a run would succeed without warnings.");
    });
    const fs::path beside = fs::canonical("/proc/self/exe").parent_path() / "libsheetforge.so";
    void* library = dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    using CheckFunction = int (*)(const char*, const char*, const char*, const char*, char***, size_t*);
    using FreeLines = void (*)(sheetforge_lines*);
    auto check = reinterpret_cast<CheckFunction>(dlsym(library, "sheetforge_check"));
    auto release = reinterpret_cast<FreeLines>(dlsym(library, "sheetforge_free_lines"));
    ASSERT_TRUE(check && release && dlsym(library, "sheetforge_set_log_file") &&
                dlsym(library, "sheetforge_set_output_file"));
    // Filled in by the call. The status starts at -1, which is neither of the results this test
    // expects.
    char** lines = nullptr;
    size_t count = 0;
    int status = -1;
    // Names an object type the configuration does not have, so the check must report that a run
    // would fail.
    const std::string setup = "<EXCEL><SPACE_TYPE>STRUCTURE</SPACE_TYPE><OBJECT_TYPE>Item</OBJECT_TYPE></EXCEL>";
    OnFreshThread([&] { status = check(exportFile.c_str(), config.c_str(), setup.c_str(), "", &lines, &count); });
    EXPECT_EQ(status, 1);
    // The reads of lines[1] and lines[2] need at least three lines.
    ASSERT_GE(count, 3u);
    EXPECT_EQ(std::string(lines[1]), "Problems:");
    EXPECT_EQ(
        std::string(lines[2]).rfind("  The export settings (setup string) are not valid. OBJECT_TYPE is \"Item\"", 0),
        0u);
    // The check returns a pointer and a count, while the release function takes the struct, so the
    // two are joined here to give the lines back to the library that allocated them.
    sheetforge_lines owned{lines, count};
    release(&owned);
    // The folder exists from SetUp on, so a log written by either check would be found here.
    EXPECT_FALSE(fs::exists(m_exportDir / "ExportExcel.log"));
}

}  // namespace
}  // namespace sheetforge::test
