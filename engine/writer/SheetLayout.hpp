// The fixed layout of the sheet the writer draws: the rows of the caption and
// main panel, the colours of the default palette it uses, and the looks of its
// bars, named after what they mark.
#pragma once

namespace sheetforge::layout {

// Palette indices of the default 56-colour palette.
constexpr long kBlack = 1;
constexpr long kWhite = 2;
constexpr long kLightGrey = 15;  // C0C0C0: a detail block's header row
constexpr long kGrey = 48;       // 969696: the owner named beside a nested list

// The main panel: its caption bar, its headings, then one row per entry.
constexpr long kMainPanelBarRow = 4;
constexpr long kMainHeadingRow = 5;
constexpr long kFirstMainRow = 6;

// How a bar looks. 0 (false) leaves that property as it was.
struct BarStyle {
    long interiorColor = 0;
    double rowHeight = 0;
    long fontColor = 0;
    long fontSize = 0;
    bool borders = false;
    bool merge = false;
};

// The caption bar of the main panel and of the property panel.
constexpr BarStyle kPanelBar{kBlack, 18, kWhite, 14, true, true};
// A detail block's header row: grey, ruled above and below.
constexpr BarStyle kBlockHeaderBar{kLightGrey, 0, 0, 0, true, false};
// A row of a list inside a block (linked items, documents, folders).
constexpr BarStyle kListRowBar{};
// A list's sub-header: merged, ruled above and below.
constexpr BarStyle kSubHeaderBar{0, 0, 0, 0, true, true};
// The owner of a nested list (a part's alternates, a manufacturer's suppliers).
constexpr BarStyle kOwnerBar{0, 0, kGrey, 0, false, true};
// Cells merged into one, otherwise as they are (a part's designators).
constexpr BarStyle kMergedCells{0, 0, 0, 0, false, true};

}  // namespace sheetforge::layout
