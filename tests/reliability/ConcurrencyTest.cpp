// Concurrent runs: eight threads of one process, each running twenty
// exports with their own files, give exactly what the same exports give one
// after another; eight threads writing one workbook all succeed; eight
// processes appending to one log leave only whole lines.
#include "ReliabilitySupport.hpp"
#include "sheetforge.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <thread>

namespace reliability {
namespace {

using namespace std::chrono_literals;

struct Example {
    std::string file;
    SetupFields fields;
};

std::vector<Example> Examples() {
    SetupFields items, docs, folders;
    docs.space = "COLLECTION";
    docs.type = "Document";
    folders.type = "Folder";
    return {{"item-structure.xml", items}, {"doc-collection.xml", docs}, {"folder-structure.xml", folders}};
}

// The sheet as a user sees it: the worksheet and its strings (the package
// parts also carry the moment of the save).
std::string SheetOf(const fs::path& book) {
    const WorkbookContent content = ReadWorkbook(book);
    if (!content.complete) return "incomplete: " + content.failure;
    return content.Sheet() + content.SharedStrings();
}

// One export in its own folder below root; the sheet it saved.
std::string Export(const ExportFolder& logFolder, const fs::path& root, const std::string& config,
                   const Example& example) {
    fs::create_directories(root);
    const fs::path exportPath = root / example.file;
    fs::copy_file(SHEETFORGE_SOURCE_DIR "/examples/" + example.file, exportPath,
                  fs::copy_options::overwrite_existing);
    if (RunExport(logFolder, exportPath.string(), config, SetupString(example.fields)) != 0) return "failed";
    return SheetOf(root / (example.fields.package + ".xlsx"));
}

TEST(Concurrency, EightThreadsOfTwentyExportsMatchSequentialRuns) {
    ExportFolder folder;
    // Without the export-date caption the sheets of two runs are identical.
    const std::string config = folder.Config({{"<SETUP_NAME ORDER=\"4\">Export date</SETUP_NAME>", ""}});
    const std::vector<Example> examples = Examples();

    // On a thread of their own: a thread keeps the data root of its first
    // run, and the test's main thread forks the children of other tests.
    std::vector<std::string> expected;
    std::thread([&] {
        for (std::size_t i = 0; i < examples.size(); ++i)
            expected.push_back(Export(folder, folder.Path() / ("sequential-" + std::to_string(i)), config, examples[i]));
    }).join();
    for (const std::string& sheet : expected) {
        ASSERT_NE(sheet, "failed") << folder.Log();
        ASSERT_FALSE(sheet.starts_with("incomplete")) << sheet;
    }

    constexpr int kThreads = 8, kRuns = 20;
    std::vector<std::vector<std::string>> results(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int r = 0; r < kRuns; ++r) {
                const Example& example = examples[(t + r) % examples.size()];
                const fs::path root = folder.Path() / ("thread-" + std::to_string(t) + "-" + std::to_string(r));
                results[t].push_back(Export(folder, root, config, example));
            }
        });
    for (std::thread& thread : threads) thread.join();

    for (int t = 0; t < kThreads; ++t)
        for (int r = 0; r < kRuns; ++r)
            EXPECT_TRUE(results[t][r] == expected[(t + r) % examples.size()])
                << "thread " << t << " run " << r << ": " << results[t][r].substr(0, 200);
}

// Runs writing the same workbook at once never fail because of each other:
// a missing old workbook is no error, the last complete rename wins, and no
// temporary file is left behind.
TEST(Concurrency, EightThreadsWritingOneWorkbookAllSucceed) {
    ExportFolder folder;
    const std::string config = folder.Config({{"<SETUP_NAME ORDER=\"4\">Export date</SETUP_NAME>", ""}});
    const Example example = Examples()[0];
    const fs::path exportPath = folder.Path() / example.file;
    fs::copy_file(SHEETFORGE_SOURCE_DIR "/examples/" + example.file, exportPath);

    // The environment is set once, before the threads start: setenv while
    // other threads read the environment would be a race of the test's own.
    setenv("APPDATA", folder.AppData().c_str(), 1);
    constexpr int kThreads = 8, kRuns = 10;
    std::vector<int> failures(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            sheetforge::iclsExportExcel engine;
            for (int r = 0; r < kRuns; ++r)
                failures[t] += engine.ParseMain(exportPath.string(), config, SetupString(example.fields), ".xlsx") ? 0 : 1;
        });
    for (std::thread& thread : threads) thread.join();

    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[t], 0) << "thread " << t << "\n" << folder.Log();
    EXPECT_EQ(folder.Log(), "");
    const std::string sheet = SheetOf(folder.Path() / (example.fields.package + ".xlsx"));
    EXPECT_FALSE(sheet.starts_with("incomplete")) << sheet;
    for (const auto& entry : fs::directory_iterator(folder.Path()))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".sheetforge-")) << entry.path();
}

TEST(Concurrency, EightProcessesAppendingToOneLogLeaveWholeLines) {
    ExportFolder folder;
    const std::string config = folder.Config();
    constexpr int kProcesses = 8, kRuns = 150;
    // Long paths make long lines, which a non-atomic append would split.
    const std::string padding(3000, 'p');
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            for (int r = 0; r < kRuns; ++r) {
                const std::string missing = (folder.Path() / ("missing-" + std::to_string(p) + "-" +
                                                              std::to_string(r) + "-" + padding + ".xml")).string();
                RunExport(folder, missing, config, SetupString({}));
            }
            std::_Exit(0);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    const std::string log = folder.Log();
    std::istringstream lines(log);
    std::string line;
    int whole = 0;
    while (std::getline(lines, line, '\n')) {
        ASSERT_TRUE(line.ends_with("\r")) << "every line ends with CR LF";
        ASSERT_TRUE(line.starts_with("File " + folder.Path().string() + "/missing-")) << line.substr(0, 200);
        ASSERT_NE(line.find(padding + ".xml was not found "), std::string::npos) << line.substr(0, 200);
        ++whole;
    }
    EXPECT_EQ(whole, kProcesses * kRuns);
    EXPECT_TRUE(log.ends_with("\r\n"));
}

}  // namespace
}  // namespace reliability
