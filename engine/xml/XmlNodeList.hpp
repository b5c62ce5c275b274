// XmlNodeList is public (sheetforge.hpp); the engine's XML layer includes
// this header for it, with the engine's side of XmlNode.
#pragma once

#include "XmlNode.hpp"
