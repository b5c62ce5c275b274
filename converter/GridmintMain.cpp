// Gridmint: runs one export through the engine from its command line.
//
//     gridmint '/x/data.xml;/x/cfg.xml;jdoe;PK1;PR7;STRUCTURE;Part;Std'
//
// The arguments are joined with single blanks and split at every ";" into
// eight fields; the engine is created by its programmatic identifier and
// ParseMain is called by name. Exit status: 0 workbook built, 1 the export
// failed (its log says why), 2 the export could not be run at all.
#include "DispatchObject.hpp"
#include "ProgressDisplay.hpp"
#include "RuntimeError.hpp"

#include <signal.h>
#include <unistd.h>

#include <clocale>
#include <csignal>
#include <cstddef>
#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

using automation::Variant;

constexpr std::size_t kFieldCount = 8;

constexpr std::string_view kVersion = GRIDMINT_VERSION;

constexpr std::string_view kUsage = R"(Usage: gridmint 'EXPORT;CONFIG;USER;PACKAGE;PROJECT;SPACE;TYPE;SETUP'
       gridmint --help | --version
)";

constexpr std::string_view kHelp = R"(Usage: gridmint 'EXPORT;CONFIG;USER;PACKAGE;PROJECT;SPACE;TYPE;SETUP'
       gridmint --help | --version

Turns one XML export of product data into a workbook, written beside the
export file. The arguments are joined with single blanks and split at every
";" into eight fields; blanks around a field belong to it, and fields after
the eighth are ignored.

  0 EXPORT   full path of the export data XML file
  1 CONFIG   full path of the configuration XML file
  2 USER     user name                     (setup element USER_NAME)
  3 PACKAGE  package identifier            (PACKAGE_ID)
  4 PROJECT  project identifier            (PROJECT_ID)
  5 SPACE    STRUCTURE or COLLECTION       (SPACE_TYPE, case-sensitive)
  6 TYPE     the exported object type: a custom object name of the
             configuration (CUSTOM_OBJECTS ITEM, DOC or FOLDER)  (OBJECT_TYPE)
  7 SETUP    setup name                    (SETUP_NAME)

Fields 2 to 7 may hold any text; the configuration decides which of them
become caption rows, and the second caption value names the workbook
(otherwise the export file's name is used, with the extension .xls).

Every failure of the export is written to ExportExcel.log in the export
folder, <user data>/Corvane/Addin Modules/Bundlery/Export/, where <user data>
is $APPDATA, else $XDG_DATA_HOME, else ~/.local/share.

On success the workbook's path is the one line on standard output. On a
terminal a run that takes longer than a second shows its progress on
standard error.

Exit status: 0 the workbook was built (when the run logged anything, one line
on standard error says how much and where); 1 the export failed, the old
workbook is untouched and the reasons are printed on standard error; 2 the
export could not be run at all.
)";

// Fields reach the engine inside the setup XML string: markup characters are
// escaped so that any text arrives unchanged.
std::string EscapeXml(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            case '\'':
                escaped += "&apos;";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

std::vector<std::string> SplitFields(std::string_view lineText) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t sep = lineText.find(';'); sep != std::string_view::npos; sep = lineText.find(';', start)) {
        fields.emplace_back(lineText.substr(start, sep - start));
        start = sep + 1;
    }
    fields.emplace_back(lineText.substr(start));
    return fields;
}

std::string Element(std::string_view name, std::string_view value) {
    std::string s;
    s.append("<").append(name).append(">").append(EscapeXml(value)).append("</").append(name).append(">");
    return s;
}

std::string BuildSetupString(const std::vector<std::string>& fields) {
    return "<EXCEL>" + Element("USER_NAME", fields[2]) + Element("PACKAGE_ID", fields[3]) +
           Element("PROJECT_ID", fields[4]) + Element("SPACE_TYPE", fields[5]) + Element("OBJECT_TYPE", fields[6]) +
           Element("SETUP_NAME", fields[7]) +
           "<EXPORTED_LINKS><PARTLIST/><REFERENCE_DES/><DOC_DATASET/><MANUFACTURERS/>"
           "<LOCAL_ALTERNATIVES/></EXPORTED_LINKS></EXCEL>";
}

// A save interrupted by SIGINT, SIGTERM or SIGHUP leaves no temporary file:
// the engine's clean-up runs before the signal ends gridmint as it would
// have. The old workbook is untouched until a save completes, so nothing
// else needs undoing.
using RemoveTemporaryFiles = void (*)();
RemoveTemporaryFiles removeTemporaryFiles = nullptr;

