// Quillon as the engine meets it: CreateObject("Quillon.IclsGroup"), then
// methods called by name with Variant arguments.
#include "DispatchObject.hpp"
#include "RuntimeError.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using automation::Variant;
using automation::VariantArray;
using Texts = std::vector<std::string>;

Variant ArrayOf(const Texts& texts) { return automation::MakeStringArray(texts); }

// The texts of a result, failing the test when an element is not a text.
Texts TextsOf(const Variant& resultValue) {
    Texts texts;
    for (const Variant& element : resultValue.AsArray()) {
        // EXPECT and not ASSERT, because ASSERT returns without a value and so compiles only in
        // functions that return void.
        EXPECT_TRUE(element.IsString());
        texts.push_back(element.AsString());
    }
    return texts;
}

// Reaches the grouping object only through Invoke, so a wrong method name shows up when the test
// runs and not when it compiles. GoogleTest builds a new fixture for each test, which gives each
// test its own object.
class GroupByName : public testing::Test {
protected:
    Variant Call(std::string_view method, Variant argumentValue) {
        std::vector<Variant> args{std::move(argumentValue)};
        return m_group->Invoke(method, args);
    }

    Texts CallWithTexts(std::string_view method, const Texts& input) {
        return TextsOf(Call(method, ArrayOf(input)));
    }

    // Gives 0 when the call succeeds, so a row that expects an error fails if none is raised.
    // Exceptions of another type are not caught here and fail the test.
    long ErrorNumberOf(std::string_view method, Variant argumentValue) {
        try {
            Call(method, std::move(argumentValue));
        } catch (const automation::RuntimeError& e) {
            return e.Number();
        }
        return 0;
    }

    automation::ObjectPtr m_group = automation::CreateObject("Quillon.IclsGroup");
};

struct ListCase {
    const char* method;  // "Group" or "Ungroup"
    Texts input;
    Texts expected;
};

// Group sorts by prefix and number, then joins neighbours with the same prefix whose numbers rise
// by exactly one. R2, R1, R2, R3 sorts to R1, R2, R2, R3; the repeated R2 ends the first run,
// which gives R1-R2 and R2-R3. Texts of digits alone never join and sort as text, so 9 comes after
// 10 and 11. The literals with hex escapes are split before the digit because the escape would
// otherwise swallow it.
const ListCase kListCases[] = {
    // Worked examples.
    {"Group", {"R3", "R1", "R2", "C5", "R7", "C6", "U1"}, {"C5-C6", "R1-R3", "R7", "U1"}},
    {"Group", {"R01", "R2", "R4"}, {"R1-R2", "R4"}},
    {"Group", {"TP2", "TP1", "TP"}, {"TP", "TP1-TP2"}},
    {"Group", {"R3", "R1", "R2", "C5"}, {"C5", "R1-R3"}},
    {"Group", {"R1", "R2", "R3", "R5"}, {"R1-R3", "R5"}},
    {"Ungroup", {"R5-R6", "C1"}, {"C1", "R5", "R6"}},
    // A single element gives its canonical text.
    {"Group", {"R007"}, {"R7"}},
    {"Group", {"C7"}, {"C7"}},
    {"Group", {"IC3A"}, {"IC3A"}},
    {"Group", {""}, {""}},
    // Runs: no number never joins, duplicates break, gaps split, two make a range.
    {"Group", {"X", "X0", "X1"}, {"X", "X0-X1"}},
    {"Group", {"R1", "R1", "R2"}, {"R1", "R1-R2"}},
    {"Group", {"R2", "R1", "R2", "R3"}, {"R1-R2", "R2-R3"}},
    {"Group", {"R1", "R2", "R4", "R5"}, {"R1-R2", "R4-R5"}},
    {"Group", {"R1", "R2"}, {"R1-R2"}},
    {"Group", {"R1", "C2", "R2"}, {"C2", "R1-R2"}},
    {"Group", {"1", "2"}, {"1", "2"}},
    {"Group", {"TP", "TP"}, {"TP", "TP"}},
    // Order: prefix by code point (upper case first, shorter prefix first), then number.
    {"Group", {"r1", "R2"}, {"R2", "r1"}},
    {"Group", {"a1", "B1", "A1"}, {"A1", "B1", "a1"}},
    {"Group", {"TPA1", "TP1", "T1", "TP"}, {"T1", "TP", "TP1", "TPA1"}},
    {"Group", {"R20", "R9", "R100"}, {"R9", "R20", "R100"}},
    {"Group", {"\xCE\xA9" "1", "\xC3\xA9" "1", "Z1"}, {"Z1", "\xC3\xA9" "1", "\xCE\xA9" "1"}},
    {"Group", {"\xC3\xA9" "2", "\xC3\xA9" "1"}, {"\xC3\xA9" "1-\xC3\xA9" "2"}},
    // The number is the trailing ASCII digit run: no sign, blank or decimal point.
    {"Group", {"R1.5", "R-5", " 5"}, {" 5", "R-5", "R1.5"}},
    {"Group", {" 6", " 5"}, {" 5- 6"}},
    {"Group", {"R-6", "R-5"}, {"R-5-R-6"}},
    {"Group", {"R1.5", "R1.6", "R1.7"}, {"R1.5-R1.7"}},
    // Numbers are 64-bit; a longer run is no number.
    {"Group", {"R40001", "R40000", "R32767", "R32768"}, {"R32767-R32768", "R40000-R40001"}},
    {"Group", {"R9223372036854775807", "R9223372036854775806"},
     {"R9223372036854775806-R9223372036854775807"}},
    {"Group", {"R9223372036854775807", "R9223372036854775807"},
     {"R9223372036854775807", "R9223372036854775807"}},
    {"Group", {"R99999999999999999999", "R1"}, {"R1", "R99999999999999999999"}},
    {"Group", {"R9223372036854775808", "R9223372036854775807"},
     {"R9223372036854775807", "R9223372036854775808"}},
    {"Group", {"R0000000000000000000000012", "R13"}, {"R12-R13"}},
    // Ungroup expands every element, then sorts the lot (duplicates stay).
    {"Ungroup", {"R1-R3", "R2"}, {"R1", "R2", "R2", "R3"}},
    {"Ungroup", {"R05", "TP", "C2-C3"}, {"C2", "C3", "R5", "TP"}},
    {"Ungroup", {"3-5", "R1"}, {"3", "4", "5", "R1"}},
    {"Ungroup", {"9", "10-11"}, {"10", "11", "9"}},
    {"Ungroup", {"R2-R2"}, {"R2"}},
};

