/*
 * Turns the "key value" lines a child process prints into a string map, and folds repeated runs of
 * one input into a best result. Values stay text until Number converts them. Fastest decides group
 * by group, so the export's times may come from one round and a floor's from another.
 */
#include "Measurement.hpp"

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace sheetforge::bench {
namespace {

// The quicker of the two runs' keys, when the newer run has them.
void KeepFaster(Figures& best, const Figures& run, const std::string& total, std::initializer_list<const char*> keys) {
    // The group's total alone decides, and a tie keeps best. With totals 5 in best and 4 in run,
    // the parts are all taken from run, even one that was slower there, so that they still add up
    // to their total.
    if (!Has(run, total) || (Has(best, total) && Number(run, total) >= Number(best, total))) return;
    for (const char* key : keys) {
        if (Has(run, key)) best[key] = run.at(key);
    }
}

}  // namespace

Figures ParseFigures(const std::string& text) {
    Figures figures;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // Only the first blank splits, so a value may hold blanks itself. A line without one is
        // skipped, and a repeated key keeps its last value.
        const std::size_t blank = line.find(' ');
        if (blank != std::string::npos) figures[line.substr(0, blank)] = line.substr(blank + 1);
    }
    return figures;
}

double Number(const Figures& figures, const std::string& key) {
    const auto found = figures.find(key);
    // Text that is no number also gives 0, so callers that must tell a missing figure from a zero
    // ask Has.
    return found == figures.end() ? 0.0 : std::atof(found->second.c_str());
}

bool Has(const Figures& figures, const std::string& key) { return figures.count(key) != 0; }

Figures Fastest(Figures best, const Figures& run) {
    // A run that failed stopped early: its times are no export's.
    if (!Has(run, "failed"))
        KeepFaster(best, run, "total", {"configuration", "reading", "building", "saving", "total"});
    KeepFaster(best, run, "floor", {"floor", "floor_loading", "floor_writing"});
    KeepFaster(best, run, "zlib_floor", {"zlib_floor", "zlib_floor_loading", "zlib_floor_deflate"});
    KeepFaster(best, run, "xls_save", {"xls_save"});
    KeepFaster(best, run, "pugixml_load", {"pugixml_load"});
    KeepFaster(best, run, "fresh_load", {"fresh_load"});
    KeepFaster(best, run, "warm_reading", {"warm_reading"});
    if (Has(run, "failed") && !Has(best, "failed")) best["failed"] = run.at("failed");
    return best;
}

}  // namespace sheetforge::bench
