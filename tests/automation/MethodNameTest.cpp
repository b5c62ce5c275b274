// The one method-name rule of every dispatcher: ASCII letters match without
// regard to case, every other byte must be equal.
#include "MethodName.hpp"

#include <gtest/gtest.h>

namespace {

struct NameCase {
    const char* called;
    const char* method;
    bool same;
};

const NameCase kNames[] = {
    {"ParseMain", "ParseMain", true},
    {"parsemain", "ParseMain", true},
    {"PARSEMAIN", "ParseMain", true},
    {"isVALIDrange", "IsValidRange", true},
    {"AZ", "az", true},  // both ends of the alphabet
    {"", "", true},
    {"Group", "Groups", false},
    {"Groups", "Group", false},
    {"", "Group", false},
    {"Group ", "Group", false},  // no trimming
    {"Un_group", "Un-group", false},
    {"@[", "`{", false},  // the neighbours of A-Z differ from a-z by the same bit, yet are not letters
    {"\xC3\x84", "\xC3\xA4", false},  // only ASCII folds: the letter A with diaeresis keeps its case
    {"Group1", "group1", true},
};

TEST(SameMethodName, FoldsAsciiLettersOnly) {
    for (const NameCase& c : kNames) {
        EXPECT_EQ(automation::SameMethodName(c.called, c.method), c.same) << c.called << " / " << c.method;
        EXPECT_EQ(automation::SameMethodName(c.method, c.called), c.same) << c.method << " / " << c.called;
    }
}

}  // namespace
