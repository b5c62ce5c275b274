// The message catalogue, the custom object names and the custom field names
// of a run's setup, all read from the run's configuration by
// LoadMessageCatalogue as the first thing after the configuration loads.
#pragma once

#include "RunSetup.hpp"

#include <string>
#include <vector>

namespace sheetforge {

class clsXMLIniData;

// Fills the catalogue (messages), the custom names and the custom fields
// (names) from configuration, and makes the run-error text the traps'
// (SetRunErrorText). A message the configuration lacks (or gives empty) gets
// its built-in English text; without a MESSAGES section every message does,
// and one entry says so. Moves the configuration's current node.
void LoadMessageCatalogue(clsXMLIniData& configuration, Messages& messages, CustomNames& names);

// The message keys configuration lacks ("MESSAGES" alone when it has no
// such section); moves its current node.
std::vector<std::string> MissingMessages(clsXMLIniData& configuration);

}  // namespace sheetforge
