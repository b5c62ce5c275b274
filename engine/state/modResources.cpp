#include "modResources.hpp"

#include "modGlobals.hpp"
#include "modLog.hpp"
#include "modTrap.hpp"
#include "sheetforge.hpp"

#include <array>
#include <utility>

namespace sheetforge {

thread_local std::string g_sMsgFileNameEmpty, g_sMsgFile, g_sMsgWasNotFound;
thread_local std::string g_sMsgIncorIniFileData, g_sMsgSetupStringError, g_sMsgRunError;
thread_local std::string g_sMsgLoadParseError, g_sMsgOnLine, g_sMsgAtPosition;
thread_local std::string g_sMsgErrorXmlStructure, g_sMsgRootNodeNotFound, g_sMsgFirstChildNodeNot;
thread_local std::string g_sMsgOfItem, g_sMsgHaventChildren, g_sMsgChildOfNode;
thread_local std::string g_sMsgOfDoc, g_sMsgOfFolder, g_sMsgNotDataset, g_sMsgDocDataset;

thread_local std::string g_sCustItem, g_sCustItemPSDef, g_sCustItemMnf, g_sCustItmVndMnf;
thread_local std::string g_sCustItemDoc, g_sCustItemFolder, g_sCustLocalAltItem, g_sCustRefDesDef;
thread_local std::string g_sCustDoc, g_sCustDocPS, g_sCustDocDataset, g_sCustDocItem;
thread_local std::string g_sCustDocFolder, g_sCustDataset, g_sCustDocDoc;
thread_local std::string g_sCustFolder, g_sCustFolderPS, g_sCustFolderItem;
thread_local std::string g_sCustFolderDoc, g_sCustFolderFolder;

thread_local std::string g_sFldFileName, g_sFldDesignationKey, g_sFldMnfVndKey;

namespace {

using Resource = std::pair<const char*, std::string*>;

// The 42 look-ups, in the order they are read: messages, custom objects,
// custom fields. Built per call because the targets are per-thread.
std::array<Resource, 42> Resources() {
    return {{
        {"//MSG_FILE_NAME_EMPTY", &g_sMsgFileNameEmpty},
        {"//MSG_FILE", &g_sMsgFile},
        {"//MSG_WAS_NOT_FOUND", &g_sMsgWasNotFound},
        {"//MSG_INCOR_INI_FILE_DATA", &g_sMsgIncorIniFileData},
        {"//MSG_SETUP_STRING_ERROR", &g_sMsgSetupStringError},
        {"//MSG_RUN_ERROR", &g_sMsgRunError},
        {"//MSG_LOAD_PARSE_ERROR", &g_sMsgLoadParseError},
        {"//MSG_ON_LINE", &g_sMsgOnLine},
        {"//MSG_AT_POSITION", &g_sMsgAtPosition},
        {"//MSG_ERROR_XML_STRUCTURE", &g_sMsgErrorXmlStructure},
        {"//MSG_ROOT_NODE_NOT_FOUND", &g_sMsgRootNodeNotFound},
        {"//MSG_FIRST_CHILD_NODE_NOT", &g_sMsgFirstChildNodeNot},
        {"//MSG_OF_ITEM", &g_sMsgOfItem},
        {"//MSG_HAVENT_CHILDREN", &g_sMsgHaventChildren},
        {"//MSG_CHILD_OF_NODE", &g_sMsgChildOfNode},
        {"//MSG_OF_DOC", &g_sMsgOfDoc},
        {"//MSG_OF_FOLDER", &g_sMsgOfFolder},
        {"//MSG_NOT_DATASET", &g_sMsgNotDataset},
        {"//MSG_DOC_DATASET", &g_sMsgDocDataset},
        {"//CUSTOM_OBJECTS/ITEM", &g_sCustItem},
        {"//CUSTOM_OBJECTS/ITEM_PS_DEF", &g_sCustItemPSDef},
        {"//CUSTOM_OBJECTS/ITEM_MNF", &g_sCustItemMnf},
        {"//CUSTOM_OBJECTS/ITM_VND_MNF", &g_sCustItmVndMnf},
        {"//CUSTOM_OBJECTS/ITEM_DOC", &g_sCustItemDoc},
        {"//CUSTOM_OBJECTS/ITEM_FOLDER", &g_sCustItemFolder},
        {"//CUSTOM_OBJECTS/LOCAL_ALTERNATE_ITEM", &g_sCustLocalAltItem},
        {"//CUSTOM_OBJECTS/REF_DES_DEF", &g_sCustRefDesDef},
        {"//CUSTOM_OBJECTS/DOC", &g_sCustDoc},
        {"//CUSTOM_OBJECTS/DOC_PS", &g_sCustDocPS},
        {"//CUSTOM_OBJECTS/DOC_DATASET", &g_sCustDocDataset},
        {"//CUSTOM_OBJECTS/DOC_ITEM", &g_sCustDocItem},
        {"//CUSTOM_OBJECTS/DOC_FOLDER", &g_sCustDocFolder},
        {"//CUSTOM_OBJECTS/DATASET", &g_sCustDataset},
        {"//CUSTOM_OBJECTS/DOC_DOC", &g_sCustDocDoc},
        {"//CUSTOM_OBJECTS/FOLDER", &g_sCustFolder},
        {"//CUSTOM_OBJECTS/FOLDER_PS", &g_sCustFolderPS},
        {"//CUSTOM_OBJECTS/FOLDER_ITEM", &g_sCustFolderItem},
        {"//CUSTOM_OBJECTS/FOLDER_DOC", &g_sCustFolderDoc},
        {"//CUSTOM_OBJECTS/FOLDER_FOLDER", &g_sCustFolderFolder},
        {"//CUSTOM_FIELDS/FILE_NAME", &g_sFldFileName},
        {"//CUSTOM_FIELDS/DESIGNATION_KEY", &g_sFldDesignationKey},
        {"//CUSTOM_FIELDS/MNF_VND_KEY", &g_sFldMnfVndKey},
    }};
}

}  // namespace

void InitResources() {
    Trap("modResources", "InitResources", [] {
        clsXMLIniData& ini = IniData();
        if (!ini.SetCurNode("MESSAGES")) {
            LogError("Resources was not initialized", "", false);
            return;
        }
        for (auto [key, target] : Resources()) *target = ini.GetLabelUseCurNode(key);
    });
}

}  // namespace sheetforge
