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

double LineHeightFor(double fontSize) { return kDefaultRowHeight * fontSize / kDefaultFontSize; }

long CharactersPerLine(double width, double fontSize) {
    return std::max(1L, static_cast<long>(width * kCharactersPerWidthUnit * kDefaultFontSize / fontSize));
}

// The height one cell needs (0 for none).
double CellHeight(const SheetModel& model, long row, long col, const CellValue& value, const CellFormat& format) {
    if (value.kind == CellValue::Kind::Empty) return 0;
    double width = WidthOf(model, col);
    if (const MergedBlock* merge = model.MergeAt(row, col)) {
        if (merge->row1 != merge->row2 || merge->col1 != col) return 0;
        width = 0;
        for (long c = merge->col1; c <= merge->col2; ++c) width += WidthOf(model, c);
    }
    long lines = 1;
    // A formula link shows its cached text.
    if (format.wrapText && (value.kind == CellValue::Kind::Text || value.kind == CellValue::Kind::Formula)) {
        lines = CountWrappedLines(value.text, CharactersPerLine(width, format.fontSize));
    }
    return static_cast<double>(lines) * LineHeightFor(format.fontSize);
}

// A text that fits its own column fits a merged block it starts too (the
// block is wider), and a merged cell that does not count asks for nothing.
bool OnOneLine(const SheetModel& model, long col, const CellValue& value, const CellFormat& format) {
    const bool showsText = value.kind == CellValue::Kind::Text || value.kind == CellValue::Kind::Formula;
    if (!format.wrapText || !showsText) return true;
    return value.text.size() <= static_cast<std::size_t>(CharactersPerLine(WidthOf(model, col), format.fontSize)) &&
           value.text.find('\n') == std::string_view::npos;
}

}  // namespace

// Most cells take one line no taller than the row already is: they are
// settled without looking for their merged block.
double FittedHeightWith(double height, const SheetModel& model, long row, long col, const CellValue& value,
                        const CellFormat& format) {
    if (value.kind == CellValue::Kind::Empty) return height;
    if (LineHeightFor(format.fontSize) <= height && OnOneLine(model, col, value, format)) return height;
    return std::max(height, CellHeight(model, row, col, value, format));
}

double FittedRowHeight(const SheetModel& model, long row) {
    double height = kDefaultRowHeight;
    model.ForEachCell(row, [&](long col, const CellValue& value, const CellFormat& format) {
        height = FittedHeightWith(height, model, row, col, value, format);
    });
    return height;
}

}  // namespace sheetforge::xl
