/*
 * Builds the pieces of text that log entries are put together from, and passes finished entries to
 * LogError in the plain form. The functions keep no state and hand back new strings. Some results
 * are whole sentences, while others begin with a space so that a caller can append them directly;
 * that leading space is part of what callers rely on.
 */
#include "DetailSentences.hpp"

#include "RunLog.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace sheetforge {

namespace fs = std::filesystem;

bool IsExistingFile(std::string_view pathText) {
    // The error_code overload makes a failed lookup count as false instead of throwing.
    std::error_code ec;
    return fs::is_regular_file(fs::path(pathText), ec);
}

void LogPlain(std::string_view message) { LogError(message, "", false); }

void LogWarning(std::string_view text) { LogPlain("Warning: " + std::string(text)); }

std::string Detailed(std::string_view catalogueText, std::string_view detail) {
    std::string text(catalogueText);
    if (!detail.empty()) text.append(" ").append(detail);
    return text;
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The casts are needed because tolower is undefined for negative char values, which
               // bytes above 127 can be.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

PathProblem ExaminePath(std::string_view pathText, std::string_view expected) {
    std::error_code ec;
    const fs::path path{std::string(pathText)};
    // status follows symbolic links, so a link is described by what it points to, and a dangling
    // one counts as not found.
    const fs::file_status status = fs::status(path, ec);
    std::string what;
    switch (status.type()) {
    case fs::file_type::not_found: {
        fs::path folder = path.parent_path();
        // A bare file name such as "a.xml" has an empty parent path; the current folder is meant.
        if (folder.empty()) folder = ".";
        std::error_code folderError;
        if (!fs::is_directory(folder, folderError)) return {true, "The folder " + folder.string() + " does not exist."};
        return {true, "The folder " + folder.string() + " holds no file of that name."};
    }
    case fs::file_type::directory: what = "a folder"; break;
    case fs::file_type::fifo: what = "a FIFO (named pipe)"; break;
    case fs::file_type::block:
    case fs::file_type::character: what = "a device"; break;
    case fs::file_type::socket: what = "a socket"; break;
    default: return {true, "It cannot be examined: " + (ec ? ec.message() : std::string("unknown file type")) + "."};
    }
    // Begins with a space and a verb because the caller puts the path in front: "x.xml is a
    // folder, not a file; expected ...".
    return {false, " is " + what + ", not a file; expected " + std::string(expected) + "."};
}

std::string ObjectNamesText(const CustomNames& names) {
    std::vector<std::string> given;
    for (const std::string* name : {&names.item, &names.document, &names.folder})
        if (!name->empty()) given.push_back(Quoted(*name));
    std::string text;
    for (std::size_t i = 0; i < given.size(); ++i) {
        // Three names read "A", "B" or "C", two read "A" or "B", and empty names were dropped
        // before.
        if (i > 0) text += i + 1 == given.size() ? " or " : ", ";
        text += given[i];
    }
    return text;
}

std::string Likely(std::string_view value, std::initializer_list<std::string_view> allowed) {
    // The first matching reason wins. STRUCTURE and COLLECTION hint at swapped fields only where
    // they are not allowed values themselves.
    for (std::string_view spaceType : {"STRUCTURE", "COLLECTION"})
        if (value == spaceType && std::find(allowed.begin(), allowed.end(), spaceType) == allowed.end())
            return " " + std::string(spaceType) +
                   " is a value of SPACE_TYPE: are the fields swapped, or shifted by a "
                   "\";\" inside a value?";
    if (value.find(';') != std::string_view::npos)
        return " The value holds a \";\", which separates the fields of the command line: was a field added or "
               "shifted?";
    // Assumes that value is not in allowed: an exact match would also pass this test and be
    // reported as a difference in case.
    for (std::string_view name : allowed)
        if (!name.empty() && SameIgnoringCase(value, name))
            return " It differs from \"" + std::string(name) +
                   "\" only in letter case; the names are compared exactly.";
    return "";
}

std::string NamesText(const std::vector<std::string>& names) {
    constexpr std::size_t kShown = 6;
    std::string text;
    // Eight names give the first six and then " and 2 more".
    for (std::size_t i = 0; i < names.size() && i < kShown; ++i) text += (i ? ", " : "") + names[i];
    if (names.size() > kShown) text += " and " + std::to_string(names.size() - kShown) + " more";
    return text.empty() ? "none" : text;
}

}  // namespace sheetforge
