// Where a run's workbook goes and in which format: the extension asked for,
// the path beside the export file (named by the second caption value), the
// host's output file, and the refusal to replace an input file.
//
//     const std::optional<std::string> extension = WorkbookExtension(".XLSX");   // ".xlsx"
//     const std::string path = TargetWorkbookPath(exportPath, *extension, setup.captions.captionRows);
#pragma once

#include "StringTable.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace sheetforge {

// The workbook's extension for the requested one: "" and ".xls" the legacy
// workbook, ".xlsx" Office Open XML, in any letter case, the dot added when
// missing; nothing for any other.
std::optional<std::string> WorkbookExtension(std::string_view requested);
// The entry that refuses any other extension, naming the allowed ones.
std::string UnknownFormatEntry(std::string_view requested);

// The workbook path for an export file, an extension and the second caption
// value ("" when there is none).
std::string WorkbookPath(std::string_view exportPath, std::string_view extension, std::string_view captionName);

// The workbook path of a run: the host's output file, else the one derived
// beside the export file from the caption rows.
std::string TargetWorkbookPath(std::string_view exportPath, std::string_view extension, const StringTable& captionRows);

// Raises error 70 when pathText is the export or the configuration file
// (through a link too).
void RefuseInputFile(const std::string& pathText, std::string_view exportPath, std::string_view configPath);

}  // namespace sheetforge
