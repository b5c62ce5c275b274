// GetOrderedAttrList over a section of n entries whose ORDER numbers repeat
// (n / 10 distinct values, shuffled): the load is done once, the sort each
// time.
#include "ScalingCheck.hpp"
#include "XmlNodeList.hpp"
#include "clsXMLIniData.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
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
    std::string errorText;
    if (!ini.LoadXString(Section(state.range(0)), errorText)) state.SkipWithError(errorText.c_str());
    for (auto _ : state) {
        long entryCount = -1;
        sheetforge::OrderTable orderList;
        benchmark::DoNotOptimize(ini.GetOrderedAttrList("ATTR", entryCount, orderList));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GetOrderedAttrList)->Arg(30'000)->Arg(300'000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return benchsupport::RunWithScalingCheck(argc, argv, {"BM_GetOrderedAttrList"}, 30'000, 300'000, 20.0);
}
