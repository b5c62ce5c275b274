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

#include <unistd.h>

#include <clocale>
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

Exit status: 0 the workbook was built; 1 the export failed (see the log named
on standard error); 2 the export could not be run at all.
)";

// Fields reach the engine inside the setup XML string: markup characters are
// escaped so that any text arrives unchanged.
std::string EscapeXml(std::string_view sText) {
    std::string sEscaped;
    sEscaped.reserve(sText.size());
    for (char c : sText) {
        switch (c) {
        case '&': sEscaped += "&amp;"; break;
        case '<': sEscaped += "&lt;"; break;
        case '>': sEscaped += "&gt;"; break;
        case '"': sEscaped += "&quot;"; break;
        case '\'': sEscaped += "&apos;"; break;
        default: sEscaped += c;
        }
    }
    return sEscaped;
}

std::vector<std::string> SplitFields(std::string_view sLine) {
    std::vector<std::string> fields;
    std::size_t lStart = 0;
    for (std::size_t lSep = sLine.find(';'); lSep != std::string_view::npos; lSep = sLine.find(';', lStart)) {
        fields.emplace_back(sLine.substr(lStart, lSep - lStart));
        lStart = lSep + 1;
    }
    fields.emplace_back(sLine.substr(lStart));
    return fields;
}

std::string Element(std::string_view sName, std::string_view sValue) {
    std::string s;
    s.append("<").append(sName).append(">").append(EscapeXml(sValue)).append("</").append(sName).append(">");
    return s;
}

std::string BuildSetupString(const std::vector<std::string>& fields) {
    return "<EXCEL>" + Element("USER_NAME", fields[2]) + Element("PACKAGE_ID", fields[3]) +
           Element("PROJECT_ID", fields[4]) + Element("SPACE_TYPE", fields[5]) +
           Element("OBJECT_TYPE", fields[6]) + Element("SETUP_NAME", fields[7]) +
           "<EXPORTED_LINKS><PARTLIST/><REFERENCE_DES/><DOC_DATASET/><MANUFACTURERS/>"
           "<LOCAL_ALTERNATIVES/></EXPORTED_LINKS></EXCEL>";
}

// Where the failed run wrote its entries; older engines may not say.
std::string LogFileOf(automation::DispatchObject& oEngine) {
    try {
        std::string sLog = oEngine.Invoke("LogFile", {}).AsString();
        if (!sLog.empty()) return sLog;
    } catch (const automation::RuntimeError&) {
    }
    return "ExportExcel.log in the export folder";
}

// A text member the engine may not have (an older engine): "" then.
std::string OptionalText(automation::DispatchObject& oEngine, std::string_view sMember) {
    try {
        return oEngine.Invoke(sMember, {}).AsString();
    } catch (const automation::RuntimeError&) {
        return {};
    }
}

// ParseMain, watched by the progress display when standard error is a
// terminal; the display's line is gone again when this returns.
bool ParseMainWatched(automation::DispatchObject& oEngine, std::vector<Variant>& arguments) {
    auto display = std::make_shared<ProgressDisplay>(isatty(STDERR_FILENO) == 1);
    std::vector<Variant> observer{Variant(std::shared_ptr<automation::DispatchObject>(display))};
    try {
        oEngine.Invoke("SetProgressObserver", observer);
    } catch (const automation::RuntimeError&) {
        // An engine that reports no progress runs without a display.
    }
    const bool bBuilt = oEngine.Invoke("ParseMain", arguments).AsBoolean();
    display->Clear();
    return bBuilt;
}

// A script learns where the workbook went: its path is all of standard output.
int ReportWorkbook(automation::DispatchObject& oEngine) {
    const std::string sWorkbook = OptionalText(oEngine, "WorkbookFile");
    if (!sWorkbook.empty()) std::cout << sWorkbook << std::endl;
    return 0;
}

// gridmint's version and the version of the engine it finds.
int PrintVersion() {
    std::cout << "gridmint " << kVersion << std::endl;
    automation::ObjectPtr oEngine = automation::CreateObject("Sheetforge.iclsExportExcel");
    const std::string sEngine = OptionalText(*oEngine, "Version");
    std::cout << "libsheetforge " << (sEngine.empty() ? "(version unknown)" : sEngine) << std::endl;
    return 0;
}

int Main(const std::vector<std::string>& args) {
    std::string sLine;
    for (std::size_t i = 0; i < args.size(); ++i) sLine.append(i ? " " : "").append(args[i]);

    automation::ObjectPtr oEngine = automation::CreateObject("Sheetforge.iclsExportExcel");
    const std::vector<std::string> fields = SplitFields(sLine);
    if (fields.size() < kFieldCount)
        automation::Raise(automation::kSubscriptOutOfRange,
                          "the command line has " + std::to_string(fields.size()) +
                              " field(s) separated by \";\", eight are needed (see gridmint --help)");

    std::vector<Variant> arguments{Variant(fields[0]), Variant(fields[1]), Variant(BuildSetupString(fields)),
                                   Variant("")};
    if (ParseMainWatched(*oEngine, arguments)) return ReportWorkbook(*oEngine);
    std::cerr << "gridmint: the export failed; see the log " << LogFileOf(*oEngine) << std::endl;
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
