// Fact and material edits of a generated tree in direct mode, as the person
// window makes them: a fact added to a person, a fact changed, a fact removed,
// and a material item linked to a person. The tree (the generator of the tree
// tests) gets three facts per person, stored in blocks, linked in one write and
// listed as opening lists them; it is made once per size and kept.

#include "FeitenBoom.h"
#include "tree/StamboomOpslag.h"

#include <benchmark/benchmark.h>

namespace {

using feiten_boom::Datum;

Stamboom* DirecteBoom(benchmark::State& state)
{
    Stamboom* boom = feiten_boom::Boom(static_cast<std::uint32_t>(state.range(0)));
    if (!boom) state.SkipWithError("the tree could not be generated in direct mode");
    return boom;
}

// The v-th person of a run of edits that each take a person once: the runs go
// on where the previous repetition stopped, spread over twenty stretches of the
// tree, so no person comes twice.
std::uint32_t VerspreidePersoon(std::uint32_t n, std::uint32_t v)
{
    return 1 + (v % 20) * (n / 20) + v / 20;
}

void Tellers(benchmark::State& state, Stamboom& boom)
{
    state.counters["feiten"] = boom.FeitenLijst.Count();
    state.counters["feit_koppelingen"] = boom.FeitKoppelingen.Count();
}

void BM_FeitToevoegen(benchmark::State& state)
{
    Stamboom* boom = DirecteBoom(state);
    if (!boom) return;
    const auto n = static_cast<std::uint32_t>(state.range(0));
    std::uint32_t p = 11;
    for (auto _ : state) {
        FEIT f;
        f.Soort = 4;
        f.BeginDatum = Datum(1, 1, 1850 + int(p % 100));
        if (boom->FeitToevoegen(p, LinkSoortPersoon, f, true) == 0) {
            state.SkipWithError("a fact could not be added");
            return;
        }
        p = (p + 7919) % n + 1;
    }
    Tellers(state, *boom);
}

void BM_FeitWijzigen(benchmark::State& state)
{
    Stamboom* boom = DirecteBoom(state);
    if (!boom) return;
    // Each repetition changes other facts, each once, to a year before any
    // generated one, so every write changes the stored fact.
    static std::uint32_t volgende = 0;
    const std::uint32_t feiten = boom->FeitenLijst.Count();
    for (auto _ : state) {
        state.PauseTiming();
        const std::uint32_t v = volgende++;
        FEIT f = boom->FeitenLijst.Get(static_cast<std::uint32_t>((13 + std::uint64_t{v} * 104729) % feiten));
        f.BeginDatum = Datum(2, 2, 1700 + int(v % 100));
        state.ResumeTiming();
        if (!boom->FeitWijzigen(f)) {
            state.SkipWithError("a fact could not be changed");
            return;
        }
    }
    Tellers(state, *boom);
}

void BM_FeitVerwijderen(benchmark::State& state)
{
    Stamboom* boom = DirecteBoom(state);
    if (!boom) return;
    // Occupations of persons spread over the tree: each is removed once, also
    // over repetitions.
    static std::uint32_t volgende = 0;
    const auto n = static_cast<std::uint32_t>(state.range(0));
    for (auto _ : state) {
        const std::uint32_t p = VerspreidePersoon(n, volgende++ * 7 + 17);
        const std::uint32_t x = 3 * (p - 1) + 1;
        if (!boom->FeitVerwijderen(p, LinkSoortPersoon, x)) {
            state.SkipWithError("a fact could not be removed");
            return;
        }
    }
    Tellers(state, *boom);
}

void BM_MateriaalKoppelen(benchmark::State& state)
{
    Stamboom* boom = DirecteBoom(state);
    if (!boom) return;
    ARCHIVE foto(900'000'001);
    foto.Mediasoort = MediaAfbeelding;
    foto.ZetPubliceren(true);
    // Each person gets the picture once, also over repetitions.
    static std::uint32_t volgende = 0;
    const auto n = static_cast<std::uint32_t>(state.range(0));
    for (auto _ : state) {
        ARCHIVE_KOPPELING link;
        link.Volgorde = 1;
        link.Vlaggen = 1;
        if (!boom->MateriaalToevoegen(VerspreidePersoon(n, volgende++ * 7 + 19), LinkSoortPersoon, foto,
                                      link)) {
            state.SkipWithError("material could not be linked");
            return;
        }
    }
    state.counters["materiaal_koppelingen"] = boom->MateriaalKoppelingen.Count();
}

} // namespace

BENCHMARK(BM_FeitToevoegen)->Arg(1'000'000)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FeitWijzigen)->Arg(1'000'000)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FeitVerwijderen)->Arg(1'000'000)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MateriaalKoppelen)->Arg(1'000'000)->Iterations(20)->Unit(benchmark::kMillisecond);
