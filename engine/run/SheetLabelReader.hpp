// Reads every label the writer shows from the run's configuration, once,
// before the sheet is written: the writer never moves the configuration
// reader's current node.
//
//     setup.sheetLabels = ReadSheetLabels(configuration, setup);
//
// Moves the configuration reader's current node. A label the configuration
// lacks (or gives empty) gets its built-in default.
#pragma once

#include "RunSetup.hpp"

namespace sheetforge {

class clsXMLIniData;

// The labels for the setup's object kind and space type.
SheetLabels ReadSheetLabels(clsXMLIniData& configuration, const RunSetup& setup);

}  // namespace sheetforge
