// Sorting a large person list by a date column: one million packed dates in
// the mix a real tree holds (mostly full dates, some years alone, bounds and
// estimates, unknown parts).

#include "BenchDates.h"
#include "dates/DateOrder.h"
#include "dates/objDate.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <random>
#include <vector>

namespace {

void BM_SortMillionDates(benchmark::State& state)
{
    const std::vector<uint32_t> source = MakeBenchDates(1'000'000, 5);
    std::vector<uint32_t> work;
    for (auto _ : state) {
        state.PauseTiming();
        work = source;
        state.ResumeTiming();
        std::sort(work.begin(), work.end(),
                  [](uint32_t a, uint32_t b) { return CompareDateValues(a, b) < 0; });
        benchmark::DoNotOptimize(work.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(source.size()));
}
BENCHMARK(BM_SortMillionDates)->Unit(benchmark::kMillisecond);

// The same sort with each date's key computed once, for lists that sort often.
void BM_SortMillionDatesByKey(benchmark::State& state)
{
    const std::vector<uint32_t> source = MakeBenchDates(1'000'000, 5);
    std::vector<std::pair<uint64_t, uint32_t>> work(source.size());
    for (auto _ : state) {
        for (size_t i = 0; i < source.size(); ++i)
            work[i] = {DateSortKey(source[i]), source[i]};
        std::sort(work.begin(), work.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        benchmark::DoNotOptimize(work.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(source.size()));
}
BENCHMARK(BM_SortMillionDatesByKey)->Unit(benchmark::kMillisecond);

} // namespace
