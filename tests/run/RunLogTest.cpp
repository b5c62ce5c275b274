// The three log entry forms, how lines reach the file, and the text helpers.
#include "RunTestSupport.hpp"

#include "RuntimeError.hpp"
#include "RunState.hpp"
#include "RunLog.hpp"
#include "TextCut.hpp"
#include "Trap.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

namespace sheetforge::test {
namespace {

// Drives the log writers and the text cutters, the former against real files in a temporary
// folder. SetUp points this thread's run context at a log in that folder, which LogError and the
// trap use without being handed a path, while AppendLog is given one. Results are read back
// through LogLines, which masks date-times, or through ReadFile where the exact bytes matter.
// TearDown clears the path and the remembered lines, because the context belongs to the thread and
// outlives the fixture.
class LogTest : public ::testing::Test {
protected:
    void SetUp() override { ThisRun().context.logFile = (m_dir.Path() / "ExportExcel.log").string(); }
    void TearDown() override {
        ThisRun().context.logFile.clear();
        ThisRun().context.appendedLines.clear();
    }

    TempFolder m_dir;
};

TEST_F(LogTest, EntryFormsAreJoinedExactly) {
    LogError("Setup string is not valid.", "Sheetforge:clsExportExcel[ParseXML2Excel]", false);
    // An empty message still makes an entry, a space and the date-time. With the last argument
    // false the source text is left out.
    LogError("", "ignored", false);
    // With the last argument true, LogError takes the description and number from Err(), so Err()
    // must be set before the call.
    automation::Err() = {424, "Object required"};
    LogError("Run error: ", "Sheetforge:clsXMLPars[FillDocStruct]", true);
    automation::Err() = {-2147220504, "could not find application data folder:"};
    LogError("Run error: ", "Sheetforge:modX[P]", true);
    // AppendLog adds no date-time and trims nothing: the trailing space must survive.
    AppendLog("raw <line> exactly as passed ", ThisRun().context.logFile);

    EXPECT_EQ(LogLines(ThisRun().context.logFile),
              (std::vector<std::string>{
                  "Setup string is not valid. <DT>",
                  " <DT>",
                  "Run error: Object required 424 <DT> in Sheetforge:clsXMLPars[FillDocStruct]",
                  "Run error: could not find application data folder: -2147220504 <DT> in Sheetforge:modX[P]",
                  "raw <line> exactly as passed ",
              }));
}

TEST_F(LogTest, TrappedErrorWritesOneErrorEntryAndReturnsTheFallback) {
    // The lambda raises instead of returning, so -1 can only come from the fallback. The entry's
    // place is put together from the class and method names passed here.
    long result = TrapWithMessage("Run Error: ", "clsExportExcel", "GetIniXML", -1L,
                                  []() -> long { automation::Raise(automation::kSubscriptOutOfRange); });
    EXPECT_EQ(result, -1);
    EXPECT_EQ(
        LogLines(ThisRun().context.logFile),
        (std::vector<std::string>{"Run Error: Subscript out of range 9 <DT> in Sheetforge:clsExportExcel[GetIniXML]"}));
}

// No line is ever lost silently, and nothing at the log path makes logging
// hang: what cannot be appended goes to stderr with the reason.
TEST_F(LogTest, ALineThatCannotBeAppendedGoesToStderr) {
    // Opening a FIFO for writing normally waits for a reader. The expected "No such device or
    // address" is what a non-blocking open reports when there is none.
    const fs::path fifo = m_dir.Path() / "fifo.log";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const fs::path folder = m_dir.Path() / "folder.log";
    fs::create_directory(folder);
    const fs::path link = m_dir.Path() / "link.log";
    // The link needs an existing, empty target, so that the check after the loop can tell whether
    // anything was written through it.
    WriteFile(m_dir.Path() / "elsewhere.txt", "");
    fs::create_symlink(m_dir.Path() / "elsewhere.txt", link);
    struct Case {
        const char* name;
        std::string target;
        const char* reason;
    };
    const Case cases[] = {
        {"no log path at all", "", "no log path"},
        {"a folder at the log path", folder.string(), "Is a directory"},
        {"a FIFO at the log path (no reader: it would block forever)", fifo.string(), "No such device or address"},
        {"a symbolic link at the log path (never followed)", link.string(), "a symbolic link"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ThisRun().context.logFile = c.target;
        ::testing::internal::CaptureStderr();
        EXPECT_NO_THROW(LogError("lost?", "", false));
        EXPECT_NO_THROW(AppendLog("raw line", c.target));
        const std::string err = ::testing::internal::GetCapturedStderr();
        // The reason must stand directly before the closing bracket. LogError's text is followed
        // by a date-time, so the match stops after "lost? ", while the raw line is matched up to
        // its line feed.
        EXPECT_NE(err.find(std::string(c.reason) + "): lost? "), std::string::npos) << err;
        EXPECT_NE(err.find(std::string(c.reason) + "): raw line\n"), std::string::npos) << err;
        // A line that did not reach the file must not be remembered as appended either.
        EXPECT_TRUE(ThisRun().context.appendedLines.empty());
    }
    EXPECT_EQ(ReadFile(m_dir.Path() / "elsewhere.txt"), "");
}

TEST_F(LogTest, AFifoWithAReaderIsRefusedToo) {
    const fs::path fifo = m_dir.Path() / "fifo.log";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // O_NONBLOCK lets this open return without a writer. With a reader present a writer's open
    // would succeed, so the refusal has to come from the file's type, not from a failed open.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ::testing::internal::CaptureStderr();
    AppendLog("not into a pipe", fifo.string());
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("(not a regular file): not into a pipe"),
              std::string::npos);
    char buffer[64];
    // A read gives 0 when no writer has the FIFO open and -1 when one does but nothing was sent. A
    // positive count would mean that log text got into the pipe.
    EXPECT_LE(::read(reader, buffer, sizeof buffer), 0);
    ::close(reader);
}

TEST_F(LogTest, AMissingLogFolderIsCreatedWithItsParents) {
    // Neither "a" nor "b" exists yet, so both have to be created before the file can be opened.
    ThisRun().context.logFile = (m_dir.Path() / "a" / "b" / "ExportExcel.log").string();
    LogError("kept", "", false);
    EXPECT_EQ(LogLines(ThisRun().context.logFile).size(), 1u);
    ASSERT_EQ(ThisRun().context.appendedLines.size(), 1u);
    // The remembered line carries its real date-time, so only its start is compared; rfind with
    // position 0 is a prefix test.
    EXPECT_EQ(ThisRun().context.appendedLines[0].rfind("kept ", 0), 0u);
}

TEST_F(LogTest, EachCallAppendsToWhatIsThere) {
    WriteFile(ThisRun().context.logFile, "earlier run\r\n");
    AppendLog("first", ThisRun().context.logFile);
    AppendLog("second", ThisRun().context.logFile);
    EXPECT_EQ(ReadFile(ThisRun().context.logFile), "earlier run\r\nfirst\r\nsecond\r\n");
}

// Runs on several threads log to one file: every line must arrive whole.
TEST_F(LogTest, ConcurrentWritersNeverInterleaveALine) {
    constexpr int kThreads = 8;
    constexpr int kLines = 100;
    // The path is copied out here because ThisRun() is per thread: inside a writer it would give
    // that thread's own, empty context.
    const std::string file = ThisRun().context.logFile;
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t)
        writers.emplace_back([&, t] {
            // Each writer repeats its own letter 2000 times, so a piece of another writer's line
            // would show up in the comparison.
            const std::string lineText = "writer " + std::to_string(t) + " " + std::string(2000, char('a' + t));
            for (int i = 0; i < kLines; ++i) AppendLog(lineText, file);
        });
    for (auto& writer : writers) writer.join();

