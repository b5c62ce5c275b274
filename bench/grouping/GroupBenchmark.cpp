// Group over a realistic designator mix: R, C, U and TP prefixes, mostly
// consecutive numbers with gaps and duplicates, in shuffled order. Measured
// both by name (as the engine calls it) and through the C++ class.
#include "DispatchObject.hpp"
#include "ScalingCheck.hpp"
#include "quillon.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// Draws designators from four numbered series until count is reached. The fixed seed repeats the
// same mix on each run of a build, which keeps timings comparable.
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
        // Rolls 1 to 5 repeat the last number issued in the series. Before a series has issued
        // one, such a roll falls through and opens a gap instead.
        if (roll <= 5 && s.next > 1) {
            designators.push_back(s.prefix + std::to_string(s.next - 1));  // duplicate
            continue;
        }
        // With next at 4 and a gap of 3, the series leaves out 4 to 6, yields 7 and goes on at 8.
        if (roll <= 20) s.next += gap(random);
        designators.push_back(s.prefix + std::to_string(s.next++));
    }
    std::shuffle(designators.begin(), designators.end(), random);
    return designators;
}

// The object and its argument array are made before the timed loop, so neither loading the library
// nor building the input is measured.
void BM_GroupByName(benchmark::State& state) {
    auto grouper = automation::CreateObject("Quillon.IclsGroup");
    std::vector<automation::Variant> args{
        automation::MakeStringArray(DesignatorMix(static_cast<std::size_t>(state.range(0))))};
    for (auto _ : state) benchmark::DoNotOptimize(grouper->Invoke("Group", args));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GroupByName)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// Takes plain strings, so the difference from BM_GroupByName shows roughly what the Variant
// arguments and the call by name cost.
void BM_GroupClass(benchmark::State& state) {
    quillon::IclsGroup group;
    std::vector<std::string> input = DesignatorMix(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(group.Group(input));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GroupClass)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace

// The names and both sizes repeat the registrations above and must change together with them.
int main(int argc, char** argv) {
    return benchsupport::RunWithScalingCheck(argc, argv, {"BM_GroupByName", "BM_GroupClass"}, 10'000, 100'000, 15.0);
}