TEST_F(GroupByName, ListCases) {
    for (const ListCase& c : kListCases) {
        // The loop goes on after a mismatch, so the trace is what tells which row failed.
        SCOPED_TRACE(std::string(c.method) + " of " + testing::PrintToString(c.input));
        EXPECT_EQ(CallWithTexts(c.method, c.input), c.expected);
    }
}

struct ItemCase {
    const char* input;
    Texts expected;
};

// A text that begins with a digit is read as plain number bounds, and whatever follows a second
// dash is ignored: 3-5-9 gives 3, 4, 5. Otherwise the first bound supplies the prefix for the
// whole run, so R1-C3 gives R1, R2, R3. Leading zeros are dropped. The last row ends at the
// largest 64-bit number, where a loop that steps once past its end would overflow.
const ItemCase kUngroupItemCases[] = {
    {"R1-R3", {"R1", "R2", "R3"}},
    {"3-5", {"3", "4", "5"}},
    {"R05", {"R5"}},
    {"R1-C3", {"R1", "R2", "R3"}},
    {"TP", {"TP"}},
    {"R2-R2", {"R2"}},
    {"", {""}},
    {"007-009", {"7", "8", "9"}},
    {"3-5-9", {"3", "4", "5"}},
    {"R40000-R40002", {"R40000", "R40001", "R40002"}},
    {"R9223372036854775806-R9223372036854775807", {"R9223372036854775806", "R9223372036854775807"}},
};

TEST_F(GroupByName, UngroupItemCases) {
    for (const ItemCase& c : kUngroupItemCases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(TextsOf(Call("UngroupItem", c.input)), c.expected);
    }
}

TEST_F(GroupByName, IsValidRange) {
    // A single designator with a number counts as valid too, even without a dash.
    for (const char* text : {"R1-R3", "R1", "R0", "R40000-R40001"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Call("IsValidRange", text), Variant(true));
    }
    // Validity is stricter than what UngroupItem expands: R1-C3 and 3-5 are refused here although
    // both expand above, and so is R1-R1 although R2-R2 expands. The run of twenty nines does not
    // fit 64 bits and therefore counts as no number.
    for (const char* text : {"R3-R1", "R1-R1", "R1-C3", "R", "1", "", "R99999999999999999999", "3-5"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Call("IsValidRange", text), Variant(false));
    }
    // An array argument is answered with false here, while UngroupItem raises a type mismatch for
    // one.
    EXPECT_EQ(Call("IsValidRange", ArrayOf({"R1"})), Variant(false));
}

TEST_F(GroupByName, EmptyInputGivesOneElementWithoutValue) {
    for (const char* method : {"Group", "Ungroup"}) {
        SCOPED_TRACE(method);
        Variant resultValue = Call(method, Variant(VariantArray{}));
        // Must stop the test on failure, since the next line reads element 0. The C interface
        // differs: it returns a count of 0 for empty input.
        ASSERT_EQ(resultValue.AsArray().size(), 1u);
        EXPECT_TRUE(resultValue.AsArray()[0].IsEmpty());
    }
}

