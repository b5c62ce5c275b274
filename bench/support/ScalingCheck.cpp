/*
 * Runs the registered benchmarks through a reporter that prints as usual and also notes each time
 * by benchmark name. Afterwards the times at the small and the large argument are looked up by
 * name and divided, and the result becomes the process's exit status.
 */
#include "ScalingCheck.hpp"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace benchsupport {
namespace {

// Console output as usual, plus the real time per iteration of every run.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // Aggregates such as mean or median and runs that ended in an error are left out. When a
        // name is reported again, its last time stands.
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace

int RunWithScalingCheck(int argc, char** argv, std::initializer_list<std::string_view> names, long small, long large,
                        double limit) {
    benchmark::Initialize(&argc, argv);
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    bool within = true;
    for (std::string_view name : names) {
        // Google Benchmark appends the argument to the name, as in "BM_GroupClass/10000".
        const auto atSmall = reporter.times.find(std::string(name) + "/" + std::to_string(small));
        const auto atLarge = reporter.times.find(std::string(name) + "/" + std::to_string(large));
        // A filtered run (--benchmark_filter) may leave one out.
        if (atSmall == reporter.times.end() || atLarge == reporter.times.end()) continue;
        // For arguments 10,000 and 100,000, linear work gives about 10, n log n about 12.5 and
        // quadratic about 100, so a limit of 15 lets the first two pass.
        const double ratio = atLarge->second / atSmall->second;
        std::printf("%.*s: time(%ld)/time(%ld) = %.2f (limit %.0f)\n", static_cast<int>(name.size()), name.data(),
                    large, small, ratio, limit);
        // One ratio past the limit settles the result, but the loop goes on so that the remaining
        // ratios are printed too.
        within = within && ratio <= limit;
    }
    return within ? 0 : 1;
}

}  // namespace benchsupport
