/*
 * Exercises the configuration reader directly: loading from a file or a string, selecting a
 * current node, and looking up texts, field names and node names by path, by number or by label.
 * The class keeps two things between calls, the loaded document and the current node, and much of
 * what is checked is which call changes which. Lookups through the current node fail quietly with
 * an empty result, while path lookups and SetCurNode raise errors. Tests with the fixture start
 * from ini.xml with no current node; the others load small documents of their own.
 */
#include "ErrorNumber.hpp"
#include "TempFolder.hpp"
#include "clsXMLIniData.hpp"
#include "DateTimeText.hpp"

#include <gtest/gtest.h>

namespace sheetforge {
namespace {

using testsupport::ErrorNumberOf;
using testsupport::TempFolder;

const std::string kIniPath = CONFIG_FIXTURES "/ini.xml";

class IniDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string errorText;
        ASSERT_TRUE(m_ini.LoadXDoc(kIniPath, errorText)) << errorText;
    }
    // Makes the section with seven children current. Tests of current-node lookups call it first,
    // since loading alone selects nothing.
    bool SelectItems() { return m_ini.SetCurNode("MAIN_LBL/ITEM"); }

    clsXMLIniData m_ini;
};

// Splits a load error into its date-time and the rest, checking that the
// date-time is the log's own form of the moment of the call.
std::string WithoutDateTime(const std::string& errorText, std::string_view marker, const std::string& before) {
    std::size_t at = errorText.find(marker);
    EXPECT_NE(at, std::string::npos) << errorText;
    // EXPECT_NE records the failure but carries on, and substr with npos as its start would throw.
    if (at == std::string::npos) return errorText;
    std::string stamp = errorText.substr(0, at);
    // The clock may move on during the load, so the stamp may match either the moment noted before
    // it or the present one. Callers must take `before` right ahead of the load.
    EXPECT_TRUE(stamp == before || stamp == NowText()) << stamp;
    return errorText.substr(at);
}

TEST(IniDataLoad, ParseErrorsNameReasonLineAndColumn) {
    TempFolder folder;
    const std::string bad = "<INI>\n  <A>\n  </B>\n</INI>";
    // Supplies the parser's own wording of the error, so the test does not depend on a fixed text.
    XmlDocument probe;
    ASSERT_FALSE(probe.LoadXml(bad));
    const std::string reason = probe.ParseError().reason;

    clsXMLIniData ini;
    std::string errorText, before = NowText();
    EXPECT_FALSE(ini.LoadXDoc(folder.Write("bad.xml", bad), errorText));
    // The third line is "  </B>"; the mismatched name B stands at its fifth character.
    EXPECT_EQ(WithoutDateTime(errorText, " IniDoc", before),
              " IniDoc Load Parse error: " + reason + " On Line: 3 At Position: 5");

    // Cleared so that the second check can't pass on the text of the first load.
    errorText.clear();
    before = NowText();
    EXPECT_FALSE(ini.LoadXString(bad, errorText));
    EXPECT_EQ(WithoutDateTime(errorText, " String", before),
              " String Load Parse error: " + reason + " On Line: 3 At Position: 5");
}

TEST(IniDataLoad, MissingFileIsAParseErrorWithoutPosition) {
    clsXMLIniData ini;
    std::string errorText;
    EXPECT_FALSE(ini.LoadXDoc("/nonexistent/ini.xml", errorText));
    EXPECT_NE(errorText.find(" IniDoc Load Parse error: "), std::string::npos) << errorText;
    EXPECT_NE(errorText.find("/nonexistent/ini.xml"), std::string::npos) << errorText;
    // With no text to parse there is no place to name, so both numbers are 0.
    EXPECT_TRUE(errorText.ends_with(" On Line: 0 At Position: 0")) << errorText;
    // A lookup on the failed document is an error, not a crash.
    EXPECT_EQ(ErrorNumberOf([&] { ini.SetCurNode("MESSAGES"); }), automation::kObjectRequired);
}

