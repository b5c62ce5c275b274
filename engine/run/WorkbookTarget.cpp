#include "WorkbookTarget.hpp"

#include "DetailSentences.hpp"
#include "RunState.hpp"
#include "RuntimeError.hpp"
#include "TextCut.hpp"

#include <filesystem>
#include <initializer_list>
#include <system_error>

namespace sheetforge {
namespace {

namespace fs = std::filesystem;

// A caption value names the workbook, but must never lead it out of the
// export file's folder, nor break its path into lines.
std::string SafeFileName(std::string_view name) {
    if (name == ".") return "_";
    if (name == "..") return "__";
    std::string safe(name);
    for (char& c : safe)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == '\x7f') c = '_';
    return safe;
}

}  // namespace

std::optional<std::string> WorkbookExtension(std::string_view requested) {
    if (requested.empty()) return ".xls";
    std::string extension(requested);
    if (extension.front() != '.') extension.insert(extension.begin(), '.');
    for (std::string_view known : {".xls", ".xlsx"})
        if (SameIgnoringCase(extension, known)) return std::string(known);
    return std::nullopt;
}

std::string UnknownFormatEntry(std::string_view requested) {
    return "The workbook format " + Quoted(requested) +
           " is not known; expected \".xls\" (the legacy workbook, also for \"\") or \".xlsx\" (Office Open XML), "
           "in any letter case.";
}

std::string WorkbookPath(std::string_view exportPath, std::string_view extension, std::string_view captionName) {
    // Without a "/" the export file lies in the current folder, and so does
    // the workbook.
    const std::size_t slash = exportPath.rfind('/');
    const std::string folderText(slash == std::string_view::npos ? std::string_view()
                                                                 : exportPath.substr(0, slash + 1));
    if (!captionName.empty()) return folderText + SafeFileName(captionName) + std::string(extension);
    // The extension is cut from the file name only, never from a folder name.
    const std::string_view fileName = exportPath.substr(folderText.size());
    return folderText + CutAtLast(fileName, ".", false, false) + std::string(extension);
}

std::string TargetWorkbookPath(std::string_view exportPath, std::string_view extension,
                               const StringTable& captionRows) {
    if (!ThisHost().outputFile.empty()) return ThisHost().outputFile;
    // With fewer than two caption entries the workbook takes the export
    // file's base name.
    const bool hasName = !captionRows.IsEmpty() && captionRows.UBound() >= 1;
    return WorkbookPath(exportPath, extension, hasName ? std::string_view(captionRows.At(1, 1)) : "");
}

void RefuseInputFile(const std::string& pathText, std::string_view exportPath, std::string_view configPath) {
    // A workbook path naming an input file would destroy the export or the
    // configuration it was built from.
    for (std::string_view input : {exportPath, configPath}) {
        std::error_code ec;
        if (!input.empty() && fs::equivalent(fs::path(pathText), fs::path(input), ec))
            automation::Raise(automation::kPermissionDenied,
                              "the workbook " + pathText + " would replace the input file " + std::string(input));
    }
}

}  // namespace sheetforge
