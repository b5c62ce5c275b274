// Reads the setup string a host passes with a run into the run's setup: the
// caption rows (labels from EXL_CAPTION_LBL, values from the setup string),
// the object type and kind, the space type. Only the configured object
// names decide the kind, so the setup's names are read first.
//
//     SetupStringReader reader(configuration);
//     if (!reader.Read(setupString, setup)) LogPlain(Detailed(text, reader.RejectionDetail()));
#pragma once

#include "RunSetup.hpp"

#include <string>
#include <string_view>

namespace sheetforge {

class clsXMLIniData;

class SetupStringReader {
public:
    explicit SetupStringReader(clsXMLIniData& configuration) : m_configuration(configuration) {}

    // Fills setup's caption rows, object type, kind and space type, each as
    // soon as it is decided (a rejected string leaves what was decided
    // before the rejection). True when kind and space type are recognised.
    bool Read(std::string_view setupString, RunSetup& setup);

    // Why the last Read returned False, as the detail sentence of its entry.
    const std::string& RejectionDetail() const { return m_rejection; }

private:
    bool Decide(std::string_view setupString, RunSetup& setup);
    bool Reject(std::string detail);

    clsXMLIniData& m_configuration;
    std::string m_rejection;
};

}  // namespace sheetforge
