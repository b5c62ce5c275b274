// What the configuration names in the export, and the warnings of a
// configuration that most likely names the export otherwise: a caption
// field no object of its kind carries, a top object whose children all have
// names the configuration does not know. The check reports the same names.
//
//     std::optional<ExportSurvey> survey;
//     if (SomeCaptionFieldUncarried(doc, setup)) survey.emplace(doc);
//     ... records read ...
//     WarnOfLikelyMisnaming(doc, survey ? &*survey : nullptr, records, setup);
#pragma once

#include "Records.hpp"
#include "RunSetup.hpp"

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace sheetforge {

class ExportSurvey;
class XmlDocument;

// A caption field of one of the three kinds, with the element that should
// carry it and where the configuration names it.
struct CaptionField {
    std::string element;
    std::string_view section;
    std::string_view role;
    long order;
    std::string attribute;
};
std::vector<CaptionField> CaptionFields(const RunSetup& setup);

// Every element name the configuration gives the export (CUSTOM_OBJECTS).
std::set<std::string, std::less<>> ConfiguredElementNames(const CustomNames& names);

// Whether some caption field is on none of the elements of its kind while
// such elements occur: only then is the whole export surveyed for the
// warnings. Mostly the first object of each kind carries its fields.
bool SomeCaptionFieldUncarried(const XmlDocument& doc, const RunSetup& setup);

// One warning entry for each sign of a configuration that names the export
// otherwise. survey is the export's survey, taken before reading freed its
// nodes, or nothing when no caption field is in doubt; doc needs only its
// top object.
void WarnOfLikelyMisnaming(const XmlDocument& doc, const ExportSurvey* survey, const RecordTables& records,
                           const RunSetup& setup);

}  // namespace sheetforge
