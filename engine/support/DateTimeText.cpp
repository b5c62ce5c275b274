/*
 * Formats the current local time through strftime, with NowText as a fixed-format shorthand.
 */
#include "DateTimeText.hpp"

#include <ctime>

namespace sheetforge {

std::string NowFormatted(const char* format) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[128];
    // A result over 127 characters gives 0 here, and so an empty text.
    std::size_t n = std::strftime(buffer, sizeof buffer, format, &local);
    return std::string(buffer, n);
}

std::string NowText() { return NowFormatted("%x %X"); }

}  // namespace sheetforge