TEST(IniDataLoad, SuccessLeavesErrorTextAlone) {
    clsXMLIniData ini;
    std::string errorText = "previous";
    EXPECT_TRUE(ini.LoadXDoc(kIniPath, errorText));
    EXPECT_TRUE(ini.LoadXString("<S><USER> ann </USER></S>", errorText));
    EXPECT_EQ(errorText, "previous");
    // Paths start at the root element: USER finds the child of S without naming S.
    EXPECT_EQ(ini.GetLabelUsePath("USER"), "ann");  // string documents are trimmed
}

TEST(IniDataLoad, ReloadKeepsTheCurrentNodeOfTheOldDocument) {
    clsXMLIniData ini;
    std::string errorText;
    ASSERT_TRUE(ini.LoadXString("<A><S><L>old</L></S></A>", errorText));
    ASSERT_TRUE(ini.SetCurNode("S"));
    ASSERT_TRUE(ini.LoadXString("<B><S><L>new</L></S></B>", errorText));
    // The current node outlives the document it came from, while path lookups read the new one. A
    // caller who reloads must call SetCurNode again to read new values through it.
    EXPECT_EQ(ini.GetLabelUseCurNode("L"), "old");
    EXPECT_EQ(ini.GetLabelUsePath("S/L"), "new");
}

TEST_F(IniDataTest, SetCurNodeNeedsAnElementWithChildren) {
    struct Case { const char* path; bool found; long children; };
    const Case cases[] = {
        {"MAIN_LBL/ITEM", true, 7},   {"//CUSTOM_OBJECTS", true, 1}, {"TEXT_ONLY", true, 1},
        {"EMPTY", false, 0},          {"BLANK", false, 0},           {"MISSING", false, 0},
        {"CUSTOM_OBJECTS", false, 0},  // only a plain child of the root
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Selected anew for each case, so that a count of 0 proves the failed call cleared the
        // node and is not left from the case before.
        ASSERT_TRUE(SelectItems());
        EXPECT_EQ(m_ini.SetCurNode(c.path), c.found);
        EXPECT_EQ(m_ini.CurNodeChildNumber(), c.children);  // a failure clears the current node
    }
}

TEST_F(IniDataTest, SetCurNodePassesErrorsToTheCaller) {
    struct Case { const char* path; long error; };
    // A node that is found but is no element, such as an attribute or a text, is a type mismatch
    // rather than a plain False.
    const Case cases[] = {
        {"MAIN_LBL[", automation::kInvalidProcedureCall},
        {"MAIN_LBL/ITEM/C1/@ORDER", automation::kTypeMismatch},
        {"TEXT_ONLY/text()", automation::kTypeMismatch},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ASSERT_TRUE(SelectItems());
        EXPECT_EQ(ErrorNumberOf([&] { m_ini.SetCurNode(c.path); }), c.error);
        // An error keeps the earlier selection, unlike a path that finds nothing, which clears it.
        EXPECT_EQ(m_ini.CurNodeChildNumber(), 7);  // unchanged
    }
    clsXMLIniData empty;
    EXPECT_EQ(ErrorNumberOf([&] { empty.SetCurNode("MESSAGES"); }), automation::kObjectRequired);
    EXPECT_EQ(empty.CurNodeChildNumber(), 0);
}

