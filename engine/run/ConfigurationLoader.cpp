/*
 * Checks a configuration path in steps, from empty to not a regular file to not loadable, and logs
 * a text for the step that fails. When the reader reports an error, the file is parsed a second
 * time with XmlDocument just to find the position to name in the log.
 */
#include "ConfigurationLoader.hpp"

#include "DetailSentences.hpp"
#include "RunLog.hpp"
#include "Trap.hpp"
#include "XmlDocument.hpp"
#include "sheetforge.hpp"

namespace sheetforge {

bool LoadConfigurationFile(std::string_view configPath, std::unique_ptr<clsXMLIniData>& configuration) {
    // The message catalogue is not loaded yet: these texts are fixed.
    return TrapWithMessage("Run Error: ", "clsExportExcel", "GetIniXML", false, [&] {
        if (configPath.empty()) {
            LogPlain("INI FILE NAME IS EMPTY");
            return false;
        }
        if (!IsExistingFile(configPath)) {
            // The detail is a full sentence when nothing is there, but starts with " is a folder"
            // or the like otherwise, hence the two ways of joining it.
            const PathProblem problem = ExaminePath(configPath, "the configuration file");
            LogPlain(problem.missing
                         ? Detailed("INI FILE " + std::string(configPath) + " WAS NOT FOUND", problem.detail)
                         : "INI FILE " + std::string(configPath) + problem.detail);
            return false;
        }
        // Replaced only now, so a path turned down above leaves the caller's previous reader
        // untouched.
        configuration = std::make_unique<clsXMLIniData>();
        std::string errorText;
        const bool loaded = configuration->LoadXDoc(configPath, errorText);
        if (!errorText.empty()) AppendRunLog(Detailed(errorText, UnreadableFileDetail(configPath)));
        return loaded;
    });
}

std::string UnreadableFileDetail(std::string_view configPath) {
    XmlDocument doc;
    if (doc.Load(configPath)) return "";
    const XmlParseError& error = doc.ParseError();
    if (error.line == 0) return "The configuration file " + std::string(configPath) + " could not be read.";
    return "The configuration file " + std::string(configPath) + " is not well-formed XML at line " +
           std::to_string(error.line) + ", column " + std::to_string(error.linepos) + ".";
}

}  // namespace sheetforge
