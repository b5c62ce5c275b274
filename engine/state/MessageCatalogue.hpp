// The message catalogue, the custom object names and the custom field names
// (RunState's messages and names), all read from the configuration by
// LoadMessageCatalogue at the start of every run.
#pragma once

#include <string>
#include <vector>

namespace sheetforge {

class clsXMLIniData;

// Fills the catalogue, the custom names and the custom fields from the run's
// configuration. A message the configuration lacks (or gives empty) gets its
// built-in English text; without a MESSAGES section every message does, and
// one entry says so.
void LoadMessageCatalogue();

// The message keys configuration lacks ("MESSAGES" alone when it has no
// such section); moves its current node.
std::vector<std::string> MissingMessages(clsXMLIniData& configuration);

}  // namespace sheetforge
