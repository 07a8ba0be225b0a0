// Edits of a generated tree in direct mode, as the user makes them: a relation
// added and removed again (each a rewrite of the relation index with both
// halves), a birth record written for a person without one, and a new relation
// code drawn. The tree is generated once per size (the generator of the tree
// tests) and kept for the benchmarks of that size.

#include "tree/BoomFixture.h"
#include "tree/StamboomOpslag.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

struct GegenereerdeBoom
{
    QTemporaryDir map;
    std::unique_ptr<Stamboom> boom;
};

Stamboom* Boom(std::uint32_t personen)
{
    static std::map<std::uint32_t, std::unique_ptr<GegenereerdeBoom>> bomen;
    auto& b = bomen[personen];
    if (!b) {
        b = std::make_unique<GegenereerdeBoom>();
        b->boom = MaakGevuldeBoom(b->map.filePath(QStringLiteral("Groot.stwf")), personen);
        if (b->boom && !b->boom->VulPersonenlijst()) b->boom.reset();
    }
    return b->boom.get();
}

void Tellers(benchmark::State& state, Stamboom& boom)
{
    state.counters["relatie_entries"] = boom.RelatieIdx.Count();
    state.counters["geboorte_entries"] = boom.GeboorteIdx.Count();
}

void BM_RelatieToevoegenEnVerwijderen(benchmark::State& state)
{
    const auto n = static_cast<std::uint32_t>(state.range(0));
    Stamboom* boom = Boom(n);
    if (!boom || !boom->IsDirect()) {
        state.SkipWithError("the tree could not be generated in direct mode");
        return;
    }
    std::uint32_t p = 1;
    for (auto _ : state) {
        RELATIE_IDX e(p);
        e.AnderePersoon = n - p;
        e.Type = RelatiePartner;
        e.RelatieCode = 4'000'000'000u;
        if (!boom->RelatieToevoegen(e, true) || !boom->RelatieVerwijderen(e, true)) {
            state.SkipWithError("a relation could not be changed");
            return;
        }
        p = p % (n / 2) + 7;
    }
    Tellers(state, *boom);
}

void BM_GeboorteSchrijven(benchmark::State& state)
{
    const auto n = static_cast<std::uint32_t>(state.range(0));
    Stamboom* boom = Boom(n);
    if (!boom || !boom->IsDirect()) {
        state.SkipWithError("the tree could not be generated in direct mode");
        return;
    }
    std::uint32_t p = n;
    for (auto _ : state) {
        state.PauseTiming();
        while (p > 0 && boom->GeboorteIdx.Contains(GEBOORTE_IDX{p, 0})) --p;
        state.ResumeTiming();
        GEBOORTE g(static_cast<std::int32_t>(p));
        g.Gewicht = 3500;
        if (p == 0 || !boom->GeboorteSchrijven(g)) {
            state.SkipWithError("a birth record could not be written");
            return;
        }
    }
    Tellers(state, *boom);
}

void BM_NieuweRelatiecode(benchmark::State& state)
{
    Stamboom* boom = Boom(static_cast<std::uint32_t>(state.range(0)));
    if (!boom) {
        state.SkipWithError("the tree could not be generated");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(boom->NieuweRelatiecode());
    Tellers(state, *boom);
}

} // namespace

BENCHMARK(BM_RelatieToevoegenEnVerwijderen)->Arg(1'000'000)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeboorteSchrijven)->Arg(1'000'000)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NieuweRelatiecode)->Arg(1'000'000)->Iterations(20)->Unit(benchmark::kMillisecond);
