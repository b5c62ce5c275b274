/*
 * Splits designators such as R12 into a prefix and a number, joins consecutive numbers into ranges
 * and expands ranges back into single designators. Grouping and sorting both go through
 * SortedDesignators, which ranks the prefixes and orders small index entries rather than the
 * texts. Ungrouping sends each item through AppendUngrouped, which draws on a shared expansion
 * budget, and sorts the collected result at the end. Prefixes are views into the texts they were
 * split from, so those texts must stay alive and unchanged while a prefix is in use.
 */
#include "clsGroup.hpp"

#include "RuntimeError.hpp"

#include <algorithm>
#include <charconv>
#include <limits>
#include <numeric>
#include <unordered_map>

namespace quillon {
namespace {

using automation::Raise;

constexpr std::string_view kDigits = "0123456789";

bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// Designators in sorted order. Prefixes are replaced by their rank among the
// distinct prefixes, so the sort compares integers instead of chasing text
// all over memory; the order is the same.
struct SortEntry {
    std::size_t prefixRank;
    std::int64_t number;
    std::size_t index;  // position in the input
};

// Owns no text: prefixes point into the array given to the constructor, while entries hold plain
// numbers and stay usable after the texts are moved away.
struct SortedDesignators {
    std::vector<std::string_view> prefixes;  // by rank
    std::vector<SortEntry> entries;

