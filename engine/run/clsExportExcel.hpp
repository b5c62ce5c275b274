// One complete export: the run sequence behind iclsExportExcel::ParseMain,
// and the tables it builds from the configuration and the setup string
// before the export data is read. All run state is module state
// (modGlobals, modResources); the class has no fields.
//
//     clsExportExcel oExport;
//     bool bBuilt = oExport.ParseXML2Excel("/data/export.xml", "/data/config.xml", sSetup, "");
#pragma once

#include "StringTable.hpp"

#include <string>
#include <string_view>

namespace sheetforge {

class clsExportExcel {
public:
    // The run: log path, configuration, message catalogue, export file check,
    // setup string, caption and label tables, data, workbook, reset. True only
    // when the workbook was built; every failure is logged.
    bool ParseXML2Excel(std::string_view sXFullPath, std::string_view sXIniFullPath,
                        std::string_view sSetupXString, std::string_view sExtension);

    // Checks the configuration file and loads it into g_oIniData.
    bool GetIniXML(std::string_view sXIniFullPath);

    // Derives the workbook path beside the export file and drives the writer.
    // A path that is the export or the configuration file (sXIniFullPath) is
    // refused with error 70 before anything is written.
    bool BuildExcel(std::string_view sXFullPath, std::string_view sExt, std::string_view sXIniFullPath = "");

    // Empties the record table of g_iObjectKind; g_lMainUBound becomes -1.
    void ClearMainXStruct();

    // Builds g_arrExlCaption from EXL_CAPTION_LBL and the setup string, and
    // decides g_iObjectKind and g_iSpaceType. True when both are recognised.
    bool FillExcellCap(std::string_view sSetupXString);

    // Reads the caption and main-panel field names and the label tables of
    // the run's object kind. True when every node and label list is there.
    bool FillAttrLabels();

    // Fills g_arrAddTags from MAIN_ADD_LBL/<sKindWord>; without entries the
    // table keeps its value.
    void GetAdditionalTags(std::string_view sKindWord);

    // Fills arrTable from the attribute list of the family ("ITEM", "DOC",
    // "DATASET", "FOLDER", "MNF", "VENDORS"). False, leaving the table as it
    // was, when the list has no entry.
    bool FillAttrLabelArray(StringTable& arrTable, std::string_view sFamily);

    // The workbook path for an export file, an extension and the second
    // caption value ("" when there is none).
    static std::string WorkbookPath(std::string_view sXFullPath, std::string_view sExt,
                                    std::string_view sCaptionName);
};

}  // namespace sheetforge
