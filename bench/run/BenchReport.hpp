// The benchmark's closing report: a few lines of detail per measurement, the
// one table of every figure (a row per input and processor count), and the
// targets checked against those figures.
//
//     PrintDetails(measurements);
//     PrintTable(measurements);
//     TargetList targets;
//     AddTargets(measurements, instructions, targets);
#pragma once

#include "Measurement.hpp"
#include "TargetList.hpp"

#include <vector>

namespace sheetforge::bench {

// Instructions under callgrind of the engine's run (every thread of it) and of each floor.
struct InstructionCounts {
    bool measured = false;
    long items = 0;
    double engine = 0, libraryFloor = 0, zlibFloor = 0;
};

void PrintDetails(const std::vector<Measurement>& measurements);
void PrintTable(const std::vector<Measurement>& measurements);
void PrintInstructions(const InstructionCounts& counts);
void AddTargets(const std::vector<Measurement>& measurements, const InstructionCounts& counts, TargetList& targets);

}  // namespace sheetforge::bench
