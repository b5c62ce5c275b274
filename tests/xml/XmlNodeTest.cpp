/*
 * Checks how node handles read attributes, move through the tree, answer XPath queries and report
 * misuse. The fixture parses one small document before each test, and Root() and E() navigate to
 * their nodes afresh on each call. Two outcomes are kept apart: a lookup that finds nothing gives
 * an empty handle or nullopt, while reading through an empty handle raises a numbered runtime
 * error, which ErrorNumberOf turns into a value to compare.
 */
#include "XmlDocument.hpp"
#include "XmlNodeList.hpp"
#include "ErrorNumber.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace sheetforge {
namespace {

using testsupport::ErrorNumberOf;

// No whitespace stands between the tags, so first-child and sibling steps don't depend on how
// blank text is parsed. The tests rely on e having exactly two children and on f being last and
// childless.
constexpr std::string_view kXml = "<r><e id=\"7\" empty=\"\">text<![CDATA[c]]></e><f/></r>";

class XmlNodeTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test navigates a document
    // that failed to load.
    void SetUp() override { ASSERT_TRUE(m_doc.LoadXml(kXml)); }
    XmlNode Root() const { return m_doc.DocumentElement(); }
    XmlNode E() const { return Root().FirstChild(); }

    XmlDocument m_doc;
};

TEST_F(XmlNodeTest, ReadsAttributesOfAnElement) {
    EXPECT_EQ(E().GetAttribute("id"), "7");
    // An attribute that is present but empty reads as "", which must stay distinct from nullopt
    // for an absent one.
    EXPECT_EQ(E().GetAttribute("empty"), "");
    EXPECT_EQ(E().GetAttribute("missing"), std::nullopt);
    EXPECT_EQ(E().GetAttributeNode("id").Text(), "7");
    EXPECT_FALSE(E().GetAttributeNode("missing"));
}

// The error tells the two misuses apart: an existing node of the wrong kind gives kNotSupported,
// an empty handle kObjectRequired.
TEST_F(XmlNodeTest, AttributeReadOnANonElementOrNothingIsARuntimeError) {
    struct Case { const char* what; XmlNode node; long error; };
    const Case cases[] = {
        {"text node", E().FirstChild(), automation::kNotSupported},
        {"CDATA section", E().FirstChild().NextSibling(), automation::kNotSupported},
        {"attribute node", E().GetAttributeNode("id"), automation::kNotSupported},
        {"nothing", XmlNode(), automation::kObjectRequired},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ErrorNumberOf([&] { c.node.GetAttribute("id"); }), c.error);
        EXPECT_EQ(ErrorNumberOf([&] { c.node.GetAttributeNode("id"); }), c.error);
    }
}

TEST_F(XmlNodeTest, EveryCallOnNothingRaisesObjectRequired) {
    const XmlNode nothing;
    // Each lambda has its own type; std::function gives them one element type so that a single
    // loop can run them.
    const std::function<void()> calls[] = {
        [&] { nothing.NodeName(); },       [&] { nothing.Text(); },
        [&] { nothing.FirstChild(); },     [&] { nothing.NextSibling(); },
        [&] { nothing.ParentNode(); },     [&] { nothing.HasChildNodes(); },
        [&] { nothing.ChildNodes(); },     [&] { nothing.SelectSingleNode("a"); },
        [&] { nothing.SelectNodes("a"); },
        [&] { nothing.ForEachChildElement("a", [](const XmlNode&) {}); },
        [&] { nothing.FirstChildElement("a"); },  [&] { nothing.NextSiblingElement("a"); },
    };
    for (const auto& call : calls) EXPECT_EQ(ErrorNumberOf(call), automation::kObjectRequired);
}

TEST_F(XmlNodeTest, NavigatesTheTree) {
    EXPECT_EQ(E().NodeName(), "e");
    // The two handles are reached by different routes, so equality has to mean the same node, not
    // the same path to it.
    EXPECT_EQ(E().ParentNode(), Root());
    EXPECT_EQ(E().NextSibling().NodeName(), "f");
    EXPECT_FALSE(E().NextSibling().NextSibling());
    EXPECT_TRUE(E().HasChildNodes());
    EXPECT_FALSE(E().NextSibling().HasChildNodes());
    EXPECT_EQ(E().ChildNodes().Length(), 2);  // text and CDATA section
    // With a length of 2 the valid indexes are 0 and 1; an index past either end gives an empty
    // handle instead of an error.
    EXPECT_FALSE(E().ChildNodes().Item(2));
    EXPECT_FALSE(E().ChildNodes().Item(-1));
    EXPECT_TRUE(E().IsElement());
    EXPECT_FALSE(E().FirstChild().IsElement());
}

TEST_F(XmlNodeTest, SelectedAttributesAreNodesWithTheirValueAsText) {
    XmlNode id = Root().SelectSingleNode("e/@id");
    ASSERT_TRUE(id);
    EXPECT_TRUE(id.IsAttribute());
    EXPECT_FALSE(id.IsElement());
    EXPECT_EQ(id.NodeName(), "id");
    EXPECT_EQ(id.Text(), "7");
    EXPECT_FALSE(id.HasChildNodes());
    // Queries relative to an attribute work as in XPath.
    EXPECT_EQ(id.SelectSingleNode("..").NodeName(), "e");

    // Only e has attributes, so f adds nothing to the two results. XPath itself leaves attribute
    // order open; these checks fix it to the order in the markup.
    XmlNodeList all = Root().SelectNodes("*/@*");
    ASSERT_EQ(all.Length(), 2);
    EXPECT_EQ(all.Item(0).NodeName(), "id");
    EXPECT_EQ(all.Item(1).NodeName(), "empty");
}

TEST_F(XmlNodeTest, ForEachChildElementVisitsOnlyElementsOfThatName) {
    XmlDocument doc;
    ASSERT_TRUE(doc.LoadXml("<r><a n='1'/>t<b/><!--x--><a n='2'/></r>"));
    std::string seen;
    // Dereferencing the optional relies on both a elements carrying n. The result "12" shows both
    // were visited in order, with the text, b and the comment skipped.
    doc.DocumentElement().ForEachChildElement("a", [&](const XmlNode& a) { seen += *a.GetAttribute("n"); });
    EXPECT_EQ(seen, "12");
    // An attribute has no children and no siblings.
    const XmlNode n = doc.DocumentElement().FirstChildElement("a").GetAttributeNode("n");
    EXPECT_FALSE(n.FirstChildElement("a"));
    EXPECT_FALSE(n.NextSiblingElement("a"));
    // The first step passes over the text, b and the comment to reach the second a; the next finds
    // no further match and gives an empty handle.
    EXPECT_EQ(doc.DocumentElement().FirstChildElement("a").NextSiblingElement("a").NextSiblingElement("a"), XmlNode());
}

}  // namespace
}  // namespace sheetforge
