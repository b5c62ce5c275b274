// Reading the entries of an ordered configuration list
// (clsXMLIniData::GetOrderedAttrList) in ORDER.
#pragma once

#include "sheetforge.hpp"

#include <string>

namespace sheetforge {

// The i-th entry of an ordered attribute list, in ORDER; raises "Subscript
// out of range" (9) past its end.
XmlNode OrderedEntry(const XmlNodeList& entries, const OrderTable& orderList, long i);

// An entry's FIELD attribute, which label and tag entries cannot do without;
// raises "Object required" (424) naming the entry without one.
std::string RequiredField(const XmlNode& entry);

}  // namespace sheetforge
