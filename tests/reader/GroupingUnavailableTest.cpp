// Built into a folder without the grouping library: designators cannot be
// grouped, and only sRefDes suffers.
#include "ReaderFixture.hpp"
#include "RunState.hpp"

#include <regex>

namespace sheetforge::test {
namespace {

using GroupingUnavailableTest = ReaderTest;

TEST_F(GroupingUnavailableTest, OnlyTheDesignatorTextIsLost) {
    ASSERT_TRUE(Read(Fixture("item_designators.xml"), kKindItem, kSpaceStructure));
    ASSERT_EQ(3, ThisRun().context.g_lMainUBound);
    for (const tItemRec& rec : ThisRun().records.g_arrItems) EXPECT_EQ("", rec.sRefDes);
    EXPECT_EQ(0, ThisRun().records.g_arrItems[1].lLAIUB);  // read before the component was asked for
    EXPECT_EQ("B-ALT", ThisRun().records.g_arrItems[1].arrLAI[0].sCapA);
    EXPECT_EQ(-1, ThisRun().records.g_arrItems[1].lMnfUB);

    // One entry per structure line that has designators (B and C).
    const std::vector<std::string> lines = LogLines();
    ASSERT_EQ(2u, lines.size());
    const std::regex entry(R"(Run error: .+ 429 <T> in Sheetforge:clsXMLPars\[FillLAIAndRefDes\])");
    for (const std::string& line : lines) EXPECT_TRUE(std::regex_match(line, entry)) << line;
}

TEST_F(GroupingUnavailableTest, LinesWithoutDesignatorsNeverAskForTheComponent) {
    ASSERT_TRUE(Read(Fixture("item_structure.xml"), kKindItem, kSpaceStructure));
    EXPECT_EQ(3, ThisRun().context.g_lMainUBound);
    EXPECT_TRUE(LogLines().empty());
}

}  // namespace
}  // namespace sheetforge::test
