/*
 * Turns link requests into calls on the sheet's model, in two ways: Add passes its texts on as
 * they are, while AddFormula checks both texts, builds a HYPERLINK formula from them and hands
 * that over with the display text.
 */
#include "Hyperlinks.hpp"

#include <string>

#include "RuntimeError.hpp"
#include "SheetModel.hpp"
#include "Utf8.hpp"
#include "Worksheet.hpp"

namespace sheetforge::xl {

namespace {

// A text as a formula's string: in double quotes, each of its own doubled.
void AppendFormulaText(std::string& formula, std::string_view text) {
    formula += '"';
    for (char c : text) {
        // The text say "hi" becomes "say ""hi""" in the formula.
        if (c == '"') formula += '"';
        formula += c;
    }
    formula += '"';
}

void RefuseLongFormulaText(std::string_view what, std::string_view text) {
    // Counted in code points before quotes are doubled, so a quote counts once; a text exactly at
    // the limit passes.
    const std::size_t characters = utf8::CountCodePoints(text);
    if (characters <= kMaxFormulaTextCharacters) return;
    automation::Raise(automation::kSpreadsheetFailed, "the " + std::string(what) + " of a HYPERLINK formula has " +
                                                          std::to_string(characters) + " characters, more than the " +
                                                          std::to_string(kMaxFormulaTextCharacters) +
                                                          " a formula's text may have");
}

}  // namespace

void Hyperlinks::AddFormula(const Range& anchor, std::string_view location, std::string_view textToDisplay) {
    // Both checks run before the model is called, so a refused link changes nothing in the sheet.
    RefuseLongFormulaText("location", location);
    RefuseLongFormulaText("text", textToDisplay);
    // Kept for the thread: a sheet past its hyperlinks makes one per link.
    thread_local std::string formula;
    // Starts afresh, dropping the previous link's text. Location #'Sheet2'!A5 with text Go gives
    // HYPERLINK("#'Sheet2'!A5","Go"), without a leading equals sign.
    formula.assign("HYPERLINK(");
    AppendFormulaText(formula, location);
    formula += ',';
    AppendFormulaText(formula, textToDisplay);
    formula += ')';
    m_sheet->Model().AddFormulaLink(anchor.GetArea(), formula, textToDisplay);
}

void Hyperlinks::Add(const Range& anchor, std::string_view address, std::string_view subAddress,
                     std::string_view textToDisplay) {
    m_sheet->Model().AddHyperlink(anchor.GetArea(), address, subAddress, textToDisplay);
}

}  // namespace sheetforge::xl
