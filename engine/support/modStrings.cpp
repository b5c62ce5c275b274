/*
 * Returns the part of a text on one side of a separator, found from the start or from the end.
 */
#include "modStrings.hpp"

namespace sheetforge {
namespace {

std::string Cut(std::string_view sText, std::string_view sSep, std::size_t p, bool bAfter,
                bool bEmptyIfNone) {
    // Handled before the cut because npos + 1 wraps to 0, so a missing one-character separator
    // would otherwise look like a match.
    if (p == std::string_view::npos) return bEmptyIfNone ? std::string() : std::string(sText);
    return std::string(bAfter ? sText.substr(p + sSep.size()) : sText.substr(0, p));
}

}  // namespace

std::string GetStrBeforeAfterLast(std::string_view sText, std::string_view sSep, bool bAfter,
                                  bool bEmptyIfNone) {
    if (sText.empty() || sSep.empty()) return std::string(sText);
    return Cut(sText, sSep, sText.rfind(sSep), bAfter, bEmptyIfNone);
}

std::string GetStrBeforeAfterFirst(std::string_view sText, std::string_view sSep, bool bAfter,
                                   bool bEmptyIfNone) {
    // An empty separator would be found at position 0 and make the part before it empty, so it is
    // answered here, whatever bEmptyIfNone says.
    if (sText.empty() || sSep.empty()) return std::string(sText);
    return Cut(sText, sSep, sText.find(sSep), bAfter, bEmptyIfNone);
}

}  // namespace sheetforge
