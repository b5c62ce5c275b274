// The floor an export is measured against: the least work any program must do
// to turn the same input into the same sheet with the same libraries. It
// loads the export file with pugixml, then writes the finished sheet's cells,
// formats, column widths, row heights, merges, names, links and page setup
// straight through libxlsxwriter in constant-memory mode, every format
// created once.
//
//     FloorExport floor(*run.Sheet());   // copies the sheet, not timed
//     run.Release();
//     FloorTimes t = floor.Run("/tmp/in/export.xml", "/tmp/in/floor.xlsx");
#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "SheetModel.hpp"

namespace sheetforge::bench {

struct FloorTimes {
    double loading = 0;     // pugixml load of the export file
    double writing = 0;     // libxlsxwriter, constant memory
    long namesRefused = 0;  // names libxlsxwriter would not define (longer than it allows)
    bool written = false;

    double Total() const { return loading + writing; }
};

class FloorExport {
public:
    explicit FloorExport(const xl::SheetModel& sheet);

    FloorTimes Run(const std::string& exportPath, const std::string& workbookPath) const;

private:
    struct Format {
        xl::CellFormat look;
        std::string numberFormat;  // look.numberFormat points here
    };
    struct Cell {
        long col = 0;
        xl::CellValue::Kind kind = xl::CellValue::Kind::Empty;
        std::size_t textOffset = 0, textLength = 0;
        long number = 0;
        std::size_t format = 0;
    };
    struct Row {
        long row = 0;
        double height = xl::kDefaultRowHeight;
        bool heightSet = false;
        std::optional<std::size_t> format;
        std::size_t firstCell = 0, endCell = 0;
    };
    struct ColumnRun {
        long first = 0, last = 0;
        double width = xl::kDefaultColumnWidth;
        std::optional<std::size_t> format;
    };
    struct Link {
        long row = 0, col = 0;
        std::string url;
    };
    struct Name {
        std::string name, formula;
    };

    std::size_t FormatId(const xl::CellFormat& look);
    void CopyColumns(const xl::SheetModel& sheet);
    void CopyRows(const xl::SheetModel& sheet);
    void CopyLinksAndNames(const xl::SheetModel& sheet);

    std::vector<Format> m_formats;
    std::unordered_map<xl::CellFormat, std::size_t, xl::CellFormatHash> m_formatIds;  // while copying
    std::vector<ColumnRun> m_columns;
    std::vector<Row> m_rows;
    std::vector<Cell> m_cells;
    std::string m_texts;             // every cell text, NUL-terminated
    std::vector<xl::Area> m_merges;  // by first row
    std::vector<Link> m_links;       // by row
    std::vector<Name> m_names;
    xl::PageSettings m_page;
};

}  // namespace sheetforge::bench
