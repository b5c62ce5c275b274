// Text for records that tests build as values: a record holds views, so the
// text it shows is kept here until the test program ends.
//
//     cap.identifier = Kept("P-" + std::to_string(i));
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sheetforge::test {

std::string_view Kept(std::string text);
std::vector<std::string_view> Kept(const std::vector<std::string>& texts);

}  // namespace sheetforge::test
