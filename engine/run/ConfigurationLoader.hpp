// Loading a run's configuration file into the reader the run controller
// owns for the run. The message catalogue is not read yet, so its entries
// have fixed texts.
//
//     std::unique_ptr<clsXMLIniData> configuration;
//     if (!LoadConfigurationFile(configPath, configuration)) return false;
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace sheetforge {

class clsXMLIniData;

// Checks the configuration file and loads it into a new reader. True when
// it loaded; a file that is there but does not load leaves the (unloaded)
// reader in place and logs the reader's text with where the XML breaks.
bool LoadConfigurationFile(std::string_view configPath, std::unique_ptr<clsXMLIniData>& configuration);

// The detail for a configuration file that does not load: the file and
// where its XML breaks; "" when it loads.
std::string UnreadableFileDetail(std::string_view configPath);

}  // namespace sheetforge
