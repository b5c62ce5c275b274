/*
 * Checks how GetOrderedAttrList sorts a section's entries by their ORDER number. Section builds a
 * small document, each test loads it and makes the call, then compares the three results: the list
 * in document order, the last index, and a two-row table of sorted positions and numbers. Entries
 * without a usable positive ORDER are left out. When nothing remains the table keeps its old
 * content, and errors reach the caller.
 */
#include "ErrorNumber.hpp"
#include "clsXMLIniData.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace sheetforge {
namespace {

using testsupport::ErrorNumberOf;

// A section ATTR whose entries carry these ORDER values (nullopt: no ORDER);
// each entry's text is its document position.
std::string Section(const std::vector<std::optional<std::string>>& orders) {
    // For "3" and nullopt the section becomes <E ORDER='3'>0</E><E>1</E>. Values are inserted
    // unescaped, so they must not contain a single quote, "<" or "&".
    std::string xml = "<INI><ATTR>";
    for (std::size_t i = 0; i < orders.size(); ++i) {
        xml += "<E";
        if (orders[i]) xml += " ORDER='" + *orders[i] + "'";
        xml += ">" + std::to_string(i) + "</E>";
    }
    return xml + "</ATTR><EMPTY/></INI>";
}

struct OrderCase {
    const char* name;
    std::vector<std::optional<std::string>> orders;
    // Positions index the returned list, not the section. In the case with unlisted entries only
    // texts "1" and "6" are listed, at positions 0 and 1; "6" has ORDER 1, so the sorted positions
    // are 1, 0.
    std::vector<long> positions;  // (0, k): list positions in sorted order
    std::vector<long> numbers;    // (1, k): their ORDER numbers
    std::vector<std::string> listed;  // texts of the returned list, document order
};

TEST(IniDataOrderedList, SortsAsTheExchangeSortDoes) {
    // Ties follow from the swaps. For 2, 2, 1 the first 2 is exchanged with the 1, giving
    // positions 2, 1, 0, so the equal entries end up reversed. A stable sort would give 2, 0, 1
    // and fail here.
    const OrderCase cases[] = {
        {"distinct", {"3", "1", "2"}, {1, 2, 0}, {1, 2, 3}, {"0", "1", "2"}},
        {"equal numbers do not keep document order", {"2", "2", "1"}, {2, 1, 0}, {1, 2, 2}, {"0", "1", "2"}},
        {"two ties after a larger one", {"2", "1", "1"}, {1, 2, 0}, {1, 1, 2}, {"0", "1", "2"}},
        {"all equal", {"1", "1", "1"}, {0, 1, 2}, {1, 1, 1}, {"0", "1", "2"}},
        {"unlisted entries skipped",
         {"0", "5", "-1", std::nullopt, "x", "", "1"}, {1, 0}, {1, 5}, {"1", "6"}},
        {"fractions round halves to even", {"2.5", "3.5", " 1 "}, {2, 0, 1}, {1, 2, 4}, {"0", "1", "2"}},
        {"single", {"7"}, {0}, {7}, {"0"}},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        clsXMLIniData ini;
        std::string errorText;
        ASSERT_TRUE(ini.LoadXString(Section(c.orders), errorText));
        // A value no case expects, so a call that failed to set it would show.
        long attrCount = 99;
        OrderTable order;
        XmlNodeList list = ini.GetOrderedAttrList("ATTR", attrCount, order);
        EXPECT_EQ(attrCount, static_cast<long>(c.positions.size()) - 1);
        EXPECT_EQ(order[0], c.positions);
        EXPECT_EQ(order[1], c.numbers);
        std::vector<std::string> listed;
        for (const XmlNode& node : list) listed.push_back(node.Text());
        EXPECT_EQ(listed, c.listed);
        // Unlisted entries count as children too: 7 in the case that lists only two.
        EXPECT_EQ(ini.CurNodeChildNumber(), static_cast<long>(c.orders.size()));  // the section is current
    }
}

TEST(IniDataOrderedList, MissingOrUnlistedSectionGivesNothing) {
    const char* sections[] = {"MISSING", "EMPTY", "ATTR"};
    for (const char* section : sections) {
        SCOPED_TRACE(section);
        clsXMLIniData ini;
        std::string errorText;
        // None of these entries has a positive ORDER, so ATTR gives nothing although it has three
        // children.
        ASSERT_TRUE(ini.LoadXString(Section({"0", std::nullopt, "-2"}), errorText));
        long attrCount = 99;
        OrderTable order{std::vector<long>{42}, std::vector<long>{43}};
        EXPECT_EQ(ini.GetOrderedAttrList(section, attrCount, order).Length(), 0);
        EXPECT_EQ(attrCount, -1);
        EXPECT_EQ(order[0], std::vector<long>{42});  // left as it was
        EXPECT_EQ(order[1], std::vector<long>{43});
    }
}

TEST(IniDataOrderedList, FailuresPassToTheCaller) {
    clsXMLIniData ini;
    long attrCount = 5;
    OrderTable order;
    EXPECT_EQ(ErrorNumberOf([&] { ini.GetOrderedAttrList("ATTR", attrCount, order); }), automation::kObjectRequired);
    // The count is already -1 when the error is raised, so a caller that catches it doesn't see
    // the old 5.
    EXPECT_EQ(attrCount, -1);
    std::string errorText;
    ASSERT_TRUE(ini.LoadXString(Section({"1", "99999999999999999999999"}), errorText));
    EXPECT_EQ(ErrorNumberOf([&] { ini.GetOrderedAttrList("ATTR", attrCount, order); }), automation::kOverflow);
}

TEST(IniDataOrderedList, LargeOrderNumbersAreNotLimitedTo16Bits) {
    clsXMLIniData ini;
    std::string errorText;
    // 70000 is beyond 16 bits and 3000000000 beyond a signed 32-bit number, so this test needs a
    // 64-bit long.
    ASSERT_TRUE(ini.LoadXString(Section({"70000", "40000", "3000000000"}), errorText));
    long attrCount = 0;
    OrderTable order;
    ini.GetOrderedAttrList("ATTR", attrCount, order);
    EXPECT_EQ(order[1], (std::vector<long>{40000, 70000, 3000000000L}));
}

}  // namespace
}  // namespace sheetforge
