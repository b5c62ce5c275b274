// Faults while saving: a full disk, a read-only folder, the process killed
// at any moment. Afterwards the workbook path holds the old workbook byte for
// byte or the complete new one, never an empty or truncated file, and a
// failure the run could see is in the log.
#include "ReliabilitySupport.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sched.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "ChildProcess.hpp"

namespace reliability {
namespace {

using namespace std::chrono_literals;

// A collection of parts large enough that its save takes a while.
fs::path WriteParts(const ExportFolder& folder, int count) {
    const fs::path path = folder.Path() / "export.xml";
    std::ofstream out(path);
    out << "<?xml version=\"1.0\"?>\n<Root_Element>";
    for (int i = 0; i < count; ++i)
        out << "<Part Number=\"P" << i << "\" Revision=\"A\" Description=\"part number " << i
            << " with a description long enough to wrap\"/>";
    out << "</Root_Element>\n";
    return path;
}

SetupFields Collection() {
    SetupFields fields;
    fields.space = "COLLECTION";
    return fields;
}

const std::string kOldWorkbook = "the old workbook, byte for byte\n";

// The old workbook exactly as it was, or the complete new one; says which.
std::string ExpectOldOrComplete(const fs::path& book) {
    std::ifstream in(book, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (bytes == kOldWorkbook) return "the old workbook";
    const WorkbookContent content = ReadWorkbook(book);
    EXPECT_TRUE(content.complete) << book << ": " << content.failure;
    if (!content.complete) return "A DAMAGED FILE";
    EXPECT_NE(content.Text().find(">P0<"), std::string::npos) << "the new workbook is complete";
    return "the complete new workbook";
}

std::set<std::string> TemporaryFolders(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().starts_with(".sheetforge-") && entry.is_directory())
            names.insert(entry.path().filename().string());
    return names;
}

bool HasTemporaryFiles(const fs::path& folder) {
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().starts_with(".sheetforge-")) return true;
    return false;
}

TEST(SaveFault, FullDiskLeavesTheOldWorkbookAndLogsTheFailure) {
    ExportFolder folder;
    const fs::path exportPath = WriteParts(folder, 3000);
    const fs::path book = folder.Path() / "PK1.xlsx";
    WriteFile(book, kOldWorkbook);
    const std::string config = folder.Config();
    const std::string setup = SetupString(Collection());
    const ChildOutcome outcome = RunInChild(
        [&] {
            // Files may grow to 256 KiB: the log fits, the full workbook
            // does not.
            signal(SIGXFSZ, SIG_IGN);
            rlimit limit{256 * 1024, 256 * 1024};
            setrlimit(RLIMIT_FSIZE, &limit);
            return RunExport(folder, exportPath.string(), config, setup);
        },
        120s);
    ASSERT_TRUE(outcome.exited) << outcome.Describe();
    EXPECT_EQ(outcome.exitCode, 1) << "a failed save is no success";
    EXPECT_EQ(ExpectOldOrComplete(book), "the old workbook");
    EXPECT_FALSE(HasTemporaryFiles(folder.Path())) << "the temporary file is removed";
    const std::string log = folder.Log();
    EXPECT_NE(log.find(" 1004 "), std::string::npos) << log;
    std::cout << "[ outcome  ] FullDisk: " << outcome.Describe() << "; log: " << log << std::endl;
}

TEST(SaveFault, ReadOnlyFolderRefusesBeforeAnyWork) {
    ExportFolder folder;
    const fs::path data = folder.Path() / "data";
    fs::create_directory(data);
    const fs::path exportPath = data / "export.xml";
    WriteFile(exportPath, "<?xml version=\"1.0\"?><Root_Element><Part Number=\"A\"/></Root_Element>");
    fs::permissions(data, fs::perms::owner_read | fs::perms::owner_exec);
    if (std::ofstream(data / "probe")) GTEST_SKIP() << "this user writes into read-only folders anyway (root)";
    const std::string config = folder.Config();
    const std::string setup = SetupString({});
    const ChildOutcome outcome =
        RunInChild([&] { return RunExport(folder, exportPath.string(), config, setup); }, 60s);
    ASSERT_TRUE(outcome.exited) << outcome.Describe();
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_FALSE(fs::exists(data / "PK1.xlsx"));
    const std::string log = folder.Log();
    EXPECT_NE(log.find("InitExl"), std::string::npos) << log;
    std::cout << "[ outcome  ] ReadOnlyFolder: " << outcome.Describe() << "; log: " << log << std::endl;
}

// A run that fails late, after the workbook was already proven writable,
// leaves the old workbook byte for byte and no temporary file.
TEST(SaveFault, AFailedRunLeavesTheOldWorkbook) {
    ExportFolder folder;
    const fs::path exportPath = WriteParts(folder, 10);
    // More caption columns than a sheet has: the fill itself fails.
    std::string captions;
    for (int i = 1; i <= 16400; ++i) captions += "<USER_NAME ORDER=\"" + std::to_string(i) + "\">c</USER_NAME>";
    const std::string config = folder.Config({{"<USER_NAME ORDER=\"1\">Exported by</USER_NAME>", captions}});
    const fs::path book = folder.Path() / "PK1.xlsx";
    WriteFile(book, kOldWorkbook);
    const ChildOutcome outcome =
        RunInChild([&] { return RunExport(folder, exportPath.string(), config, SetupString(Collection())); }, 120s);
    ASSERT_TRUE(outcome.exited) << outcome.Describe();
    EXPECT_EQ(outcome.exitCode, 1) << folder.Log();
    EXPECT_EQ(ExpectOldOrComplete(book), "the old workbook");
    EXPECT_FALSE(HasTemporaryFiles(folder.Path()));
    EXPECT_NE(folder.Log().find("FillExlFile"), std::string::npos) << folder.Log();
}

// The workbook's name: a valid package id of 246 characters always works (the
// temporary names are short), a name too long for the folder fails at the
// start with its reason. A replaced workbook keeps its permission bits.
TEST(SaveFault, LongNamesAndPermissionBits) {
    struct Case {
        const char* name;
        std::size_t packageLength;
        fs::perms oldMode;  // of the old workbook; none: no old workbook
        int exitCode;
        std::string logHas;
        bool otherOwner = false;  // the old workbook is another user's (root replaces it)
    };
    const Case cases[] = {
        {"a 246-character package id", 246, fs::perms::none, 0, ""},
        {"a name longer than the folder takes", 252, fs::perms::none, 1, "1004"},
        {"a private old workbook stays private", 3, fs::perms::owner_read | fs::perms::owner_write, 0, ""},
        {"a shared old workbook stays shared", 3, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read,
         0, ""},
        {"another user's workbook stays theirs when root replaces it", 3,
         fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read, 0, "", true},
    };
    constexpr uid_t kOtherUser = 4321;
    constexpr gid_t kOtherGroup = 8765;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.otherOwner && geteuid() != 0) {
            std::cout << "[ skipped  ] " << c.name << ": only root gives a file to another user" << std::endl;
            continue;
        }
        ExportFolder folder;
        const fs::path exportPath = WriteParts(folder, 10);
        SetupFields fields = Collection();
        fields.package = std::string(c.packageLength, 'K');
        const fs::path book = folder.Path() / (fields.package + ".xlsx");
        if (c.oldMode != fs::perms::none) {
            WriteFile(book, kOldWorkbook);
            fs::permissions(book, c.oldMode);
            if (c.otherOwner) {
                ASSERT_EQ(chown(book.c_str(), kOtherUser, kOtherGroup), 0);
            }
        }
        const std::string config = folder.Config();
        const ChildOutcome outcome =
            RunInChild([&] { return RunExport(folder, exportPath.string(), config, SetupString(fields)); }, 120s);
        ASSERT_TRUE(outcome.exited) << outcome.Describe();
        EXPECT_EQ(outcome.exitCode, c.exitCode) << folder.Log();
        EXPECT_FALSE(HasTemporaryFiles(folder.Path()));
        if (c.exitCode == 0) {
            EXPECT_EQ(ExpectOldOrComplete(book), "the complete new workbook");
            if (c.oldMode != fs::perms::none) {
                EXPECT_EQ(fs::status(book).permissions(), c.oldMode);
            }
            struct stat status {};
            ASSERT_EQ(stat(book.c_str(), &status), 0);
            EXPECT_EQ(status.st_uid, c.otherOwner ? kOtherUser : geteuid());
            EXPECT_EQ(status.st_gid, c.otherOwner ? kOtherGroup : getegid());
        } else {
            const std::string log = folder.Log();
            EXPECT_NE(log.find(c.logHas), std::string::npos) << log;
            EXPECT_NE(log.find("InitExl"), std::string::npos) << log;
            EXPECT_NE(log.find("the file name has 257 bytes"), std::string::npos) << log;
        }
    }
}

