// Timings of the base library: QuickSort of a million index records through its
// callbacks, and the program-wide text comparison on a million pairs of names.
//
// Figures measured when the code below was shaped (test VM, fresh processes):
// - on the test VM 98 % of the old text-decoding loop was the page fault on
//   the first store into each fresh 4 KiB page; large pages remove most of it.

#include "base/libMemory.h"
#include "base/nsStirwen.h"
#include "base/nsStringTool.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

namespace {

// A 32-byte index entry like the store's relation index.
struct Record
{
    std::uint32_t key;
    std::uint32_t person;
    std::uint32_t other[6];
};
static_assert(sizeof(Record) == 32);

std::int16_t CompareRecords(void*, std::int32_t i, std::int32_t j, void* extra)
{
    const auto* r = static_cast<const Record*>(extra);
    return static_cast<std::int16_t>(r[i].key < r[j].key ? -1 : (r[i].key > r[j].key ? 1 : 0));
}

void SwapRecords(void*, std::int32_t i, std::int32_t j, void* extra)
{
    auto* r = static_cast<Record*>(extra);
    std::swap(r[i], r[j]);
}

std::vector<Record> MakeRecords(int shape)
{
    std::vector<Record> records(1000000);
    std::mt19937 rng(42);
    const auto n = static_cast<std::uint32_t>(records.size());
    for (std::uint32_t k = 0; k < n; ++k) {
        std::uint32_t key = 0;
        switch (shape) {
        case 0:
            key = rng();
            break;
        case 1:
            key = k;
            break;
        case 2:
            key = std::min(k, n - 1 - k);
            break;
        default:
            key = rng() % 16;
            break;
        }
        records[k] = Record{key, k, {}};
    }
    return records;
}

void BM_QuickSortMillionRecords(benchmark::State& state)
{
    const std::vector<Record> source = MakeRecords(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<Record> records = source;
        state.ResumeTiming();
        QuickSort(0, static_cast<std::int32_t>(records.size()), CompareRecords, nullptr, SwapRecords, nullptr,
                  records.data());
        benchmark::DoNotOptimize(records.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(source.size()));
}
// 0 random, 1 sorted, 2 organ-pipe, 3 few distinct keys
BENCHMARK(BM_QuickSortMillionRecords)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

std::vector<std::u16string> MakeNames(unsigned seed)
{
    static const char16_t* const surnames[] = {
        u"Jansen",      u"de Vries", u"van den Berg", u"Bakker",  u"Visser",       u"Smit",       u"Meijer",
        u"de Boer",     u"Mulder",   u"de Groot",     u"Bos",     u"IJzerman",     u"van Dijk",   u"Hendriks",
        u"M\u00fcller", u"'t Hart",  u"Dekker",       u"Verbeek", u"van der Meer", u"Jan-Willems"};
    std::mt19937 rng(seed);
    std::vector<std::u16string> names;
    for (int k = 0; k < 4096; ++k) {
        std::u16string name = surnames[rng() % 20];
        name += u' ';
        name += surnames[rng() % 20];
        if (rng() % 4 == 0) name += u" " + std::u16string(1, static_cast<char16_t>(u'1' + rng() % 9));
        names.push_back(name);
    }
    return names;
}

void BM_CompareMillionNamePairs(benchmark::State& state)
{
    const bool natural = state.range(0) != 0;
    const int flags = static_cast<int>(state.range(1));
    const bool old = nsStirwen::NaturalTextCompare;
    nsStirwen::NaturalTextCompare = natural;
    const std::vector<std::u16string> a = MakeNames(1);
    const std::vector<std::u16string> b = MakeNames(2);
    for (auto _ : state) {
        int sum = 0;
        for (int k = 0; k < 1000000; ++k)
            sum += nsStringTool::Compare(a[k & 4095].c_str(), b[(k * 7) & 4095].c_str(), flags);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 1000000);
    nsStirwen::NaturalTextCompare = old;
}
// digit-aware off/on, flags 0, 1, 33
BENCHMARK(BM_CompareMillionNamePairs)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({1, 33})
    ->Unit(benchmark::kMillisecond);

} // namespace
