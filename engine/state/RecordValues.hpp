// The record tables' own copy of their values. The reader fills the records
// with views into the parsed document; when it ends it copies every value
// they refer to into one buffer the tables hold, sized once, so that the
// document can go and the tables keep only the bytes of their values (not
// the document's markup, and no allocation per value).
#pragma once

#include "Records.hpp"

namespace sheetforge {

// Re-points every view of tables into one buffer of its own (shared by the
// tables' copies); the views' earlier text may then be freed.
void KeepValuesInTables(RecordTables& tables);

}  // namespace sheetforge
