#include "RowFitter.hpp"

#include <algorithm>

#include "SheetModel.hpp"
#include "Utf8.hpp"

namespace sheetforge::xl {
namespace {

// A column width counts the default font's digit width; running text is
// narrower on average, so a line of a wrapped cell holds about a tenth more
// characters than the width (measured on the rendered example in the
// default font, 11 points). Rounding down keeps a borderline line on its own
// row rather than cut off.
constexpr double kCharactersPerWidthUnit = 1.1;

// Lines a text takes when wrapped at charsPerLine characters: words move to
// the next line whole unless they are longer than a line; "\n" breaks a line.
long CountWrappedLines(std::string_view text, long charsPerLine) {
    // Most texts are short: no more characters than bytes, so they fit.
    if (text.size() <= static_cast<std::size_t>(charsPerLine) && text.find('\n') == std::string_view::npos) return 1;
    long lines = 1;
    long lineLength = 0;  // characters on the current line
    long wordLength = 0;  // characters of the word being read
    auto placeWord = [&] {
        if (wordLength == 0) return;
        const long needed = lineLength == 0 ? wordLength : lineLength + 1 + wordLength;
        if (needed <= charsPerLine) {
            lineLength = needed;
        } else {
            if (lineLength > 0) ++lines;
            lines += (wordLength - 1) / charsPerLine;
            lineLength = (wordLength - 1) % charsPerLine + 1;
        }
        wordLength = 0;
    };
    for (char c : text) {
        if (utf8::IsContinuation(c)) continue;  // inside a code point
        if (c == '\n') {
            placeWord();
            ++lines;
            lineLength = 0;
        } else if (c == ' ') {
            placeWord();
        } else if (c != '\r') {
            ++wordLength;
        }
    }
    placeWord();
    return lines;
}

double WidthOf(const SheetModel& model, long col) { return model.ColumnWidth(col).value_or(kDefaultColumnWidth); }

long CharactersPerLine(double width, double fontSize) {
    return std::max(1L, static_cast<long>(width * kCharactersPerWidthUnit * kDefaultFontSize / fontSize));
}

bool ShowsText(const CellValue& value) {
    // A formula link shows its cached text.
    return value.kind == CellValue::Kind::Text || value.kind == CellValue::Kind::Formula;
}

// The height one cell needs (0 for none); width(col) gives a column's width.
template <class Width>
double CellHeight(const SheetModel& model, long row, long col, const CellValue& value, const CellFormat& format,
                  Width width) {
    if (value.kind == CellValue::Kind::Empty) return 0;
    double cellWidth = width(col);
    if (const MergedBlock* merge = model.MergeAt(row, col)) {
        if (merge->row1 != merge->row2 || merge->col1 != col) return 0;
        cellWidth = 0;
        for (long c = merge->col1; c <= merge->col2; ++c) cellWidth += width(c);
    }
    long lines = 1;
    if (format.wrapText && ShowsText(value)) {
        lines = CountWrappedLines(value.text, CharactersPerLine(cellWidth, format.fontSize));
    }
    return static_cast<double>(lines) * RowFitter::LineHeightFor(format.fontSize);
}

// A text that fits its own column fits a merged block it starts too (the
// block is wider), and a merged cell that does not count asks for nothing.
bool OnOneLine(double width, const CellValue& value, const CellFormat& format) {
    if (!format.wrapText || !ShowsText(value)) return true;
    return value.text.size() <= static_cast<std::size_t>(CharactersPerLine(width, format.fontSize)) &&
           value.text.find('\n') == std::string_view::npos;
}

// Most cells take one line no taller than the row already is: they are
// settled without looking for their merged block.
template <class Width>
double HeightWith(double height, const SheetModel& model, long row, long col, const CellValue& value,
                  const CellFormat& format, Width width) {
    if (value.kind == CellValue::Kind::Empty) return height;
    if (RowFitter::LineHeightFor(format.fontSize) <= height && OnOneLine(width(col), value, format)) return height;
    return std::max(height, CellHeight(model, row, col, value, format, width));
}

}  // namespace

double FittedRowHeight(const SheetModel& model, long row) {
    double height = kDefaultRowHeight;
    const auto width = [&model](long col) { return WidthOf(model, col); };
    model.ForEachCell(row, [&](long col, const CellValue& value, const CellFormat& format) {
        height = HeightWith(height, model, row, col, value, format, width);
    });
    return height;
}

RowFitter::RowFitter(const SheetModel& model) : m_model(model), m_beyond(ColumnOf(model.LastColumn() + 1)) {
    m_columns.reserve(static_cast<std::size_t>(model.LastColumn()));
    for (long col = 1; col <= model.LastColumn(); ++col) m_columns.push_back(ColumnOf(col));
}

RowFitter::Column RowFitter::ColumnOf(long col) const {
    const double width = xl::WidthOf(m_model, col);
    return {width, static_cast<std::size_t>(CharactersPerLine(width, kDefaultFontSize))};
}

double RowFitter::WidthOf(long col) const {
    return col <= static_cast<long>(m_columns.size()) ? m_columns[static_cast<std::size_t>(col - 1)].width
                                                      : m_beyond.width;
}

double RowFitter::TallerWith(double height, long row, long col, const CellValue& value,
                             const CellFormat& format) const {
    return xl::HeightWith(height, m_model, row, col, value, format, [this](long c) { return WidthOf(c); });
}

}  // namespace sheetforge::xl
