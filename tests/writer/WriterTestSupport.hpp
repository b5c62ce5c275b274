// Shared set-up of the writer tests: the run's setup and record tables as
// values, the sheet's labels read from a small configuration, the writer run
// into a temporary folder, and a compact view of the written sheet.
#pragma once

#include "SheetModel.hpp"
#include "TempFolder.hpp"
#include "SheetWriter.hpp"
#include "KeptText.hpp"
#include "Records.hpp"
#include "RunState.hpp"
#include "sheetforge.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sheetforge::test {

// Record builders: caption fields given as identifier, revision, description.
ObjectCaption Cap(std::string id, std::string rev = "", std::string desc = "", std::vector<std::string> attrs = {});
DocumentCaption DocCap(std::string id, std::string rev = "", std::string desc = "", std::vector<std::string> attrs = {},
                       std::vector<FileRecord> files = {});
ItemRecord Item(long level, ObjectCaption cap, std::vector<long> children = {});
DocumentRecord Doc(long level, DocumentCaption cap, std::vector<long> children = {});
FolderRecord Folder(long level, ObjectCaption cap, std::vector<long> children = {});
// A label table with one row per label (column 0 the label).
StringTable Labels(std::initializer_list<std::string_view> labels);

// One expected sheet row: the texts of A to F joined with "|", and the font
// style of each of the six cells: 'B' bold, 'I' bold italic, '.' neither.
struct ExpectedRow {
    ExpectedRow(std::string text, std::string style = "") : text(std::move(text)), style(std::move(style)) {}
    std::string text;
    std::string style;  // "" = not checked
};

class WriterTest : public ::testing::Test {
public:
    void SetUp() override;
    void TearDown() override;

    // Loads a configuration fixture (by file name): Build reads the labels from it.
    void LoadConfig(std::string_view fileName);
    // The sheet's labels from the configuration, for the setup as the test
    // left it, as the run controller reads them (Build does it first).
    void ReadLabels();
    // The run's kind and space type, with the matching object type.
    void SetRun(ObjectKind objectKind, SpaceType spaceType);

    // The labels for the setup, Open and WriteSheet; the written sheet. Fails
    // the test when either reports False.
    const xl::SheetModel& Build();
    // SaveAndClose; the path of the saved workbook.
    std::filesystem::path Finish();

    // Number of log entries whose source is this writer procedure.
    int LogCount(std::string_view procedure) const;
    // Every log entry of the run.
    std::vector<std::string> LogLines() const;

    // Expects every detail block's height, as the writer counts it before
    // writing the block, to be the rows the block took: from its anchor row
    // to the next block's (the last block's to the end of the print area).
    void ExpectBlockHeightsAsWritten() const;

    // Expects the rows from firstRow on to read as given.
    void ExpectRows(long firstRow, const std::vector<ExpectedRow>& rows) const;

    std::string RowText(long row, long lastCol = 6) const;
    std::string RowStyle(long row) const;
    std::string Text(long row, long col) const;
    xl::CellFormat Format(long row, long col) const;
    // Top and bottom borders over A to F.
    bool Bordered(long row) const;
    // Merged blocks in A1 form ("A4:F4"), in creation order.
    std::vector<std::string> Merges() const;
    bool IsMerged(std::string_view a1) const;
    // The first row of the detail blocks when the main panel lists n rows.
    static long FirstBlockRow(long listed) { return listed + 8; }

    const xl::SheetModel& Sheet() const { return *m_sheet; }

    RunSetup m_setup;
    RecordTables m_records;
    std::unique_ptr<clsXMLIniData> m_configuration;
    testsupport::TempFolder m_tmp;
    std::filesystem::path m_dir;  // the folder's path
    std::filesystem::path m_workbook;
    std::unique_ptr<SheetWriter> m_writer;
    const xl::SheetModel* m_sheet = nullptr;
};

}  // namespace sheetforge::test