// Every folder and file below root open to every user: a run as another
// user writes its workbook and log there.
void OpenToEveryone(const fs::path& root) {
    fs::permissions(root, fs::perms::all);
    for (const auto& entry : fs::recursive_directory_iterator(root))
        fs::permissions(entry.path(), entry.is_directory() ? fs::perms::all : fs::perms::all & ~fs::perms::others_exec &
                                                                                  ~fs::perms::group_exec & ~fs::perms::owner_exec);
}

// The threads a save asks for with SHEETFORGE_SAVE_THREADS=8 on this machine.
unsigned AskedThreads() {
    unsigned processors = std::max(1u, std::thread::hardware_concurrency());
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        processors = std::min(processors, static_cast<unsigned>(std::max(1, CPU_COUNT(&allowed))));
    return std::min(8u, processors > 2 ? processors - 1 : processors);
}

std::map<std::string, std::string> PartsWithoutTheirTime(const fs::path& book) {
    WorkbookContent content = ReadWorkbook(book);
    EXPECT_TRUE(content.complete) << book << ": " << content.failure;
    content.parts.erase("docProps/core.xml");
    return content.parts;
}

// The save goes on with the threads it has: when no more threads can be
// started (a process limit) or memory runs short (an address-space limit),
// the workbook is the same in every part, and one plain entry in the log
// says how many threads compressed it and why. The export runs in its own
// program under prlimit; a process limit binds no root process, so those
// rows run as the user nobody, who owns no other process.
TEST(SaveFault, FewerThreadsThanPlannedGiveTheSameWorkbook) {
    const unsigned asked = AskedThreads();
    struct Case {
        const char* name;
        std::string limit;
        std::string logHas;  // "": an entry about the threads, or none
    };
    const Case cases[] = {
        {"no thread can be started", "--nproc=1",
         "The workbook was compressed by the saving thread alone instead of on " + std::to_string(asked) +
             ": a thread could not be started (Resource temporarily unavailable)."},
        // Other processes of the same user (a parallel test) take some of the
        // three: how many threads remain is not fixed, the workbook is.
        {"two threads can be started", "--nproc=3", ""},
        {"70 MB of address space", "--as=" + std::to_string(70 << 20), ""},
        {"90 MB of address space", "--as=" + std::to_string(90 << 20), ""},
        {"140 MB of address space", "--as=" + std::to_string(140 << 20), ""},
    };
    const auto run = [](const ExportFolder& folder, const fs::path& exportPath, std::vector<std::string> prefix) {
        // Without the export-date caption the sheets of two runs are identical.
        const std::string config = folder.Config({{"<SETUP_NAME ORDER=\"4\">Export date</SETUP_NAME>", ""}});
        prefix.insert(prefix.end(), {PARSE_MAIN, exportPath.string(), config, SetupString(Collection()), ".xlsx"});
        std::map<std::string, std::string> env{{"APPDATA", folder.AppData().string()},
                                               {"SHEETFORGE_SAVE_THREADS", "8"}};
        // LeakSanitizer needs a thread of its own at exit, which a process
        // limit refuses: the leak check is the sanitizer run's other tests' job.
        if (UnderSanitizer()) env["ASAN_OPTIONS"] = "detect_leaks=0:abort_on_error=1";
        return testsupport::RunProgram(prefix, env);
    };
    ExportFolder reference;
    const testsupport::ProgramOutcome full = run(reference, WriteParts(reference, 3000), {});
    ASSERT_EQ(full.status, 0) << full.err << reference.Log();
    const auto expected = PartsWithoutTheirTime(reference.Path() / "PK1.xlsx");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool processLimit = c.limit.starts_with("--nproc");
        if (processLimit && geteuid() != 0) {
            std::cout << "[ skipped  ] " << c.name << ": a process limit needs a user without other processes" << std::endl;
            continue;
        }
        if (!processLimit && UnderSanitizer()) continue;  // the sanitizers reserve far more address space
        ExportFolder folder;
        const fs::path exportPath = WriteParts(folder, 3000);
        std::vector<std::string> prefix{"/usr/bin/prlimit", c.limit, "--"};
        if (processLimit) {
            OpenToEveryone(folder.Path());
            prefix.insert(prefix.begin(), {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
        }
        const testsupport::ProgramOutcome outcome = run(folder, exportPath, prefix);
        const std::string log = folder.Log();
        ASSERT_EQ(outcome.status, 0) << outcome.err << log;
        EXPECT_TRUE(PartsWithoutTheirTime(folder.Path() / "PK1.xlsx") == expected) << "the workbooks differ";
        if (!c.logHas.empty()) {
            EXPECT_NE(log.find(c.logHas), std::string::npos) << log;
        }
        // Nothing else is logged, and the threads once at most.
        std::istringstream lines(log);
        int entries = 0;
        for (std::string line; std::getline(lines, line); ++entries)
            EXPECT_TRUE(line.starts_with("The workbook was compressed ")) << line;
        EXPECT_LE(entries, 1) << log;
        EXPECT_EQ(entries, c.logHas.empty() ? entries : 1) << log;
        std::cout << "[ outcome  ] " << c.name << ": " << (log.empty() ? "all threads ran" : log) << std::endl;
    }
}

// Kills the run at twelve points spread over its whole length, and once more
// while the final save is being written: the workbook path holds the old
// workbook byte for byte or the complete new one, and a temporary file is
// only ever a hidden one beside it.
TEST(SaveFault, KilledRunLeavesTheOldWorkbookOrTheCompleteNewOne) {
    ExportFolder reference;
    const fs::path referenceExport = WriteParts(reference, 20000);
    const std::string config = reference.Config();
    const std::string setup = SetupString(Collection());
    const ChildOutcome full =
        RunInChild([&] { return RunExport(reference, referenceExport.string(), config, setup); }, 600s);
    ASSERT_TRUE(full.exited && full.exitCode == 0) << full.Describe() << reference.Log();

    int oldOnes = 0;
    int kills = 0;
    constexpr int kFinalSave = 12;
    // A machine that got faster since the reference run (other tests ended)
    // can finish before a late point: that point is tried again earlier.
    constexpr int kTries = 3;
    int point = 0, tries = 0;
    while (point <= kFinalSave) {
        SCOPED_TRACE("kill point " + std::to_string(point) + ", try " + std::to_string(tries + 1));
        ExportFolder folder;
        const fs::path exportPath = WriteParts(folder, 20000);
        const fs::path book = folder.Path() / "PK1.xlsx";
        WriteFile(book, kOldWorkbook);
        const auto start = std::chrono::steady_clock::now();
        // Points 0 to 11 lie between 4% and 82% of the reference run's
        // length, which leaves room for runs faster than the reference.
        const auto killAt =
            std::chrono::duration<double>(full.seconds * 0.85 * (point + 0.5) / kFinalSave / (1 << tries));
        bool sawFinalSave = false;
        const ChildOutcome outcome = RunInChild(
            [&] { return RunExport(folder, exportPath.string(), config, setup); }, 600s,
            [&](pid_t pid) {
                // The last point waits for the final save itself: a temporary
                // file is being written beside the old workbook (the probe at
                // the start of the run is gone within microseconds).
                const auto elapsed = std::chrono::steady_clock::now() - start;
                const bool finalSave =
                    elapsed >= std::chrono::duration<double>(full.seconds / 2) && HasTemporaryFiles(folder.Path());
                if ((point == kFinalSave && finalSave) || (point < kFinalSave && elapsed >= killAt)) {
                    sawFinalSave = finalSave;
                    kill(pid, SIGKILL);
                    return false;
                }
                return true;
            });
        if (outcome.signal == SIGKILL) ++kills;
        if (point == kFinalSave) {
            EXPECT_TRUE(sawFinalSave || outcome.exited) << outcome.Describe();
        }
        const std::string holds = ExpectOldOrComplete(book);
        if (holds == "the old workbook") ++oldOnes;
        for (const auto& entry : fs::directory_iterator(folder.Path())) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(name == "PK1.xlsx" || name.starts_with(".sheetforge-") || name == "export.xml" ||
                        name == "appdata" || name.starts_with("config-"))
                << name;
        }
        std::cout << "[ outcome  ] killed at point " << point << (point == kFinalSave ? " (final save)" : "") << ": "
                  << outcome.Describe() << "; the workbook path holds " << holds << std::endl;
        if (outcome.signal == SIGKILL || point == kFinalSave || tries + 1 == kTries) {
            ++point;
            tries = 0;
        } else {
            ++tries;
        }
    }
    EXPECT_GE(kills, 10) << "too few runs were killed before they ended";
    EXPECT_GE(oldOnes, 1) << "no kill came before the workbook was replaced";
}

