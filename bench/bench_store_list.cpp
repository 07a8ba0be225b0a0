// The generic list at the size of the fact list of a tree of a million persons
// (three million records, in an order by a sort key as the fact window shows
// them): one record put in at its place and taken out again (a fact added or
// removed), the position of a key, and a walk over every position in order.

#include "store/GenericList.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace {

struct Rec
{
    std::uint32_t nummer = 0;
    std::uint32_t sortKey = 0;
};

bool ByKey(const Rec* a, const Rec* b)
{
    return a->sortKey < b->sortKey;
}

struct Filled
{
    std::vector<Rec> records;
    GenericList<Rec> list;
};

// The list of n records, sorted once, as opening a tree fills it.
Filled& List(std::uint32_t n)
{
    static std::unique_ptr<Filled> filled;
    if (!filled || filled->records.size() != n) {
        filled = std::make_unique<Filled>();
        std::mt19937 random(3);
        filled->records.resize(n);
        for (std::uint32_t i = 0; i < n; ++i) {
            filled->records[i] = Rec{i + 1, static_cast<std::uint32_t>(random())};
            filled->list.Add(&filled->records[i]);
        }
        filled->list.Sort(ByKey);
    }
    return *filled;
}

void BM_InsertAndRemoveOne(benchmark::State& state)
{
    Filled& f = List(static_cast<std::uint32_t>(state.range(0)));
    std::mt19937 random(5);
    Rec extra{static_cast<std::uint32_t>(state.range(0)) + 1, 0};
    for (auto _ : state) {
        extra.sortKey = static_cast<std::uint32_t>(random());
        f.list.Insert(&extra, ByKey);
        f.list.remove(extra, ByKey, false);
    }
    state.counters["count"] = f.list.Count();
}

void BM_PositionOfAKey(benchmark::State& state)
{
    Filled& f = List(static_cast<std::uint32_t>(state.range(0)));
    std::mt19937 random(7);
    Rec key;
    std::int64_t sum = 0;
    for (auto _ : state) {
        key.sortKey = static_cast<std::uint32_t>(random());
        sum += f.list.pos(key, ByKey);
    }
    benchmark::DoNotOptimize(sum);
}

void BM_WalkEveryPosition(benchmark::State& state)
{
    Filled& f = List(static_cast<std::uint32_t>(state.range(0)));
    for (auto _ : state) {
        std::uint64_t sum = 0;
        for (std::uint32_t i = 0; i < f.list.Count(); ++i)
            sum += f.list[i]->nummer;
        benchmark::DoNotOptimize(sum);
    }
}

} // namespace

BENCHMARK(BM_InsertAndRemoveOne)->Arg(3'000'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PositionOfAKey)->Arg(3'000'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WalkEveryPosition)->Arg(3'000'000)->Unit(benchmark::kMillisecond);