    explicit SortedDesignators(std::span<const std::string> arrTexts);
    std::string_view PrefixOf(const SortEntry& entry) const { return prefixes[entry.prefixRank]; }
};

// Numbers the prefixes as they first appear, sorts those ids by prefix text, then swaps each id
// for its rank. For R2, C1, R1 the ids are R=0 and C=1, the ranks C=0 and R=1, and the entries end
// up as C1, R1, R2.
SortedDesignators::SortedDesignators(std::span<const std::string> arrTexts) {
    std::unordered_map<std::string_view, std::size_t> idOfPrefix;
    std::vector<std::string_view> firstSeen;
    entries.reserve(arrTexts.size());
    for (std::size_t i = 0; i < arrTexts.size(); ++i) {
        Designator designator = clsGroup::SplitPrefixNum(arrTexts[i]);
        auto [found, added] = idOfPrefix.try_emplace(designator.prefix, firstSeen.size());
        if (added) firstSeen.push_back(designator.prefix);
        entries.push_back({found->second, designator.number, i});  // id until ranked below
    }

    std::vector<std::size_t> idsByPrefix(firstSeen.size());
    std::iota(idsByPrefix.begin(), idsByPrefix.end(), std::size_t{0});
    // Byte order of UTF-8 is code point order; std::string_view compares
    // bytes as unsigned char.
    std::sort(idsByPrefix.begin(), idsByPrefix.end(),
              [&](std::size_t a, std::size_t b) { return firstSeen[a] < firstSeen[b]; });
    std::vector<std::size_t> rankOfId(firstSeen.size());
    prefixes.reserve(firstSeen.size());
    for (std::size_t rank = 0; rank < idsByPrefix.size(); ++rank) {
        rankOfId[idsByPrefix[rank]] = rank;
        prefixes.push_back(firstSeen[idsByPrefix[rank]]);
    }
    for (SortEntry& entry : entries) entry.prefixRank = rankOfId[entry.prefixRank];

    // Stability matters for texts that differ but compare equal, such as R01 and R1: they keep
    // their input order.
    std::stable_sort(entries.begin(), entries.end(), [](const SortEntry& a, const SortEntry& b) {
        if (a.prefixRank != b.prefixRank) return a.prefixRank < b.prefixRank;
        return a.number < b.number;
    });
}

// The next designator in sorted order continues the run first..last.
bool ContinuesRun(const SortEntry& first, std::int64_t last, const SortEntry& next) {
    // A duplicate ends the run, so R1, R1, R2 gives R1 and R1-R2. The kNoNumber test keeps TP,
    // whose number is -1, from running on into TP0, and the test against the maximum keeps last +
    // 1 from overflowing.
    return next.prefixRank == first.prefixRank && first.number != kNoNumber &&
           last != std::numeric_limits<std::int64_t>::max() && next.number == last + 1;
}

std::string RangeText(std::string_view prefix, std::int64_t first, std::int64_t last) {
    std::string text = clsGroup::CanonicalText({prefix, first});
    text += '-';
    text += clsGroup::CanonicalText({prefix, last});
    return text;
}

// A bound of a range that begins with a digit (3-5): digits only.
std::int64_t NumericRangeBound(std::string_view sBound, std::string_view sRange) {
    // Rules out an empty bound, signs and letters first, so out of range is the one way from_chars
    // can still fail.
    if (sBound.empty() || sBound.find_first_not_of(kDigits) != std::string_view::npos)
        Raise(automation::kTypeMismatch, "range bound of '" + std::string(sRange) + "' is not a number");
    std::int64_t value = 0;
    auto [ptr, ec] = std::from_chars(sBound.data(), sBound.data() + sBound.size(), value);
    if (ec == std::errc::result_out_of_range)
        Raise(automation::kOverflow, "range bound of '" + std::string(sRange) + "'");
    return value;
}

struct RangeBounds {
    std::string_view prefix;
    std::int64_t first;
    std::int64_t last;
};

// The text must contain a dash, which AppendUngrouped has checked; that also makes front() valid.
// In the digit branch anything after a second dash is ignored: 3-5-9 gives 3 to 5.
RangeBounds BoundsOfRange(std::string_view sRange) {
    if (IsAsciiDigit(sRange.front())) {
        std::string_view sFirst = sRange.substr(0, sRange.find('-'));
        std::string_view sRest = sRange.substr(sFirst.size() + 1);
        std::string_view sSecond = sRest.substr(0, sRest.find('-'));
        return {{}, NumericRangeBound(sFirst, sRange), NumericRangeBound(sSecond, sRange)};
    }
    // The second part's prefix is not compared: R1-C3 expands under R.
    auto [oFirst, oSecond] = clsGroup::SplitRange(sRange);
    // A side without a number carries kNoNumber into the bounds, so R1-5 is refused later as
    // descending: 5 alone has no prefix and counts as -1.
    return {oFirst.prefix, oFirst.number, oSecond.number};
}

// Appends the expansion of one designator or range text; lBudget is what the
// call's ranges may still expand to.
void AppendUngrouped(std::string_view sItem, std::vector<std::string>& arrOut, std::int64_t& lBudget) {
    // Single designators do not draw on the budget; they are only rewritten, R007 to R7.
    if (sItem.find('-') == std::string_view::npos) {
        arrOut.push_back(clsGroup::CanonicalText(clsGroup::SplitPrefixNum(sItem)));
        return;
    }
    RangeBounds bounds = BoundsOfRange(sItem);
    if (bounds.last < bounds.first)
        Raise(automation::kSubscriptOutOfRange, "descending range '" + std::string(sItem) + "'");
    // last - first + 1 > lBudget, written so that it cannot overflow.
    if (bounds.last - lBudget >= bounds.first)
        Raise(automation::kOverflow, "range '" + std::string(sItem) + "' expands to more than " +
                                         std::to_string(kMaxExpansion) + " designators");
    std::int64_t lCount = bounds.last - bounds.first + 1;
    // R3-R5 takes 3 from the budget. The check above has made sure the count fits, so the budget
    // never drops below zero.
    lBudget -= lCount;
    arrOut.reserve(arrOut.size() + static_cast<std::size_t>(lCount));
    // The end test comes after the append, so k is never raised past last, even when last is the
    // largest 64-bit value.
    for (std::int64_t k = bounds.first;; ++k) {
        arrOut.push_back(clsGroup::CanonicalText({bounds.prefix, k}));
        if (k == bounds.last) break;
    }
}

}  // namespace

// R12 gives R and 12. An empty text, one that ends in no digit (IC3A) or one that begins with a
// digit (12) comes back whole as the prefix, with kNoNumber.
Designator clsGroup::SplitPrefixNum(std::string_view sText) noexcept {
    if (sText.empty() || !IsAsciiDigit(sText.back()) || IsAsciiDigit(sText.front())) return {sText, kNoNumber};
    // The first character is no digit, so the digit run starts after it.
    std::size_t lStart = sText.size() - 1;
    while (IsAsciiDigit(sText[lStart - 1])) --lStart;
    std::int64_t lNumber = 0;
    auto [ptr, ec] = std::from_chars(sText.data() + lStart, sText.data() + sText.size(), lNumber);
    if (ec != std::errc()) return {sText, kNoNumber};  // too long for 64 bits
    return {sText.substr(0, lStart), lNumber};
}

std::pair<Designator, Designator> clsGroup::SplitRange(std::string_view sRange) noexcept {
    std::size_t lDash = sRange.find('-');
    if (lDash == std::string_view::npos) return {SplitPrefixNum(sRange), SplitPrefixNum({})};
    // Later dashes stay in the second part: R1-R2-R3 gives R with 1, and R2-R with 3.
    return {SplitPrefixNum(sRange.substr(0, lDash)), SplitPrefixNum(sRange.substr(lDash + 1))};
}

std::string clsGroup::CanonicalText(const Designator& oDesignator) {
    std::string text(oDesignator.prefix);
    if (oDesignator.number != kNoNumber) text += std::to_string(oDesignator.number);
    return text;
}

// The loop binds to a member of the temporary, which keeps the whole temporary alive until the
// loop ends; a reference returned from a function would not.
void clsGroup::SortByPrefixNum(std::vector<std::string>& arrTexts) {
    std::vector<std::string> sorted;
    sorted.reserve(arrTexts.size());
    // The sorted entries only index the texts from here on, so moving is safe.
    for (const SortEntry& entry : SortedDesignators(arrTexts).entries)
        sorted.push_back(std::move(arrTexts[entry.index]));
    arrTexts = std::move(sorted);
}

// Walks the sorted entries once, taking the longest run from each start. R3, C1, R2, R1 gives C1
// and R1-R3; a run of two is already written as a range.
std::vector<std::string> clsGroup::Group(std::span<const std::string> arrInput) const {
    SortedDesignators sorted(arrInput);
    const std::vector<SortEntry>& entries = sorted.entries;
    std::vector<std::string> result;
    for (std::size_t i = 0; i < entries.size();) {
        const SortEntry& first = entries[i];
        std::int64_t last = first.number;
        std::size_t next = i + 1;
        while (next < entries.size() && ContinuesRun(first, last, entries[next])) last = entries[next++].number;
        std::string_view prefix = sorted.PrefixOf(first);
        result.push_back(next - i > 1 ? RangeText(prefix, first.number, last)
                                      : CanonicalText({prefix, first.number}));
        i = next;
    }
    return result;
}

// All items share one budget, so many small ranges are limited together just as one large range
// is. Overlaps are kept: R1-R3 with R2 gives R1, R2, R2, R3.
std::vector<std::string> clsGroup::Ungroup(std::span<const std::string> arrInput) const {
    std::vector<std::string> result;
    result.reserve(arrInput.size());
    std::int64_t lBudget = kMaxExpansion;
    for (const std::string& sItem : arrInput) AppendUngrouped(sItem, result, lBudget);
    SortByPrefixNum(result);
    return result;
}

// Stricter than expansion: R5-R5, R1-C3 and 3-5 are no valid ranges here, though AppendUngrouped
// expands them. Without a dash, a prefix and a number are both needed, so TP and 12 fail.
bool clsGroup::IsValidRange(std::string_view strRange) const noexcept {
    if (strRange.find('-') == std::string_view::npos) {
        Designator single = SplitPrefixNum(strRange);
        return !single.prefix.empty() && single.number >= 0;
    }
    auto [oFirst, oSecond] = SplitRange(strRange);
    return oFirst.prefix == oSecond.prefix && oFirst.number < oSecond.number;
}

// Needs no sort, since one item expands in ascending order. Each call starts with a full budget,
// and an empty text gives one empty text.
std::vector<std::string> clsGroup::UngroupItem(std::string_view strInputItem) const {
    std::vector<std::string> result;
    std::int64_t lBudget = kMaxExpansion;
    AppendUngrouped(strInputItem, result, lBudget);
    return result;
}

}  // namespace quillon
