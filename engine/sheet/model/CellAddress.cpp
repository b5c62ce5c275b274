/*
 * Converts between Area values and A1 text, and builds the sheet prefix for formulas. Writing
 * makes the area canonical first, since its kind picks the form of the address. Reading drops any
 * prefix, parses each side of the colon, fills in the bounds that whole rows or columns leave
 * open, and checks the limits before returning a canonical area.
 */
#include "CellAddress.hpp"

#include <algorithm>
#include <cctype>
#include <optional>

#include "RuntimeError.hpp"

namespace sheetforge::xl {

std::string ColumnLetters(long col) {
    std::string letters;
    // There is no zero digit, hence the col - 1: 28 gives 'B' (27 % 26 = 1), then col 1 gives 'A',
    // so "AB". Zero or less gives "".
    for (; col > 0; col = (col - 1) / 26) {
        letters.insert(letters.begin(), static_cast<char>('A' + (col - 1) % 26));
    }
    return letters;
}

std::string AbsoluteAddress(const Area& raw) {
    const Area area = Canonical(raw);
    auto rows = [&] { return "$" + std::to_string(area.row1) + ":$" + std::to_string(area.row2); };
    switch (area.kind) {
    case Area::Kind::Sheet:
    case Area::Kind::Rows: return rows();
    case Area::Kind::Columns: return "$" + ColumnLetters(area.col1) + ":$" + ColumnLetters(area.col2);
    case Area::Kind::Cells: break;
    }
    std::string first = "$" + ColumnLetters(area.col1) + "$" + std::to_string(area.row1);
    if (area.row1 == area.row2 && area.col1 == area.col2) return first;
    return first + ":$" + ColumnLetters(area.col2) + "$" + std::to_string(area.row2);
}

std::string SheetPrefix(std::string_view sheetName) {
    const bool plain = !sheetName.empty() && std::all_of(sheetName.begin(), sheetName.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.';
    });
    if (plain) return std::string(sheetName) + "!";
    std::string quoted = "'";
    // An apostrophe inside quotes is doubled: It's becomes 'It''s'!.
    for (char c : sheetName) quoted += c == '\'' ? std::string("''") : std::string(1, c);
    return quoted + "'!";
}

namespace {

// One side of an address: column letters and/or a row number, each optional.
struct AddressPart {
    std::optional<long> col;
    std::optional<long> row;
};

std::optional<AddressPart> ParsePart(std::string_view text) {
    AddressPart part;
    std::size_t i = 0;
    auto skipDollar = [&] {
        if (i < text.size() && text[i] == '$') ++i;
    };
    skipDollar();
    long col = 0;
    std::size_t letters = 0;
    while (i < text.size() && std::isalpha(static_cast<unsigned char>(text[i]))) {
        // XFD: 24, then 24 * 26 + 6 = 630, then 630 * 26 + 4 = 16384.
        col = col * 26 + (std::toupper(static_cast<unsigned char>(text[i])) - 'A' + 1);
        // Capping letters here and digits below keeps the numbers far from overflow; the sheet's
        // real limits are checked in ParseAddress.
        if (++letters > 3) return std::nullopt;
        ++i;
    }
    if (letters > 0) part.col = col;
    skipDollar();
    long row = 0;
    std::size_t digits = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        row = row * 10 + (text[i] - '0');
        if (++digits > 7) return std::nullopt;
        ++i;
    }
    if (digits > 0) part.row = row;
    // Leftover characters refuse the part, as does one with neither letters nor digits, such as ""
    // or "$".
    if (i != text.size() || (!part.col && !part.row)) return std::nullopt;
    return part;
}

[[noreturn]] void RefuseAddress(std::string_view address) {
    automation::Raise(automation::kSpreadsheetFailed, "not a cell address: \"" + std::string(address) + "\"");
}

}  // namespace

Area ParseAddress(std::string_view address) {
    std::string_view text = address;
    // The last '!' counts, since a quoted sheet name may hold one itself. The name is dropped
    // unchecked.
    if (auto bang = text.rfind('!'); bang != std::string_view::npos) text.remove_prefix(bang + 1);
    const auto colon = text.find(':');
    const auto first = ParsePart(text.substr(0, colon));
    const auto last = colon == std::string_view::npos ? first : ParsePart(text.substr(colon + 1));
    // Both sides must have the same shape: "A1:B" and "A:5" are refused.
    if (!first || !last || first->col.has_value() != last->col.has_value() ||
        first->row.has_value() != last->row.has_value()) {
        RefuseAddress(address);
    }
    Area area;
    if (!first->col) {
        area = {Area::Kind::Rows, *first->row, 1, *last->row, kMaxColumns};
    } else if (!first->row) {
        area = {Area::Kind::Columns, 1, *first->col, kMaxRows, *last->col};
    } else {
        area = {Area::Kind::Cells, *first->row, *first->col, *last->row, *last->col};
    }
    // Catches what parses but lies outside, such as "A0" or "XFE1".
    if (!InBounds(area)) RefuseAddress(address);
    return Canonical(area);
}

}  // namespace sheetforge::xl
