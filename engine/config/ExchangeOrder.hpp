// The order the configuration's ORDER lists have always been sorted in: an
// exchange sort (for each i, every later j with a strictly smaller key is
// swapped with i), which does not keep equal keys in document order. This
// computes exactly that order in O(n log n), so a list of any length sorts
// the same as it always did.
//
//     ExchangeOrder({2, 2, 1});  // {2, 1, 0}
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace sheetforge {

// For each rank k of the sorted order, the index of the key that the
// exchange sort puts there.
std::vector<std::size_t> ExchangeOrder(std::span<const long> keys);

}  // namespace sheetforge
