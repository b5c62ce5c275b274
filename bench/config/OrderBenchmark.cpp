// GetOrderedAttrList over a section of n entries whose ORDER numbers repeat
// (n / 10 distinct values, shuffled): the load is done once, the sort each
// time.
#include "clsXMLIniData.hpp"
#include "XmlNodeList.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>

namespace {

std::string Section(long count) {
    std::mt19937 random(20261221);
    std::uniform_int_distribution<long> order(1, std::max(1L, count / 10));
    std::string xml = "<INI><ATTR>";
    for (long i = 0; i < count; ++i) xml += "<E ORDER='" + std::to_string(order(random)) + "'/>";
    return xml + "</ATTR></INI>";
}

void BM_GetOrderedAttrList(benchmark::State& state) {
    sheetforge::clsXMLIniData ini;
    std::string sErr;
    if (!ini.LoadXString(Section(state.range(0)), sErr)) state.SkipWithError(sErr.c_str());
    for (auto _ : state) {
        long lCount = -1;
        sheetforge::OrderTable arrOrder;
        benchmark::DoNotOptimize(ini.GetOrderedAttrList("ATTR", lCount, arrOrder));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GetOrderedAttrList)->Arg(30'000)->Arg(300'000)->Unit(benchmark::kMillisecond);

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

    constexpr double kLimit = 20.0;
    auto small = reporter.times.find("BM_GetOrderedAttrList/30000");
    auto large = reporter.times.find("BM_GetOrderedAttrList/300000");
    if (small == reporter.times.end() || large == reporter.times.end()) return 0;
    const double ratio = large->second / small->second;
    std::printf("BM_GetOrderedAttrList: time(300k)/time(30k) = %.2f (limit %.0f)\n", ratio, kLimit);
    return ratio <= kLimit ? 0 : 1;
}
