// Reads what the configuration says of the export's fields into the run's
// setup: the caption and main-panel field names, the attribute label tables
// of the run's object kind and the additional main-panel fields. The kind
// is decided before (SetupStringReader).
//
//     LabelTableReader reader(configuration);
//     if (!reader.Read(setup)) LogPlain(Detailed(text, reader.RejectionDetail()));
#pragma once

#include "RunSetup.hpp"

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace sheetforge {

class clsXMLIniData;

class LabelTableReader {
public:
    explicit LabelTableReader(clsXMLIniData& configuration) : m_configuration(configuration) {}

    // Reads the caption and main-panel field names and the label tables of
    // setup's object kind into setup. True when every node and label list is
    // there.
    bool Read(RunSetup& setup);

    // Fills additionalFields from MAIN_ADD_LBL/<kindWord>; without entries
    // the table keeps its value.
    void ReadAdditionalFields(std::string_view kindWord, StringTable& additionalFields);

    // Fills table from the attribute list of the family ("ITEM", "DOC",
    // "DATASET", "FOLDER", "MNF", "VENDORS"). False, leaving the table as it
    // was, when the list has no entry.
    bool ReadLabelTable(StringTable& table, std::string_view family);

    // Why the last Read or ReadLabelTable returned False, as the detail
    // sentence of its entry.
    const std::string& RejectionDetail() const { return m_rejection; }

private:
    bool ReadTables(RunSetup& setup);
    // Reads the FIELD of each ORDER at path into its string, or names the
    // missing section.
    bool ReadFieldsAt(std::string_view path, std::initializer_list<std::pair<long, std::string*>> fields);
    bool Reject(std::string detail);
    std::string SectionProblem(std::string_view path);

    clsXMLIniData& m_configuration;
    std::string m_rejection;
};

}  // namespace sheetforge
