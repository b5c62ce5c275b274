// Group over a realistic designator mix: R, C, U and TP prefixes, mostly
// consecutive numbers with gaps and duplicates, in shuffled order. Measured
// both by name (as the engine calls it) and through the C++ class.
#include "DispatchObject.hpp"
#include "quillon.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

std::vector<std::string> DesignatorMix(std::size_t count) {
    struct Series {
        const char* prefix;
        int weight;
        long next = 1;
    };
    std::vector<Series> series{{"R", 45}, {"C", 35}, {"U", 12}, {"TP", 8}};
    std::mt19937 random(20240601);
    std::discrete_distribution<int> pickSeries({45, 35, 12, 8});
    std::uniform_int_distribution<int> percent(1, 100);
    std::uniform_int_distribution<int> gap(2, 6);

    std::vector<std::string> designators;
    designators.reserve(count);
    while (designators.size() < count) {
        Series& s = series[pickSeries(random)];
        int roll = percent(random);
        if (roll <= 5 && s.next > 1) {
            designators.push_back(s.prefix + std::to_string(s.next - 1));  // duplicate
            continue;
        }
        if (roll <= 20) s.next += gap(random);
        designators.push_back(s.prefix + std::to_string(s.next++));
    }
    std::shuffle(designators.begin(), designators.end(), random);
    return designators;
}

void BM_GroupByName(benchmark::State& state) {
    auto oGroup = automation::CreateObject("Quillon.IclsGroup");
    std::vector<automation::Variant> args{
        automation::MakeStringArray(DesignatorMix(static_cast<std::size_t>(state.range(0))))};
    for (auto _ : state) benchmark::DoNotOptimize(oGroup->Invoke("Group", args));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GroupByName)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_GroupClass(benchmark::State& state) {
    quillon::IclsGroup group;
    std::vector<std::string> input = DesignatorMix(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(group.Group(input));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GroupClass)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// Console output as usual, plus the real time per iteration of every run.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    constexpr double kLimit = 15.0;
    bool within = true;
    for (const char* name : {"BM_GroupByName", "BM_GroupClass"}) {
        auto small = reporter.times.find(std::string(name) + "/10000");
        auto large = reporter.times.find(std::string(name) + "/100000");
        if (small == reporter.times.end() || large == reporter.times.end()) continue;
        double ratio = large->second / small->second;
        std::printf("%s: time(100k)/time(10k) = %.2f (limit %.0f)\n", name, ratio, kLimit);
        within = within && ratio <= kLimit;
    }
    return within ? 0 : 1;
}
