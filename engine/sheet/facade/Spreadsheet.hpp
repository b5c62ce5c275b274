// The spreadsheet application the workbook writer drives: an in-memory model
// of application, workbook, worksheet and ranges with exactly the operations
// the writer uses, under the object model's names. Rows and columns are
// 1-based. Any operation outside the sheet's bounds (1,048,576 rows x 16,384
// columns), or otherwise refused, raises runtime error 1004.
//
// Formats follow the application's rule: a property set on the whole sheet,
// a column, a row, a range or a cell applies to every cell it covers and
// overrides what was set on them before (later wins).
//
// This header is the contract the writer codes against; the model's classes
// may each live in their own file pair behind it.
#pragma once

#include "SheetLimits.hpp"

#include <memory>
#include <string>
#include <string_view>

namespace sheetforge::xl {

// Constants of the object model.
enum : long {
    xlLeft = -4131,
    xlBottom = -4107,
    xlTop = -4160,
    xlEdgeTop = 8,
    xlEdgeBottom = 9,
    xlContinuous = 1,
    xlLandscape = 2,
    xlNoChange = 1,
    // Further values the model accepts beside the ones the writer uses.
    xlGeneral = 1,
    xlCenter = -4108,
    xlRight = -4152,
    xlJustify = -4130,
    xlDistributed = -4117,
    xlEdgeLeft = 7,
    xlEdgeRight = 10,
    xlLineStyleNone = -4142,
    xlDash = -4115,
    xlDot = -4118,
    xlDouble = -4119,
    xlColorIndexAutomatic = -4105,
    xlColorIndexNone = -4142,
    xlPortrait = 1,
};


class Worksheet;

// What a Range covers: one block of cells, whole rows, whole columns, or the
// whole sheet.
struct Area {
    enum class Kind { Cells, Rows, Columns, Sheet };
    Kind kind = Kind::Cells;
    long row1 = 1, col1 = 1, row2 = 1, col2 = 1;  // meaningful parts only
};

class Font {
public:
    Font(Worksheet& sheet, Area area) : m_sheet(&sheet), m_area(area) {}
    // "Regular", "Bold", "Italic", "Bold Italic".
    void SetFontStyle(std::string_view style);
    void SetColorIndex(long index);  // palette index 1..56
    void SetSize(double points);

private:
    Worksheet* m_sheet;
    Area m_area;
};

class Interior {
public:
    Interior(Worksheet& sheet, Area area) : m_sheet(&sheet), m_area(area) {}
    void SetColorIndex(long index);

private:
    Worksheet* m_sheet;
    Area m_area;
};

class Border {
public:
    Border(Worksheet& sheet, Area area, long edge) : m_sheet(&sheet), m_area(area), m_lEdge(edge) {}
    // xlContinuous; the edge of the whole range (xlEdgeTop, xlEdgeBottom).
    void SetLineStyle(long style);

private:
    Worksheet* m_sheet;
    Area m_area;
    long m_lEdge;
};

class Range {
public:
    Range(Worksheet& sheet, Area area) : m_sheet(&sheet), m_area(area) {}

    // The default member: a text or a whole number in every covered cell.
    void SetValue(std::string_view text);
    void SetValue(long number);

    void SetColumnWidth(double characters);
    void SetRowHeight(double points);
    void SetHorizontalAlignment(long alignment);
    void SetVerticalAlignment(long alignment);
    void SetWrapText(bool wrap);
    void SetMergeCells(bool merge);
    void SetNumberFormat(std::string_view format);

    xl::Font Font() const { return xl::Font(*m_sheet, m_area); }
    xl::Interior Interior() const { return xl::Interior(*m_sheet, m_area); }
    Border Borders(long edge) const { return Border(*m_sheet, m_area, edge); }

    // Absolute A1-style address: $A$1:$D$3, $1:$3 for rows, $A:$F for columns.
    std::string Address() const;

    const Area& GetArea() const { return m_area; }
    Worksheet& Sheet() const { return *m_sheet; }

private:
    Worksheet* m_sheet;
    Area m_area;
};

class PageSetup {
public:
    explicit PageSetup(Worksheet& sheet) : m_sheet(&sheet) {}
    void SetOrientation(long orientation);
    void SetPrintTitleRows(std::string_view address);
    void SetPrintArea(std::string_view address);
    void SetCenterFooter(std::string_view text);
    // Zoom False with FitToPagesWide and FitToPagesTall: the print is scaled
    // to that many pages across and down; 0 lets that direction follow from
    // the other (FitToPagesTall False).
    //   setup.SetFitToPages(1, 0);  // one page wide, as many pages tall as needed
    void SetFitToPages(long wide, long tall);

private:
    Worksheet* m_sheet;
};

class Names {
public:
    explicit Names(Worksheet& sheet) : m_sheet(&sheet) {}
    // A sheet-local defined name; raises 1004 for a name that is not a valid
    // defined name (or already defined).
    void Add(std::string_view name, const Range& refersTo);

private:
    Worksheet* m_sheet;
};

class Hyperlinks {
public:
    explicit Hyperlinks(Worksheet& sheet) : m_sheet(&sheet) {}
    // A link to a defined name of the workbook (address "") or to a file
    // (address a path, with textToDisplay written into the anchor cell). The
    // anchor takes the hyperlink look and keeps its value and other formats.
    void Add(const Range& anchor, std::string_view address, std::string_view subAddress,
             std::string_view textToDisplay = {});

private:
    Worksheet* m_sheet;
};

// The model's data behind a worksheet and a workbook (cells, formats per
// scope with their sequence stamps, merges, names, links, page setup). The
// serialisers read it; the writer never does.
struct SheetModel;
struct BookModel;

class Worksheet {
public:
    explicit Worksheet(std::string name);
    ~Worksheet();
    Worksheet(const Worksheet&) = delete;
    Worksheet& operator=(const Worksheet&) = delete;

    Range Cells();                      // all cells
    Range Cells(long row, long col);    // one cell
    Range Columns();                    // all columns
    Range Rows(long row);               // one whole row
    Range RangeOf(const Range& first, const Range& last);  // the block they span
    xl::Names Names() { return xl::Names(*this); }
    xl::Hyperlinks Hyperlinks() { return xl::Hyperlinks(*this); }
    xl::PageSetup PageSetup() { return xl::PageSetup(*this); }

    const std::string& Name() const;
    SheetModel& Model() { return *m_model; }
    const SheetModel& Model() const { return *m_model; }

private:
    std::unique_ptr<SheetModel> m_model;
};

}  // namespace sheetforge::xl
