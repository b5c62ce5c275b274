/*
 * Copies 42 texts from the run's configuration into the calling thread's run state. A table pairs
 * each look-up key with the address of the string it fills, and the loader walks that table after
 * making MESSAGES the configuration's current node. The current node is state of the configuration
 * object shared by the selection and the look-ups, so nothing may move it in between.
 */
#include "MessageCatalogue.hpp"

#include "RunState.hpp"
#include "RunLog.hpp"
#include "Trap.hpp"
#include "sheetforge.hpp"

#include <array>
#include <utility>

namespace sheetforge {

namespace {

using Resource = std::pair<const char*, std::string*>;

// The 42 look-ups, in the order they are read: messages, custom objects,
// custom fields. Built per call because the targets are per-thread.
std::array<Resource, 42> Resources() {
    // The array's size is fixed. A row too many does not compile, but a row too few leaves a pair
    // of null pointers, which the loop in LoadMessageCatalogue would dereference, so rows and size
    // must change together. The addresses belong to the current run of the calling thread and
    // should not be kept beyond the call.
    return {{
        {"//MSG_FILE_NAME_EMPTY", &ThisRun().messages.fileNameEmpty},
        {"//MSG_FILE", &ThisRun().messages.file},
        {"//MSG_WAS_NOT_FOUND", &ThisRun().messages.wasNotFound},
        {"//MSG_INCOR_INI_FILE_DATA", &ThisRun().messages.incorrectConfiguration},
        {"//MSG_SETUP_STRING_ERROR", &ThisRun().messages.setupStringError},
        {"//MSG_RUN_ERROR", &ThisRun().messages.runError},
        {"//MSG_LOAD_PARSE_ERROR", &ThisRun().messages.loadParseError},
        {"//MSG_ON_LINE", &ThisRun().messages.onLine},
        {"//MSG_AT_POSITION", &ThisRun().messages.atPosition},
        {"//MSG_ERROR_XML_STRUCTURE", &ThisRun().messages.errorXmlStructure},
        {"//MSG_ROOT_NODE_NOT_FOUND", &ThisRun().messages.rootNodeNotFound},
        {"//MSG_FIRST_CHILD_NODE_NOT", &ThisRun().messages.firstChildNodeNot},
        {"//MSG_OF_ITEM", &ThisRun().messages.ofItem},
        {"//MSG_HAVENT_CHILDREN", &ThisRun().messages.hasNoChildren},
        {"//MSG_CHILD_OF_NODE", &ThisRun().messages.childOfNode},
        {"//MSG_OF_DOC", &ThisRun().messages.ofDocument},
        {"//MSG_OF_FOLDER", &ThisRun().messages.ofFolder},
        {"//MSG_NOT_DATASET", &ThisRun().messages.notDataset},
        {"//MSG_DOC_DATASET", &ThisRun().messages.datasetOfDocument},
        {"//CUSTOM_OBJECTS/ITEM", &ThisRun().names.item},
        {"//CUSTOM_OBJECTS/ITEM_PS_DEF", &ThisRun().names.itemLine},
        {"//CUSTOM_OBJECTS/ITEM_MNF", &ThisRun().names.itemManufacturer},
        {"//CUSTOM_OBJECTS/ITM_VND_MNF", &ThisRun().names.itemVendorManufacturer},
        {"//CUSTOM_OBJECTS/ITEM_DOC", &ThisRun().names.itemDocument},
        {"//CUSTOM_OBJECTS/ITEM_FOLDER", &ThisRun().names.itemFolder},
        {"//CUSTOM_OBJECTS/LOCAL_ALTERNATE_ITEM", &ThisRun().names.localAlternate},
        {"//CUSTOM_OBJECTS/REF_DES_DEF", &ThisRun().names.referenceDesignator},
        {"//CUSTOM_OBJECTS/DOC", &ThisRun().names.document},
        {"//CUSTOM_OBJECTS/DOC_PS", &ThisRun().names.documentLine},
        {"//CUSTOM_OBJECTS/DOC_DATASET", &ThisRun().names.documentDataset},
        {"//CUSTOM_OBJECTS/DOC_ITEM", &ThisRun().names.documentItem},
        {"//CUSTOM_OBJECTS/DOC_FOLDER", &ThisRun().names.documentFolder},
        {"//CUSTOM_OBJECTS/DATASET", &ThisRun().names.dataset},
        {"//CUSTOM_OBJECTS/DOC_DOC", &ThisRun().names.documentDocument},
        {"//CUSTOM_OBJECTS/FOLDER", &ThisRun().names.folder},
        {"//CUSTOM_OBJECTS/FOLDER_PS", &ThisRun().names.folderLine},
        {"//CUSTOM_OBJECTS/FOLDER_ITEM", &ThisRun().names.folderItem},
        {"//CUSTOM_OBJECTS/FOLDER_DOC", &ThisRun().names.folderDocument},
        {"//CUSTOM_OBJECTS/FOLDER_FOLDER", &ThisRun().names.folderFolder},
        {"//CUSTOM_FIELDS/FILE_NAME", &ThisRun().names.fileNameField},
        {"//CUSTOM_FIELDS/DESIGNATION_KEY", &ThisRun().names.designationKeyField},
        {"//CUSTOM_FIELDS/MNF_VND_KEY", &ThisRun().names.manufacturerVendorKeyField},
    }};
}

}  // namespace

void LoadMessageCatalogue() {
    Trap("modResources", "InitResources", [] {
        clsXMLIniData& ini = Configuration();
        // This both tests for the section and selects it for the look-ups below. When it fails,
        // one entry is logged and the function ends before any string is assigned, so the
        // messages, custom object names and field names all keep what they held.
        if (!ini.SetCurNode("MESSAGES")) {
            LogError("Resources was not initialized", "", false);
            return;
        }
        // Each string is overwritten with whatever its look-up returns. If a look-up throws, the
        // strings of earlier rows are already replaced and those of later rows are untouched.
        for (auto [key, target] : Resources()) *target = ini.GetLabelUseCurNode(key);
    });
}

}  // namespace sheetforge
