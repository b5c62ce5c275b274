#include "XmlDocument.hpp"
#include "XmlNodeList.hpp"
#include "TempFolder.hpp"

#include <gtest/gtest.h>

namespace sheetforge {
namespace {

using testsupport::TempFolder;

TEST(XmlDocument, DropsWhitespaceCommentsAndProcessingInstructionsButKeepsText) {
    TempFolder folder;
    const std::string xml = "<r>\n  <!-- note -->\n  <?app data?><a>x</a>\n  <!--x--><b/>\n</r>";
    XmlDocument fromFile, fromString;
    ASSERT_TRUE(fromFile.Load(folder.Write("doc.xml", xml)));
    ASSERT_TRUE(fromString.LoadXml(xml));
    for (const XmlDocument* doc : {&fromFile, &fromString}) {
        XmlNode root = doc->DocumentElement();
        EXPECT_EQ(root.ChildNodes().Length(), 2);
        EXPECT_EQ(root.FirstChild().NodeName(), "a");
        EXPECT_EQ(root.FirstChild().NextSibling().NodeName(), "b");
    }

    XmlDocument doc;

    ASSERT_TRUE(doc.LoadXml("<r>lead<a/></r>"));
    EXPECT_EQ(doc.DocumentElement().FirstChild().NodeName(), "#text");
    EXPECT_EQ(doc.DocumentElement().FirstChild().Text(), "lead");
}

TEST(XmlDocument, FileKeepsElementTextAndStringTrimsIt) {
    const std::string xml = "<r><a>  padded  </a><b>\n  two words \n</b><c><![CDATA[ raw ]]></c></r>";
    TempFolder folder;
    XmlDocument fromFile, fromString;
    ASSERT_TRUE(fromFile.Load(folder.Write("doc.xml", xml)));
    ASSERT_TRUE(fromString.LoadXml(xml));

    struct Case { const char* query; const char* fileText; const char* stringText; };
    const Case cases[] = {
        {"a", "  padded  ", "padded"},
        {"b", "\n  two words \n", "two words"},
        {"c", " raw ", " raw "},  // CDATA is taken literally in both
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(fromFile.DocumentElement().SelectSingleNode(c.query).Text(), c.fileText);
        EXPECT_EQ(fromString.DocumentElement().SelectSingleNode(c.query).Text(), c.stringText);
    }
}

TEST(XmlDocument, ElementTextConcatenatesDescendantTextWithoutComments) {
    XmlDocument doc;
    ASSERT_TRUE(doc.LoadXml("<r><a>one<!-- no --><b>two<c>three</c></b>four</a></r>"));
    EXPECT_EQ(doc.DocumentElement().Text(), "onetwothreefour");
}

TEST(XmlDocument, ParseErrorGivesCodeReasonLineAndColumn) {
    struct Case { const char* xml; long line; long linepos; };
    const Case cases[] = {
        {"<r><a></b></r>", 1, 9},
        {"<r>\n  <a>\n  </x>\n</r>", 3, 5},
        {"<r>\n\xC3\xA9\xC3\xA9<\n</r>", 2, 4},  // columns count characters, not bytes
        {"<r", 1, 2},  // the start tag that never ends
        {"", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        XmlDocument doc;
        EXPECT_FALSE(doc.LoadXml(c.xml));
        EXPECT_NE(doc.ParseError().errorCode, 0);
        EXPECT_FALSE(doc.ParseError().reason.empty());
        EXPECT_EQ(doc.ParseError().line, c.line);
        EXPECT_EQ(doc.ParseError().linepos, c.linepos);
        EXPECT_FALSE(doc.DocumentElement());  // no partial tree
    }
}

// The check passes over ASCII a word at a time: a bad byte is found at
// every place in or after a word, after valid multi-byte text too.
TEST(XmlDocument, MalformedUtf8IsFoundWhereverItLies) {
    struct Case { std::string text; long linepos; };
    const std::string e = "\xC3\xA9";  // one character, two bytes
    const Case cases[] = {
        {"ab\xFF", 9},                      // after "<r><a>" and two letters
        {"abcdefghij\xFF", 17},
        {"abcdefghijklmnop\xFF", 23},
        {e + e + "abcdefghi\xC3(", 18},     // a lead byte without its continuation
        {"abcdefgh\xC0\xAF", 15},           // an overlong form
        {"abcdefgh\xED\xA0\x80", 15},       // a surrogate
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        XmlDocument doc;
        EXPECT_FALSE(doc.LoadXml("<r><a>" + c.text + "</a></r>"));
        EXPECT_EQ(doc.ParseError().reason, "Invalid UTF-8 byte sequence");
        EXPECT_EQ(doc.ParseError().line, 1);
        EXPECT_EQ(doc.ParseError().linepos, c.linepos);
    }
    XmlDocument doc;
    EXPECT_TRUE(doc.LoadXml("<r><a>" + e + "abcdefghijklmnopq" + e + "\xF0\x9F\x98\x80</a></r>"));
}

TEST(XmlDocument, SuccessfulLoadClearsTheLastParseError) {
    XmlDocument doc;
    EXPECT_FALSE(doc.LoadXml("<r>"));
    EXPECT_TRUE(doc.LoadXml("<r/>"));
    EXPECT_EQ(doc.ParseError().errorCode, 0);
    EXPECT_EQ(doc.DocumentElement().NodeName(), "r");
}

TEST(XmlDocument, UnreadableFileIsAParseErrorNamingIt) {
    TempFolder folder;
    const std::string paths[] = {(folder.Path() / "missing.xml").string(), folder.Path().string()};
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        XmlDocument doc;
        EXPECT_FALSE(doc.Load(path));
        EXPECT_NE(doc.ParseError().errorCode, 0);
        EXPECT_NE(doc.ParseError().reason.find(path), std::string::npos);
        EXPECT_FALSE(doc.DocumentElement());
    }
}

TEST(XmlDocument, DoctypeEntitiesAreNeverExpanded) {
    TempFolder folder;
    std::string secret = folder.Write("secret.txt", "TOP-SECRET");
    const std::string xml =
        "<?xml version=\"1.0\"?>\n"
        "<!DOCTYPE r [\n"
        "  <!ENTITY inner \"expanded\">\n"
        "  <!ENTITY lol \"lol\"><!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;&lol;\">\n"
        "  <!ENTITY outer SYSTEM \"file://" + secret + "\">\n"
        "]>\n"
        "<r><a>&inner;</a><b>&outer;</b><c>&lol2;</c></r>";
    XmlDocument fromFile, fromString;
    ASSERT_TRUE(fromFile.Load(folder.Write("doc.xml", xml)));
    ASSERT_TRUE(fromString.LoadXml(xml));
    for (const XmlDocument* doc : {&fromFile, &fromString}) {
        std::string text = doc->DocumentElement().Text();
        EXPECT_EQ(text.find("expanded"), std::string::npos) << text;
        EXPECT_EQ(text.find("TOP-SECRET"), std::string::npos) << text;
        EXPECT_EQ(text.find("lollol"), std::string::npos) << text;
        EXPECT_EQ(doc->DocumentElement().ChildNodes().Length(), 3);
    }
}

TEST(XmlDocument, EmptyDocumentHasNoDocumentElement) {
    XmlDocument doc;
    EXPECT_FALSE(doc.DocumentElement());
}

}  // namespace
}  // namespace sheetforge
