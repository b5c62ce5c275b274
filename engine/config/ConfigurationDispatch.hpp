// The by-name interface of clsXMLIniData, as "Sheetforge.clsXMLIniData"
// exposes it:
//
//     auto ini = sheetforge::NewConfigurationDispatch();
//     std::vector<automation::Variant> args{"/data/config.xml", ""};
//     bool ok = ini->Invoke("LoadXDoc", args).AsBoolean();  // args[1] holds sErr
//
// By-reference arguments are written back into the argument span; optional
// arguments may be left off. Elements travel as node objects answering
// "nodeName", "text" and "getAttribute"; GetOrderedAttrList returns a node
// list object answering "length" and "item", or nothing.
#pragma once

#include "DispatchObject.hpp"

#include <memory>

namespace sheetforge {

std::unique_ptr<automation::DispatchObject> NewConfigurationDispatch();

}  // namespace sheetforge
