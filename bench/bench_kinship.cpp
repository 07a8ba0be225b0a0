// Kinship on a tree of a million persons: pedigrees of 25 generations of
// cousin marriages (two couples per generation, every ancestor with both
// parents), each with two probands at the bottom who are double first
// cousins. The tree is made once per process.
//  - Relation with only the nearest ancestor, 63 generations: related and
//    unrelated probands.
//  - Relation with all lines at 10, 20, 40 and 63 generations: the entries of
//    the two ancestor lists, the codes, and whether the run ended at the cap.
//  - The ancestor list with every path kept, 20 generations.

#include "VerwantenBench.h"
#include "kinship/AncestorList.h"
#include "kinship/Relation.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void BM_RelationDichtst(benchmark::State& state)
{
    VerwantenBoom* t = GedeeldeVerwantenBoom(state);
    if (!t) return;
    const bool verwant = state.range(0) != 0;
    std::size_t i = 0, codes = 0;
    for (auto _ : state) {
        const auto& [a, b] = t->probanden[i % t->probanden.size()];
        const std::uint32_t ander = verwant ? b : t->probanden[(i + 1) % t->probanden.size()].second;
        const kinship::Relation r(t->boom.get(), a, ander, 63, true);
        codes = r.Count();
        benchmark::DoNotOptimize(r.Coefficient());
        i += 977;
    }
    state.counters["codes"] = double(codes);
}
BENCHMARK(BM_RelationDichtst)->ArgName("verwant")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_RelationAlleLijnen(benchmark::State& state)
{
    VerwantenBoom* t = GedeeldeVerwantenBoom(state);
    if (!t) return;
    const int generaties = int(state.range(0));
    const auto [a, b] = t->probanden[t->probanden.size() / 2];
    std::size_t codes = 0;
    bool cut = false;
    for (auto _ : state) {
        const kinship::Relation r(t->boom.get(), a, b, generaties, false);
        codes = r.Count();
        cut = r.Cut();
        benchmark::DoNotOptimize(r.Coefficient());
    }
    // The lists the run builds, once more outside the timing, for their size.
    const kinship::AncestorList lijstA(t->boom.get(), a, generaties, true, nullptr);
    const kinship::AncestorList lijstB(t->boom.get(), b, generaties, true, &lijstA);
    state.counters["entries_a"] = double(lijstA.Size());
    state.counters["entries_b"] = double(lijstB.Size());
    state.counters["codes"] = double(codes);
    state.counters["cut"] = cut ? 1 : 0;
}
BENCHMARK(BM_RelationAlleLijnen)
    ->ArgName("generaties")
    ->Arg(10)
    ->Arg(20)
    ->Arg(40)
    ->Arg(63)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_VoorouderlijstAlles(benchmark::State& state)
{
    VerwantenBoom* t = GedeeldeVerwantenBoom(state);
    if (!t) return;
    const std::uint32_t a = t->probanden[t->probanden.size() / 3].first;
    std::size_t entries = 0;
    bool cut = false;
    for (auto _ : state) {
        const kinship::AncestorList l(t->boom.get(), a, int(state.range(0)), true, nullptr);
        entries = l.Size();
        cut = l.Cut();
    }
    state.counters["entries"] = double(entries);
    state.counters["cut"] = cut ? 1 : 0;
}
BENCHMARK(BM_VoorouderlijstAlles)->ArgName("generaties")->Arg(20)->Unit(benchmark::kMillisecond);

} // namespace
