// Sorting a large person list by a date column: one million packed dates in
// the mix a real tree holds (mostly full dates, some years alone, bounds and
// estimates, unknown parts).

#include "dates/DateOrder.h"
#include "dates/objDate.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <random>
#include <vector>

namespace {

std::vector<uint32_t> MakeDates(size_t count)
{
    std::mt19937 rng(1850);
    std::uniform_int_distribution<uint32_t> year(1550, 2024), month(1, 12), day(1, 28), pick(0, 99);
    std::vector<uint32_t> dates(count);
    for (auto& d : dates) {
        const uint32_t kind = pick(rng);
        if (kind < 5) {
            d = 0;
        } else if (kind < 75) {
            d = objDate::Pack(year(rng), month(rng), day(rng), objDate::Exact, false);
        } else if (kind < 85) {
            d = objDate::Pack(year(rng), objDate::MonthAbsent, objDate::DayAbsent, pick(rng) % 4, false);
        } else if (kind < 95) {
            d = objDate::Pack(year(rng), month(rng), day(rng), pick(rng) % 4, false);
        } else {
            d = objDate::Pack(year(rng), objDate::MonthUnknown, objDate::DayUnknown, objDate::Exact, false);
        }
    }
    return dates;
}

void BM_SortMillionDates(benchmark::State& state)
{
    const std::vector<uint32_t> source = MakeDates(1'000'000);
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
    const std::vector<uint32_t> source = MakeDates(1'000'000);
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
