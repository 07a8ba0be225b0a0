// Person edits in a generated tree of a million persons in direct mode, as the
// user makes them: a person added, a person written, a person with twenty
// relations deleted with everything that hangs on it, and a person written
// while fifty rule groups are defined (once changing no membership, once
// changing all fifty). The groups are judged by the small selection engine of
// the tree tests.

#include "TwintigRelaties.h"
#include "tree/BoomFixture.h"
#include "tree/ProefSelectieSupport.h"
#include "tree/StamboomDiensten.h"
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
    }
    Stamboom* boom = b->boom.get();
    return boom && boom->IsDirect() && boom->Personenlijst().Count() >= personen ? boom : nullptr;
}

void Tellers(benchmark::State& state, Stamboom& boom)
{
    state.counters["personen"] = boom.Personenlijst().Count();
    state.counters["relatie_entries"] = boom.RelatieIdx.Count();
    state.counters["groep_koppelingen"] = boom.GroepKoppelingen.Count();
}

// The generated persons are numbered 1 to n; a person of the middle.
std::uint32_t Midden(std::uint32_t n, std::uint32_t i)
{
    return n / 2 + (i * 7919u) % (n / 4);
}

void BM_PersoonToevoegen(benchmark::State& state)
{
    Stamboom* boom = Boom(static_cast<std::uint32_t>(state.range(0)));
    if (!boom) return state.SkipWithError("the tree could not be generated in direct mode");
    for (auto _ : state) {
        PERSOON_REC r(0);
        r.Persoon.Geslacht = 1;
        r.Persoon.Achternaam = 1;
        if (boom->PersoonToevoegen(r, true) == 0) return state.SkipWithError("a person could not be added");
    }
    Tellers(state, *boom);
}

void BM_PersoonSchrijven(benchmark::State& state)
{
    const auto n = static_cast<std::uint32_t>(state.range(0));
    Stamboom* boom = Boom(n);
    if (!boom) return state.SkipWithError("the tree could not be generated in direct mode");
    std::uint32_t i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::optional<PERSOON_REC> oud = boom->ZoekPersoonRec(Midden(n, ++i));
        if (!oud) return state.SkipWithError("no such person");
        PERSOON_REC nieuw = *oud;
        nieuw.Persoon.Notitie ^= 1u;
        nieuw.Persoon.Voornamen = oud->Persoon.Voornamen + 1; // moves in the person order
        state.ResumeTiming();
        if (!boom->PersoonSchrijven(*oud, nieuw, true))
            return state.SkipWithError("a person could not be written");
    }
    Tellers(state, *boom);
}

// The relation index folds its journal into a rewrite of the whole index
// (4.6 million entries here) every 256 journal records; with vouwVooraf the fold
// is done before each timed delete, so the figure is the delete alone.
void PersoonVerwijderen(benchmark::State& state, bool vouwVooraf)
{
    const auto n = static_cast<std::uint32_t>(state.range(0));
    Stamboom* boom = Boom(n);
    if (!boom) return state.SkipWithError("the tree could not be generated in direct mode");
    std::uint32_t i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::uint32_t p = PersoonMetTwintigRelaties(
            *boom, [&] { return Midden(n, ++i); }, 3'900'000'000u);
        if (p == 0) return state.SkipWithError("the person to delete could not be made");
        if (vouwVooraf && !boom->RelatieIdx.FoldJournal())
            return state.SkipWithError("the journal could not be folded");
        const PERSOON_REC weg = *boom->ZoekPersoonRec(p);
        state.ResumeTiming();
        if (!boom->PersoonVerwijderen(weg)) return state.SkipWithError("a person could not be deleted");
    }
    Tellers(state, *boom);
}

void BM_PersoonVerwijderenTwintigRelaties(benchmark::State& state)
{
    PersoonVerwijderen(state, false);
}

void BM_PersoonVerwijderenTwintigRelatiesJournaalGevouwen(benchmark::State& state)
{
    PersoonVerwijderen(state, true);
}

// Fifty rule groups: half take the men, half the women.
void VijftigRegelgroepen(Stamboom& boom)
{
    static bool gemaakt = false;
    if (gemaakt) return;
    gemaakt = true;
    for (int g = 0; g < 50; ++g) {
        GROEP groep;
        groep.SetSoort(GroepSoortRegels);
        if (!boom.GroepToevoegen(groep)) return;
        Conditie<char16_t> c(groep.Nummer(), 0);
        c.SetRegel(ProefRegel(kProefVeldGeslacht, g % 2));
        if (!boom.ConditieToevoegen(c)) return;
    }
}

void PersoonSchrijvenMetGroepen(benchmark::State& state, bool lidmaatschappen)
{
    const auto n = static_cast<std::uint32_t>(state.range(0));
    Stamboom* boom = Boom(n);
    if (!boom) return state.SkipWithError("the tree could not be generated in direct mode");
    StamboomDiensten d = HuidigeStamboomDiensten();
    d.Selectie = ProefSelectieMaker();
    const StamboomDiensten vorige = ZetStamboomDiensten(d);
    VijftigRegelgroepen(*boom);
    std::uint32_t i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::optional<PERSOON_REC> oud = boom->ZoekPersoonRec(Midden(n, ++i));
        if (!oud) return state.SkipWithError("no such person");
        PERSOON_REC nieuw = *oud;
        if (lidmaatschappen)
            nieuw.Persoon.Geslacht = oud->Persoon.Geslacht == 1 ? 0 : 1;
        else
            nieuw.Persoon.Notitie ^= 1u;
        state.ResumeTiming();
        if (!boom->PersoonSchrijven(*oud, nieuw, true))
            return state.SkipWithError("a person could not be written");
    }
    Tellers(state, *boom);
    ZetStamboomDiensten(vorige);
}

void BM_PersoonSchrijvenVijftigRegelgroepen(benchmark::State& state)
{
    PersoonSchrijvenMetGroepen(state, false);
}

void BM_PersoonSchrijvenVijftigLidmaatschappenWisselen(benchmark::State& state)
{
    PersoonSchrijvenMetGroepen(state, true);
}

} // namespace

BENCHMARK(BM_PersoonToevoegen)->Arg(1'000'000)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PersoonSchrijven)->Arg(1'000'000)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PersoonVerwijderenTwintigRelaties)
    ->Arg(1'000'000)
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PersoonVerwijderenTwintigRelatiesJournaalGevouwen)
    ->Arg(1'000'000)
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PersoonSchrijvenVijftigRegelgroepen)
    ->Arg(1'000'000)
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PersoonSchrijvenVijftigLidmaatschappenWisselen)
    ->Arg(1'000'000)
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);