TEST_F(GroupByName, ElementsAreTakenAsText) {
    // The number 3 becomes the text "3" and the empty Variant becomes "", which sorts first.
    Variant inputValue(VariantArray{Variant(3L), Variant("R2"), Variant(), Variant("R1")});
    EXPECT_EQ(TextsOf(Call("Group", inputValue)), (Texts{"", "3", "R1-R2"}));
}

struct ErrorCase {
    const char* method;
    Variant argument;
    long number;
};

// A bound that is not a number is a type mismatch, while one made of too many digits is an
// overflow. The limit counts designators, not the highest number: R0-R1000000 holds 1,000,001 and
// fails. It also applies to the call as a whole: R1-R600000 and C1-C600000 would each fit, but
// together they make 1,200,000. In R-R9223372036854775807 the first bound has no number, which
// counts as -1, so the distance between the ends does not even fit a signed 64-bit value.
const ErrorCase kErrorCases[] = {
    // The argument must hold an array (our arrays always start at 0).
    {"Group", Variant("R1"), automation::kTypeMismatch},
    {"Group", Variant(), automation::kTypeMismatch},
    {"Ungroup", Variant(5L), automation::kTypeMismatch},
    {"Group", Variant(VariantArray{Variant(VariantArray{})}), automation::kTypeMismatch},
    {"UngroupItem", Variant(VariantArray{}), automation::kTypeMismatch},
    // Bounds of a range that begins with a digit must be numbers.
    {"UngroupItem", Variant("3-X"), automation::kTypeMismatch},
    {"UngroupItem", Variant("3-"), automation::kTypeMismatch},
    {"UngroupItem", Variant("3- 5"), automation::kTypeMismatch},
    {"Ungroup", ArrayOf({"R1", "3-X"}), automation::kTypeMismatch},
    {"UngroupItem", Variant("1-99999999999999999999"), automation::kOverflow},
    // Descending ranges cannot be expanded.
    {"UngroupItem", Variant("R3-R2"), automation::kSubscriptOutOfRange},
    {"UngroupItem", Variant("5-3"), automation::kSubscriptOutOfRange},
    {"Ungroup", ArrayOf({"R3-R1"}), automation::kSubscriptOutOfRange},
    // A call's ranges expand to at most a million designators.
    {"UngroupItem", Variant("R1-R999999999999"), automation::kOverflow},
    {"UngroupItem", Variant("R0-R1000000"), automation::kOverflow},
    {"UngroupItem", Variant("R-R9223372036854775807"), automation::kOverflow},
    {"Ungroup", ArrayOf({"R1-R600000", "C1-C600000"}), automation::kOverflow},
};

TEST_F(GroupByName, ErrorsReachTheCaller) {
    for (const ErrorCase& c : kErrorCases) {
        SCOPED_TRACE(std::string(c.method) + " of " +
                     (c.argument.IsString() ? c.argument.AsString() : std::string("a non-text")));
        EXPECT_EQ(ErrorNumberOf(c.method, c.argument), c.number);
    }
}

TEST_F(GroupByName, ExpansionUpToTheLimitSucceeds) {
    // Exactly one million designators, the largest expansion allowed; the R0-R1000000 row above is
    // one more.
    Variant resultValue = Call("UngroupItem", "R1-R1000000");
    const VariantArray& resultList = resultValue.AsArray();
    // Must stop the test on failure, because front and back are undefined on an empty array.
    ASSERT_EQ(resultList.size(), 1'000'000u);
    EXPECT_EQ(resultList.front().AsString(), "R1");
    EXPECT_EQ(resultList.back().AsString(), "R1000000");
}

TEST_F(GroupByName, UnknownMethodAndWrongArgumentCount) {
    EXPECT_EQ(ErrorNumberOf("Regroup", ArrayOf({"R1"})), automation::kNotSupported);
    // Call always passes one argument, so the empty argument list has to go to Invoke directly.
    std::vector<Variant> none;
    try {
        m_group->Invoke("Group", none);
        // Without this line a call that raised nothing would let the test pass.
        FAIL() << "no error for a call without argument";
    } catch (const automation::RuntimeError& e) {
        EXPECT_EQ(e.Number(), automation::kWrongArguments);
    }
}

// A plain TEST, because it checks the creation itself and needs no group object from the fixture.
TEST(CreateGroup, UnknownClassIsAnError) {
    try {
        automation::CreateObject("Quillon.NoSuchClass");
        FAIL() << "created an unknown class";
    } catch (const automation::RuntimeError& e) {
        EXPECT_EQ(e.Number(), automation::kCantCreateObject);
    }
}

}  // namespace
