// The configuration reader as the engine uses it: the public class plus the
// XML types its members take and return.
#pragma once

#include "XmlDocument.hpp"
#include "XmlNode.hpp"
#include "XmlNodeList.hpp"
#include "sheetforge.hpp"
