// What the configuration names in the export, and the warnings of a
// configuration that most likely names the export otherwise: a caption
// field no object of its kind carries, a top object whose children all have
// names the configuration does not know. The check reports the same names.
//
//     WarnOfLikelyMisnaming(doc, nullptr, records, setup);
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

// One warning entry for each sign of a configuration that names the export
// otherwise. Without a survey of the export, the export is surveyed only
// where a caption field is in doubt.
void WarnOfLikelyMisnaming(const XmlDocument& doc, const ExportSurvey* survey, const RecordTables& records,
                           const RunSetup& setup);

}  // namespace sheetforge
