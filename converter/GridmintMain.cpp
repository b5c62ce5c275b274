// Gridmint: runs one export through the engine from its command line, or
// checks one.
//
//     gridmint '/x/data.xml;/x/cfg.xml;jdoe;PK1;PR7;STRUCTURE;Part;Std'
//     gridmint --check --export /x/data.xml --config /x/cfg.xml --space STRUCTURE --type Part
//
// The fields (CommandLine.hpp) become ParseMain's arguments; the engine is
// created by its programmatic identifier and called by name. Exit status: 0
// workbook built, 1 the export failed (its log says why), 2 the export could
// not be run at all; with --check the status of the engine's check (0, 1, 3).
// docs/gridmint.1 is the full description of the command line.
#include "CommandLine.hpp"
#include "DispatchObject.hpp"
#include "ProgressDisplay.hpp"
#include "RunWatcher.hpp"
#include "RuntimeError.hpp"
#include "TerminatingSignals.hpp"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using automation::Variant;

constexpr std::string_view kVersion = GRIDMINT_VERSION;

constexpr std::string_view kUsage = R"(Usage: gridmint [OPTION]... 'EXPORT;CONFIG;USER;PACKAGE;PROJECT;SPACE;TYPE;SETUP'
       gridmint [OPTION]... --export FILE --config FILE [--user TEXT] [--package TEXT]
                [--project TEXT] [--space SPACE] [--type NAME] [--setup TEXT]
       gridmint --help | --version
)";

// A summary of docs/gridmint.1, which describes the command line in full;
// tests/docs holds the two to the same claims.
constexpr std::string_view kHelp = R"(Usage: gridmint [OPTION]... 'EXPORT;CONFIG;USER;PACKAGE;PROJECT;SPACE;TYPE;SETUP'
       gridmint [OPTION]... --export FILE --config FILE [--user TEXT] [--package TEXT]
                [--project TEXT] [--space SPACE] [--type NAME] [--setup TEXT]
       gridmint --help | --version

Turns one XML export of product data into a workbook, written beside the
export file unless -o names it.

The eight fields, as one text: the arguments after the options are joined
with single blanks and split at every ";" into eight fields, without quoting
or escaping. Fewer than eight fields is an error (exit 2); text after the
eighth field is ignored, and a warning on standard error names it.
The fields as options: --export and --config are needed, the other six are
empty when not given, and their values may hold ";".

  --export FILE   EXPORT   full path of the export data XML file
  --config FILE   CONFIG   full path of the configuration XML file
  --user TEXT     USER     user name                  (setup element USER_NAME)
  --package TEXT  PACKAGE  package identifier         (PACKAGE_ID)
  --project TEXT  PROJECT  project identifier         (PROJECT_ID)
  --space SPACE   SPACE    STRUCTURE or COLLECTION    (SPACE_TYPE, case-sensitive)
  --type NAME     TYPE     the exported object type: a custom object name of
                           the configuration (CUSTOM_OBJECTS ITEM, DOC or
                           FOLDER)                    (OBJECT_TYPE)
  --setup TEXT    SETUP    setup name                 (SETUP_NAME)

Blanks around EXPORT and CONFIG belong to the paths; blanks (spaces, tabs,
line ends) around the other six fields are removed. The configuration
decides which fields become caption rows; the second caption value names the
workbook (otherwise the export file's name is used).

Options come before the fields text; an argument is an option when it starts
with "-" and its name holds no ";". An unknown option is refused with its
name (exit 2).
  -o, --output PATH  write the workbook to PATH instead (never to the export
                     or the configuration file)
  --format xls|xlsx  xls: a legacy workbook, or Office Open XML when the sheet
                     is past the legacy limits (the default); xlsx: always
                     Office Open XML
  --log FILE         the log file instead of ExportExcel.log in the export
                     folder
  -q, --quiet        no line on standard error after a successful run that
                     logged entries
  --check            check the configuration and the export, write nothing;
                     the report goes to standard output
  --                 ends the options
  -h, --help         print this help
  --version          print the versions of gridmint and of the engine

Every failure of the export is written to ExportExcel.log in the export
folder, <user data>/Corvane/Addin Modules/Bundlery/Export/, where <user data>
is $APPDATA, else $XDG_DATA_HOME, else ~/.local/share.

On success the workbook's path is the one line on standard output. On a
terminal a run that takes longer than a second shows its progress on
standard error.

Exit status: 0 the workbook was built (when the run logged anything, one line
on standard error says how much and where); 1 the export failed, the old
workbook is untouched and the reasons are printed on standard error; 2 the
export could not be run at all (an unusable command line, an unknown option,
no engine). With --check: 0 a run would succeed without warnings, 1 it would
fail, 3 it would succeed with warnings.
)";

