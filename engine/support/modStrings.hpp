// Cutting a text at the first or last occurrence of a separator.
#pragma once

#include <string>
#include <string_view>

namespace sheetforge {

// The text before (bAfter False) or after (bAfter True) the last sSep. When
// sSep is absent: sText, or "" when bEmptyIfNone. An empty sText or sSep
// gives sText.
std::string GetStrBeforeAfterLast(std::string_view sText, std::string_view sSep, bool bAfter,
                                  bool bEmptyIfNone);

// The same at the first occurrence of sSep.
std::string GetStrBeforeAfterFirst(std::string_view sText, std::string_view sSep, bool bAfter,
                                   bool bEmptyIfNone);

}  // namespace sheetforge
