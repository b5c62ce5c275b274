// Hyperlink anchors: every detail block defines a name on its first row, and
// the main panel's identifier cells link to it. Both sides build the name
// with BuildAnchorName, so they meet without a registry of names.
#include "SheetWriter.hpp"

#include "CellAddress.hpp"
#include "RunLog.hpp"
#include "RunState.hpp"
#include "RuntimeError.hpp"
#include "SheetModel.hpp"
#include "Trap.hpp"
#include "Utf8.hpp"

#include <charconv>
#include <optional>
#include <utility>

namespace sheetforge {

namespace {

// The longest defined name the spreadsheet accepts.
constexpr std::size_t kMaxNameLength = 255;

bool IsKeptInName(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

// The code point of the character at s[pos] and its length; a byte that
// starts no valid character counts as one character of its value.
std::pair<unsigned long, std::size_t> DecodeAt(std::string_view s, std::size_t pos) {
    const utf8::Character c = utf8::Decode(s, pos);
    if (c.bytes == 0) return {static_cast<unsigned char>(s[pos]), 1};
    return {c.codePoint, c.bytes};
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

// How much of a refused link target an entry quotes.
constexpr std::size_t kQuotedTargetLength = 100;

// The run's entry index as the log names it: its object type and identifier.
std::string EntryDescription(const RunSetup& setup, const RecordTables& records, long index) {
    switch (setup.objectKind) {
    case ObjectKind::Item: return setup.names.item + " " + std::string(At(records.items, index).caption.identifier);
    case ObjectKind::Document:
        return setup.names.document + " " + std::string(At(records.documents, index).caption.identifier);
    default: return setup.names.folder + " " + std::string(At(records.folders, index).caption.identifier);
    }
}

long EntryLevel(const RunSetup& setup, const RecordTables& records, long index) {
    switch (setup.objectKind) {
    case ObjectKind::Item: return At(records.items, index).level;
    case ObjectKind::Document: return At(records.documents, index).level;
    default: return At(records.folders, index).level;
    }
}

}  // namespace

std::string SheetWriter::SafeName(std::string_view s) {
    std::string result;
    result.reserve(s.size());
    AppendSafeName(result, s);
    return result;
}

// "ID_" + SafeName(identifier & "_" & revision & "_" & index): the separators and
// the index pass the filter unchanged, so the parts are filtered one by one.
// A name that would pass the defined-name limit loses the end of its caption
// text; the index after the last "_" keeps it unique.
void SheetWriter::BuildAnchorName(std::string& name, std::string_view identifier, std::string_view revision,
                                  long index) {
    name.assign("ID_");
    AppendSafeName(name, identifier);
    name += '_';
    AppendSafeName(name, revision);

    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, index).ptr;
    const auto indexLength = static_cast<std::size_t>(end - digits);
    const std::size_t maxText = kMaxNameLength - 1 - indexLength;
    if (name.size() > maxText) name.resize(maxText);
    name += '_';
    name.append(digits, end);
}

template <class Record>
const std::string& SheetWriter::AnchorNameOf(std::string_view tag, const std::vector<Record>& table, long index) {
    const bool built = Trap(kModule, tag, false, [&] {
        const auto& cap = At(table, index).caption;
        BuildAnchorName(m_anchorName, cap.identifier, cap.revision, index);
        return true;
    });
    if (!built) m_anchorName.clear();
    return m_anchorName;
}

const std::string& SheetWriter::ItemAnchorName(long index) {
    return AnchorNameOf("GetItemHyperlinkName", m_records.items, index);
}

const std::string& SheetWriter::DocumentAnchorName(long index) {
    return AnchorNameOf("GetDocHyperlinkName", m_records.documents, index);
}

const std::string& SheetWriter::FolderAnchorName(long index) {
    return AnchorNameOf("GetFolderHyperlinkName", m_records.folders, index);
}

const std::string& SheetWriter::AnchorName(long index) {
    switch (m_setup.objectKind) {
    case ObjectKind::Item: return ItemAnchorName(index);
    case ObjectKind::Document: return DocumentAnchorName(index);
    default: return FolderAnchorName(index);
    }
}

void SheetWriter::LinkStructurePanel() {
    Trap(kModule, "FillHyperlinkStruct", [&] {
        if (m_setup.objectKind < ObjectKind::Item || m_setup.objectKind > ObjectKind::Folder) return;
        for (long i = 0, count = EntryCount(); i < count; ++i) {
            RunLosses().recordBeingWritten = i;
            LinkEntry(layout::kFirstMainRow + i, 2, i);
        }
    });
}

// Follows the row rule of the collection main panel: the top objects on
// consecutive rows, identifiers in column A.
void SheetWriter::LinkCollectionPanel() {
    Trap(kModule, "FillHyperlinkCollect", [&] {
        if (m_setup.objectKind < ObjectKind::Item || m_setup.objectKind > ObjectKind::Folder) return;
        long n = 0;
        for (long i = 0, count = EntryCount(); i < count; ++i) {
            if (EntryLevel(m_setup, m_records, i) != 0) continue;
            RunLosses().recordBeingWritten = i;
            LinkEntry(layout::kFirstMainRow + n, 1, i);
            ++n;
        }
    });
}

// The entry's description is made only for the log of a refused link.
void SheetWriter::LinkEntry(long row, long col, long index) {
    const std::string& anchor = AnchorName(index);
    if (const std::optional<std::string> refused = TryLinkCell(row, col, "", anchor, ""))
        LogRefusedLink(row, col, anchor, EntryDescription(m_setup, m_records, index), *refused);
}

void SheetWriter::AddAnchor(const std::string& name, long row) {
    if (!m_panelSheet) automation::Raise(automation::kObjectRequired);
    m_panelSheet->Names().Add(name, Sheet().Rows(row));
}

void SheetWriter::AppendPlaceOfAnchor(std::string& out, std::string_view name) const {
    const xl::DefinedName* anchor = m_panelSheet ? m_panelSheet->Model().FindName(name) : nullptr;
    if (!anchor) {
        out.append(name);
        return;
    }
    const std::string& sheet = anchor->refersToSheet.empty() ? m_panelSheet->Name() : anchor->refersToSheet;
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, anchor->refersTo.row1).ptr;
    out.append("'").append(sheet).append("'!A").append(digits, end);
}

bool SheetWriter::LinkThroughFormula(long row, long col, std::string_view address, std::string_view subAddress,
                                     std::string_view text) {
    xl::Worksheet& sheet = Sheet();
    std::string& location = m_formulaLocation;
    if (address.empty()) {
        location.assign("#");
        AppendPlaceOfAnchor(location, subAddress);
    } else {
        location.assign(address);
    }
    // A copy: the cell's text moves when the cell is given the formula.
    std::string& shown = m_formulaText;
    shown.assign(text);
    if (shown.empty()) {
        const xl::CellValue value = sheet.Model().Value(row, col);
        if (value.kind == xl::CellValue::Kind::Text) shown.assign(value.text);
        if (value.kind == xl::CellValue::Kind::Number) shown = std::to_string(value.number);
        if (value.kind == xl::CellValue::Kind::Empty) shown.assign(address.empty() ? subAddress : address);
    }
    try {
        sheet.Hyperlinks().AddFormula(sheet.Cells(row, col), location, shown);
    } catch (const automation::RuntimeError&) {
        return false;
    }
    ++m_formulaLinks;
    return true;
}

void SheetWriter::LinkCell(long row, long col, std::string_view address, std::string_view subAddress,
                           std::string_view text, std::string_view object) {
    if (const std::optional<std::string> refused = TryLinkCell(row, col, address, subAddress, text))
        LogRefusedLink(row, col, address.empty() ? subAddress : address, object, *refused);
}

std::optional<std::string> SheetWriter::TryLinkCell(long row, long col, std::string_view address,
                                                    std::string_view subAddress, std::string_view text) {
    xl::Worksheet& sheet = Sheet();
    // Past the sheet's last hyperlink a formula links the cell; one that
    // cannot be a formula is refused as the sheet refuses every further link.
    if (sheet.Model().Hyperlinks().size() >= static_cast<std::size_t>(xl::kMaxHyperlinks) &&
        LinkThroughFormula(row, col, address, subAddress, text))
        return std::nullopt;
    try {
        sheet.Hyperlinks().Add(sheet.Cells(row, col), address, subAddress, text);
        return std::nullopt;
    } catch (const automation::RuntimeError& refused) {
        // A sheet out of links refuses every later one: that loss stays the
        // caller's, logged once, not once per row.
        if (sheet.Model().Hyperlinks().size() >= static_cast<std::size_t>(xl::kMaxHyperlinks)) throw;
        if (!text.empty()) sheet.Cells(row, col).SetValue(text);
        return refused.Description();
    }
}

void SheetWriter::LogRefusedLink(long row, long col, std::string_view target, std::string_view object,
                                 const std::string& reason) {
    LogError("The row of " + std::string(object) + " keeps its text in cell " + xl::ColumnLetters(col) +
                 std::to_string(row) + " without a hyperlink: the link to \"" +
                 std::string(target.substr(0, kQuotedTargetLength)) +
                 (target.size() > kQuotedTargetLength ? "...\"" : "\"") + " (" + std::to_string(target.size()) +
                 " characters) was refused: " + reason,
             "", false);
}

}  // namespace sheetforge
