#include "modGlobals.hpp"

#include "RuntimeError.hpp"
#include "sheetforge.hpp"

namespace sheetforge {

thread_local std::string g_sLogFile;
thread_local std::unique_ptr<clsXMLIniData> g_oIniData;
thread_local std::string g_sSpaceType;
thread_local std::string g_sObjectType;
thread_local long g_iSpaceType = 0;
thread_local long g_iObjectKind = 0;
thread_local long g_lMainUBound = -1;

clsXMLIniData& IniData() {
    if (!g_oIniData) automation::Raise(automation::kObjectRequired);
    return *g_oIniData;
}

thread_local StringTable g_arrExlCaption;
thread_local StringTable g_arrAddTags;
thread_local StringTable g_arrItemAttrLbl;
thread_local StringTable g_arrDocAttrLbl;
thread_local StringTable g_arrFileAttrLbl;
thread_local StringTable g_arrFolderAttrLbl;
thread_local StringTable g_arrMnfAttrLbl;
thread_local StringTable g_arrVndAttrLbl;

thread_local std::string g_sItemCapFld1, g_sItemCapFld2, g_sItemCapFld3;
thread_local std::string g_sDocCapFld1, g_sDocCapFld2, g_sDocCapFld3;
thread_local std::string g_sFoldCapFld1, g_sFoldCapFld2, g_sFoldCapFld3;
thread_local std::string g_sItemMainFld5, g_sItemMainFld3;
thread_local std::string g_sAltListFld1;
thread_local std::string g_sMnfCapFld1, g_sMnfCapFld2, g_sMnfCapFld3;
thread_local std::string g_sVndCapFld1, g_sVndCapFld2, g_sVndCapFld3;
thread_local std::string g_sDocMainFld5, g_sDocMainFld6;
thread_local std::string g_sFoldMainFld5;

// Step 12 of a run: the per-run tables are emptied (the folder labels stay).
void ResetRunTables() {
    g_arrExlCaption.Clear();
    g_arrAddTags.Clear();
    g_arrItemAttrLbl.Clear();
    g_arrDocAttrLbl.Clear();
    g_arrFileAttrLbl.Clear();
    if (g_iObjectKind == kKindItem) {
        g_arrMnfAttrLbl.Clear();
        g_arrVndAttrLbl.Clear();
    }
}

}  // namespace sheetforge
