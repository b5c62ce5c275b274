// The workbook writer: starts the spreadsheet application, stores the empty
// workbook at once, writes the whole sheet from the record tables and saves.
#pragma once

#include <string_view>

namespace sheetforge {

class clsBldExcel {
public:
    clsBldExcel();
    ~clsBldExcel();

    // True when the application runs and the workbook is stored at sPath.
    bool InitExl(std::string_view sPath);
    // True when its own sequence ran to the end.
    bool FillExlFile();
    // Saves, closes and quits.
    void ExitExl();

    // (the writer's other procedures and fields are declared here as they
    // are built)
};

}  // namespace sheetforge
