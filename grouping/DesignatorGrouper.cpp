#include "DesignatorGrouper.hpp"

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

struct SortedDesignators {
    std::vector<std::string_view> prefixes;  // by rank
    std::vector<SortEntry> entries;

    explicit SortedDesignators(std::span<const std::string> texts);
    std::string_view PrefixOf(const SortEntry& entry) const { return prefixes[entry.prefixRank]; }
};

// A line mostly holds designators of a few prefixes: those are looked up
// one by one, and only more of them in a hash map.
constexpr std::size_t kFewPrefixes = 8;

// Below this many designators an insertion sort, which needs no buffer.
constexpr std::size_t kFewDesignators = 16;

// Ids of prefixes, in the order they were first seen.
class PrefixIds {
public:
    std::size_t IdOf(std::string_view prefix) {
        if (m_idOfPrefix.empty()) {
            for (std::size_t id = 0; id < firstSeen.size(); ++id)
                if (firstSeen[id] == prefix) return id;
            if (firstSeen.size() < kFewPrefixes) {
                firstSeen.push_back(prefix);
                return firstSeen.size() - 1;
            }
            for (std::size_t id = 0; id < firstSeen.size(); ++id) m_idOfPrefix.emplace(firstSeen[id], id);
        }
        auto [found, added] = m_idOfPrefix.try_emplace(prefix, firstSeen.size());
        if (added) firstSeen.push_back(prefix);
        return found->second;
    }

    std::vector<std::string_view> firstSeen;

private:
    std::unordered_map<std::string_view, std::size_t> m_idOfPrefix;
};

bool SortsBefore(const SortEntry& a, const SortEntry& b) {
    if (a.prefixRank != b.prefixRank) return a.prefixRank < b.prefixRank;
    return a.number < b.number;
}

// Stable, as std::stable_sort, without its buffer.
void InsertionSort(std::vector<SortEntry>& entries) {
    for (std::size_t i = 1; i < entries.size(); ++i) {
        const SortEntry entry = entries[i];
        std::size_t at = i;
        for (; at > 0 && SortsBefore(entry, entries[at - 1]); --at) entries[at] = entries[at - 1];
        entries[at] = entry;
    }
}

SortedDesignators::SortedDesignators(std::span<const std::string> texts) {
    PrefixIds ids;
    std::vector<std::string_view>& firstSeen = ids.firstSeen;
    entries.reserve(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        Designator designator = DesignatorGrouper::SplitPrefixNum(texts[i]);
        entries.push_back({ids.IdOf(designator.prefix), designator.number, i});  // id until ranked below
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

    if (entries.size() < kFewDesignators)
        InsertionSort(entries);
    else
        std::stable_sort(entries.begin(), entries.end(), SortsBefore);
}

// The next designator in sorted order continues the run first..last.
bool ContinuesRun(const SortEntry& first, std::int64_t last, const SortEntry& next) {
    return next.prefixRank == first.prefixRank && first.number != kNoNumber &&
           last != std::numeric_limits<std::int64_t>::max() && next.number == last + 1;
}

std::string RangeText(std::string_view prefix, std::int64_t first, std::int64_t last) {
    std::string text = DesignatorGrouper::CanonicalText({prefix, first});
    text += '-';
    text += DesignatorGrouper::CanonicalText({prefix, last});
    return text;
}

// A bound of a range that begins with a digit (3-5): digits only.
std::int64_t NumericRangeBound(std::string_view bound, std::string_view rangeText) {
    if (bound.empty() || bound.find_first_not_of(kDigits) != std::string_view::npos)
        Raise(automation::kTypeMismatch, "range bound of '" + std::string(rangeText) + "' is not a number");
    std::int64_t value = 0;
    auto [ptr, ec] = std::from_chars(bound.data(), bound.data() + bound.size(), value);
    if (ec == std::errc::result_out_of_range)
        Raise(automation::kOverflow, "range bound of '" + std::string(rangeText) + "'");
    return value;
}

struct RangeBounds {
    std::string_view prefix;
    std::int64_t first;
    std::int64_t last;
};

RangeBounds BoundsOfRange(std::string_view rangeText) {
    if (IsAsciiDigit(rangeText.front())) {
        std::string_view firstText = rangeText.substr(0, rangeText.find('-'));
        std::string_view rest = rangeText.substr(firstText.size() + 1);
        std::string_view secondText = rest.substr(0, rest.find('-'));
        return {{}, NumericRangeBound(firstText, rangeText), NumericRangeBound(secondText, rangeText)};
    }
    // The second part's prefix is not compared: R1-C3 expands under R.
    auto [firstNode, secondNode] = DesignatorGrouper::SplitRange(rangeText);
    return {firstNode.prefix, firstNode.number, secondNode.number};
}

// Appends the expansion of one designator or range text; budget is what the
// call's ranges may still expand to.
void AppendUngrouped(std::string_view item, std::vector<std::string>& out, std::int64_t& budget) {
    if (item.find('-') == std::string_view::npos) {
        out.push_back(DesignatorGrouper::CanonicalText(DesignatorGrouper::SplitPrefixNum(item)));
        return;
    }
    RangeBounds bounds = BoundsOfRange(item);
    if (bounds.last < bounds.first)
        Raise(automation::kSubscriptOutOfRange, "descending range '" + std::string(item) + "'");
    // last - first + 1 > budget, written so that it cannot overflow.
    if (bounds.last - budget >= bounds.first)
        Raise(automation::kOverflow, "range '" + std::string(item) + "' expands to more than " +
                                         std::to_string(kMaxExpansion) + " designators");
    std::int64_t count = bounds.last - bounds.first + 1;
    budget -= count;
    out.reserve(out.size() + static_cast<std::size_t>(count));
    for (std::int64_t k = bounds.first;; ++k) {
        out.push_back(DesignatorGrouper::CanonicalText({bounds.prefix, k}));
        if (k == bounds.last) break;
    }
}

}  // namespace

