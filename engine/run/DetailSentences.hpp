// The sentences a run's entries are composed of: a catalogue text with the
// detail that says precisely what failed, what stands at a path that is no
// file, why a setup-string value is likely wrong, the names found.
//
//     LogPlain(Detailed(messages.setupStringError, "SPACE_TYPE is empty; expected ..."));
#pragma once

#include "RunSetup.hpp"

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace sheetforge {

// Only a regular file counts as existing: a directory of that name does not.
bool IsExistingFile(std::string_view pathText);

// Logs message in the plain form (message and date-time).
void LogPlain(std::string_view message);
// Logs "Warning: " and text in the plain form.
void LogWarning(std::string_view text);

// A catalogue text and the detail sentence that says precisely what failed.
std::string Detailed(std::string_view catalogueText, std::string_view detail);

std::string Quoted(std::string_view text);

bool SameIgnoringCase(std::string_view a, std::string_view b);

// What stands at a path that is no regular file, said so that the user can
// act on it: the missing folder, or what the path names instead of a file.
struct PathProblem {
    bool missing = false;  // nothing at the path
    std::string detail;
};
PathProblem ExaminePath(std::string_view pathText, std::string_view expected);

// The names a configuration gives the object types, quoted, for an entry.
std::string ObjectNamesText(const CustomNames& names);

// Why value is not one of allowed: a ";" in it, or a difference in letter
// case only. "" when neither.
std::string Likely(std::string_view value, std::initializer_list<std::string_view> allowed);

// The names found, joined, at most a few of them; "none" for none.
std::string NamesText(const std::vector<std::string>& names);

}  // namespace sheetforge
