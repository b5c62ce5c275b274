// The rows of a worksheet part are written through a pointer into room made
// for each row's worst case: the largest rows the format allows fit it (in
// debug and sanitizer builds AppendRows asserts the same on every row).
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "XlsxSheetXml.hpp"

namespace sheetforge::xl {
namespace {

constexpr StyleId kLargestStyle = std::numeric_limits<StyleId>::max();

PlannedCell TextCell(const std::string& text) {
    return {text.data(), static_cast<std::int64_t>(text.size()), kLargestStyle, kMaxColumns, CellValue::Kind::Text, {}};
}

TEST(XlsxSheetXml, TheLargestRowsFitTheRoomMadeForThem) {
    // Every byte a control character (seven bytes escaped), or a text that
    // needs xml:space, or not UTF-8 at all.
    const std::string controls(kMaxCellCharacters, '\x01');
    const std::string spaced = " " + std::string(200, '&') + " ";
    const std::string broken(300, '\x80');
    const std::string noncharacters = "\xEF\xBF\xBE\xEF\xBF\xBF";
    struct Case {
        const char* name;
        PlannedRow row;
        std::vector<PlannedCell> cells;
    };
    // The longest decimal a height is written as (16 significant digits).
    const PlannedRow largest{kMaxRows, true, kLargestStyle, -1.234567890123457e-300, true, 0, 0};
    const PlannedRow hidden{kMaxRows, true, kLargestStyle, 0, true, 0, 0};
    const Case cases[] = {
        {"a row without cells", largest, {}},
        {"a hidden row", hidden, {}},
        {"the smallest number", largest,
         {{nullptr, std::numeric_limits<std::int64_t>::min(), kLargestStyle, kMaxColumns, CellValue::Kind::Number, {}}}},
        {"a cell with a look only", largest, {{nullptr, 0, kLargestStyle, kMaxColumns, CellValue::Kind::Empty, {}}}},
        {"control characters", largest, {TextCell(controls)}},
        {"a formula link with its cached text", largest,
         {{controls.data(), static_cast<std::int64_t>(controls.size()), kLargestStyle, kMaxColumns,
           CellValue::Kind::Formula, controls}}},
        {"texts of every kind", largest,
         {TextCell(spaced), TextCell(broken), TextCell(noncharacters), TextCell(""), TextCell(controls)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RowBatch batch;
        batch.cells = c.cells;
        batch.rows.push_back(c.row);
        batch.rows.back().cellEnd = static_cast<std::uint32_t>(c.cells.size());
        std::string out = "<sheetData>";
        AppendRows(out, batch);
        const std::string row = out.substr(std::string("<sheetData>").size());
        EXPECT_TRUE(row.starts_with("<row r=\"1048576\" s=\"4294967295\" customFormat=\"1\" ht=\"")) << row.substr(0, 80);
        EXPECT_LE(row.size(), RowRoom(batch.rows.back(), batch));
    }
}

}  // namespace
}  // namespace sheetforge::xl
