/*
 * Collects one formatted line per target as the checks are made and prints them together at the
 * end. AtMost and Holds both go through Add, which also remembers the names of missed targets;
 * Print and Missed draw on these.
 */
#include "TargetList.hpp"

#include <cstdio>

namespace sheetforge::bench {
namespace {

std::string Formatted(const char* format, double value) {
    char text[64];
    // Text past 63 characters is cut.
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

void TargetList::AtMost(const std::string& what, double value, double limit, const char* valueFormat) {
    // The limit itself is met. The unrounded value is compared: 100.4 against 100 with "%.0f"
    // prints 100 beside "at most 100" and is still MISSED.
    Add(what, Formatted(valueFormat, value), "at most " + Formatted(valueFormat, limit), value <= limit);
}

void TargetList::Holds(const std::string& what, bool held, const std::string& value) { Add(what, value, "", held); }

void TargetList::NotMeasured(const std::string& what, const std::string& why) {
    // Leaves m_missed alone, so an unmeasured target can't spoil the verdict.
    m_lines.push_back("  " + what + ": not measured (" + why + ")");
}

void TargetList::Add(const std::string& what, const std::string& value, const std::string& limit, bool met) {
    char line[512];
    // The widths are minimums: a longer name shifts its columns instead of being cut, up to the
    // 511 characters the line holds.
    std::snprintf(line, sizeof line, "  %-62s %10s  %-16s %s", what.c_str(), value.c_str(), limit.c_str(),
                  met ? "met" : "MISSED");
    m_lines.push_back(line);
    if (!met) m_missed.push_back(what);
}

void TargetList::Print() const {
    std::printf("\ntargets (measured, limit, verdict):\n");
    for (const std::string& line : m_lines) std::printf("%s\n", line.c_str());
    if (m_missed.empty()) {
        std::printf("every measured target met\n");
        return;
    }
    std::printf("%zu target%s MISSED:\n", m_missed.size(), m_missed.size() == 1 ? "" : "s");
    for (const std::string& what : m_missed) std::printf("  - %s\n", what.c_str());
}

}  // namespace sheetforge::bench
