// The part list of an item block: two rows per child (identifier, find
// number, quantity; description, designators), the child's local alternates
// when it has any, and a blank row.
#include "clsBldExcel.hpp"

#include "RuntimeError.hpp"
#include "modGlobals.hpp"
#include "modTrap.hpp"

#include <charconv>

namespace sheetforge {

namespace {

constexpr std::string_view kPartListLbl = "PROPERTY_LBL/PART_LIST_LBL";
constexpr std::string_view kChildListLbl = "PROPERTY_LBL/PART_LIST_LBL/CHILD_LIST_LBL";
constexpr std::string_view kAlternateListLbl = "PROPERTY_LBL/PART_LIST_LBL/ALTERNATE_LIST_LBL";

}  // namespace

// An entry counts only when a "!" closes it: "4!7!" gives "4", then "7", then an empty view. An
// empty entry looks the same to the caller as the end of the list, so in FillChild it ends the
// loop.
std::string_view clsBldExcel::NextListEntry(std::string_view& sList) {
    const std::size_t bang = sList.find('!');
    if (bang == std::string_view::npos) {
        sList = {};
        return {};
    }
    const std::string_view entry = sList.substr(0, bang);
    sList.remove_prefix(bang + 1);
    return entry;
}

// Reads the whole entry as one number, with surrounding spaces and one leading plus allowed: " +12
// " gives 12, while "12a" or an empty entry raises a type mismatch.
long clsBldExcel::ToIndex(std::string_view sEntry) {
    while (!sEntry.empty() && sEntry.front() == ' ') sEntry.remove_prefix(1);
    while (!sEntry.empty() && sEntry.back() == ' ') sEntry.remove_suffix(1);
    // std::from_chars accepts a minus sign but no plus.
    if (!sEntry.empty() && sEntry.front() == '+') sEntry.remove_prefix(1);
    long value = 0;
    const auto [end, ec] = std::from_chars(sEntry.data(), sEntry.data() + sEntry.size(), value);
    // Tested first, since the next check would report an out-of-range number as a type mismatch.
    if (ec == std::errc::result_out_of_range) automation::Raise(automation::kOverflow);
    // Parsing "12a" succeeds and stops at the "a", so the end position has to be compared too.
    if (ec != std::errc() || end != sEntry.data() + sEntry.size())
        automation::Raise(automation::kTypeMismatch, sEntry);
    return value;
}

// lRow ends below the last child's blank row. A child starting at row 10 without alternates puts
// the next one at row 13; with two alternates, the caption takes row 12, the alternates 13 and 14,
// and the next child starts at 16.
void clsBldExcel::FillChild(long lItem, long& lRow) {
    Trap(kModule, "FillChild", [&] {
        xl::Worksheet& sheet = Sheet();
        SetLabelNode(kPartListLbl);
        WriteSubHeader(lRow, GetDefLabelUseCurNode("CAPTION_LBL", "Part List"));

        // Only this view is shortened as entries are taken; the record keeps its list. The entries
        // index the same g_arrItems array that holds the parent item.
        std::string_view sList = At(ThisRun().records.g_arrItems, lItem).sChildren;
        for (std::string_view s = NextListEntry(sList); !s.empty(); s = NextListEntry(sList)) {
            const long k = ToIndex(s);
            const tItemRec& child = At(ThisRun().records.g_arrItems, k);

            WriteLabel(lRow, 1, GetDefLabelUseCurNode("CHILD", "Child"));
            sheet.Cells(lRow, 2).SetValue(child.tCap.sCapA);
            SetLabelNode(kChildListLbl);
            WriteLabel(lRow, 3, GetDefLabelUseCurNodeByID(1, "Find No"));
            sheet.Cells(lRow, 4).SetValue(child.sMainFld3);
            WriteLabel(lRow, 5, GetDefLabelUseCurNodeByID(2, "Quantity"));
            sheet.Cells(lRow, 6).SetValue(child.sMainFld5);
            lRow += 1;

            WriteLabel(lRow, 1, GetDefLabelUseCurNodeByID(3, "Description"));
            sheet.Cells(lRow, 2).SetValue(child.tCap.sCapB);
            WriteLabel(lRow, 3, GetDefLabelUseCurNodeByID(4, "Reference Designators"));
            FillCaption(lRow, 4, 6, 0, 0, 0, 0, false, true);
            sheet.Cells(lRow, 4).SetValue(child.sRefDes);
            lRow += 1;

            // An inclusive upper bound: -1 means no alternates, 0 means one.
            if (child.lLAIUB > -1) {
                SetLabelNode(kPartListLbl);
                FillCaption(lRow, 1, 2, 0, 0, 48, 0, false, true);
                sheet.Rows(lRow).Font().SetFontStyle("Bold Italic");
                sheet.Cells(lRow, 1).SetValue(
                    GetDefLabelUseCurNode("LOCAL_ALTERNATIVE_ITEMS_OF_CHILD", "Local Alternative Items of Child"));
                xl::Range id = sheet.Cells(lRow, 3);
                id.SetValue(child.tCap.sCapA);
                id.Font().SetColorIndex(48);
                lRow += 1;
                FillLAIOfChild2(k, lRow);
            }
            lRow += 1;
            // The "CHILD" label of the next pass is looked up under this node, and both the child
            // labels and FillLAIOfChild2 have moved it.
            SetLabelNode(kPartListLbl);
        }
    });
}

// Leaves lRow on the row after the last alternate, where the caller adds its blank row, and leaves
// the label node on the alternate list.
void clsBldExcel::FillLAIOfChild2(long lChild, long& lRow) {
    Trap(kModule, "FillLAIOfChild2", [&] {
        xl::Worksheet& sheet = Sheet();
        const tItemRec& child = At(ThisRun().records.g_arrItems, lChild);
        for (long j = 0, last = child.lLAIUB; j <= last; ++j) {
            SetLabelNode(kAlternateListLbl);
            WriteLabel(lRow, 1, GetDefLabelUseCurNodeByID(1, "ALTERNATE ID"));
            sheet.Cells(lRow, 2).SetValue(At(child.arrLAI, j).sCapA);
            lRow += 1;
        }
    });
}

}  // namespace sheetforge
