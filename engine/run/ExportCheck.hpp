// The check of a configuration and an export: everything a run does but
// building the file and saving it, with nothing written at all (no
// workbook, no temporary file, no log line). What a run would log becomes
// report lines, after a heading and the problems found.
//
//     const CheckReport report = ExportCheck().Run(exportPath, configPath, setup, ".xlsx");
//     for (const std::string& line : report.lines) std::cout << line << "\n";
//     return report.status;  // 0 clean, 1 a run would fail, 3 it would succeed with warnings
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sheetforge {

struct CheckReport {
    static constexpr int kClean = 0;
    static constexpr int kWouldFail = 1;
    static constexpr int kWarnings = 3;
    int status = kClean;
    std::vector<std::string> lines;
};

class ExportCheck {
public:
    CheckReport Run(std::string_view exportPath, std::string_view configPath, std::string_view setupString,
                    std::string_view extension);
};

}  // namespace sheetforge
