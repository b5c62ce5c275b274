// The height a row shows when its height was never set: tall enough for
// every line of its texts (wrapped at the column width, by font size).
#pragma once

#include <vector>

#include "SheetModel.hpp"

namespace sheetforge::xl {

// Never below kDefaultRowHeight. A merged block counts only through its
// top-left cell and only when it lies on one row, with the width of all its
// columns.
double FittedRowHeight(const SheetModel& model, long row);

// The rows of one sheet fitted by a reader walking their cells anyway, so
// that no row is walked twice; the columns' widths are read once. The model
// must not change while the fitter is in use.
//
//     RowFitter fitter(model);
//     double height = kDefaultRowHeight;
//     for each stored cell of the row: height = fitter.HeightWith(height, row, col, value, format);
class RowFitter {
public:
    explicit RowFitter(const SheetModel& model);

    // The row's fitted height so far (start with kDefaultRowHeight) raised
    // to what one more of its stored cells asks for. Inline: most cells
    // take one line no taller than the row already is.
    double HeightWith(double height, long row, long col, const CellValue& value, const CellFormat& format) const {
        if (value.kind == CellValue::Kind::Empty) return height;
        if (LineHeightFor(format.fontSize) <= height && OnOneLine(col, value, format)) return height;
        return TallerWith(height, row, col, value, format);
    }

    static double LineHeightFor(double fontSize) { return kDefaultRowHeight * fontSize / kDefaultFontSize; }

private:
    // Whether the cell's text takes one line; in doubt (another font size)
    // false, and TallerWith decides.
    bool OnOneLine(long col, const CellValue& value, const CellFormat& format) const {
        if (!format.wrapText) return true;
        if (value.kind != CellValue::Kind::Text && value.kind != CellValue::Kind::Formula) return true;
        return format.fontSize == kDefaultFontSize && value.text.size() <= DefaultFontLine(col) &&
               value.text.find('\n') == std::string_view::npos;
    }
    std::size_t DefaultFontLine(long col) const {
        return col <= static_cast<long>(m_columns.size()) ? m_columns[static_cast<std::size_t>(col - 1)].defaultFontLine
                                                          : m_beyond.defaultFontLine;
    }
    double TallerWith(double height, long row, long col, const CellValue& value, const CellFormat& format) const;
    double WidthOf(long col) const;

    struct Column {
        double width = 0;
        std::size_t defaultFontLine = 0;  // characters a line holds in the default font
    };
    Column ColumnOf(long col) const;

    const SheetModel& m_model;
    std::vector<Column> m_columns;  // by column - 1, up to the sheet's last column
    Column m_beyond;                // every column after it
};

}  // namespace sheetforge::xl
