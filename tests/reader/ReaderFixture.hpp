// Shared set-up of the reader tests: the setup a configuration would give
// (custom names, field names, messages, label tables) as a value, a log in a
// temporary folder, and helpers to read an export and the log.
#pragma once

#include "TempFolder.hpp"
#include "ExportReader.hpp"
#include "RunState.hpp"
#include "Records.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace sheetforge::test {

// Rows of a two- or three-column table.
StringTable MakeTable(std::initializer_list<std::vector<std::string>> rows);

class ReaderTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Path of a fixture file beside the tests.
    static std::string Fixture(std::string_view name);
    // Writes xml into the temporary folder and returns its path.
    std::string WriteExport(std::string_view name, std::string_view xml) const;

    // Loads the file and reads its records (into m_records) for the kind
    // and space type; returns what LoadDocument returned.
    bool Read(const std::string& path, ObjectKind kind, SpaceType space);
    bool ReadText(std::string_view xml, ObjectKind kind, SpaceType space) {
        return Read(WriteExport("export.xml", xml), kind, space);
    }

    // Between the cases of one test: no log, empty tables, no top object.
    void ResetRun();
    // The entries the last Read returned for the setup's kind.
    long EntryCount() const { return m_records.EntryCount(m_setup.objectKind); }

    // The log's lines, with every date-time replaced by "<T>".
    std::vector<std::string> LogLines() const;

    RunSetup m_setup;
    ExportReader m_reader{m_setup};
    RecordTables m_records;  // what the last Read returned
    std::unique_ptr<XmlDocument> m_doc;
    testsupport::TempFolder m_tmp;
    std::filesystem::path m_dir;  // the folder's path
};

}  // namespace sheetforge::test
