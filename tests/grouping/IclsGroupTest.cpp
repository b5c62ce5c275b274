// IclsGroup as a plain C++ class, linked against libquillon.so.
#include "ErrorNumber.hpp"
#include "RuntimeError.hpp"
#include "quillon.hpp"

#include <gtest/gtest.h>

namespace {

using Texts = std::vector<std::string>;

using testsupport::ErrorNumberOf;

TEST(IclsGroupClass, GroupsSortsAndExpands) {
    quillon::IclsGroup group;
    // C5 and C6 join although R7 stands between them in the input, so two neighbouring numbers
    // already make a range. R7 stays alone because R4 to R6 are absent.
    EXPECT_EQ(group.Group({"R3", "R1", "R2", "C5", "R7", "C6", "U1"}), (Texts{"C5-C6", "R1-R3", "R7", "U1"}));
    EXPECT_EQ(group.Ungroup({"R5-R6", "C1"}), (Texts{"C1", "R5", "R6"}));
    EXPECT_EQ(group.UngroupItem("R1-R3"), (Texts{"R1", "R2", "R3"}));
    EXPECT_TRUE(group.IsValidRange("R1-R3"));
    // Both ends share a prefix here, so it is the descending order alone that makes the range
    // invalid.
    EXPECT_FALSE(group.IsValidRange("R3-R1"));
}

// Long lists of many prefixes are sorted and looked up otherwise than the
// few designators of most lines; the result is the same.
TEST(IclsGroupClass, LongListsOfManyPrefixesGroupAsShortOnes) {
    quillon::IclsGroup group;
    const std::string prefixes = "JIHGFEDCBA";
    Texts input{"TP"};
    Texts expected;
    // The number is the outer loop, so the prefixes interleave: J3, I3 down to A3, then J1 and so
    // on, 30 designators with no two neighbours of one prefix.
    for (const char* number : {"3", "1", "2"})
        for (const char prefix : prefixes) input.push_back(std::string(1, prefix) + number);
    input.push_back("R7");
    // Walking the prefixes backwards yields A1-A3 first and J1-J3 last, the sorted order Group has
    // to return.
    for (auto prefix = prefixes.rbegin(); prefix != prefixes.rend(); ++prefix)
        expected.push_back(std::string(1, *prefix) + "1-" + std::string(1, *prefix) + "3");
    expected.insert(expected.end(), {"R7", "TP"});
    EXPECT_EQ(group.Group(input), expected);
    for (const std::string& entry : expected) {
        SCOPED_TRACE(entry);
        // Every entry must survive expansion and regrouping on its own, also R7 and TP, which
        // expand to a single text.
        const Texts one = group.Group(group.UngroupItem(entry));
        EXPECT_EQ(one, Texts{entry});
    }
}

TEST(IclsGroupClass, EmptyInputGivesNoEntries) {
    quillon::IclsGroup group;
    EXPECT_TRUE(group.Group({}).empty());
    EXPECT_TRUE(group.Ungroup({}).empty());
}

TEST(IclsGroupClass, GroupingUndoesUngrouping) {
    quillon::IclsGroup group;
    // The list has to be sorted and fully merged already, since Group returns that form and the
    // comparison is exact.
    Texts grouped{"C1-C4", "R2", "R5-R9", "TP", "U1-U2"};
    EXPECT_EQ(group.Group(group.Ungroup(grouped)), grouped);
}

TEST(IclsGroupClass, FailuresAreRuntimeErrors) {
    quillon::IclsGroup group;
    EXPECT_EQ(ErrorNumberOf([&] { group.UngroupItem("3-X"); }), automation::kTypeMismatch);
    // A descending range merely fails IsValidRange, but expanding it raises.
    EXPECT_EQ(ErrorNumberOf([&] { group.UngroupItem("R3-R2"); }), automation::kSubscriptOutOfRange);
    EXPECT_EQ(ErrorNumberOf([&] { group.Ungroup({"R1-R999999999999"}); }), automation::kOverflow);
}

}  // namespace
