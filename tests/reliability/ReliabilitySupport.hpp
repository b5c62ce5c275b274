// Shared pieces of the reliability tests: a temporary export folder with its
// own user data root (so each run has its own log), exports run in a child
// process (so a crash, a hang or runaway memory is seen, not suffered), and
// an independent check that a saved workbook is a complete package.
#pragma once

#include "Files.hpp"
#include "TempFolder.hpp"

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace reliability {

namespace fs = std::filesystem;

using testsupport::ReadFile;
using testsupport::WriteFile;

// The six setup fields in gridmint's order.
struct SetupFields {
    std::string user = "jdoe", package = "PK1", project = "PR1";
    std::string space = "STRUCTURE", type = "Part", setup = "Standard";
};

// The setup string as gridmint builds it, markup characters escaped.
std::string SetupString(const SetupFields& fields);

// A fresh folder for one export, with the user data root below it.
class ExportFolder {
public:
    ExportFolder();

    const fs::path& Path() const { return m_tmp.Path(); }
    fs::path AppData() const { return Path() / "appdata"; }
    fs::path LogFile() const;
    std::string Log() const;
    // The example configuration, or one with `replace` applied (text -> text).
    std::string Config(const std::map<std::string, std::string>& replace = {}) const;

private:
    testsupport::TempFolder m_tmp;
};

// How a child process ended.
struct ChildOutcome {
    bool exited = false;
    int exitCode = -1;
    int signal = 0;
    bool timedOut = false;
    long maxRssKb = 0;  // peak resident memory beyond what the child inherited
    double seconds = 0;

    std::string Describe() const;
};

// Runs body in a forked child (its result is the exit code), killing it after
// timeout. watch, when given, is called every few milliseconds with the
// child's pid while it runs and may kill it; it returns False to stop watching.
ChildOutcome RunInChild(const std::function<int()>& body, std::chrono::milliseconds timeout,
                        const std::function<bool(pid_t)>& watch = {});

// One ParseMain call with the environment pointing at the folder's data
// root: 0 when it returned True, 1 when False. For use inside RunInChild.
int RunExport(const ExportFolder& folder, const std::string& exportPath, const std::string& configPath,
              const std::string& setup, std::string_view extension = ".xlsx");

// What a saved workbook holds when it is complete.
struct WorkbookContent {
    bool complete = false;
    std::string failure;                        // why it is not complete
    std::map<std::string, std::string> parts;   // part name -> content
    std::string Sheet() const;
    std::string SharedStrings() const;
    // The worksheet and the shared strings: every text the sheet shows.
    std::string Text() const { return Sheet() + SharedStrings(); }
};

// Opens the package, reads every part (checking its CRC) and checks that each
// XML part is well-formed XML 1.0 in valid UTF-8.
WorkbookContent ReadWorkbook(const fs::path& path);

// True when the sanitizers run in this build (memory limits are then larger).
bool UnderSanitizer();

}  // namespace reliability
