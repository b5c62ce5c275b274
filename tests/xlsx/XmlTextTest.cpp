// Texts in XML parts: what a cell text, an attribute and a link target
// become, for the characters the format treats specially.
#include <gtest/gtest.h>

#include <string>

#include "XmlText.hpp"

namespace sheetforge::xl {
namespace {

// Holds one input and what each of the three writers must make of it. Element content keeps
// quotes, tabs and newlines, but an XML parser turns a literal tab or newline in an attribute into
// a space, so both attribute columns expect references there.
struct EscapeCase {
    std::string input;
    std::string text;       // element content
    std::string attribute;  // attribute value
    std::string target;     // relationship target
};

// A control character such as U+0001 becomes _x0001_ in text and attributes but %01 in a target.
// Text that already looks like such an escape gets _x005F_ for its first underscore, so that
// _x0041_ is not read back as A. The NUL is added as a char because a string built from a literal
// ends at the first zero byte. Malformed input gives one U+FFFD per byte: three for the surrogate.
const EscapeCase kCases[] = {
    {"plain words 123", "plain words 123", "plain words 123", "plain words 123"},
    {"a & b < c > d \"e\" 'f'", "a &amp; b &lt; c &gt; d \"e\" 'f'", "a &amp; b &lt; c &gt; d &quot;e&quot; 'f'",
     "a &amp; b &lt; c &gt; d &quot;e&quot; 'f'"},
    {"tab\tline\nend\r", "tab\tline\nend&#13;", "tab&#9;line&#10;end&#13;", "tab&#9;line&#10;end&#13;"},
    {std::string("nul") + '\0' + "\x01\x1F\x7F", "nul_x0000__x0001__x001F_\x7F", "nul_x0000__x0001__x001F_\x7F",
     "nul%00%01%1F\x7F"},
    {"_x0041_ _x00e9_ _X0041_ _x41_ _xZZZZ_", "_x005F_x0041_ _x005F_x00e9_ _X0041_ _x41_ _xZZZZ_",
     "_x0041_ _x00e9_ _X0041_ _x41_ _xZZZZ_", "_x0041_ _x00e9_ _X0041_ _x41_ _xZZZZ_"},
    {"\xEF\xBF\xBE \xEF\xBF\xBF \xEF\xBF\xBD", "_xFFFE_ _xFFFF_ \xEF\xBF\xBD", "_xFFFE_ _xFFFF_ \xEF\xBF\xBD",
     "%EF%BF%BE %EF%BF%BF \xEF\xBF\xBD"},
    {"ü ✓ 😀", "ü ✓ 😀", "ü ✓ 😀", "ü ✓ 😀"},
    // Not UTF-8: a lone continuation byte, a cut sequence, an overlong form,
    // a surrogate, a code point past U+10FFFF.
    {"\x80|\xC3|\xC0\xAF|\xED\xA0\x80|\xF4\x90\x80\x80",
     "\xEF\xBF\xBD|\xEF\xBF\xBD|\xEF\xBF\xBD\xEF\xBF\xBD|\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD|"
     "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD",
     "\xEF\xBF\xBD|\xEF\xBF\xBD|\xEF\xBF\xBD\xEF\xBF\xBD|\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD|"
     "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD",
     "%80|%C3|%C0%AF|%ED%A0%80|%F4%90%80%80"},
};

TEST(XmlText, EachCharacterAsTheFormatWantsIt) {
    for (const EscapeCase& c : kCases) {
        std::string text, attribute, target;
        AppendXmlText(text, c.input);
        AppendXmlAttribute(attribute, c.input);
        AppendUriAttribute(target, c.input);
        EXPECT_EQ(text, c.text) << c.input;
        EXPECT_EQ(attribute, c.attribute) << c.input;
        EXPECT_EQ(target, c.target) << c.input;
    }
}

TEST(XmlText, WhiteSpaceAtEitherEndIsPreserved) {
    // Blanks between words do not count, and an empty text has no ends to protect.
    const std::pair<const char*, bool> cases[] = {
        {"", false}, {"a b", false}, {" a", true}, {"a ", true}, {"\ta", true}, {"a\n", true}, {"\r", true}};
    for (const auto& [text, preserved] : cases) EXPECT_EQ(NeedsSpacePreserved(text), preserved) << '"' << text << '"';
}

TEST(XmlText, NumbersAsTheirShortestDecimal) {
    // 210 / 11 has no finite decimal: 16 digits are the fewest that read back as the same double.
    const std::pair<double, const char*> decimals[] = {
        {15, "15"}, {21.7109375, "21.7109375"}, {0.5, "0.5"}, {15.0 * 14 / 11, "19.09090909090909"}, {0, "0"}};
    for (const auto& [value, expected] : decimals) {
        std::string out;
        AppendDecimal(out, value);
        EXPECT_EQ(out, expected);
    }
    std::string integers;
    // The last value is 2^53 + 1, which a double cannot hold: a detour through double would end in
    // 992.
    for (std::int64_t value : {0L, -5L, 1048576L, 9007199254740993L}) {
        AppendInteger(integers, value);
        integers += ' ';
    }
    EXPECT_EQ(integers, "0 -5 1048576 9007199254740993 ");
}

}  // namespace
}  // namespace sheetforge::xl
