// Compiled XPath queries, one per distinct query text and variable signature,
// kept per thread: the readers ask the same few queries for every object, so
// each is compiled once and then only re-bound to new variable values.
#pragma once

#include "XmlNode.hpp"

#include <cstddef>
#include <string_view>

namespace sheetforge {

// The compiled query for `text` with the variables `vars` bound to their
// values. An invalid query raises 5. The reference stays valid until the next
// call on this thread, which may re-bind its values or, once the cache is
// full, release it.
const pugi::xpath_query& CompiledQuery(std::string_view text, XPathVars vars);

// Number of queries compiled so far on this thread.
std::size_t CompiledQueryCount();

}  // namespace sheetforge
