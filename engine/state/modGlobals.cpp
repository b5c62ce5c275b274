/*
 * Guards access to the run's configuration reader and empties the run's tables in place.
 */
#include "modGlobals.hpp"

#include "RuntimeError.hpp"
#include "sheetforge.hpp"

namespace sheetforge {

clsXMLIniData& IniData() {
    if (!ThisRun().context.g_oIniData) automation::Raise(automation::kObjectRequired);
    return *ThisRun().context.g_oIniData;
}

void ResetRunTables() {
    RunState& run = ThisRun();
    run.captions.g_arrExlCaption.Clear();
    run.captions.g_arrAddTags.Clear();
    run.labels.g_arrItemAttrLbl.Clear();
    run.labels.g_arrDocAttrLbl.Clear();
    run.labels.g_arrFileAttrLbl.Clear();
    // g_iObjectKind must still hold the run's kind here: it decides whether these two tables are
    // cleared.
    if (run.context.g_iObjectKind == kKindItem) {
        run.labels.g_arrMnfAttrLbl.Clear();
        run.labels.g_arrVndAttrLbl.Clear();
    }
}

}  // namespace sheetforge