Designator DesignatorGrouper::SplitPrefixNum(std::string_view inputText) noexcept {
    if (inputText.empty() || !IsAsciiDigit(inputText.back()) || IsAsciiDigit(inputText.front()))
        return {inputText, kNoNumber};
    // The first character is no digit, so the digit run starts after it.
    std::size_t start = inputText.size() - 1;
    while (IsAsciiDigit(inputText[start - 1])) --start;
    std::int64_t parsedNumber = 0;
    auto [ptr, ec] = std::from_chars(inputText.data() + start, inputText.data() + inputText.size(), parsedNumber);
    if (ec != std::errc()) return {inputText, kNoNumber};  // too long for 64 bits
    return {inputText.substr(0, start), parsedNumber};
}

std::pair<Designator, Designator> DesignatorGrouper::SplitRange(std::string_view rangeText) noexcept {
    std::size_t dash = rangeText.find('-');
    if (dash == std::string_view::npos) return {SplitPrefixNum(rangeText), SplitPrefixNum({})};
    return {SplitPrefixNum(rangeText.substr(0, dash)), SplitPrefixNum(rangeText.substr(dash + 1))};
}

std::string DesignatorGrouper::CanonicalText(const Designator& designatorNode) {
    std::string text(designatorNode.prefix);
    if (designatorNode.number != kNoNumber) text += std::to_string(designatorNode.number);
    return text;
}

void DesignatorGrouper::SortByPrefixNum(std::vector<std::string>& texts) {
    std::vector<std::string> sorted;
    sorted.reserve(texts.size());
    // The sorted entries only index the texts from here on, so moving is safe.
    for (const SortEntry& entry : SortedDesignators(texts).entries) sorted.push_back(std::move(texts[entry.index]));
    texts = std::move(sorted);
}

std::vector<std::string> DesignatorGrouper::Group(std::span<const std::string> input) const {
    SortedDesignators sorted(input);
    const std::vector<SortEntry>& entries = sorted.entries;
    std::vector<std::string> result;
    for (std::size_t i = 0; i < entries.size();) {
        const SortEntry& first = entries[i];
        std::int64_t last = first.number;
        std::size_t next = i + 1;
        while (next < entries.size() && ContinuesRun(first, last, entries[next])) last = entries[next++].number;
        std::string_view prefix = sorted.PrefixOf(first);
        result.push_back(next - i > 1 ? RangeText(prefix, first.number, last) : CanonicalText({prefix, first.number}));
        i = next;
    }
    return result;
}

std::vector<std::string> DesignatorGrouper::Ungroup(std::span<const std::string> input) const {
    std::vector<std::string> result;
    result.reserve(input.size());
    std::int64_t budget = kMaxExpansion;
    for (const std::string& item : input) AppendUngrouped(item, result, budget);
    SortByPrefixNum(result);
    return result;
}

bool DesignatorGrouper::IsValidRange(std::string_view range) const noexcept {
    if (range.find('-') == std::string_view::npos) {
        Designator single = SplitPrefixNum(range);
        return !single.prefix.empty() && single.number >= 0;
    }
    auto [firstNode, secondNode] = SplitRange(range);
    return firstNode.prefix == secondNode.prefix && firstNode.number < secondNode.number;
}

std::vector<std::string> DesignatorGrouper::UngroupItem(std::string_view inputItem) const {
    std::vector<std::string> result;
    std::int64_t budget = kMaxExpansion;
    AppendUngrouped(inputItem, result, budget);
    return result;
}

}  // namespace quillon
