// A worksheet: the ranges, names, hyperlinks and page setup the writer works
// through, each passing its operations on to the sheet's model.
#pragma once

#include <memory>
#include <string>

#include "Hyperlinks.hpp"
#include "Names.hpp"
#include "PageSetup.hpp"
#include "Range.hpp"
#include "SheetLimits.hpp"

namespace sheetforge::xl {

// The data behind a worksheet (cells, formats per scope with their sequence
// stamps, merges, names, links, page setup). The serialisers read it; the
// writer never does.
struct SheetModel;

class Worksheet {
public:
    // A worksheet with a model of its own.
    explicit Worksheet(std::string name);
    // The worksheet of a model that a workbook holds; the model outlives it.
    explicit Worksheet(SheetModel& model);
    ~Worksheet();
    Worksheet(const Worksheet&) = delete;
    Worksheet& operator=(const Worksheet&) = delete;

    Range Cells();  // all cells
    // One cell; inline: the writer asks for one per value and per format.
    Range Cells(long row, long col) {
        if (row < 1 || row > kMaxRows || col < 1 || col > kMaxColumns) RaiseOutside(row, col);
        return Range(*this, {Area::Kind::Cells, row, col, row, col});  // a cell inside the sheet is canonical
    }
    Range Columns();                                       // all columns
    Range Rows(long row);                                  // one whole row
    Range RangeOf(const Range& first, const Range& last);  // the block they span
    xl::Names Names() { return xl::Names(*this); }
    xl::Hyperlinks Hyperlinks() { return xl::Hyperlinks(*this); }
    xl::PageSetup PageSetup() { return xl::PageSetup(*this); }

    const std::string& Name() const;
    SheetModel& Model() { return *m_model; }
    const SheetModel& Model() const { return *m_model; }

private:
    [[noreturn]] static void RaiseOutside(long row, long col);

    std::unique_ptr<SheetModel> m_ownModel;  // empty for a workbook's sheet
    SheetModel* m_model;
};

}  // namespace sheetforge::xl
