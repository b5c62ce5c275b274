/*
 * Holds one table of message keys, targets and built-in texts, and fills a run's messages and
 * custom names from the configuration. LoadMessageCatalogue writes the built-in texts first and
 * then lays the configured ones over them, so the order of its steps matters. MissingMessages
 * walks the same table with the same test for empty, so it reports the keys for which loading
 * keeps the built-in text. Both look keys up only after moving the configuration's current node to
 * MESSAGES.
 */
#include "MessageCatalogue.hpp"

#include "RunLog.hpp"
#include "Trap.hpp"
#include "sheetforge.hpp"

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace sheetforge {

namespace {

// A message the configuration does not give (or gives empty) is never left
// blank: its built-in English text stands in. A message logged alone also
// names the key the configuration lacks, so the site can add it.
struct Message {
    const char* key;
    // A pointer to member, so the table can be constant and serve whichever Messages object the
    // loader is given.
    std::string Messages::*target;
    const char* builtIn;
    // True for whole sentences only. The note on the missing key would otherwise land in the
    // middle of a sentence pieced together from fragments.
    bool standsAlone;
};

// A new message needs a row here to be loaded and to be reported when missing. The spaces at the
// ends of the fragments are part of the text, as "File " and " was not found" are meant to enclose
// a name.
constexpr Message kMessages[] = {
    {"MSG_FILE_NAME_EMPTY", &Messages::fileNameEmpty, "The export file name is empty.", true},
    {"MSG_FILE", &Messages::file, "File ", false},
    {"MSG_WAS_NOT_FOUND", &Messages::wasNotFound, " was not found", false},
    {"MSG_INCOR_INI_FILE_DATA", &Messages::incorrectConfiguration, "The configuration file lacks a required section.",
     true},
    {"MSG_SETUP_STRING_ERROR", &Messages::setupStringError, "The export settings (setup string) are not valid.", true},
    {"MSG_RUN_ERROR", &Messages::runError, "Run error: ", false},
    {"MSG_LOAD_PARSE_ERROR", &Messages::loadParseError, " could not be loaded: ", false},
    {"MSG_ON_LINE", &Messages::onLine, " on line ", false},
    {"MSG_AT_POSITION", &Messages::atPosition, " at position ", false},
    {"MSG_ERROR_XML_STRUCTURE", &Messages::errorXmlStructure, "Error in the XML structure: ", false},
    {"MSG_ROOT_NODE_NOT_FOUND", &Messages::rootNodeNotFound, "the root element Root_Element was not found.", false},
    {"MSG_FIRST_CHILD_NODE_NOT", &Messages::firstChildNodeNot,
     "the first child of the root element is not of the exported object type ", false},
    {"MSG_OF_ITEM", &Messages::ofItem, " of part ", false},
    {"MSG_HAVENT_CHILDREN", &Messages::hasNoChildren, " has no child elements.", false},
    {"MSG_CHILD_OF_NODE", &Messages::childOfNode, "the child of dataset relation ", false},
    {"MSG_OF_DOC", &Messages::ofDocument, " of document ", false},
    {"MSG_OF_FOLDER", &Messages::ofFolder, " of folder ", false},
    {"MSG_NOT_DATASET", &Messages::notDataset, " is not a dataset.", false},
    {"MSG_DOC_DATASET", &Messages::datasetOfDocument, "dataset relation ", false},
};

using Resource = std::pair<const char*, std::string*>;

// The custom objects and fields, in the order they are read.
std::array<Resource, 23> NameTargets(CustomNames& names) {
    // The size in the return type has to match the rows: with fewer rows the array would end in
    // null pointers, which the loader would then write through, and with more it does not compile.
    // The targets point into names, so the array must not outlive it.
    return {{
        {"//CUSTOM_OBJECTS/ITEM", &names.item},
        {"//CUSTOM_OBJECTS/ITEM_PS_DEF", &names.itemLine},
        {"//CUSTOM_OBJECTS/ITEM_MNF", &names.itemManufacturer},
        {"//CUSTOM_OBJECTS/ITM_VND_MNF", &names.itemVendorManufacturer},
        {"//CUSTOM_OBJECTS/ITEM_DOC", &names.itemDocument},
        {"//CUSTOM_OBJECTS/ITEM_FOLDER", &names.itemFolder},
        {"//CUSTOM_OBJECTS/LOCAL_ALTERNATE_ITEM", &names.localAlternate},
        {"//CUSTOM_OBJECTS/REF_DES_DEF", &names.referenceDesignator},
        {"//CUSTOM_OBJECTS/DOC", &names.document},
        {"//CUSTOM_OBJECTS/DOC_PS", &names.documentLine},
        {"//CUSTOM_OBJECTS/DOC_DATASET", &names.documentDataset},
        {"//CUSTOM_OBJECTS/DOC_ITEM", &names.documentItem},
        {"//CUSTOM_OBJECTS/DOC_FOLDER", &names.documentFolder},
        {"//CUSTOM_OBJECTS/DATASET", &names.dataset},
        {"//CUSTOM_OBJECTS/DOC_DOC", &names.documentDocument},
        {"//CUSTOM_OBJECTS/FOLDER", &names.folder},
        {"//CUSTOM_OBJECTS/FOLDER_PS", &names.folderLine},
        {"//CUSTOM_OBJECTS/FOLDER_ITEM", &names.folderItem},
        {"//CUSTOM_OBJECTS/FOLDER_DOC", &names.folderDocument},
        {"//CUSTOM_OBJECTS/FOLDER_FOLDER", &names.folderFolder},
        {"//CUSTOM_FIELDS/FILE_NAME", &names.fileNameField},
        {"//CUSTOM_FIELDS/DESIGNATION_KEY", &names.designationKeyField},
        {"//CUSTOM_FIELDS/MNF_VND_KEY", &names.manufacturerVendorKeyField},
    }};
}

// For MSG_FILE_NAME_EMPTY the result is "The export file name is empty. (built-in text: the
// configuration has no MESSAGES/MSG_FILE_NAME_EMPTY)", while MSG_FILE stays "File ".
std::string BuiltInText(const Message& message) {
    std::string text = message.builtIn;
    if (message.standsAlone)
        text.append(" (built-in text: the configuration has no MESSAGES/").append(message.key).append(")");
    return text;
}

}  // namespace

std::vector<std::string> MissingMessages(clsXMLIniData& configuration) {
    std::vector<std::string> missing;
    if (!configuration.SetCurNode("MESSAGES")) return {"MESSAGES"};
    for (const Message& message : kMessages)
        if (configuration.GetLabelUseCurNode(std::string("//") + message.key).empty())
            missing.emplace_back(message.key);
    return missing;
}

void LoadMessageCatalogue(clsXMLIniData& configuration, Messages& messages, CustomNames& names) {
    Trap("modResources", "InitResources", [&] {
        // The built-in texts first: whatever the configuration lacks, or a
        // failure on the way, leaves no message blank.
        for (const Message& message : kMessages) messages.*message.target = BuiltInText(message);
        // Set already here, so that a failure further down, or the return without a MESSAGES
        // section, leaves the traps with the built-in text.
        SetRunErrorText(messages.runError);
        if (!configuration.SetCurNode("MESSAGES")) {
            LogError(
                "Resources was not initialized The configuration has no MESSAGES section: the built-in English "
                "texts stand in for the log messages, and without it the names of CUSTOM_OBJECTS and "
                "CUSTOM_FIELDS are not read either.",
                "", false);
            // The names are left exactly as the caller passed them in.
            return;
        }
        for (const Message& message : kMessages) {
            std::string text = configuration.GetLabelUseCurNode(std::string("//") + message.key);
            // An empty text is skipped, which keeps the built-in one written above.
            if (!text.empty()) messages.*message.target = std::move(text);
        }
        // Repeated because the loop may have replaced runError with the configured text.
        SetRunErrorText(messages.runError);
        // Names have no built-in fallback: whatever the lookup returns is stored, even an empty
        // string. ConfiguredElementNames leaves out empty names for that reason.
        for (auto [key, target] : NameTargets(names)) *target = configuration.GetLabelUseCurNode(key);
    });
}

}  // namespace sheetforge
