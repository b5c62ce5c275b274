// Built into a folder without the grouping library: designators cannot be
// grouped, and only designators suffers.
#include "ReaderFixture.hpp"
#include "RunState.hpp"

#include <regex>

namespace sheetforge::test {
namespace {

using GroupingUnavailableTest = ReaderTest;

TEST_F(GroupingUnavailableTest, OnlyTheDesignatorTextIsLost) {
    ASSERT_TRUE(Read(Fixture("item_designators.xml"), ObjectKind::Item, SpaceType::Structure));
    ASSERT_EQ(3, ThisRun().context.mainUpperBound);
    for (const ItemRecord& rec : ThisRun().records.items) EXPECT_EQ("", rec.designators);
    EXPECT_EQ(0, ThisRun().records.items[1].alternateUpperBound);  // read before the component was asked for
    EXPECT_EQ("B-ALT", ThisRun().records.items[1].alternates[0].captionA);
    EXPECT_EQ(-1, ThisRun().records.items[1].manufacturerUpperBound);

    // One entry per structure line that has designators (B and C).
    const std::vector<std::string> lines = LogLines();
    ASSERT_EQ(2u, lines.size());
    const std::regex entry(R"(Run error: .+ 429 <T> in Sheetforge:clsXMLPars\[FillLAIAndRefDes\])");
    for (const std::string& line : lines) EXPECT_TRUE(std::regex_match(line, entry)) << line;
}

TEST_F(GroupingUnavailableTest, LinesWithoutDesignatorsNeverAskForTheComponent) {
    ASSERT_TRUE(Read(Fixture("item_structure.xml"), ObjectKind::Item, SpaceType::Structure));
    EXPECT_EQ(3, ThisRun().context.mainUpperBound);
    EXPECT_TRUE(LogLines().empty());
}

}  // namespace
}  // namespace sheetforge::test
