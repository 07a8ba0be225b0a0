// Fact and material edits of a generated tree in direct mode, as the person
// window makes them: a fact added to a person, a fact changed, a fact removed,
// and a material item linked to a person. The tree (the generator of the tree
// tests) gets three facts per person, stored in blocks, linked in one write and
// listed as opening lists them; it is made once per size and kept.

#include "tree/BoomFixture.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <vector>

namespace {

struct GegenereerdeBoom
{
    QTemporaryDir map;
    std::unique_ptr<Stamboom> boom;
};

std::uint32_t Datum(int dag, int maand, int jaar)
{
    return objDate(std::uint8_t(dag), std::uint8_t(maand), std::uint16_t(jaar)).Value();
}

// Three facts per person: an occupation, a religion and an address.
bool VoegFeitenToe(Stamboom& boom, std::uint32_t personen)
{
    std::vector<FEIT> feiten;
    std::vector<FEIT_KOPPELING> links;
    feiten.reserve(std::size_t{personen} * 3);
    links.reserve(std::size_t{personen} * 3);
    for (std::uint32_t p = 1; p <= personen; ++p) {
        for (std::int32_t k = 0; k < 3; ++k) {
            FEIT f(static_cast<std::int32_t>(feiten.size() + 1));
            f.Soort = k == 2 ? 0 : k + 1;
            f.BeginDatum = Datum(1 + int(p % 28), 1 + int(p % 12), 1800 + int(p % 200));
            f.EindDatum = k == 0 ? Datum(1, 1, 1900 + int(p % 100)) : 0;
            f.Slot = static_cast<std::int32_t>(feiten.size());
            feiten.push_back(f);
            links.push_back(FEIT_KOPPELING{p, LinkSoortPersoon, static_cast<std::uint32_t>(f.Nummer), LinkSoortFeit});
        }
    }
    return boom.Feiten.AppendAll(feiten.data(), static_cast<std::uint32_t>(feiten.size()), true) &&
           boom.FeitKoppelingen.AddAll(links) && boom.FeitKoppelingen.FoldJournal() && boom.VulFeitenlijst();
}

Stamboom* Boom(std::uint32_t personen)
{
    static std::map<std::uint32_t, std::unique_ptr<GegenereerdeBoom>> bomen;
    auto& b = bomen[personen];
    if (!b) {
        b = std::make_unique<GegenereerdeBoom>();
        b->boom = MaakGevuldeBoom(b->map.filePath(QStringLiteral("Feiten.stwf")), personen);
        if (b->boom && !(b->boom->VulPersonenlijst() && VoegFeitenToe(*b->boom, personen))) b->boom.reset();
    }
    return b->boom.get();
}

Stamboom* DirecteBoom(benchmark::State& state)
{
    Stamboom* boom = Boom(static_cast<std::uint32_t>(state.range(0)));
    if (!boom || !boom->IsDirect()) state.SkipWithError("the tree could not be generated in direct mode");
    return boom && boom->IsDirect() ? boom : nullptr;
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
    std::uint32_t x = 13;
    int jaar = 0;
    for (auto _ : state) {
        state.PauseTiming();
        FEIT f = boom->FeitenLijst.Get(x);
        f.BeginDatum = Datum(2, 2, 1700 + (jaar++ % 300));
        state.ResumeTiming();
        if (!boom->FeitWijzigen(f)) {
            state.SkipWithError("a fact could not be changed");
            return;
        }
        x = x + 104729;
    }
    Tellers(state, *boom);
}

void BM_FeitVerwijderen(benchmark::State& state)
{
    Stamboom* boom = DirecteBoom(state);
    if (!boom) return;
    // The occupation of every 50,000th person: each is removed once.
    std::uint32_t p = 17;
    for (auto _ : state) {
        const std::uint32_t x = 3 * (p - 1) + 1;
        if (!boom->FeitVerwijderen(p, LinkSoortPersoon, x)) {
            state.SkipWithError("a fact could not be removed");
            return;
        }
        p += 50'000;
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
    std::uint32_t p = 19;
    for (auto _ : state) {
        ARCHIVE_KOPPELING link;
        link.Volgorde = 1;
        link.Vlaggen = 1;
        if (!boom->MateriaalToevoegen(p, LinkSoortPersoon, foto, link)) {
            state.SkipWithError("material could not be linked");
            return;
        }
        p += 31'337;
    }
    state.counters["materiaal_koppelingen"] = boom->MateriaalKoppelingen.Count();
}

} // namespace

BENCHMARK(BM_FeitToevoegen)->Arg(1'000'000)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FeitWijzigen)->Arg(1'000'000)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FeitVerwijderen)->Arg(1'000'000)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MateriaalKoppelen)->Arg(1'000'000)->Iterations(20)->Unit(benchmark::kMillisecond);