// Runs ended during their final save by signals the engine cannot clean up
// after (no handler, or none can run) leave their temporary folders; the
// next save in that folder removes every one whose run is gone (its lock is
// free), so nothing accumulates. A live run's folder is never touched.
TEST(SaveFault, TemporaryFoldersOfKilledRunsAreRemovedByTheNextSave) {
    ExportFolder folder;
    const fs::path exportPath = WriteParts(folder, 20000);
    const std::string config = folder.Config();
    const std::string setup = SetupString(Collection());
    const auto exportWithoutCore = [&] {
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        return RunExport(folder, exportPath.string(), config, setup);
    };
    int left = 0;
    for (int signalNumber : {SIGKILL, SIGQUIT, SIGABRT, SIGUSR1, SIGALRM, SIGSEGV}) {
        SCOPED_TRACE(strsignal(signalNumber));
        const std::set<std::string> before = TemporaryFolders(folder.Path());
        std::string own;  // the folder of this run's final save
        const ChildOutcome outcome = RunInChild(exportWithoutCore, 600s, [&](pid_t pid) {
            for (const std::string& name : TemporaryFolders(folder.Path()))
                if (!before.contains(name)) own = name;
            if (own.empty()) return true;
            kill(pid, signalNumber);
            return false;
        });
        if (outcome.signal != signalNumber) continue;
        ++left;
        EXPECT_TRUE(fs::is_directory(folder.Path() / own)) << "the killed run left no folder";
    }
    ASSERT_GE(left, 3) << "too few runs were killed during their final save";

    const ChildOutcome next = RunInChild(exportWithoutCore, 600s);
    ASSERT_TRUE(next.exited && next.exitCode == 0) << next.Describe() << folder.Log();
    EXPECT_FALSE(HasTemporaryFiles(folder.Path()));
    EXPECT_EQ(ExpectOldOrComplete(folder.Path() / "PK1.xlsx"), "the complete new workbook");
}

}  // namespace
}  // namespace reliability
