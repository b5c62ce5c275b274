/*
 * Turns a list of cell formats into the XML of the styles part in two passes. The first numbers
 * the distinct fonts, fills, borders and number format codes in the order first met and keeps four
 * ids per format. The second writes those collections, then one xf record per format that points
 * at them by id. A font, fill or border id is the position of its entry in the written list, so
 * numbering and writing must keep the same order. The default font and border are numbered before
 * any format, so id 0 means there is nothing to apply.
 */
#include "XlsxStyles.hpp"

#include <cmath>
#include <map>
#include <string_view>
#include <tuple>

#include "Palette.hpp"
#include "XmlText.hpp"

namespace sheetforge::xl {
namespace {

constexpr std::string_view kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
// The first custom number format id; lower ones are the format's built-ins.
constexpr int kFirstCustomNumberFormat = 164;

// The parts of a cell format that make one font, fill or border.
using FontKey = std::tuple<bool, bool, bool, long, long>;
using BorderKey = std::tuple<long, long, long, long>;

// The size goes in as whole hundredths so that keys compare exactly: 10.5 becomes 1050, and sizes
// that round to the same hundredth share one font.
FontKey FontOf(const CellFormat& f) {
    return {f.bold, f.italic, f.underline, f.fontColorIndex, std::lround(f.fontSize * 100)};
}
// AppendBorder unpacks the key in this same order. All four parts are longs, so a swap on one side
// would still compile.
BorderKey BorderOf(const CellFormat& f) { return {f.borderLeft, f.borderRight, f.borderTop, f.borderBottom}; }

// Numbers each distinct key in the order first met, from `first` on.
template <class Key>
class Numbering {
public:
    explicit Numbering(int first) : m_next(first) {}
    // A key seen before gets its old id and changes nothing. Starting from 2, the keys 6, 3, 6 get
    // the ids 2, 3, 2.
    int Of(const Key& key) {
        const auto [it, added] = m_ids.try_emplace(key, m_next);
        if (added) {
            ++m_next;
            m_order.push_back(key);
        }
        return it->second;
    }
    const std::vector<Key>& InOrder() const { return m_order; }

private:
    int m_next;
    std::map<Key, int> m_ids;
    // The key at index k has the id first + k, which is what lets a list written from here be
    // addressed by id.
    std::vector<Key> m_order;
};

void AppendColor(std::string& out, std::string_view element, long paletteIndex) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const std::int32_t rgb = PaletteColor(paletteIndex);
    out.append("<").append(element).append(" rgb=\"FF");
    // Takes the six hex digits from the highest down, after the fixed alpha FF: 0x1F497D is
    // written as FF1F497D.
    for (int shift = 20; shift >= 0; shift -= 4) out += kHex[rgb >> shift & 0xF];
    out += "\"/>";
}

void AppendFont(std::string& out, const FontKey& font) {
    const auto& [bold, italic, underline, color, size] = font;
    out += "<font>";
    if (bold) out += "<b/>";
    if (italic) out += "<i/>";
    if (underline) out += "<u/>";
    out += "<sz val=\"";
    // Undoes the scaling of FontOf: 1050 is written as 10.5 and 1100 as 11.
    AppendDecimal(out, static_cast<double>(size) / 100);
    out += "\"/>";
    if (color > 0) AppendColor(out, "color", color);
    out += "<name val=\"Calibri\"/><family val=\"2\"/></font>";
}

std::string_view LineStyleName(long lineStyle) {
    switch (lineStyle) {
    case xlContinuous: return "thin";
    case xlDash: return "dashed";
    case xlDot: return "dotted";
    case xlDouble: return "double";
    case 4: return "dashDot";        // xlDashDot
    case 5: return "dashDotDot";     // xlDashDotDot
    case 13: return "slantDashDot";  // xlSlantDashDot
    // AppendEdge reads the empty name as no line, so a style not listed here draws none.
    default: return {};
    }
}

void AppendEdge(std::string& out, std::string_view edge, long lineStyle) {
    const std::string_view style = LineStyleName(lineStyle);
    out.append("<").append(edge);
    if (style.empty()) {
        out += "/>";
        return;
    }
    out.append(" style=\"").append(style).append("\"><color auto=\"1\"/></").append(edge).append(">");
}

void AppendBorder(std::string& out, const BorderKey& border) {
    const auto& [left, right, top, bottom] = border;
    // The schema fixes the order of the edges, with diagonal last.
    out += "<border>";
    AppendEdge(out, "left", left);
    AppendEdge(out, "right", right);
    AppendEdge(out, "top", top);
    AppendEdge(out, "bottom", bottom);
    out += "<diagonal/></border>";
}

void AppendFill(std::string& out, long colorIndex) {
    out += "<fill><patternFill patternType=\"solid\">";
    // In a solid pattern the foreground colour is the one that fills the cell, so the interior
    // colour goes here and not into bgColor.
    AppendColor(out, "fgColor", colorIndex);
    out += "<bgColor indexed=\"64\"/></patternFill></fill>";
}

// An empty name makes AppendStylesPart leave the attribute out, here and in VerticalName.
std::string_view HorizontalName(long alignment) {
    switch (alignment) {
    case xlLeft: return "left";
    case xlCenter: return "center";
    case xlRight: return "right";
    case 5: return "fill";  // xlFill
    case xlJustify: return "justify";
    case 7: return "centerContinuous";  // xlCenterAcrossSelection
    case xlDistributed: return "distributed";
    default: return {};  // general
    }
}

std::string_view VerticalName(long alignment) {
    switch (alignment) {
    case xlTop: return "top";
    case xlCenter: return "center";
    case xlJustify: return "justify";
    case xlDistributed: return "distributed";
    default: return {};  // bottom, the format's default
    }
}

template <class Key, class Append>
void AppendList(std::string& out, std::string_view element, const std::vector<Key>& items, Append append) {
    out.append("<").append(element).append(" count=\"");
    AppendInteger(out, static_cast<std::int64_t>(items.size()));
    out += "\">";
    for (const Key& item : items) append(out, item);
    out.append("</").append(element).append(">");
}

void AppendAttribute(std::string& out, std::string_view name, int value) {
    out.append(" ").append(name).append("=\"");
    AppendInteger(out, value);
    out += "\"";
}

}  // namespace

