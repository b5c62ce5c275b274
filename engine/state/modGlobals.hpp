// Run state of the engine: one copy per thread, kept between runs unless a
// run resets it (see clsExportExcel). Message texts and custom names live in
// modResources.
#pragma once

#include "StringTable.hpp"

#include <memory>
#include <string>

namespace sheetforge {

class clsXMLIniData;

// Object kinds and space types as the setup string decides them.
enum : long { kKindItem = 1, kKindDoc = 2, kKindFolder = 3 };
enum : long { kSpaceStructure = 1, kSpaceCollection = 2 };

extern thread_local std::string g_sLogFile;
extern thread_local std::unique_ptr<clsXMLIniData> g_oIniData;
// The run's configuration reader; raises "Object required" (424) outside a run.
clsXMLIniData& IniData();
extern thread_local std::string g_sSpaceType;
extern thread_local std::string g_sObjectType;
extern thread_local long g_iSpaceType;
extern thread_local long g_iObjectKind;
extern thread_local long g_lMainUBound;

// Caption table: column 0 label, column 1 value from the setup string.
extern thread_local StringTable g_arrExlCaption;
// Additional main-panel fields: column 0 field name, 1 label, 2 owner.
extern thread_local StringTable g_arrAddTags;
// Attribute label tables: column 0 label, column 1 field name.
extern thread_local StringTable g_arrItemAttrLbl;
extern thread_local StringTable g_arrDocAttrLbl;
extern thread_local StringTable g_arrFileAttrLbl;
extern thread_local StringTable g_arrFolderAttrLbl;
extern thread_local StringTable g_arrMnfAttrLbl;
extern thread_local StringTable g_arrVndAttrLbl;

// Names of the export-data fields that carry captions and main-panel values.
extern thread_local std::string g_sItemCapFld1, g_sItemCapFld2, g_sItemCapFld3;
extern thread_local std::string g_sDocCapFld1, g_sDocCapFld2, g_sDocCapFld3;
extern thread_local std::string g_sFoldCapFld1, g_sFoldCapFld2, g_sFoldCapFld3;
extern thread_local std::string g_sItemMainFld5, g_sItemMainFld3;
extern thread_local std::string g_sAltListFld1;
extern thread_local std::string g_sMnfCapFld1, g_sMnfCapFld2, g_sMnfCapFld3;
extern thread_local std::string g_sVndCapFld1, g_sVndCapFld2, g_sVndCapFld3;
extern thread_local std::string g_sDocMainFld5, g_sDocMainFld6;
extern thread_local std::string g_sFoldMainFld5;

// Empties the tables a run fills (step 12 of a run).
void ResetRunTables();

}  // namespace sheetforge
