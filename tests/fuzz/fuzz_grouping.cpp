// Fuzzes the designator grouping: the input is a list of designator texts,
// one a line. Group, Ungroup, UngroupItem and IsValidRange run on it; only the
// documented runtime errors may come back (13, 9, 6), and the round trip must
// hold: ungrouping the grouped list gives every designator back in sorted,
// canonical form.
#include "FuzzSupport.hpp"
#include "DesignatorGrouper.hpp"
#include "quillon.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t kMaxItems = 4096;
// A call may expand to a million designators. Large expansions that stay
// within that budget teach the fuzzer nothing new and slow it to a crawl, so
// they are skipped; those beyond it fail before expanding and stay in.
constexpr std::int64_t kMaxCheckedExpansion = 10'000;
constexpr std::size_t kMaxSingleExpansions = 8;

std::int64_t NumberOrZero(std::string_view text) {
    std::int64_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// How many designators a range text would expand to, as far as a quick look
// can tell (0 for a single designator or a descending range).
std::int64_t SpanOf(std::string_view item) {
    std::size_t dash = item.find('-');
    if (dash == std::string_view::npos) return 0;
    std::int64_t first = 0, last = 0;
    if (item.front() >= '0' && item.front() <= '9') {
        std::string_view rest = item.substr(dash + 1);
        first = NumberOrZero(item.substr(0, dash));
        last = NumberOrZero(rest.substr(0, rest.find('-')));
    } else {
        auto [firstNode, second] = quillon::DesignatorGrouper::SplitRange(item);
        first = firstNode.number;
        last = second.number;
    }
    if (last <= first) return 0;
    // The ends can lie far apart ("no number" is -1, a number can be the
    // largest one): their distance fits an unsigned word, not a signed one.
    const std::uint64_t distance = static_cast<std::uint64_t>(last) - static_cast<std::uint64_t>(first);
    return distance > static_cast<std::uint64_t>(quillon::kMaxExpansion) ? quillon::kMaxExpansion + 1
                                                                         : static_cast<std::int64_t>(distance) + 1;
}

bool ExpandsWithinBudgetButLarge(std::int64_t span) {
    return span > kMaxCheckedExpansion && span <= quillon::kMaxExpansion;
}

std::vector<std::string> Lines(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty() && lines.size() < kMaxItems) {
        std::size_t end = std::min(text.find('\n'), text.size());
        lines.emplace_back(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return lines;
}

void RequireDocumentedError(long number) {
    Require(number == 0 || number == automation::kTypeMismatch || number == automation::kSubscriptOutOfRange ||
                number == automation::kOverflow,
            "only errors 13, 9 and 6 come back");
}

bool HasDash(const std::vector<std::string>& items) {
    for (const std::string& item : items)
        if (item.find('-') != std::string::npos) return true;
    return false;
}

std::vector<std::string> CanonicalSorted(const std::vector<std::string>& items) {
    std::vector<std::string> canonical;
    canonical.reserve(items.size());
    for (const std::string& item : items)
        canonical.push_back(
            quillon::DesignatorGrouper::CanonicalText(quillon::DesignatorGrouper::SplitPrefixNum(item)));
    quillon::DesignatorGrouper::SortByPrefixNum(canonical);
    return canonical;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const quillon::IclsGroup group;
    const std::vector<std::string> items = Lines({reinterpret_cast<const char*>(data), size});

    std::vector<std::string> grouped;
    RequireDocumentedError(ExpectOnlyRuntimeErrors([&] { grouped = group.Group(items); }));
    Require(grouped.size() <= items.size(), "grouping never adds entries");
    std::int64_t totalSpan = 0;
    for (const std::string& item : items) totalSpan = std::min(totalSpan + SpanOf(item), quillon::kMaxExpansion + 1);
    if (!ExpandsWithinBudgetButLarge(totalSpan))
        RequireDocumentedError(ExpectOnlyRuntimeErrors([&] { group.Ungroup(items); }));

    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::string& item = items[i];
        bool valid = group.IsValidRange(item);
        if (i >= kMaxSingleExpansions || ExpandsWithinBudgetButLarge(SpanOf(item))) continue;
        std::vector<std::string> singles;
        long number = ExpectOnlyRuntimeErrors([&] { singles = group.UngroupItem(item); });
        RequireDocumentedError(number);
        // A valid range may only be too long to expand.
        if (valid) Require(number == 0 || number == automation::kOverflow, "a valid range expands");
        if (number == 0) Require(!singles.empty(), "an expansion holds at least one designator");
    }

    // Without dashes in the input no prefix holds one, so every range that
    // Group writes reads back unambiguously.
    if (!HasDash(items) && !ExpandsWithinBudgetButLarge(static_cast<std::int64_t>(items.size()))) {
        for (const std::string& entry : grouped)
            if (entry.find('-') != std::string::npos) Require(group.IsValidRange(entry), "Group writes valid ranges");
        std::vector<std::string> back;
        long number = ExpectOnlyRuntimeErrors([&] { back = group.Ungroup(grouped); });
        // The expansion budget may stop a list of long runs.
        if (number == 0) Require(back == CanonicalSorted(items), "Ungroup(Group(x)) gives x sorted and canonical");
        else Require(number == automation::kOverflow, "ungrouping a grouped list fails only by its size");
    }
    return 0;
}
