/*
 * Checks XPath queries run from a node, with caller values bound as variables, and the per-thread
 * store of compiled queries behind them. Each test queries relative to the r element of the same
 * document, so "*" sees its four children while "//" also reaches the a nested in c. The compile
 * checks on the main thread compare CompiledQueryCount() with a baseline, because earlier tests on
 * that thread may already have added queries.
 */
#include "XmlDocument.hpp"
#include "XmlNodeList.hpp"
#include "XmlQueryCache.hpp"
#include "ErrorNumber.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace sheetforge {
namespace {

using testsupport::ErrorNumberOf;

class XmlQueryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_doc.LoadXml(
            "<r>"
            "<a ORDER='3'>O'Brien \"quoted\"</a>"
            "<b ORDER='1'>'] | //*['</b>"
            "<a ORDER='2.0'>plain</a>"
            "<c><a ORDER='9'>deep</a></c>"
            "</r>"));
    }
    XmlNode Root() const { return m_doc.DocumentElement(); }

    XmlDocument m_doc;
};

TEST_F(XmlQueryTest, TextVariablesMatchOnlyThemselves) {
    // An XPath 1.0 string literal cannot hold both kinds of quote, so the first label could not be
    // written into the query directly. The second would end a quoted literal early and turn into
    // query syntax. Bound as values, both are compared as plain text.
    const char* labels[] = {"O'Brien \"quoted\"", "'] | //*['"};
    for (const char* label : labels) {
        SCOPED_TRACE(label);
        XmlNodeList found = Root().SelectNodes("*[. = $label]", {{"label", label}});
        ASSERT_EQ(found.Length(), 1);
        EXPECT_EQ(found.Item(0).Text(), label);
    }
    // "O'Brien" is only the start of the first a's text, and = compares the whole string value.
    EXPECT_FALSE(Root().SelectSingleNode("*[. = $label]", {{"label", "O'Brien"}}));
}

TEST_F(XmlQueryTest, NumberVariablesCompareNumerically) {
    // A double makes XPath convert the attribute to a number, so "2.0" equals 2; compared as text,
    // "2" and "2.0" would differ.
    EXPECT_EQ(Root().SelectSingleNode("*[@ORDER = $id]", {{"id", 2.0}}).Text(), "plain");
    EXPECT_EQ(Root().SelectSingleNode("*[@ORDER = $id]", {{"id", 3.0}}).NodeName(), "a");
    EXPECT_FALSE(Root().SelectSingleNode("*[@ORDER = $id]", {{"id", 9.0}}));  // children only
}

TEST_F(XmlQueryTest, AttributeNamesFromCallersTravelAsVariables) {
    // The inner predicate picks the attribute by name and then compares its value as a number: of
    // 3, 1, 2.0 and 9, only 3 and 9 exceed 2. The second match is therefore the nested a.
    XmlNodeList found = Root().SelectNodes("//*[@*[name() = $attr] > 2]", {{"attr", "ORDER"}});
    ASSERT_EQ(found.Length(), 2);
    EXPECT_EQ(found.Item(1).Text(), "deep");
}

TEST_F(XmlQueryTest, ResultsAreInDocumentOrder) {
    // c/a is written first but its node comes last in the document, so it must be the last result.
    XmlNodeList found = Root().SelectNodes("c/a | b | a");
    ASSERT_EQ(found.Length(), 4);
    EXPECT_EQ(found.Item(0).GetAttribute("ORDER"), "3");
    EXPECT_EQ(found.Item(1).NodeName(), "b");
    EXPECT_EQ(found.Item(2).GetAttribute("ORDER"), "2.0");
    EXPECT_EQ(found.Item(3).Text(), "deep");
    // The single result is the first match in document order, not the first branch of the union: b
    // stands before c.
    EXPECT_EQ(Root().SelectSingleNode("c/a | b").NodeName(), "b");
    EXPECT_EQ(Root().SelectNodes("nothing").Length(), 0);
    EXPECT_FALSE(Root().SelectSingleNode("nothing"));
}

TEST_F(XmlQueryTest, EachQueryIsCompiledOncePerThreadAndReused) {
    const std::size_t before = CompiledQueryCount();
    // Four bindings share one compilation, even though 4.0 matches nothing. The other tests here
    // don't use this query text; if one did, it might already be compiled and the count would not
    // grow.
    for (double id : {1.0, 2.0, 3.0, 4.0}) Root().SelectSingleNode("*[@ORDER = $n]", {{"n", id}});
    EXPECT_EQ(CompiledQueryCount(), before + 1);
    // The same text with a text variable is a query of its own.
    EXPECT_TRUE(Root().SelectSingleNode("*[@ORDER = $n]", {{"n", "1"}}));
    EXPECT_EQ(CompiledQueryCount(), before + 2);
    // Re-binding gives the new value's result, not the cached first one.
    EXPECT_EQ(Root().SelectSingleNode("*[@ORDER = $n]", {{"n", 1.0}}).NodeName(), "b");
    EXPECT_EQ(Root().SelectSingleNode("*[@ORDER = $n]", {{"n", 2.0}}).Text(), "plain");

    // The starting value 99 differs from both expected counts, so a result that was never written
    // cannot pass.
    std::size_t otherThreadBefore = 99, otherThreadAfter = 99;
    std::thread other([&] {
        otherThreadBefore = CompiledQueryCount();
        Root().SelectSingleNode("*[@ORDER = $n]", {{"n", 1.0}});
        otherThreadAfter = CompiledQueryCount();
    });
    // Joining first makes the thread's writes visible here, and keeps this thread from touching
    // the document while the other one queries it.
    other.join();
    EXPECT_EQ(otherThreadBefore, 0u);
    EXPECT_EQ(otherThreadAfter, 1u);
}

TEST_F(XmlQueryTest, InvalidQueriesRaiseInvalidProcedureCall) {
    // The failures differ in kind: "*[" and "a/" are incomplete, "count(*)" is valid XPath but
    // yields a number instead of nodes, and $undeclared has no binding. All must surface as the
    // same error from both select methods.
    const char* queries[] = {"*[", "a/", "count(*)", "*[. = $undeclared]", ""};
    for (const char* query : queries) {
        SCOPED_TRACE(query);
        EXPECT_EQ(ErrorNumberOf([&] { Root().SelectSingleNode(query); }), automation::kInvalidProcedureCall);
        EXPECT_EQ(ErrorNumberOf([&] { Root().SelectNodes(query); }), automation::kInvalidProcedureCall);
    }
    const std::size_t before = CompiledQueryCount();
    EXPECT_EQ(ErrorNumberOf([&] { Root().SelectNodes("*["); }), automation::kInvalidProcedureCall);
    EXPECT_EQ(CompiledQueryCount(), before);  // failures are not kept
}

}  // namespace
}  // namespace sheetforge
