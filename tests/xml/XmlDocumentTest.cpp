#include "XmlDocument.hpp"
#include "XmlNodeList.hpp"
#include "TempFolder.hpp"

#include <gtest/gtest.h>

#include <string_view>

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
        {"<r\nx=\"&amp;\"\r\n>\n<a\n></b></r>", 5, 4},  // counted in the text as given, not as parsed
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

// The parser would cut a text at a reference to U+0000: the document is
// refused there instead. References inside comments, CDATA sections and
// processing instructions are no references.
TEST(XmlDocument, ReferenceToCharacterZeroIsAParseError) {
    struct Case { std::string xml; std::string reference; long line; long linepos; };
    const Case cases[] = {
        {"<r><a>cut&#0;here</a></r>", "&#0;", 1, 10},
        {"<r>\n<a b=\"x&#x0000;\"/></r>", "&#x0000;", 2, 8},
        {"<r><a>\xC3\xA9&#00;</a></r>", "&#00;", 1, 8},
        // after sections that hide the same reference
        {"<r><!-- &#0; --><a/><![CDATA[ &#0; ]]><?p &#0;?><b>&#0;</b></r>", "&#0;", 1, 52},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        XmlDocument doc;
        EXPECT_FALSE(doc.LoadXml(c.xml));
        EXPECT_NE(doc.ParseError().errorCode, 0);
        EXPECT_EQ(doc.ParseError().reason, "Invalid character reference " + c.reference + ": XML has no character U+0000");
        EXPECT_EQ(doc.ParseError().line, c.line);
        EXPECT_EQ(doc.ParseError().linepos, c.linepos);
        EXPECT_FALSE(doc.DocumentElement());
    }
    XmlDocument doc;
    ASSERT_TRUE(doc.LoadXml("<r><!-- &#0; --><?pi &#0;?><a><![CDATA[&#0;]]>&#10;&#x30;</a></r>"));
    EXPECT_EQ(doc.DocumentElement().SelectSingleNode("a").Text(), "&#0;\n0");
}

// A reference to a lone surrogate is one U+FFFD, in texts and attributes, so
// that both workbook formats show one replacement character for it.
TEST(XmlDocument, ReferenceToASurrogateIsOneReplacementCharacter) {
    TempFolder folder;
    const std::string xml = "<r><a v=\"&#xD800;x&#56320;\">a&#xD83D;&#xDE00;b&#x1F600;</a></r>";
    XmlDocument doc;
    ASSERT_TRUE(doc.Load(folder.Write("doc.xml", xml)));
    const XmlNode a = doc.DocumentElement().SelectSingleNode("a");
    EXPECT_EQ(a.Text(), "a\xEF\xBF\xBD\xEF\xBF\xBD" "b\xF0\x9F\x98\x80");
    EXPECT_EQ(*a.GetAttribute("v"), "\xEF\xBF\xBDx\xEF\xBF\xBD");
}

// Released nodes leave the text their values were read from: views of
// attribute values taken before stay good. A document converted from another encoding keeps its
// nodes, the only home of its converted text.
TEST(XmlDocument, ReleasedNodesLeaveTheTextTheirValuesViewed) {
    struct Case { const char* name; std::string bytes; bool keepsNodes; };
    const std::string utf16 = std::string("\xFF\xFE<\0r\0 \0v\0=\0\"\0x\0\"\0>\0t\0<\0/\0r\0>\0", 30);
    const Case cases[] = {
        {"UTF-8, parsed in place", "<r v=\"x\">t</r>", false},
        {"UTF-16, converted", utf16, true},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XmlDocument doc;
        ASSERT_TRUE(doc.Load(folder.Write("doc.xml", c.bytes)));
        const XmlNode root = doc.DocumentElement();
        const std::string_view value = *root.GetAttribute("v");
        doc.ReleaseNodes();
        EXPECT_EQ(static_cast<bool>(doc.DocumentElement()), c.keepsNodes);
        EXPECT_EQ(value, "x");
    }
}

// A file whose first character (after a byte-order mark and white space) is
// not "<" is refused from its first bytes, naming what stands there.
TEST(XmlDocument, FileNotStartingWithAMarkupIsRefusedUnread) {
    struct Case { std::string bytes; std::string found; long line; long linepos; };
    const Case cases[] = {
        {std::string(8192, '\0'), "U+0000 (UTF-8)", 1, 1},
        {"hello <r/>", "\"h\" (U+0068) (UTF-8)", 1, 1},
        {"\xEF\xBB\xBF\n  x<r/>", "\"x\" (U+0078) (UTF-8)", 2, 3},
        {std::string("\xFF\xFE\0\0", 4), "U+0000 (UTF-16LE)", 1, 1},
        {std::string("\xFE\xFF\0a", 4), "\"a\" (U+0061) (UTF-16BE)", 1, 1},
        {"\xFF\xFF<r/>", "the byte 0xFF, which is no UTF-8 character", 1, 1},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.found);
        XmlDocument doc;
        EXPECT_FALSE(doc.Load(folder.Write("doc.xml", c.bytes)));
        EXPECT_NE(doc.ParseError().errorCode, 0);
        EXPECT_EQ(doc.ParseError().reason, "Not an XML document: it starts with " + c.found + ", where \"<\" was expected");
        EXPECT_EQ(doc.ParseError().line, c.line);
        EXPECT_EQ(doc.ParseError().linepos, c.linepos);
    }
    const std::string accepted[] = {
        "<r/>", "\xEF\xBB\xBF<r/>", "\n\t <r/>",
        std::string("\xFF\xFE<\0r\0/\0>\0", 10), std::string("\xFE\xFF\0<\0r\0/\0>", 10),
        std::string("\0<\0r\0/\0>", 8),
    };
    for (const std::string& bytes : accepted) {
        XmlDocument doc;
        EXPECT_TRUE(doc.Load(folder.Write("doc.xml", bytes))) << doc.ParseError().reason;
        EXPECT_EQ(doc.DocumentElement().NodeName(), "r");
    }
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