TEST_F(IniDataTest, LabelLookupsReturnTextAndOptionallyAnAttribute) {
    ASSERT_TRUE(SelectItems());
    EXPECT_EQ(m_ini.GetLabelUseCurNode("C2"), "O'Brien's \"ID\"");
    EXPECT_EQ(m_ini.GetLabelUseCurNode("C9"), "");
    EXPECT_EQ(m_ini.GetLabelUseCurNodeByID(3), "Description");
    EXPECT_EQ(m_ini.GetLabelUseCurNodeByID(5), "");
    // The ordered list, by contrast, leaves out entries whose ORDER is 0 or below.
    EXPECT_EQ(m_ini.GetLabelUseCurNodeByID(0), "Zero");  // look-ups by number take any ORDER
    EXPECT_EQ(m_ini.GetLabelUsePath("//MSG_RUN_ERROR"), " Run error: ");  // file text keeps its blanks

    struct Case { const char* indexIn; const char* indexAttribute; const char* indexOut; };
    // The incoming indexValue acts as a switch: empty means no attribute is wanted and it stays
    // empty. Otherwise it is overwritten with the attribute's value, or with "" when the attribute
    // is missing or its name is empty.
    const Case cases[] = {{"", "POS", ""}, {"want", "POS", "p1"}, {"want", "MISSING", ""}, {"want", "", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.indexIn) + "/" + c.indexAttribute);
        std::string indexValue = c.indexIn;
        EXPECT_EQ(m_ini.GetLabelUseCurNode("C2", indexValue, c.indexAttribute), "O'Brien's \"ID\"");
        EXPECT_EQ(indexValue, c.indexOut);
        // Reset before each call because the one before may have overwritten it; a leftover ""
        // would switch the attribute off.
        indexValue = c.indexIn;
        EXPECT_EQ(m_ini.GetLabelUseCurNodeByID(1, indexValue, c.indexAttribute), "O'Brien's \"ID\"");
        EXPECT_EQ(indexValue, c.indexOut);
        indexValue = c.indexIn;
        EXPECT_EQ(m_ini.GetLabelUsePath("MAIN_LBL/ITEM/C2", indexValue, c.indexAttribute), "O'Brien's \"ID\"");
        EXPECT_EQ(indexValue, c.indexOut);
    }
}

TEST_F(IniDataTest, CurNodeLookupsFailQuietlyKeepingWhatTheyHeld) {
    // No current node yet.
    std::string indexValue = "keep";
    // With no current node the lookup gives up before it touches indexValue, although "keep" asks
    // for the attribute.
    EXPECT_EQ(m_ini.GetLabelUseCurNode("C1", indexValue, "POS"), "");
    EXPECT_EQ(m_ini.GetLabelUseCurNodeByID(1, indexValue, "POS"), "");
    EXPECT_EQ(indexValue, "keep");

    ASSERT_TRUE(SelectItems());
    EXPECT_EQ(m_ini.GetLabelUseCurNode("C1["), "");  // invalid query
    // The text is read, then the attribute of a text node fails: the text
    // stays the result and indexValue what it held.
    EXPECT_EQ(m_ini.GetLabelUseCurNode("C1/text()", indexValue, "POS"), "Description");
    EXPECT_EQ(indexValue, "keep");
}

TEST_F(IniDataTest, PathLookupsPassErrorsToTheCaller) {
    std::string indexValue = "want";
    EXPECT_EQ(ErrorNumberOf([&] { m_ini.GetLabelUsePath("//MSG_RUN_ERROR["); }), automation::kInvalidProcedureCall);
    // The non-empty indexValue makes the call read an attribute, which a text node can't have. The
    // same failure stays quiet in a current-node lookup.
    EXPECT_EQ(ErrorNumberOf([&] { m_ini.GetLabelUsePath("TEXT_ONLY/text()", indexValue, "x"); }),
              automation::kNotSupported);
    clsXMLIniData empty;
    EXPECT_EQ(ErrorNumberOf([&] { empty.GetLabelUsePath("A"); }), automation::kObjectRequired);
    EXPECT_EQ(ErrorNumberOf([&] { empty.GetLabelUsePathByID("A", 1); }), automation::kObjectRequired);
    EXPECT_EQ(ErrorNumberOf([&] { empty.GetNodeNameUsePathByLabel("A", "x"); }), automation::kObjectRequired);
}

TEST_F(IniDataTest, GetLabelUsePathDoesNotTouchTheCurrentNode) {
    // TEXT_ONLY has one child and MAIN_LBL/ITEM seven, so the count of 1 at the end shows that the
    // selection did not move.
    ASSERT_TRUE(m_ini.SetCurNode("TEXT_ONLY"));
    EXPECT_EQ(m_ini.GetLabelUsePath("MAIN_LBL/ITEM/C3"), "Revision");
    EXPECT_EQ(m_ini.CurNodeChildNumber(), 1);
}