// Fields reach the engine inside the setup XML string: markup characters are
// escaped so that any text arrives unchanged.
std::string EscapeXml(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        case '\'': escaped += "&apos;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

std::string Element(std::string_view name, std::string_view value) {
    std::string s;
    s.append("<").append(name).append(">").append(EscapeXml(value)).append("</").append(name).append(">");
    return s;
}

std::string BuildSetupString(const std::array<std::string, kFieldCount>& fields) {
    return "<EXCEL>" + Element("USER_NAME", fields[2]) + Element("PACKAGE_ID", fields[3]) +
           Element("PROJECT_ID", fields[4]) + Element("SPACE_TYPE", fields[5]) + Element("OBJECT_TYPE", fields[6]) +
           Element("SETUP_NAME", fields[7]) +
           "<EXPORTED_LINKS><PARTLIST/><REFERENCE_DES/><DOC_DATASET/><MANUFACTURERS/>"
           "<LOCAL_ALTERNATIVES/></EXPORTED_LINKS></EXCEL>";
}

// The lines the run appended to the log.
std::vector<std::string> LoggedLinesOf(automation::DispatchObject& engineObject) {
    std::vector<std::string> lines;
    const Variant linesValue = engineObject.Invoke("LoggedLines", {});
    for (const Variant& lineValue : linesValue.AsArray()) lines.push_back(lineValue.AsString());
    return lines;
}

// Where the run wrote its entries.
std::string LogFileOf(automation::DispatchObject& engineObject) {
    std::string log = engineObject.Invoke("LogFile", {}).AsString();
    return log.empty() ? "ExportExcel.log in the export folder" : log;
}

std::string TextOf(automation::DispatchObject& engineObject, std::string_view member) {
    return engineObject.Invoke(member, {}).AsString();
}

// Standard output may be a closed pipe, a full disk or closed: 0 when the
// text was written, else the reason's errno.
int WriteToStandardOutput(const std::string& text) {
    errno = 0;
    if (std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0) return 0;
    return errno ? errno : EIO;
}

// SHEETFORGE_SAVE_THREADS when it holds a whole number: at most that many
// threads compress the save (0 or less: as many as the processors allow).
// Any other text is ignored.
std::optional<long> SaveThreadsFromEnvironment() {
    const char* setting = std::getenv("SHEETFORGE_SAVE_THREADS");
    if (!setting) return std::nullopt;
    char* end = nullptr;
    const long threads = std::strtol(setting, &end, 10);  // out of range: the nearest long
    if (end == setting || *end != '\0') return std::nullopt;
    return threads;
}

// The settings the options and the environment give for the following
// call; without them the engine's defaults stand.
void ApplyHostSettings(automation::DispatchObject& engineObject, const CommandLine& line) {
    if (const std::optional<long> threads = SaveThreadsFromEnvironment()) {
        std::vector<Variant> count{Variant(*threads)};
        engineObject.Invoke("SetSaveThreads", count);
    }
    if (line.logFile) {
        std::vector<Variant> path{Variant(*line.logFile)};
        engineObject.Invoke("SetLogFile", path);
    }
    if (line.outputFile) {
        std::vector<Variant> path{Variant(*line.outputFile)};
        engineObject.Invoke("SetOutputFile", path);
    }
}

std::vector<Variant> ParseMainArguments(const CommandLine& line) {
    return {Variant(line.fields[0]), Variant(line.fields[1]), Variant(BuildSetupString(line.fields)),
            Variant(line.extension)};
}

// ParseMain, watched while it runs: the progress display when standard
// error is a terminal, and the signals held once the save begins. The
// display's line is gone again when this returns.
bool ParseMainWatched(automation::DispatchObject& engineObject, const CommandLine& line) {
    const auto removeTemporaryFiles = reinterpret_cast<SignalSafeAction>(
        automation::FindLibraryFunction("Sheetforge", "sheetforge_remove_temporary_files"));
    if (!removeTemporaryFiles)
        automation::Raise(automation::kNotSupported, "the engine lacks sheetforge_remove_temporary_files");
    InstallTerminatingSignalHandlers(removeTemporaryFiles, ProgressDisplay::ClearAfterSignal);
    ProgressDisplay display(isatty(STDERR_FILENO) == 1);
    std::vector<Variant> observer{
        Variant(std::shared_ptr<automation::DispatchObject>(std::make_shared<RunWatcher>(display)))};
    engineObject.Invoke("SetProgressObserver", observer);
    std::vector<Variant> arguments = ParseMainArguments(line);
    const bool built = engineObject.Invoke("ParseMain", arguments).AsBoolean();
    display.Clear();
    std::vector<Variant> none{Variant()};
    engineObject.Invoke("SetProgressObserver", none);
    return built;
}

// A script learns where the workbook went: its path is all of standard
// output. The workbook is complete whether or not the path can be written.
void ReportWorkbook(automation::DispatchObject& engineObject) {
    if (const int error = WriteToStandardOutput(TextOf(engineObject, "WorkbookFile") + "\n"))
        std::cerr << "gridmint: the workbook was built, but its path could not be written to standard output: "
                  << std::strerror(error) << std::endl;
}

// gridmint's version and the version of the engine it finds.
int PrintVersion() {
    std::cout << "gridmint " << kVersion << std::endl;
    automation::ObjectPtr engineObject = automation::CreateObject("Sheetforge.iclsExportExcel");
    std::cout << "libsheetforge " << TextOf(*engineObject, "Version") << std::endl;
    return 0;
}

// Exit 1: the reasons themselves, not only where to find them.
void ReportFailure(automation::DispatchObject& engineObject) {
    std::cerr << "gridmint: the export failed; see the log " << LogFileOf(engineObject) << std::endl;
    for (const std::string& lineText : LoggedLinesOf(engineObject)) std::cerr << lineText << '\n';
    std::cerr.flush();
}

// Exit 0: a run that logged something (rows past the sheet's end, cut
// texts, ...) says so in one line; a run that logged nothing says nothing.
void ReportNotes(automation::DispatchObject& engineObject) {
    const std::size_t count = LoggedLinesOf(engineObject).size();
    if (count == 0) return;
    std::cerr << "gridmint: the workbook was built; the export logged " << count << (count == 1 ? " entry" : " entries")
              << " in " << LogFileOf(engineObject) << std::endl;
}

int RunExport(automation::DispatchObject& engineObject, const CommandLine& line) {
    const bool built = ParseMainWatched(engineObject, line);
    if (!built) {
        // Interrupted: the old workbook is untouched, the signal ends gridmint.
        if (HeldSignal() != 0) EndByHeldSignal();
        ReportFailure(engineObject);
        return 1;
    }
    if (!line.quiet) ReportNotes(engineObject);
    ReportWorkbook(engineObject);
    return 0;
}

// --check: the engine's report on standard output, its status as the exit
// status.
int RunCheck(automation::DispatchObject& engineObject, const CommandLine& line) {
    std::vector<Variant> arguments = ParseMainArguments(line);
    const Variant result = engineObject.Invoke("Check", arguments);
    const automation::VariantArray& items = result.AsArray();
    if (items.empty()) automation::Raise(automation::kTypeMismatch, "the engine's check returned no status");
    const std::int64_t status = items[0].AsLong();
    if (status != 0 && status != 1 && status != 3)
        automation::Raise(automation::kInvalidProcedureCall,
                          "the engine's check returned the status " + std::to_string(status) + ", expected 0, 1 or 3");
    std::string report;
    for (std::size_t i = 1; i < items.size(); ++i) report.append(items[i].AsString()).append("\n");
    if (const int error = WriteToStandardOutput(report))
        std::cerr << "gridmint: the report could not be written to standard output: " << std::strerror(error)
                  << std::endl;
    return static_cast<int>(status);
}

int Main(const std::vector<std::string>& args) {
    const CommandLine line = ParseCommandLine(args);
    if (line.action == CommandLine::Action::Help) {
        std::cout << kHelp;
        return 0;
    }
    if (line.action == CommandLine::Action::Version) return PrintVersion();
    if (line.ignoredText)
        std::cerr << "gridmint: warning: the text after the eighth field is ignored: \"" << *line.ignoredText << "\""
                  << std::endl;
    automation::ObjectPtr engineObject = automation::CreateObject("Sheetforge.iclsExportExcel");
    ApplyHostSettings(*engineObject, line);
    if (line.action == CommandLine::Action::Check) return RunCheck(*engineObject, line);
    return RunExport(*engineObject, line);
}

}  // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    IgnoreWriteSignals();
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        std::cerr << kUsage;
        return 2;
    }
    try {
        return Main(args);
    } catch (const std::exception& e) {
        std::cerr << "Error in Gridmint\n" << e.what() << std::endl;
        return 2;
    }
}