    std::vector<std::string> lines = LogLines(file);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kLines));
    for (const std::string& line : lines) {
        ASSERT_GT(line.size(), 9u);
        // "writer " fills positions 0 to 6, so the thread number is at 7. This holds only while
        // kThreads is at most 10, as a single digit is read.
        int t = line[7] - '0';
        ASSERT_EQ(line, "writer " + std::to_string(t) + " " + std::string(2000, char('a' + t)));
    }
}

// One call's arguments with the results expected from both cutters. The flag after picks the side
// of the separator that is returned, and emptyIfNone decides whether a missing separator gives ""
// or the whole text. For "a,b,c" cut at "," with after false, the last comma gives "a,b" and the
// first gives "a".
struct CutCase {
    const char* text;
    const char* sep;
    bool after;
    bool emptyIfNone;
    const char* last;   // CutAtLast
    const char* first;  // CutAtFirst
};

TEST(TextHelpers, CutAtFirstOrLastSeparator) {
    // An empty separator does not count as missing: the text comes back whole even with
    // emptyIfNone set.
    const CutCase cases[] = {
        {"/a/b.xml", "/", false, false, "/a", ""},
        {"/a/b.xml", ".", false, false, "/a/b", "/a/b"},
        {"/a/b.xml", "/", true, false, "b.xml", "a/b.xml"},
        {"a,b,c", ",", false, false, "a,b", "a"},
        {"a,b,c", ",", true, false, "c", "b,c"},
        {"!rest", "!", false, true, "", ""},  // separator at the start
        {"!rest", "!", true, true, "rest", "rest"},
        {"12!", "!", true, true, "", ""},  // separator at the end
        {"12!", "!", false, true, "12", "12"},
        {"abc", "!", false, false, "abc", "abc"},  // absent
        {"abc", "!", true, false, "abc", "abc"},
        {"abc", "!", false, true, "", ""},
        {"abc", "!", true, true, "", ""},
        {"abc", "", true, true, "abc", "abc"},        // empty separator
        {"", "!", false, true, "", ""},               // empty text
        {"axb", "X", false, true, "", ""},            // case matters
        {"a--b--c", "--", true, false, "c", "b--c"},  // separator of two characters
        {"a--b--c", "--", false, false, "a--b", "a"},
    };
    for (const CutCase& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " | " + c.sep + " | after " + std::to_string(c.after) + " | emptyIfNone " +
                     std::to_string(c.emptyIfNone));
        EXPECT_EQ(CutAtLast(c.text, c.sep, c.after, c.emptyIfNone), c.last);
        EXPECT_EQ(CutAtFirst(c.text, c.sep, c.after, c.emptyIfNone), c.first);
    }
}

}  // namespace
}  // namespace sheetforge::test
