// Hyperlink anchors: every detail block defines a name on its first row, and
// the main panel's identifier cells link to it. Both sides build the name
// with BuildAnchorName, so they meet without a registry of names.
#include "SheetWriter.hpp"

#include "RunState.hpp"
#include "Trap.hpp"

#include <charconv>
#include <utility>

namespace sheetforge {

namespace {

// The longest defined name the spreadsheet accepts.
constexpr std::size_t kMaxNameLength = 255;

bool IsKeptInName(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Decodes the UTF-8 sequence at s[pos] into its code point and length; a
// byte that starts no valid sequence counts as one character of its value.
std::pair<unsigned long, std::size_t> DecodeAt(std::string_view s, std::size_t pos) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[pos + k]); };
    const unsigned char b0 = byte(0);
    const std::size_t left = s.size() - pos;
    if (b0 >= 0xC2 && b0 <= 0xDF && left >= 2 && IsContinuation(byte(1)))
        return {((b0 & 0x1FUL) << 6) | (byte(1) & 0x3FUL), 2};
    if (b0 >= 0xE0 && b0 <= 0xEF && left >= 3 && IsContinuation(byte(1)) && IsContinuation(byte(2))) {
        const unsigned long cp = ((b0 & 0x0FUL) << 12) | ((byte(1) & 0x3FUL) << 6) | (byte(2) & 0x3FUL);
        if (cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF)) return {cp, 3};
    }
    if (b0 >= 0xF0 && b0 <= 0xF4 && left >= 4 && IsContinuation(byte(1)) && IsContinuation(byte(2)) &&
        IsContinuation(byte(3))) {
        const unsigned long cp =
            ((b0 & 0x07UL) << 18) | ((byte(1) & 0x3FUL) << 12) | ((byte(2) & 0x3FUL) << 6) | (byte(3) & 0x3FUL);
        if (cp >= 0x10000 && cp <= 0x10FFFF) return {cp, 4};
    }
    return {b0, 1};
}

void AppendSafeName(std::string& out, std::string_view s) {
    for (std::size_t pos = 0; pos < s.size();) {
        const auto c = static_cast<unsigned char>(s[pos]);
        if (IsKeptInName(c)) {
            out += static_cast<char>(c);
            ++pos;
            continue;
        }
        const auto [cp, length] = DecodeAt(s, pos);
        char digits[16];
        const auto end = std::to_chars(digits, digits + sizeof digits, cp).ptr;
        out += '_';
        out.append(digits, end);
        pos += length;
    }
}

long EntryLevel(long index) {
    switch (ThisRun().context.objectKind) {
        case ObjectKind::Item:
            return At(ThisRun().records.items, index).level;
        case ObjectKind::Document:
            return At(ThisRun().records.documents, index).level;
        default:
            return At(ThisRun().records.folders, index).level;
    }
}

}  // namespace

std::string SheetWriter::SafeName(std::string_view s) {
    std::string result;
    result.reserve(s.size());
    AppendSafeName(result, s);
    return result;
}

// "ID_" + SafeName(captionA & "_" & captionC & "_" & index): the separators and
// the index pass the filter unchanged, so the parts are filtered one by one.
// A name that would pass the defined-name limit loses the end of its caption
// text; the index after the last "_" keeps it unique.
std::string SheetWriter::BuildAnchorName(std::string_view captionA, std::string_view captionC, long index) {
    std::string name = "ID_";
    name.reserve(3 + captionA.size() + 1 + captionC.size() + 12);
    AppendSafeName(name, captionA);
    name += '_';
    AppendSafeName(name, captionC);

    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, index).ptr;
    const auto indexLength = static_cast<std::size_t>(end - digits);
    const std::size_t maxText = kMaxNameLength - 1 - indexLength;
    if (name.size() > maxText) name.resize(maxText);
    name += '_';
    name.append(digits, end);
    return name;
}

std::string SheetWriter::ItemAnchorName(long index) {
    return Trap(kModule, "GetItemHyperlinkName", std::string(), [&] {
        const ObjectCaption& cap = At(ThisRun().records.items, index).caption;
        return BuildAnchorName(cap.captionA, cap.captionC, index);
    });
}

std::string SheetWriter::DocumentAnchorName(long index) {
    return Trap(kModule, "GetDocHyperlinkName", std::string(), [&] {
        const DocumentCaption& cap = At(ThisRun().records.documents, index).caption;
        return BuildAnchorName(cap.captionA, cap.captionC, index);
    });
}

std::string SheetWriter::FolderAnchorName(long index) {
    return Trap(kModule, "GetFolderHyperlinkName", std::string(), [&] {
        const ObjectCaption& cap = At(ThisRun().records.folders, index).caption;
        return BuildAnchorName(cap.captionA, cap.captionC, index);
    });
}

std::string SheetWriter::AnchorName(long index) {
    switch (ThisRun().context.objectKind) {
        case ObjectKind::Item:
            return ItemAnchorName(index);
        case ObjectKind::Document:
            return DocumentAnchorName(index);
        default:
            return FolderAnchorName(index);
    }
}

void SheetWriter::LinkStructurePanel() {
    Trap(kModule, "FillHyperlinkStruct", [&] {
        if (ThisRun().context.objectKind < ObjectKind::Item || ThisRun().context.objectKind > ObjectKind::Folder)
            return;
        xl::Worksheet& sheet = Sheet();
        for (long i = 0; i <= ThisRun().context.mainUpperBound; ++i) {
            ThisRun().context.writingIndex = i;
            sheet.Hyperlinks().Add(sheet.Cells(6 + i, 2), "", AnchorName(i));
        }
    });
}

// Follows the row rule of the collection main panel: the top objects on
// consecutive rows, identifiers in column A.
void SheetWriter::LinkCollectionPanel() {
    Trap(kModule, "FillHyperlinkCollect", [&] {
        if (ThisRun().context.objectKind < ObjectKind::Item || ThisRun().context.objectKind > ObjectKind::Folder)
            return;
        xl::Worksheet& sheet = Sheet();
        long n = 0;
        for (long i = 0; i <= ThisRun().context.mainUpperBound; ++i) {
            if (EntryLevel(i) != 0) continue;
            ThisRun().context.writingIndex = i;
            sheet.Hyperlinks().Add(sheet.Cells(6 + n, 1), "", AnchorName(i));
            ++n;
        }
    });
}

}  // namespace sheetforge
