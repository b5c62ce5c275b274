// Whether an export carries a field: the quick question the warnings ask
// before they survey the whole export.
#include "ExportSurvey.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sheetforge::test {
namespace {

using Carrying = ExportSurvey::Carrying;

// One call may ask about several element and attribute pairs. The answers are matched to them by
// position, so both lists must have the same length and order.
struct CarryingCase {
    const char* name;
    const char* xml;
    std::vector<ExportSurvey::Carrier> asked;
    std::vector<Carrying> expected;
};

// Three answers are kept apart. One element with the attribute is enough for Carried, even if
// others of that name lack it. NotCarried means such elements exist but none has it, and NoElement
// that there are none. With Parts and Numbers in the export, Part is found but Number is not,
// hence NotCarried.
const CarryingCase kCarryingCases[] = {
    {"first element carries it", R"(<Root_Element><Part Number="1"/><Part/></Root_Element>)",
     {{"Part", "Number"}}, {Carrying::Carried}},
    {"a later element carries it", R"(<Root_Element><Part/><Line><Part Rev="A" Number="2"/></Line></Root_Element>)",
     {{"Part", "Number"}}, {Carrying::Carried}},
    {"no element carries it", R"(<Root_Element><Part Num="1"/><Doc Number="2"/></Root_Element>)",
     {{"Part", "Number"}}, {Carrying::NotCarried}},
    {"no such element", R"(<Root_Element><Part Number="1"/></Root_Element>)",
     {{"Folder", "Number"}}, {Carrying::NoElement}},
    {"the root counts as an element", R"(<Part Number="1"><Part/></Part>)",
     {{"Part", "Number"}}, {Carrying::Carried}},
    {"names match whole", R"(<Root_Element><Parts Number="1"/><Part Numbers="2"/></Root_Element>)",
     {{"Part", "Number"}}, {Carrying::NotCarried}},
    {"each pair on its own",
     R"(<Root_Element><Part Number="1"><Doc Id="D"/></Part><Doc Title="T"/></Root_Element>)",
     {{"Part", "Number"}, {"Part", "Rev"}, {"Doc", "Title"}, {"Folder", "Id"}},
     {Carrying::Carried, Carrying::NotCarried, Carrying::Carried, Carrying::NoElement}},
};

TEST(ExportSurveyTest, CarryingOfTellsWhetherSomeElementCarriesTheAttribute) {
    for (const CarryingCase& c : kCarryingCases) {
        SCOPED_TRACE(c.name);
        XmlDocument doc;
        ASSERT_TRUE(doc.LoadXml(c.xml));
        // Comparing whole lists also catches a missing or surplus answer.
        EXPECT_EQ(c.expected, ExportSurvey::CarryingOf(doc, c.asked));
    }
}

// The load fails, and the survey is asked all the same: a document without a root has to give an
// ordinary NoElement answer.
TEST(ExportSurveyTest, CarryingOfAnEmptyDocumentFindsNoElement) {
    XmlDocument doc;
    EXPECT_FALSE(doc.LoadXml(""));
    const std::vector<ExportSurvey::Carrier> asked{{"Part", "Number"}};
    EXPECT_EQ(std::vector<Carrying>{Carrying::NoElement}, ExportSurvey::CarryingOf(doc, asked));
}

}  // namespace
}  // namespace sheetforge::test