TEST_F(IniDataTest, PathByIdMovesTheCurrentNode) {
    std::string indexValue = "want";
    // Works by selecting the path first and then searching by number, so the selected section
    // stays current after the call.
    EXPECT_EQ(m_ini.GetLabelUsePathByID("MAIN_LBL/ITEM", 3, indexValue), "Description");
    EXPECT_EQ(indexValue, "");  // GetLabelUsePathByID asks for no attribute name
    EXPECT_EQ(m_ini.CurNodeChildNumber(), 7);
    EXPECT_EQ(m_ini.GetLabelUsePathByID("MISSING", 3), "");
    // The failed selection clears the current node as well, so a later current-node lookup finds
    // nothing.
    EXPECT_EQ(m_ini.CurNodeChildNumber(), 0);
}

TEST_F(IniDataTest, FieldNameByIdFallsBackToTheAlternativeName) {
    EXPECT_EQ(m_ini.GetFieldNameUseCurNodeByID(1, "alt"), "alt");  // no current node
    ASSERT_TRUE(SelectItems());
    struct Case { long order; const char* expected; };
    // The alternative replaces a missing entry, not a missing field name: no entry has ORDER 5, so
    // "alt" is returned, while the entry with ORDER 4 exists without a FIELD and gives "".
    const Case cases[] = {{1, "id"}, {3, "desc"}, {0, "zero"}, {-1, "neg"}, {5, "alt"}, {4, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        EXPECT_EQ(m_ini.GetFieldNameUseCurNodeByID(c.order, "alt"), c.expected);
    }
    EXPECT_EQ(m_ini.GetFieldNameUseCurNodeByID(5), "");
}

TEST_F(IniDataTest, ByLabelLookupsMatchTheLabelLiterally) {
    std::string position = "untouched";
    EXPECT_EQ(m_ini.GetNodeNameUseCurNodeByLabel("Revision", true, position, "POS"), "");  // no current node
    EXPECT_EQ(position, "untouched");

    ASSERT_TRUE(SelectItems());
    struct Case { const char* label; const char* node; const char* field; const char* pos; };
    // The first label contains both kinds of quote and the last looks like query text. Both are
    // compared as plain values, so the last matches nothing instead of changing the search.
    const Case cases[] = {
        {"O'Brien's \"ID\"", "C2", "id", "p1"},
        {"Revision", "C3", "rev", ""},
        {"Revisio", "", "", ""},
        {"'] | //*['", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        position = "old";
        EXPECT_EQ(m_ini.GetNodeNameUseCurNodeByLabel(c.label, true, position, "POS"), c.node);
        // With the flag set, position is always overwritten here: with the attribute's value, or
        // with "" when the entry has no such attribute or no entry matches.
        EXPECT_EQ(position, c.pos);
        position = "old";
        EXPECT_EQ(m_ini.GetFieldNameUseCurNodeByLabel(c.label, true, position, "POS"), c.field);
        EXPECT_EQ(position, c.pos);
        position = "old";
        EXPECT_EQ(m_ini.GetNodeNameUseCurNodeByLabel(c.label, false, position, "POS"), c.node);
        EXPECT_EQ(position, *c.node ? "old" : "");  // untouched unless nothing matched
    }
    // An entry without FIELD ends the lookup before position is read.
    position = "old";
    EXPECT_EQ(m_ini.GetFieldNameUseCurNodeByLabel("No field", true, position, "POS"), "");
    EXPECT_EQ(position, "old");

    EXPECT_EQ(m_ini.GetNodeNameUsePathByLabel("MAIN_LBL/ITEM", "Description"), "C1");
    EXPECT_EQ(m_ini.GetNodeNameUsePathByLabel("//CUSTOM_OBJECTS", "Part"), "ITEM");
    EXPECT_EQ(m_ini.GetNodeNameUsePathByLabel("EMPTY", "Part"), "");
}

TEST_F(IniDataTest, GetAttrValueReadsElementsOnly) {
    // The node comes from a document of its own: GetAttrValue works on the node it is given, not
    // on the loaded configuration.
    XmlDocument doc;
    ASSERT_TRUE(doc.LoadXml("<E A='1' B=''>t</E>"));
    XmlNode element = doc.DocumentElement();
    EXPECT_EQ(m_ini.GetAttrValue(element, "A"), "1");
    EXPECT_EQ(m_ini.GetAttrValue(element, "B"), "");
    // A missing attribute and one with an empty value give the same result, so callers can't tell
    // them apart.
    EXPECT_EQ(m_ini.GetAttrValue(element, "C"), "");
    EXPECT_EQ(ErrorNumberOf([&] { m_ini.GetAttrValue(XmlNode(), "A"); }), automation::kObjectRequired);
    // The first child is the text "t", which has no attributes.
    EXPECT_EQ(ErrorNumberOf([&] { m_ini.GetAttrValue(element.FirstChild(), "A"); }), automation::kNotSupported);
}

// An attribute list with `visible` entries marked VISIBLE="True" and two that
// do not count.
std::string AttributeList(long visible) {
    // X is not counted because the value is compared with case: 'true' is not 'True'.
    std::string xml = "<INI><GRID><LIST><X VISIBLE='true'/><Y VISIBLE='False'/>";
    for (long i = 0; i < visible; ++i) xml += "<A VISIBLE='True'/>";
    return xml + "</LIST></GRID></INI>";
}

TEST(IniDataAttrRows, CountsRowsOfTwoColumnEntries) {
    struct Case { long visible; long columnsPerRow; long rows; };
    // An entry takes two columns, so 6 columns hold three entries and 7 entries need three rows
    // (3, 3 and 1). An odd column is left over: 5 columns hold two entries, so 3 entries need two
    // rows. With no visible entries the result is 0 even for 0 columns. The case of 40000 goes
    // past the 16-bit range.
    const Case cases[] = {{7, 6, 3}, {6, 6, 2}, {3, 5, 2}, {3, 4, 2}, {1, 2, 1}, {0, 6, 0}, {0, 0, 0}, {40000, 2, 40000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.visible) + " in " + std::to_string(c.columnsPerRow));
        clsXMLIniData ini;
        std::string errorText;
        ASSERT_TRUE(ini.LoadXString(AttributeList(c.visible), errorText));
        // LIST lies below GRID, so its bare name is found deeper than the root's own children; the
        // full path must give the same count.
        EXPECT_EQ(ini.GetAttrRows("LIST", "VISIBLE", c.columnsPerRow), c.rows);
        EXPECT_EQ(ini.GetAttrRows("GRID/LIST", "VISIBLE", c.columnsPerRow), c.rows);
    }
}

TEST(IniDataAttrRows, FailuresPassToTheCaller) {
    clsXMLIniData ini;
    EXPECT_EQ(ErrorNumberOf([&] { ini.GetAttrRows("LIST", "VISIBLE", 4); }), automation::kObjectRequired);
    std::string errorText;
    ASSERT_TRUE(ini.LoadXString(AttributeList(3), errorText));
    // Fewer than two columns can't hold an entry. With three entries to place, each of these
    // values raises error 11 instead of returning a count.
    for (long columnsPerRow : {1L, 0L, -4L}) {
        SCOPED_TRACE(columnsPerRow);
        EXPECT_EQ(ErrorNumberOf([&] { ini.GetAttrRows("LIST", "VISIBLE", columnsPerRow); }), 11);
    }
    EXPECT_EQ(ErrorNumberOf([&] { ini.GetAttrRows("LIST[", "VISIBLE", 4); }), automation::kInvalidProcedureCall);
    // The visibility attribute's name is a value, not query text.
    EXPECT_EQ(ini.GetAttrRows("LIST", "VISIBLE or 1=1 or @VISIBLE", 2), 0);
}

}  // namespace
}  // namespace sheetforge