void AppendStylesPart(std::string& out, const std::vector<CellFormat>& formats) {
    Numbering<FontKey> fonts(0);
    Numbering<long> fills(2);  // 0 and 1 are the two fills the format reserves
    Numbering<BorderKey> borders(0);
    // The keys are views, not copies: the texts behind the format codes must stay in place until
    // the numFmts list is written.
    Numbering<std::string_view> numberFormats(kFirstCustomNumberFormat);
    // Claims id 0 for the default font and border, which the fixed style 0 refers to. Without
    // these two calls the first format's own font and border would become 0 and pass for the
    // default.
    fonts.Of(FontOf(CellFormat{}));
    borders.Of(BorderOf(CellFormat{}));
    struct Style {
        int font, fill, border, numberFormat;
    };
    std::vector<Style> styles;
    styles.reserve(formats.size());
    for (const CellFormat& f : formats) {
        // Interior colours 6, 0, 6 give the fills 2, 0, 2. General stays at the built-in 0, the
        // first other code gets 164 and the next new one 165.
        styles.push_back({fonts.Of(FontOf(f)), f.interiorColorIndex > 0 ? fills.Of(f.interiorColorIndex) : 0,
                          borders.Of(BorderOf(f)), f.numberFormat == "General" ? 0 : numberFormats.Of(f.numberFormat)});
    }

    // The schema also fixes the order of the collections from here to the end, so they cannot be
    // rearranged.
    out += kHead;
    if (!numberFormats.InOrder().empty()) {
        AppendList(out, "numFmts", numberFormats.InOrder(), [&](std::string& xml, std::string_view code) {
            xml += "<numFmt";
            // The code is already numbered, so Of only looks it up and does not grow the list
            // being walked.
            AppendAttribute(xml, "numFmtId", numberFormats.Of(code));
            xml += " formatCode=\"";
            AppendXmlAttribute(xml, code);
            xml += "\"/>";
        });
    }
    AppendList(out, "fonts", fonts.InOrder(), AppendFont);
    out += "<fills count=\"";
    // The two reserved fills are written by hand and are not in InOrder, hence the 2. They put the
    // first colour at position 2, the id it was given.
    AppendInteger(out, static_cast<std::int64_t>(fills.InOrder().size() + 2));
    out += "\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/></fill>";
    for (long color : fills.InOrder()) AppendFill(out, color);
    out += "</fills>";
    AppendList(out, "borders", borders.InOrder(), AppendBorder);
    out += "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>";
    out += "<cellXfs count=\"";
    // One more than the formats, for style 0 written just below.
    AppendInteger(out, static_cast<std::int64_t>(formats.size() + 1));
    out += "\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>";
    for (std::size_t i = 0; i < formats.size(); ++i) {
        // Alignment and wrapping have no collection of their own, so they are read from the format
        // again and written inside its xf.
        const CellFormat& f = formats[i];
        const Style& style = styles[i];
        out += "<xf";
        AppendAttribute(out, "numFmtId", style.numberFormat);
        AppendAttribute(out, "fontId", style.font);
        AppendAttribute(out, "fillId", style.fill);
        AppendAttribute(out, "borderId", style.border);
        out += " xfId=\"0\"";
        if (style.numberFormat) out += " applyNumberFormat=\"1\"";
        if (style.font) out += " applyFont=\"1\"";
        if (style.fill) out += " applyFill=\"1\"";
        if (style.border) out += " applyBorder=\"1\"";
        const std::string_view horizontal = HorizontalName(f.horizontalAlignment);
        const std::string_view vertical = VerticalName(f.verticalAlignment);
        if (horizontal.empty() && vertical.empty() && !f.wrapText) {
            out += "/>";
            continue;
        }
        out += " applyAlignment=\"1\"><alignment";
        if (!horizontal.empty()) out.append(" horizontal=\"").append(horizontal).append("\"");
        if (!vertical.empty()) out.append(" vertical=\"").append(vertical).append("\"");
        if (f.wrapText) out += " wrapText=\"1\"";
        out += "/></xf>";
    }
    out +=
        "</cellXfs><cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
        "<dxfs count=\"0\"/><tableStyles count=\"0\"/></styleSheet>";
}

}  // namespace sheetforge::xl
