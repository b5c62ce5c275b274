// The state of a run, one per thread: what the setup string decided, the
// tables and field names built from the configuration, the vocabulary read
// from it (messages, custom object and field names) and the record tables
// the reader fills for the writer. Grouped by what it is, under the names the
// engine has always used for each variable.
//
// Every part keeps its value between runs unless a run overwrites or resets
// it (the message texts and names stay, the per-run tables are emptied at the
// end of a run: ResetRunTables). Two threads never share a run state.
//
//     ThisRun().captions.g_arrExlCaption.At(0, 1);  // the first caption value
//     ResetRunState();                          // a fresh state (tests, hosts)
#pragma once

#include "StringTable.hpp"
#include "modRecords.hpp"

#include <memory>
#include <string>
#include <vector>

namespace sheetforge {

class clsXMLIniData;

// What this run is: its log, its configuration reader, and the object kind
// and space type the setup string decided.
struct RunContext {
    std::string g_sLogFile;
    std::string g_sWorkbookFile;  // the workbook the last run built; "" when it built none
    std::unique_ptr<clsXMLIniData> g_oIniData;  // only during a run
    std::string g_sSpaceType;
    std::string g_sObjectType;
    long g_iSpaceType = 0;    // kSpaceStructure, kSpaceCollection; 0 before the first decision
    long g_iObjectKind = 0;   // kKindItem, kKindDoc, kKindFolder; 0 before the first decision
    long g_lMainUBound = -1;  // highest index of the run's record table; -1 = no top object

    RunContext();
    ~RunContext();
    RunContext(RunContext&&) noexcept;
    RunContext& operator=(RunContext&&) noexcept;
};

// The caption rows and the additional main-panel fields.
struct CaptionTables {
    StringTable g_arrExlCaption;  // column 0 label, column 1 value from the setup string
    StringTable g_arrAddTags;     // column 0 field name, 1 label, 2 owner
};

// Attribute label tables: column 0 label, column 1 field name.
struct LabelTables {
    StringTable g_arrItemAttrLbl;
    StringTable g_arrDocAttrLbl;
    StringTable g_arrFileAttrLbl;
    StringTable g_arrFolderAttrLbl;
    StringTable g_arrMnfAttrLbl;
    StringTable g_arrVndAttrLbl;
};

// Names of the export-data fields that carry captions and main-panel values.
struct FieldNames {
    std::string g_sItemCapFld1, g_sItemCapFld2, g_sItemCapFld3;
    std::string g_sDocCapFld1, g_sDocCapFld2, g_sDocCapFld3;
    std::string g_sFoldCapFld1, g_sFoldCapFld2, g_sFoldCapFld3;
    std::string g_sItemMainFld5, g_sItemMainFld3;
    std::string g_sAltListFld1;
    std::string g_sMnfCapFld1, g_sMnfCapFld2, g_sMnfCapFld3;
    std::string g_sVndCapFld1, g_sVndCapFld2, g_sVndCapFld3;
    std::string g_sDocMainFld5, g_sDocMainFld6;
    std::string g_sFoldMainFld5;
};

// The message catalogue: texts composed into log entries.
struct Messages {
    std::string g_sMsgFileNameEmpty, g_sMsgFile, g_sMsgWasNotFound;
    std::string g_sMsgIncorIniFileData, g_sMsgSetupStringError, g_sMsgRunError;
    std::string g_sMsgLoadParseError, g_sMsgOnLine, g_sMsgAtPosition;
    std::string g_sMsgErrorXmlStructure, g_sMsgRootNodeNotFound, g_sMsgFirstChildNodeNot;
    std::string g_sMsgOfItem, g_sMsgHaventChildren, g_sMsgChildOfNode;
    std::string g_sMsgOfDoc, g_sMsgOfFolder, g_sMsgNotDataset, g_sMsgDocDataset;
};

// The export data's vocabulary: element names of the object kinds and links
// (custom objects), and attribute names with a fixed role (custom fields).
struct CustomNames {
    std::string g_sCustItem, g_sCustItemPSDef, g_sCustItemMnf, g_sCustItmVndMnf;
    std::string g_sCustItemDoc, g_sCustItemFolder, g_sCustLocalAltItem, g_sCustRefDesDef;
    std::string g_sCustDoc, g_sCustDocPS, g_sCustDocDataset, g_sCustDocItem;
    std::string g_sCustDocFolder, g_sCustDataset, g_sCustDocDoc;
    std::string g_sCustFolder, g_sCustFolderPS, g_sCustFolderItem;
    std::string g_sCustFolderDoc, g_sCustFolderFolder;
    std::string g_sFldFileName, g_sFldDesignationKey, g_sFldMnfVndKey;
};

// What the reader read, for the writer.
struct RecordTables {
    std::vector<tItemRec> g_arrItems;
    std::vector<tDocRec> g_arrDocs;
    std::vector<tFolderRec> g_arrFolders;
};

struct RunState {
    RunContext context;
    CaptionTables captions;
    LabelTables labels;
    FieldNames fields;
    Messages messages;
    CustomNames names;
    RecordTables records;
};

// This thread's run state.
RunState& ThisRun();

// Replaces this thread's run state with a fresh one, as a thread that never
// ran an export has it.
void ResetRunState();

}  // namespace sheetforge
