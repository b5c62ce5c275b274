/*
 * Fills the current run's message texts and custom names from the configuration. One table pairs
 * each look-up key with the address of the string in ThisRun() that receives the value, and
 * InitResources walks that table from top to bottom. The MESSAGES node has to become current
 * before the walk, because the look-ups work through the current node. The whole procedure runs
 * inside a trap and returns nothing, so a caller learns of a failure only from the log.
 */
#include "modResources.hpp"

#include "modGlobals.hpp"
#include "modLog.hpp"
#include "modTrap.hpp"
#include "sheetforge.hpp"

#include <array>
#include <utility>

namespace sheetforge {

namespace {

using Resource = std::pair<const char*, std::string*>;

// The 42 look-ups, in the order they are read: messages, custom objects,
// custom fields. Built per call because the targets are per-thread.
std::array<Resource, 42> Resources() {
    // The row count and the size in the return type have to change together. A row too many does
    // not compile, but a row too few does, and leaves a pair of null pointers for the loop in
    // InitResources to use.
    return {{
        {"//MSG_FILE_NAME_EMPTY", &ThisRun().messages.g_sMsgFileNameEmpty},
        {"//MSG_FILE", &ThisRun().messages.g_sMsgFile},
        {"//MSG_WAS_NOT_FOUND", &ThisRun().messages.g_sMsgWasNotFound},
        {"//MSG_INCOR_INI_FILE_DATA", &ThisRun().messages.g_sMsgIncorIniFileData},
        {"//MSG_SETUP_STRING_ERROR", &ThisRun().messages.g_sMsgSetupStringError},
        {"//MSG_RUN_ERROR", &ThisRun().messages.g_sMsgRunError},
        {"//MSG_LOAD_PARSE_ERROR", &ThisRun().messages.g_sMsgLoadParseError},
        {"//MSG_ON_LINE", &ThisRun().messages.g_sMsgOnLine},
        {"//MSG_AT_POSITION", &ThisRun().messages.g_sMsgAtPosition},
        {"//MSG_ERROR_XML_STRUCTURE", &ThisRun().messages.g_sMsgErrorXmlStructure},
        {"//MSG_ROOT_NODE_NOT_FOUND", &ThisRun().messages.g_sMsgRootNodeNotFound},
        {"//MSG_FIRST_CHILD_NODE_NOT", &ThisRun().messages.g_sMsgFirstChildNodeNot},
        {"//MSG_OF_ITEM", &ThisRun().messages.g_sMsgOfItem},
        {"//MSG_HAVENT_CHILDREN", &ThisRun().messages.g_sMsgHaventChildren},
        {"//MSG_CHILD_OF_NODE", &ThisRun().messages.g_sMsgChildOfNode},
        {"//MSG_OF_DOC", &ThisRun().messages.g_sMsgOfDoc},
        {"//MSG_OF_FOLDER", &ThisRun().messages.g_sMsgOfFolder},
        {"//MSG_NOT_DATASET", &ThisRun().messages.g_sMsgNotDataset},
        {"//MSG_DOC_DATASET", &ThisRun().messages.g_sMsgDocDataset},
        {"//CUSTOM_OBJECTS/ITEM", &ThisRun().names.g_sCustItem},
        {"//CUSTOM_OBJECTS/ITEM_PS_DEF", &ThisRun().names.g_sCustItemPSDef},
        {"//CUSTOM_OBJECTS/ITEM_MNF", &ThisRun().names.g_sCustItemMnf},
        {"//CUSTOM_OBJECTS/ITM_VND_MNF", &ThisRun().names.g_sCustItmVndMnf},
        {"//CUSTOM_OBJECTS/ITEM_DOC", &ThisRun().names.g_sCustItemDoc},
        {"//CUSTOM_OBJECTS/ITEM_FOLDER", &ThisRun().names.g_sCustItemFolder},
        {"//CUSTOM_OBJECTS/LOCAL_ALTERNATE_ITEM", &ThisRun().names.g_sCustLocalAltItem},
        {"//CUSTOM_OBJECTS/REF_DES_DEF", &ThisRun().names.g_sCustRefDesDef},
        {"//CUSTOM_OBJECTS/DOC", &ThisRun().names.g_sCustDoc},
        {"//CUSTOM_OBJECTS/DOC_PS", &ThisRun().names.g_sCustDocPS},
        {"//CUSTOM_OBJECTS/DOC_DATASET", &ThisRun().names.g_sCustDocDataset},
        {"//CUSTOM_OBJECTS/DOC_ITEM", &ThisRun().names.g_sCustDocItem},
        {"//CUSTOM_OBJECTS/DOC_FOLDER", &ThisRun().names.g_sCustDocFolder},
        {"//CUSTOM_OBJECTS/DATASET", &ThisRun().names.g_sCustDataset},
        {"//CUSTOM_OBJECTS/DOC_DOC", &ThisRun().names.g_sCustDocDoc},
        {"//CUSTOM_OBJECTS/FOLDER", &ThisRun().names.g_sCustFolder},
        {"//CUSTOM_OBJECTS/FOLDER_PS", &ThisRun().names.g_sCustFolderPS},
        {"//CUSTOM_OBJECTS/FOLDER_ITEM", &ThisRun().names.g_sCustFolderItem},
        {"//CUSTOM_OBJECTS/FOLDER_DOC", &ThisRun().names.g_sCustFolderDoc},
        {"//CUSTOM_OBJECTS/FOLDER_FOLDER", &ThisRun().names.g_sCustFolderFolder},
        {"//CUSTOM_FIELDS/FILE_NAME", &ThisRun().names.g_sFldFileName},
        {"//CUSTOM_FIELDS/DESIGNATION_KEY", &ThisRun().names.g_sFldDesignationKey},
        {"//CUSTOM_FIELDS/MNF_VND_KEY", &ThisRun().names.g_sFldMnfVndKey},
    }};
}

}  // namespace

void InitResources() {
    // An error ends the walk where it occurs, with no rollback. If the 20th look-up
    // (//CUSTOM_OBJECTS/ITEM) raises, the 19 messages are already new while the other 23 strings
    // keep their old values.
    Trap("modResources", "InitResources", [] {
        clsXMLIniData& ini = IniData();
        if (!ini.SetCurNode("MESSAGES")) {
            // The text is fixed here because the catalogue that supplies the other messages is
            // what could not be read.
            LogError("Resources was not initialized", "", false);
            return;
        }
        // Whatever the look-up returns replaces the old value, an empty text included. The
        // run-error text is the sixth row, so an error in an earlier row is logged with the text
        // held before this call.
        for (auto [key, target] : Resources()) *target = ini.GetLabelUseCurNode(key);
    });
}

}  // namespace sheetforge
