// What one child process measured on one input, as "key value" lines, and
// the best of several rounds of it.
//
//     Measurement m{"/tmp/in/20000", "CPUs 0-6", Measurement::Role::Main, {}};
//     m.figures = Fastest(m.figures, ParseFigures(childOutput));
//     double reading = Number(m.figures, "reading");
#pragma once

#include <map>
#include <string>

namespace sheetforge::bench {

using Figures = std::map<std::string, std::string>;

Figures ParseFigures(const std::string& text);
// The figure under key as a number; 0 when it is missing.
double Number(const Figures& figures, const std::string& key);
bool Has(const Figures& figures, const std::string& key);
// The faster export's times and the faster floors' times of two runs of one
// input, and the quickest pugixml load of either; sizes and memory stay those
// of the first. A failure of either run is kept.
Figures Fastest(Figures best, const Figures& run);

struct Measurement {
    enum class Role { Main, TwoProcessors, LegacySave };

    std::string dir;
    std::string processorText;  // "CPUs 0-6"
    Role role = Role::Main;
    Figures figures;
};

}  // namespace sheetforge::bench
