/*
 * Picks configuration entries by their rank in an order table and reads their FIELD attribute,
 * raising a runtime error for a bad index or a lacking attribute.
 */
#include "OrderedEntries.hpp"

#include "RuntimeError.hpp"
#include "XmlNodeList.hpp"

#include <optional>
#include <vector>

namespace sheetforge {

using automation::Raise;

XmlNode OrderedEntry(const XmlNodeList& entries, const OrderTable& orderList, long i) {
    const std::vector<long>& positions = orderList[0];
    // The sign is tested before the cast, which would turn -1 into a huge unsigned index.
    if (i < 0 || static_cast<std::size_t>(i) >= positions.size()) Raise(automation::kSubscriptOutOfRange);
    XmlNode entry = entries.Item(positions[static_cast<std::size_t>(i)]);
    if (!entry) Raise(automation::kSubscriptOutOfRange);
    return entry;
}

std::string RequiredField(const XmlNode& entry) {
    std::optional<std::string_view> field = entry.GetAttribute("FIELD");
    if (!field)
        Raise(automation::kObjectRequired, "entry " + std::string(entry.NodeName()) + " has no FIELD attribute");
    return std::string(*field);
}

}  // namespace sheetforge
