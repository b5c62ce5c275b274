// The run's vocabulary of kinds, its configuration reader, and the reset at
// the end of a run. The state itself lives in RunState.
#pragma once

#include "RunState.hpp"

namespace sheetforge {

class clsXMLIniData;

// Object kinds and space types as the setup string decides them.
enum : long { kKindItem = 1, kKindDoc = 2, kKindFolder = 3 };
enum : long { kSpaceStructure = 1, kSpaceCollection = 2 };

// The run's configuration reader; raises "Object required" (424) outside a run.
clsXMLIniData& IniData();

// Empties the tables a run fills, as the last thing a run does (the folder
// labels stay).
void ResetRunTables();

}  // namespace sheetforge
