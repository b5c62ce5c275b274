// The worker behind IclsGroup: splits, orders, groups and expands reference
// designators. It keeps no state between calls.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillon {

// Stands for the absence of a number (TP, IC3A, 12).
inline constexpr std::int64_t kNoNumber = -1;

// The ranges of one call expand to at most this many designators together;
// beyond it the call fails with an overflow, so a text such as
// R1-R999999999999 cannot exhaust memory.
inline constexpr std::int64_t kMaxExpansion = 1'000'000;

// A designator split into prefix and number; the prefix views the text split.
struct Designator {
    std::string_view prefix;
    std::int64_t number = kNoNumber;
};

class DesignatorGrouper {
public:
    static Designator SplitPrefixNum(std::string_view text) noexcept;
    // Splits at the first "-"; each side with SplitPrefixNum.
    static std::pair<Designator, Designator> SplitRange(std::string_view rangeText) noexcept;
    // The prefix followed by the number without leading zeros.
    static std::string CanonicalText(const Designator& designator);
    // Ascending by prefix, then number; stable, so equal designators keep
    // their order exactly as the pairwise-exchange order always has.
    static void SortByPrefixNum(std::vector<std::string>& texts);

    std::vector<std::string> Group(std::span<const std::string> input) const;
    std::vector<std::string> Ungroup(std::span<const std::string> input) const;
    bool IsValidRange(std::string_view range) const noexcept;
    std::vector<std::string> UngroupItem(std::string_view inputItem) const;
};

}  // namespace quillon
