// The C interface of libquillon.so.
#include "RuntimeError.hpp"
#include "quillon.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Texts = std::vector<std::string>;

// Copies the C strings, so the result stays usable after quillon_free_list. No item may be null,
// because a std::string cannot be built from a null pointer.
Texts TextsOf(const quillon_list& list) { return Texts(list.items, list.items + list.count); }

TEST(QuillonCInterface, GroupAndUngroup) {
    const char* refs[] = {"R2", "R1", "C5", "R3"};
    quillon_list list;
    ASSERT_EQ(quillon_group(refs, 4, &list), 0);
    EXPECT_EQ(TextsOf(list), (Texts{"C5", "R1-R3"}));
    quillon_free_list(&list);
    // Freeing resets the pointer, and the same variable then takes the result of the next call.
    EXPECT_EQ(list.items, nullptr);

    const char* ranges[] = {"R5-R6", "C1"};
    ASSERT_EQ(quillon_ungroup(ranges, 2, &list), 0);
    EXPECT_EQ(TextsOf(list), (Texts{"C1", "R5", "R6"}));
    quillon_free_list(&list);

    ASSERT_EQ(quillon_ungroup_item("3-5", &list), 0);
    EXPECT_EQ(TextsOf(list), (Texts{"3", "4", "5"}));
    quillon_free_list(&list);
}

TEST(QuillonCInterface, EmptyInputAndNullTexts) {
    quillon_list list;
    ASSERT_EQ(quillon_group(nullptr, 0, &list), 0);
    EXPECT_EQ(list.count, 0u);
    quillon_free_list(&list);

    // A null entry counts as an empty text, which sorts ahead of R1.
    const char* refs[] = {nullptr, "R1"};
    ASSERT_EQ(quillon_group(refs, 2, &list), 0);
    EXPECT_EQ(TextsOf(list), (Texts{"", "R1"}));
    quillon_free_list(&list);
}

TEST(QuillonCInterface, FailuresGiveTheirNumber) {
    quillon_list list;
    EXPECT_EQ(quillon_ungroup_item("R3-R2", &list), automation::kSubscriptOutOfRange);
    // The list was never initialised here, so the 0 must have been written by the failing call
    // itself.
    EXPECT_EQ(list.count, 0u);
    EXPECT_NE(std::string(quillon_last_error()).find("R3-R2"), std::string::npos);
    EXPECT_EQ(quillon_ungroup_item("3-X", &list), automation::kTypeMismatch);
    // A null array passes with a count of 0, as above, but not with a count that promises entries.
    // A null result pointer is refused even for empty input.
    EXPECT_EQ(quillon_group(nullptr, 3, &list), automation::kInvalidProcedureCall);
    EXPECT_EQ(quillon_group(nullptr, 0, nullptr), automation::kInvalidProcedureCall);
}

TEST(QuillonCInterface, IsValidRange) {
    EXPECT_EQ(quillon_is_valid_range("R1-R3"), 1);
    EXPECT_EQ(quillon_is_valid_range("R1-C3"), 0);
    EXPECT_EQ(quillon_is_valid_range(nullptr), 0);
}

}  // namespace
