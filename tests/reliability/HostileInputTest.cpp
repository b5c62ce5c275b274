// Broken and hostile inputs: each export runs in a child process and must end
// with False and a clear log entry, or (when the input is merely odd) with a
// complete workbook; never with a crash, a hang or runaway memory.
#include "ReliabilitySupport.hpp"
#include "sheetforge.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>

namespace reliability {
namespace {

using namespace std::chrono_literals;

// What a case expects of the child process: Refused means exit code 1, a log that is not empty and
// no workbook on disk; Built means exit code 0 and a workbook that ReadWorkbook finds complete.
enum class Outcome { Refused, Built };

// One row of the test table. Rows are filled by aggregate initialisation in field order, so a row
// that sets its own memory limit must also fill checkBook, with {} when it has no check. A row
// that stops earlier gets 512 MB and 60 s.
struct HostileCase {
    // Also becomes the test's name in GoogleTest, so it must be unique in the table and hold only
    // letters, digits and underscores.
    std::string name;
    // Writes the export file (or whatever stands at the export path) and
    // returns its path; may change the setup fields.
    std::function<fs::path(const ExportFolder&, SetupFields&)> make;
    Outcome expected;
    // Searched as substrings, whichever outcome is expected. A message with a varying middle part,
    // such as a cell address, is given as two pieces around it.
    std::vector<std::string> logHas;  // texts the log must show
    // Checks on the saved workbook (Built only).
    std::function<void(const WorkbookContent&)> checkBook = {};
    // The child's memory growth must stay below this; EndsCleanly multiplies it by 4 in a
    // sanitizer build.
    long memoryLimitMb = 512;
    std::chrono::milliseconds timeout = 60s;
};

std::string Items(std::string_view body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root_Element>" + std::string(body) + "</Root_Element>\n";
}

// The file name is fixed, so a second call in the same folder replaces the first export.
fs::path Write(const ExportFolder& folder, std::string_view text) {
    const fs::path path = folder.Path() / "export.xml";
    WriteFile(path, text);
    return path;
}

// Streams a large export without holding it in memory twice.
class LargeExport {
public:
    explicit LargeExport(const ExportFolder& folder) : m_path(folder.Path() / "export.xml"), m_out(m_path) {
        m_out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root_Element>";
    }
    std::ofstream& Out() { return m_out; }
    // Call this once, after the last write to Out(). Closing the stream flushes it; without that
    // the child could read an export whose end is still in the buffer.
    fs::path Finish() {
        m_out << "</Root_Element>\n";
        m_out.close();
        return m_path;
    }

private:
    // Must stay declared before m_out: members are initialised in declaration order, and the
    // stream opens the path held here.
    fs::path m_path;
    std::ofstream m_out;
};

// Uses EXPECT, so one run reports all missing texts. Callers that put ">" and "<" around a text
// require it to be the whole content of an element, not a piece of a longer one.
void ExpectTexts(const WorkbookContent& book, std::initializer_list<std::string_view> texts) {
    for (std::string_view text : texts) EXPECT_NE(book.Text().find(text), std::string::npos) << text;
}

// A formula element may stand bare or carry attributes, hence two searches. Searching for "<f"
// alone would also hit other elements whose names begin with f.
void ExpectNoFormulas(const WorkbookContent& book) {
    EXPECT_EQ(book.Sheet().find("<f>"), std::string::npos) << "a cell holds a formula";
    EXPECT_EQ(book.Sheet().find("<f "), std::string::npos) << "a cell holds a formula";
}

// The piece of the message between what failed to load and the reason; the leading and trailing
// spaces are part of the match.
const std::string kLoadFailed = " could not be loaded: ";
const std::string kSetupRefused = "The export settings (setup string) are not valid.";

// Builds the table only. The make functions are stored and run later, one per test in that test's
// own folder, so nothing is written to disk here.
std::vector<HostileCase> Cases() {
    std::vector<HostileCase> cases;
    cases.push_back({"EmptyFile", [](auto& f, auto&) { return Write(f, ""); }, Outcome::Refused, {kLoadFailed}});
    cases.push_back({"BinaryGarbage",
                     [](auto& f, auto&) {
                         // The fixed seed gives the same bytes on each run, since the standard
                         // defines the output of mt19937; a failure can therefore be repeated.
                         std::mt19937 random(8);
                         std::string bytes(64 * 1024, '\0');
                         for (char& c : bytes) c = static_cast<char>(random());
                         return Write(f, bytes);
                     },
                     Outcome::Refused, {kLoadFailed}});
    cases.push_back({"GarbageAfterRoot", [](auto& f, auto&) { return Write(f, Items("<Part Number=\"A\"/>") + "\x01\xff<"); },
                     Outcome::Refused, {kLoadFailed, " on line "}});
    cases.push_back({"InvalidUtf8",
                     [](auto& f, auto&) {
                         // Three different defects: bytes that never occur in UTF-8, an overlong
                         // form of "/", and a three-byte sequence cut after two bytes. The log
                         // must name the first one, at position 30.
                         return Write(f, Items("<Part Number=\"A\xff\xfe\" Title=\"over\xc0\xaflong\" "
                                               "Description=\"cut \xe2\x82\"/>"));
                     },
                     Outcome::Refused, {kLoadFailed, "Invalid UTF-8 byte sequence on line 2 at position 30"}});
    // The parser would cut the text at the reference and go on.
    cases.push_back({"ReferenceToCharacterZero", [](auto& f, auto&) { return Write(f, Items("<Part Number=\"A&#0;B\"/>")); },
                     Outcome::Refused,
                     {kLoadFailed, "Invalid character reference &#0;: XML has no character U+0000 on line 2 at position 30"}});
    // One replacement character per reference, as the legacy format shows it.
    cases.push_back({"LoneSurrogateReferences",
                     [](auto& f, auto&) {
                         // 56319 is 0xDBFF, a high surrogate, and the reference after it is a low
                         // one. Side by side they would form a pair in UTF-16, yet the test wants
                         // two replacement characters between x and y, not one combined character.
                         return Write(f, Items("<Part Number=\"S&#xD800;E\" Description=\"x&#56319;&#xDC00;y\"/>"));
                     },
                     Outcome::Built, {},
                     [](const WorkbookContent& book) {
                         // The literal is split before E because E is a hexadecimal digit: written
                         // together, the escape \xBD would take it in as a third digit.
                         ExpectTexts(book, {">S\xEF\xBF\xBD" "E<", ">x\xEF\xBF\xBD\xEF\xBF\xBDy<"});
                     }});
    // Refused from its first bytes: a sparse file, never read whole.
    cases.push_back({"ThreeGigabytesOfZeroBytes",
                     [](auto& f, auto&) {
                         // The empty file has to exist first, as resize_file only changes the size
                         // of an existing one. Growing it to 3 << 30 = 3,221,225,472 bytes reads
                         // back as zeros, while the 64 MB limit of this case fails a run that
                         // loads it whole.
                         const fs::path path = Write(f, "");
                         fs::resize_file(path, 3ull << 30);
                         return path;
                     },
                     Outcome::Refused,
                     {kLoadFailed, "Not an XML document: it starts with U+0000 (UTF-8), where \"<\" was expected on line 1 "
                                   "at position 1"},
                     {}, 64});
    cases.push_back({"ExportPathIsAFolder",
                     [](auto& f, auto&) {
                         // The folder takes the name an export file would have, so the path exists
                         // but cannot be read as a file.
                         fs::create_directory(f.Path() / "export.xml");
                         return f.Path() / "export.xml";
                     },
                     Outcome::Refused, {"export.xml is a folder, not a file"}});
    cases.push_back({"ExportFileMissing", [](auto& f, auto&) { return f.Path() / "missing.xml"; }, Outcome::Refused,
                     {"missing.xml was not found"}});
    cases.push_back({"DoctypeWithEntities",
                     [](auto& f, auto&) {
                         // Expanded in full, c would give 10 x 10 = 100 copies of the text of a.
                         // The other two entities point at a local file and at a network address.
                         // The part's plain Description shows that the rest of the element is
                         // still read.
                         return Write(f, "<?xml version=\"1.0\"?>\n"
                                         "<!DOCTYPE Root_Element [\n"
                                         "  <!ENTITY a \"EXPANDED-ENTITY\">\n"
                                         "  <!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">\n"
                                         "  <!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">\n"
                                         "  <!ENTITY file SYSTEM \"file:///etc/passwd\">\n"
                                         "  <!ENTITY web SYSTEM \"http://127.0.0.1:9/never\">\n"
                                         "]>\n"
                                         "<Root_Element><Part Number=\"&c;\" Title=\"&file;&web;\" "
                                         "Description=\"plain\"/></Root_Element>\n");
                     },
                     Outcome::Built, {},
                     [](const WorkbookContent& book) {
                         EXPECT_EQ(book.Text().find("EXPANDED-ENTITY"), std::string::npos);
                         // The password file named by the external entity normally has a line
                         // starting with "root:", so this text in the workbook would mean that the
                         // file was read.
                         EXPECT_EQ(book.Text().find("root:"), std::string::npos);
                         EXPECT_NE(book.Text().find("plain"), std::string::npos);
                     }});
    cases.push_back({"FormulaLikeIdentifiers",
                     [](auto& f, auto&) {
                         // Covers the leading characters =, @, + and -, which spreadsheet programs
                         // may take for the start of a formula. The &quot; references become real
                         // quotes once the attribute is parsed.
                         return Write(f, Items("<Part Number=\"=1+1\" Revision=\"@x\" Description=\"+cmd|' /C calc'!A0\">"
                                               "<BomLine Quantity=\"-2+3\"><Part Number=\"=HYPERLINK(&quot;x&quot;)\"/>"
                                               "</BomLine></Part>"));
                     },
                     Outcome::Built, {},
                     [](const WorkbookContent& book) {
                         ExpectNoFormulas(book);
                         for (std::string text : {"=1+1", "@x", "+cmd|' /C calc'!A0", "-2+3"})
                             EXPECT_NE(book.Text().find(text), std::string::npos) << text;
                     }});
    cases.push_back({"MillionSiblings",
                     [](auto& f, auto& fields) {
                         // Takes effect because EndsCleanly builds the setup string from these
                         // fields only after make has returned.
                         fields.space = "COLLECTION";
                         LargeExport data(f);
                         // A million children go inside the first part and a million siblings
                         // between the two parts. Finding LAST in the workbook shows that the
                         // reader got past both runs.
                         data.Out() << "<Part Number=\"FIRST\">";
                         for (int i = 0; i < 1'000'000; ++i) data.Out() << "<x/>";
                         data.Out() << "</Part>";
                         for (int i = 0; i < 1'000'000; ++i) data.Out() << "<y/>";
                         data.Out() << "<Part Number=\"LAST\"/>";
                         return data.Finish();
                     },
                     Outcome::Built, {},
                     [](const WorkbookContent& book) {
                         EXPECT_NE(book.Text().find("FIRST"), std::string::npos);
                         EXPECT_NE(book.Text().find("LAST"), std::string::npos);
                     },
                     1024, 300s});
    cases.push_back({"HundredThousandLevels",
                     [](auto& f, auto&) {
                         LargeExport data(f);
                         constexpr int kPairs = 50'000;  // Part and BomLine: 100,000 levels
                         // Opens L0, its BomLine, L1 inside that, and so on down to L49999; the
                         // second loop closes them in reverse order. Code that recurses once per
                         // level could run out of stack, which would end the child by a signal and
                         // fail the test.
                         for (int i = 0; i < kPairs; ++i) data.Out() << "<Part Number=\"L" << i << "\"><BomLine>";
                         for (int i = 0; i < kPairs; ++i) data.Out() << "</BomLine></Part>";
                         return data.Finish();
                     },
                     Outcome::Built, {}, {}, 2048, 300s});
    cases.push_back({"HundredThousandLevelsOfOtherElements",
                     [](auto& f, auto&) {
                         LargeExport data(f);
                         data.Out() << "<Part Number=\"DEEP\">";
                         // The same depth as the case before, but in elements that are neither
                         // Part nor BomLine, so it strains whatever walks over unrelated content
                         // instead of the part structure.
                         for (int i = 0; i < 100'000; ++i) data.Out() << "<x>";
                         for (int i = 0; i < 100'000; ++i) data.Out() << "</x>";
                         data.Out() << "</Part>";
                         return data.Finish();
                     },
                     Outcome::Built, {}, {}, 1024, 300s});
    cases.push_back({"FiftyMegabyteAttribute",
                     [](auto& f, auto&) {
                         LargeExport data(f);
                         // 50 << 20 is 52,428,800 characters in one value, far beyond what a cell
                         // holds. Only a complete workbook within 1,536 MB is asked for; the cut
                         // text itself is checked in TextsPastTheCellLimitAreLogged.
                         data.Out() << "<Part Number=\"BIG\" Description=\"" << std::string(50 << 20, 'x') << "\"/>";
                         return data.Finish();
                     },
                     Outcome::Built, {}, {}, 1536, 300s});
    // Comments and processing instructions carry no data: one standing
    // before the first part or before a part inside a structure line hides
    // nothing.
    cases.push_back({"CommentsAndProcessingInstructionsHideNothing",
                     [](auto& f, auto&) {
                         // The comment and the instructions stand where code that takes the first
                         // child node would expect a Part. THIRD has nothing before it and serves
                         // as the plain line to compare with.
                         return Write(f, Items("<!-- exported by hand --><?tool v1?><Part Number=\"TOP\">"
                                               "<BomLine><!-- c --><Part Number=\"FIRST\"/></BomLine>"
                                               "<BomLine><?pi x?><Part Number=\"SECOND\"/></BomLine>"
                                               "<BomLine><Part Number=\"THIRD\"/></BomLine></Part>"));
                     },
                     Outcome::Built, {},
                     [](const WorkbookContent& book) { ExpectTexts(book, {">TOP<", ">FIRST<", ">SECOND<", ">THIRD<"}); }});
    // A malformed structure line is logged and skipped alone: the lines after
    // it are read.
    cases.push_back({"MalformedStructureLinesAreSkippedAlone",
                     [](auto& f, auto&) {
                         // Four structure lines: an empty one, which must be logged; one with text
                         // and a RefDes before its part, which must still be found; one with a
                         // RefDes but no part; and a sound one at the end that shows reading went
                         // on.
                         return Write(f, Items("<Part Number=\"TOP\"><BomLine/>"
                                               "<BomLine>text<RefDes Designator=\"R1\"/><Part Number=\"AFTER-TEXT\"/>"
                                               "</BomLine><BomLine><RefDes Designator=\"R2\"/></BomLine>"
                                               "<BomLine><Part Number=\"LAST\"/></BomLine></Part>"));
                     },
                     Outcome::Built, {"BomLine of part TOP has no child elements."},
                     [](const WorkbookContent& book) { ExpectTexts(book, {">AFTER-TEXT<", ">LAST<"}); }});
    // A cell holds at most 32,767 characters: each cut cell is logged with
    // its place and its whole length, and the run still succeeds.
    cases.push_back({"TextsPastTheCellLimitAreLogged",
                     [](auto& f, auto&) {
                         // Description is 40,000 - 32,767 = 7,233 characters over the limit, while
                         // Title sits exactly on it.
                         return Write(f, Items("<Part Number=\"LONG\" Description=\"" + std::string(40000, 'd') +
                                               "\" Title=\"" + std::string(32767, 't') + "\"/>"));
                     },
                     Outcome::Built,
                     {"The text of cell ", " has 40000 characters; the workbook holds its first 32767."},
                     [](const WorkbookContent& book) {
                         EXPECT_NE(book.Text().find(std::string(32767, 'd') + "<"), std::string::npos);
                     }});
    // A file name too long for a link (over 2,079 characters) costs that link
    // alone: its row keeps the name, the files and documents after it are
    // written and linked.
    cases.push_back({"FileNameTooLongForALinkKeepsTheRowsAfterIt",
                     [](auto& f, auto& fields) {
                         fields.space = "COLLECTION";
                         fields.type = "Document";
                         // Builds one Document element with a DocumentDataset for each file name.
                         // The names go in unescaped, so they must not contain characters special
                         // to XML.
                         const auto document = [](std::string_view number, std::initializer_list<std::string> files) {
                             std::string text = "<Document Number=\"" + std::string(number) + "\" Revision=\"A\">";
                             for (const std::string& file : files)
                                 text += "<DocumentDataset><Dataset FileName=\"" + file + "\"/></DocumentDataset>";
                             return text + "</Document>";
                         };
                         return Write(f, Items(document("D-1", {"first.pdf", std::string(3000, 'n'), "after-long.pdf"}) +
                                               document("D-2", {"next-document.pdf"})));
                     },
                     Outcome::Built,
                     {"The row of the file of Document D-1 keeps its text in cell B",
                      " (3000 characters) was refused: Application-defined or object-defined error: hyperlink address "
                      "too long (at most 2079 characters)"},
                     [](const WorkbookContent& book) {
                         ExpectTexts(book, {std::string(3000, 'n'), "after-long.pdf", "next-document.pdf"});
                         const auto rels = book.parts.find("xl/worksheets/_rels/sheet1.xml.rels");
                         // ASSERT leaves only this lambda, which is enough to keep the lines below
                         // from dereferencing the end iterator.
                         ASSERT_NE(rels, book.parts.end());
                         for (std::string target : {"first.pdf", "after-long.pdf", "next-document.pdf"})
                             EXPECT_NE(rels->second.find("Target=\"" + target + "\""), std::string::npos) << target;
                         // 2,080 is one character past the longest address allowed, so neither the
                         // full 3,000-character name nor a cut of it that is still too long may
                         // stand among the link targets.
                         EXPECT_EQ(rels->second.find(std::string(2080, 'n')), std::string::npos);
                     }});
    cases.push_back({"EmptyRootSaysWhy", [](auto& f, auto&) { return Write(f, Items("")); }, Outcome::Refused,
                     {"Error in the XML structure: the first child of the root element is not of the exported "
                      "object type Part"}});
    return cases;
}

// GoogleTest finds this by argument-dependent lookup. Without it, a failing case would be printed
// as the raw bytes of the structure.
void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

class HostileInput : public ::testing::TestWithParam<HostileCase> {};

// Prepares the input in this process, runs the export in a child, then judges the exit status, the
// memory and the files left behind. The checks on log and workbook come last because they mean
// something only when the child ended by itself.
TEST_P(HostileInput, EndsCleanly) {
    const HostileCase& c = GetParam();
    ExportFolder folder;
    SetupFields fields;
    // Must run before SetupString, since make may change the fields.
    const fs::path exportPath = c.make(folder, fields);
    const std::string config = folder.Config();
    const std::string setup = SetupString(fields);

    // Config and setup are already built at this point, so the child spends its time and memory on
    // the export alone.
    const ChildOutcome outcome =
        RunInChild([&] { return RunExport(folder, exportPath.string(), config, setup); }, c.timeout);
    // Stops here after a signal or a timeout: there is no exit code to judge then, and the files
    // may be half written.
    ASSERT_TRUE(outcome.exited && !outcome.timedOut) << outcome.Describe();
    const long limitMb = c.memoryLimitMb * (UnderSanitizer() ? 4 : 1);
    EXPECT_LT(outcome.maxRssKb / 1024, limitMb) << outcome.Describe();

    const std::string log = folder.Log();
    // Holds as long as no case in the table changes the package to something that cannot stand as
    // a file name; the cases here change only space and type.
    const fs::path book = folder.Path() / (fields.package + ".xlsx");
    if (c.expected == Outcome::Refused) {
        EXPECT_EQ(outcome.exitCode, 1) << outcome.Describe() << "\n" << log;
        EXPECT_FALSE(log.empty()) << "a refused export says why";
        EXPECT_FALSE(fs::exists(book));
    } else {
        // The log is cut to 2,000 characters because a large export may write a long one.
        EXPECT_EQ(outcome.exitCode, 0) << outcome.Describe() << "\n" << log.substr(0, 2000);
        const WorkbookContent content = ReadWorkbook(book);
        // Must precede checkBook, whose searches would only give confusing failures on a package
        // that could not be read.
        ASSERT_TRUE(content.complete) << content.failure;
        if (c.checkBook) c.checkBook(content);
    }
    // Applies to Built cases too: a run may succeed and still have to log a cut text or a skipped
    // line.
    for (const std::string& text : c.logHas) EXPECT_NE(log.find(text), std::string::npos) << text << "\n" << log;
    // Shows the first log line even when the test passes. If the log has no line break, find
    // returns npos and substr takes all of it.
    std::cout << "[ outcome  ] " << c.name << ": " << outcome.Describe() << "; log: "
              << (log.empty() ? "(empty)" : log.substr(0, log.find('\n'))) << std::endl;
}

INSTANTIATE_TEST_SUITE_P(Table, HostileInput, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.name; });

// Stands outside the table because it depends on the user who runs it: file permissions do not
// stop root from reading, so the export would succeed there.
TEST(HostileInputUnreadable, FileWithoutReadPermissionIsRefused) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads the file anyway";
    ExportFolder folder;
    const fs::path exportPath = Write(folder, Items("<Part Number=\"A\"/>"));
    // Comes after Write, which needs the file writable; with no permissions left, even its owner
    // cannot open it for reading.
    fs::permissions(exportPath, fs::perms::none);
    const std::string config = folder.Config();
    const ChildOutcome outcome =
        RunInChild([&] { return RunExport(folder, exportPath.string(), config, SetupString({})); }, 60s);
    ASSERT_TRUE(outcome.exited) << outcome.Describe();
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_NE(folder.Log().find(kLoadFailed), std::string::npos) << folder.Log();
}

// Whatever stands at the log path, the run ends and its reason reaches the
// user: in the log (its folder created when missing) or, when the log cannot
// take it, on stderr. A FIFO there must never make the run wait.
TEST(HostileLogPath, TheReasonAlwaysReachesTheUser) {
    struct Case {
        const char* name;
        // Gets the log path after the ExportFolder constructor has created the folder around it,
        // which is why the first case has to remove that folder again.
        std::function<void(const fs::path& log)> prepare;
        bool inLog;  // else on stderr
    };
    const Case cases[] = {
        {"no export folder yet", [](const fs::path& log) { fs::remove_all(log.parent_path()); }, true},
        {"a folder at the log path", [](const fs::path& log) { fs::create_directory(log); }, false},
        {"a FIFO at the log path", [](const fs::path& log) { ASSERT_EQ(mkfifo(log.c_str(), 0600), 0); }, false},
        // A link is never followed: the file it leads to stays as it was.
        {"a symbolic link at the log path",
         [](const fs::path& log) {
             // The link needs a real target with known content: a run that wrote through the link
             // would change "untouched", and the comparison at the end of the loop would show it.
             WriteFile(log.parent_path() / "elsewhere.txt", "untouched");
             fs::create_symlink(log.parent_path() / "elsewhere.txt", log);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExportFolder folder;
        c.prepare(folder.LogFile());
        // A missing export is the simplest refusal with a known text, so the four cases differ
        // only in what stands at the log path.
        const std::string missing = (folder.Path() / "missing.xml").string();
        const std::string config = folder.Config();
        const fs::path err = folder.Path() / "stderr.txt";
        const ChildOutcome outcome = RunInChild(
            [&] {
                // Done inside the child, so that only its stderr goes to the file and the test
                // process keeps its own for reporting.
                std::freopen(err.c_str(), "w", stderr);
                return RunExport(folder, missing, config, SetupString({}));
            },
            60s);
        ASSERT_TRUE(outcome.exited && !outcome.timedOut) << outcome.Describe();
        EXPECT_EQ(outcome.exitCode, 1);
        std::ifstream in(err);
        // The braces matter: with parentheses this line would declare a function instead of
        // reading the file.
        const std::string stderrText{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const std::string reason = "missing.xml was not found";
        if (c.inLog) {
            EXPECT_NE(folder.Log().find(reason), std::string::npos) << folder.Log();
        } else {
            EXPECT_NE(stderrText.find(reason), std::string::npos) << stderrText;
        }
        const fs::path elsewhere = folder.LogFile().parent_path() / "elsewhere.txt";
        // Only the symbolic link case creates this file, so these two checks are skipped for the
        // other three.
        if (fs::exists(elsewhere)) {
            EXPECT_EQ(ReadFile(elsewhere), "untouched");
            EXPECT_NE(stderrText.find("(a symbolic link)"), std::string::npos) << stderrText;
        }
    }
}

}  // namespace
}  // namespace reliability

namespace reliability {
namespace {

// A client of the public configuration reader may build a new query text for
// every call; the compiled queries kept for reuse must not grow without bound.
TEST(HostileQueries, ManyDistinctQueryTextsKeepMemoryBounded) {
    const ChildOutcome outcome = RunInChild(
        [] {
            // Created inside the child, so whatever the reader keeps for its queries counts
            // towards the measured growth and is gone when the child ends.
            sheetforge::clsXMLIniData ini;
            std::string errorText;
            if (!ini.LoadXString("<INI><A><B>x</B></A></INI>", errorText)) return 1;
            // The index makes each of the 100,000 texts different, from A/B[0] to A/B[99999], so a
            // store keyed by the text never finds an earlier entry. The results are ignored; only
            // memory is measured.
            for (long i = 0; i < 100'000; ++i) ini.GetLabelUsePath("A/B[" + std::to_string(i) + "]");
            return 0;
        },
        std::chrono::seconds(300));
    ASSERT_TRUE(outcome.exited && outcome.exitCode == 0) << outcome.Describe();
    // Keeping 1,100 bytes per query would come to about 105 MB for 100,000 queries and break the
    // limit of 100.
    EXPECT_LT(outcome.maxRssKb / 1024, UnderSanitizer() ? 400 : 100) << outcome.Describe();
}

}  // namespace
}  // namespace reliability