extern "C" void OnTerminatingSignal(int signalNumber) {
    if (removeTemporaryFiles) removeTemporaryFiles();
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

void InstallSignalCleanUp() {
    removeTemporaryFiles = reinterpret_cast<RemoveTemporaryFiles>(
        automation::FindLibraryFunction("Sheetforge", "sheetforge_remove_temporary_files"));
    struct sigaction action {};
    action.sa_handler = OnTerminatingSignal;
    sigemptyset(&action.sa_mask);
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) sigaction(signalNumber, &action, nullptr);
}

// The lines the run appended to the log; none from an engine that cannot say.
std::vector<std::string> LoggedLinesOf(automation::DispatchObject& engineObject) {
    std::vector<std::string> lines;
    try {
        const Variant linesValue = engineObject.Invoke("LoggedLines", {});
        for (const Variant& lineValue : linesValue.AsArray()) lines.push_back(lineValue.AsString());
    } catch (const automation::RuntimeError&) {
    }
    return lines;
}

// Where the failed run wrote its entries; older engines may not say.
std::string LogFileOf(automation::DispatchObject& engineObject) {
    try {
        std::string log = engineObject.Invoke("LogFile", {}).AsString();
        if (!log.empty()) return log;
    } catch (const automation::RuntimeError&) {
    }
    return "ExportExcel.log in the export folder";
}

// A text member the engine may not have (an older engine): "" then.
std::string OptionalText(automation::DispatchObject& engineObject, std::string_view member) {
    try {
        return engineObject.Invoke(member, {}).AsString();
    } catch (const automation::RuntimeError&) {
        return {};
    }
}

// ParseMain, watched by the progress display when standard error is a
// terminal; the display's line is gone again when this returns.
bool ParseMainWatched(automation::DispatchObject& engineObject, std::vector<Variant>& arguments) {
    auto display = std::make_shared<ProgressDisplay>(isatty(STDERR_FILENO) == 1);
    std::vector<Variant> observer{Variant(std::shared_ptr<automation::DispatchObject>(display))};
    try {
        engineObject.Invoke("SetProgressObserver", observer);
    } catch (const automation::RuntimeError&) {
        // An engine that reports no progress runs without a display.
    }
    const bool built = engineObject.Invoke("ParseMain", arguments).AsBoolean();
    display->Clear();
    return built;
}

// A script learns where the workbook went: its path is all of standard output.
int ReportWorkbook(automation::DispatchObject& engineObject) {
    const std::string workbook = OptionalText(engineObject, "WorkbookFile");
    if (!workbook.empty()) std::cout << workbook << std::endl;
    return 0;
}

// gridmint's version and the version of the engine it finds.
int PrintVersion() {
    std::cout << "gridmint " << kVersion << std::endl;
    automation::ObjectPtr engineObject = automation::CreateObject("Sheetforge.iclsExportExcel");
    const std::string engineText = OptionalText(*engineObject, "Version");
    std::cout << "libsheetforge " << (engineText.empty() ? "(version unknown)" : engineText) << std::endl;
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

int Main(const std::vector<std::string>& args) {
    std::string lineText;
    for (std::size_t i = 0; i < args.size(); ++i) lineText.append(i ? " " : "").append(args[i]);

    automation::ObjectPtr engineObject = automation::CreateObject("Sheetforge.iclsExportExcel");
    const std::vector<std::string> fields = SplitFields(lineText);
    if (fields.size() < kFieldCount)
        automation::Raise(automation::kSubscriptOutOfRange,
                          "the command line has " + std::to_string(fields.size()) +
                              " field(s) separated by \";\", eight are needed (see gridmint --help)");

    std::vector<Variant> arguments{Variant(fields[0]), Variant(fields[1]), Variant(BuildSetupString(fields)),
                                   Variant("")};
    InstallSignalCleanUp();
    if (ParseMainWatched(*engineObject, arguments)) {
        ReportNotes(*engineObject);
        return ReportWorkbook(*engineObject);
    }
    ReportFailure(*engineObject);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        std::cerr << kUsage;
        return 2;
    }
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << kHelp;
        return 0;
    }
    try {
        if (args.size() == 1 && args[0] == "--version") return PrintVersion();
        return Main(args);
    } catch (const std::exception& e) {
        std::cerr << "Error in Gridmint\n" << e.what() << std::endl;
        return 2;
    }
}
