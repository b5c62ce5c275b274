// The benchmark's targets, each with its measured value, its limit and the
// verdict; a target whose input was not measured is listed as such, not missed.
//
//     TargetList targets;
//     targets.AtMost("building, ns per cell at 20,000 items", 170.2, 100, "%.0f");
//     targets.Print();   // "... 170 (at most 100): MISSED", then the missed ones named
//     return targets.Missed().empty() ? 0 : 1;
#pragma once

#include <string>
#include <vector>

namespace sheetforge::bench {

class TargetList {
public:
    // valueFormat is a printf format for one double: the value and the limit.
    void AtMost(const std::string& what, double value, double limit, const char* valueFormat);
    void Holds(const std::string& what, bool held, const std::string& value);
    void NotMeasured(const std::string& what, const std::string& why);

    void Print() const;
    const std::vector<std::string>& Missed() const { return m_missed; }

private:
    void Add(const std::string& what, const std::string& value, const std::string& limit, bool met);

    std::vector<std::string> m_lines;
    std::vector<std::string> m_missed;
};

}  // namespace sheetforge::bench
