// The message catalogue, the custom object names and the custom field names
// (RunState's messages and names), all read from the configuration by
// LoadMessageCatalogue. Each keeps the last run's value until a run reads it anew.
#pragma once

namespace sheetforge {

// Fills the catalogue, the custom names and the custom fields from
// g_oIniData (42 look-ups). Without a MESSAGES node it logs
// "Resources was not initialized" and keeps the previous values.
void LoadMessageCatalogue();

}  // namespace sheetforge
