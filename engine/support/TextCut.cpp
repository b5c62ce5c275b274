/*
 * Returns one side of a text cut at a separator; the public functions choose the occurrence and
 * Cut builds the result.
 */
#include "TextCut.hpp"

namespace sheetforge {
namespace {

std::string Cut(std::string_view text, std::string_view sep, std::size_t p, bool after, bool emptyIfNone) {
    if (p == std::string_view::npos) return emptyIfNone ? std::string() : std::string(text);
    // The separator belongs to neither side: "a.b.c" cut at the last "." gives "a.b" or "c".
    return std::string(after ? text.substr(p + sep.size()) : text.substr(0, p));
}

}  // namespace

std::string CutAtLast(std::string_view text, std::string_view sep, bool after, bool emptyIfNone) {
    if (text.empty() || sep.empty()) return std::string(text);
    return Cut(text, sep, text.rfind(sep), after, emptyIfNone);
}

std::string CutAtFirst(std::string_view text, std::string_view sep, bool after, bool emptyIfNone) {
    if (text.empty() || sep.empty()) return std::string(text);
    return Cut(text, sep, text.find(sep), after, emptyIfNone);
}

}  // namespace sheetforge
