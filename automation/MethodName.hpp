// The one rule by which every dispatcher matches a called method's name to
// its own: as automation callers expect, without regard to ASCII case
// ("parsemain" calls ParseMain). Other characters must be equal byte by byte.
//
//     if (automation::SameMethodName(name, "Group")) { ... }
#pragma once

#include <string_view>

namespace automation {

bool SameMethodName(std::string_view called, std::string_view method);

}  // namespace automation
