// The message catalogue, the custom object names and the custom field names,
// all read from the configuration by InitResources. One copy per thread;
// each keeps the last run's value until a run reads it anew.
#pragma once

#include <string>

namespace sheetforge {

// Message catalogue (texts composed into log entries).
extern thread_local std::string g_sMsgFileNameEmpty, g_sMsgFile, g_sMsgWasNotFound;
extern thread_local std::string g_sMsgIncorIniFileData, g_sMsgSetupStringError, g_sMsgRunError;
extern thread_local std::string g_sMsgLoadParseError, g_sMsgOnLine, g_sMsgAtPosition;
extern thread_local std::string g_sMsgErrorXmlStructure, g_sMsgRootNodeNotFound, g_sMsgFirstChildNodeNot;
extern thread_local std::string g_sMsgOfItem, g_sMsgHaventChildren, g_sMsgChildOfNode;
extern thread_local std::string g_sMsgOfDoc, g_sMsgOfFolder, g_sMsgNotDataset, g_sMsgDocDataset;

// Custom object names: the element names of the export data.
extern thread_local std::string g_sCustItem, g_sCustItemPSDef, g_sCustItemMnf, g_sCustItmVndMnf;
extern thread_local std::string g_sCustItemDoc, g_sCustItemFolder, g_sCustLocalAltItem, g_sCustRefDesDef;
extern thread_local std::string g_sCustDoc, g_sCustDocPS, g_sCustDocDataset, g_sCustDocItem;
extern thread_local std::string g_sCustDocFolder, g_sCustDataset, g_sCustDocDoc;
extern thread_local std::string g_sCustFolder, g_sCustFolderPS, g_sCustFolderItem;
extern thread_local std::string g_sCustFolderDoc, g_sCustFolderFolder;

// Custom field names: attribute names with a fixed role.
extern thread_local std::string g_sFldFileName, g_sFldDesignationKey, g_sFldMnfVndKey;

// Fills the catalogue, the custom names and the custom fields from
// g_oIniData (42 look-ups). Without a MESSAGES node it logs
// "Resources was not initialized" and keeps the previous values.
void InitResources();

}  // namespace sheetforge
