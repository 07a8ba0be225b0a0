// The list workers and the storing of kinship selections on large trees:
//  - the relatives worker at degree 6 and 10 on a tree of a million persons
//    (a founder's descendants with their partners): the whole run, the number
//    of relatives and the longest single synchronised call of the run;
//  - the persons-of-a-group worker collecting and sorting a group whose members
//    are every person of that tree;
//  - "nageslacht" of a founder with 100,000 descendants, stored as the members
//    of a kinship group;
//  - how soon a stop is honoured on the million-person tree: the relatives of a
//    kinship selection (VerwantenVan), the ancestor walk (AncestorList) and the
//    relatives sort, each asked to stop after a delay (the argument, in ms);
//    the counter is the longest time from that moment to the return.
// The trees are made once per process.

#include "groups/PersonenInGroep.h"
#include "groups/VerwantenBewaar.h"
#include "kinship/AncestorList.h"
#include "kinship/Verwanten.h"
#include "platform/StwThread.h"
#include "reports/StamboomGeneratorFixture.h"
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

// A stop test that answers yes once the delay has passed since it was made;
// Latentie gives the time from that moment to the call, in ms.
class Stopklok
{
public:
    explicit Stopklok(std::int64_t ms) : m_stopOp(Klok::now() + std::chrono::milliseconds(ms)) {}
    bool operator()() const { return Klok::now() >= m_stopOp; }
    double Latentie() const
    {
        return std::max(0.0, std::chrono::duration<double, std::milli>(Klok::now() - m_stopOp).count());
    }

private:
    using Klok = std::chrono::steady_clock;
    Klok::time_point m_stopOp;
};

struct MiljoenBoom
{
    QTemporaryDir map;
    NageslachtBoom t = MaakNageslachtBoom(map.filePath(QStringLiteral("Miljoen.stwf")), 1'000'000);
    std::uint32_t groep = 0;

    MiljoenBoom()
    {
        if (!t.boom) return;
        Stamboom& boom = *t.boom;
        GROEP g;
        if (!boom.ZetStatus(false, false) || !boom.GroepToevoegen(g)) return;
        std::vector<GROEP_KOPPELING> links;
        links.reserve(t.personen);
        for (std::uint32_t n = 1; n <= t.personen; ++n)
            links.push_back(GROEP_KOPPELING{n, 1, g.Nummer(), 6});
        if (boom.GroepKoppelingenToevoegen(links) && boom.ZetStatus(true, true)) groep = g.Nummer();
    }
};

MiljoenBoom* Miljoen(benchmark::State& state)
{
    static MiljoenBoom gedeeld;
    if (!gedeeld.t.boom || gedeeld.groep == 0) {
        state.SkipWithError("the tree could not be generated");
        return nullptr;
    }
    state.counters["personen"] = double(gedeeld.t.personen);
    return &gedeeld;
}

void BM_VerwantenWerker(benchmark::State& state)
{
    MiljoenBoom* m = Miljoen(state);
    if (!m) return;
    Stamboom& boom = *m->t.boom;
    const int graad = int(state.range(0));
    // A person of the youngest generations: the last one made.
    const PERSOON_REC referentie = boom.GeefPersoon(m->t.personen);
    objVerwantenLijst lijst(&boom);
    std::int64_t langste = 0;
    for (auto _ : state) {
        ThreadVerwanten controller;
        controller.Start(boom, referentie, lijst, graad);
        controller.WaitAndStop();
        langste = std::max(langste, controller.LangsteAanroep());
    }
    state.counters["verwanten"] = double(lijst.Count());
    state.counters["langste_aanroep_ms"] = double(langste) / 1000.0;
}
BENCHMARK(BM_VerwantenWerker)->ArgName("graad")->Arg(6)->Arg(10)->Unit(benchmark::kMillisecond);

void BM_PersonenInGroep(benchmark::State& state)
{
    MiljoenBoom* m = Miljoen(state);
    if (!m) return;
    std::size_t leden = 0;
    for (auto _ : state) {
        ThreadPersonenInGroep controller;
        bool klaar = false;
        controller.StartForPersoon(m->groep, *m->t.boom, [&](std::vector<std::uint32_t>&& lijst) {
            leden = lijst.size();
            klaar = true;
        });
        while (!klaar)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    state.counters["leden"] = double(leden);
}
BENCHMARK(BM_PersonenInGroep)->Unit(benchmark::kMillisecond)->UseRealTime();

struct NageslachtGroep
{
    QTemporaryDir map;
    NageslachtBoom t = MaakNageslachtBoom(map.filePath(QStringLiteral("Nageslacht.stwf")), 100'000);
};

void BM_NageslachtAlsLeden(benchmark::State& state)
{
    static NageslachtGroep gedeeld;
    if (!gedeeld.t.boom) {
        state.SkipWithError("the tree could not be generated");
        return;
    }
    Stamboom& boom = *gedeeld.t.boom;
    VerwantenKeuze k;
    k.keuzes = VerwantenKeuzeDelen::Nageslacht;
    std::size_t leden = 0;
    bool afgerond = false;
    for (auto _ : state) {
        // A group of its own per round: every member is a new link.
        state.PauseTiming();
        GROEP g;
        g.SetSoort(GroepSoortVerwanten);
        if (!boom.GroepToevoegen(g)) {
            state.SkipWithError("no group");
            return;
        }
        Conditie<char16_t> c(g.Nummer(), gedeeld.t.stamvader);
        c.SetVerwantenKeuze(k);
        VerwantenBewaar run(boom, {c}, 0);
        state.ResumeTiming();
        afgerond = run.Voer(g.Nummer());
        leden = run.Leden().size();
    }
    state.counters["leden"] = double(leden);
    state.counters["afgerond"] = afgerond ? 1 : 0;
    state.counters["nakomelingen"] = double(gedeeld.t.nakomelingen);
}
BENCHMARK(BM_NageslachtAlsLeden)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_VerwantenVanStop(benchmark::State& state)
{
    MiljoenBoom* m = Miljoen(state);
    if (!m) return;
    Stamboom& boom = *m->t.boom;
    double langste = 0;
    std::size_t gevonden = 0;
    for (auto _ : state) {
        const Stopklok klok(state.range(0));
        const auto verwanten = VerwantenVan(boom, m->t.personen, 30, [&] { return klok(); });
        langste = std::max(langste, klok.Latentie());
        gevonden = verwanten ? verwanten->size() : 0;
    }
    state.counters["stop_ms"] = langste;
    state.counters["verwanten"] = double(gevonden);
}
BENCHMARK(BM_VerwantenVanStop)->ArgName("na_ms")->Arg(5)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(5);

struct VoorouderMiljoen
{
    QTemporaryDir map;
    std::unique_ptr<Stamboom> boom = MaakVoorouderBoom(map.filePath(QStringLiteral("Voorouders.stwf")), 1'000'000);
};

void BM_AncestorListStop(benchmark::State& state)
{
    // Person 1 with a full pedigree of a million persons: the walk meets them all.
    static VoorouderMiljoen gedeeld;
    if (!gedeeld.boom) {
        state.SkipWithError("the tree could not be generated");
        return;
    }
    double langste = 0;
    std::size_t aantal = 0;
    for (auto _ : state) {
        const Stopklok klok(state.range(0));
        const kinship::AncestorList lijst(gedeeld.boom.get(), 1, 63, false, nullptr, kinship::kDefaultEntryCap, {},
                                          [&] { return state.range(0) >= 0 && klok(); });
        langste = std::max(langste, klok.Latentie());
        aantal = lijst.Size();
    }
    state.counters["stop_ms"] = langste;
    state.counters["voorouders"] = double(aantal);
}
BENCHMARK(BM_AncestorListStop)->ArgName("na_ms")->Arg(5)->Arg(50)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_VerwantenSorteerStop(benchmark::State& state)
{
    // A million relatives in reverse order of their pairs.
    static objVerwantenLijst lijst = [] {
        objVerwantenLijst l;
        for (std::uint32_t n = 1'000'000; n >= 1; --n) {
            PERSOON_REC r;
            r.Persoon.Nummer = n;
            r.ZetCodeA(KinPair(n % 4096 + 1, n / 4096 + 1));
            l.Toevoegen(r);
        }
        return l;
    }();
    double langste = 0;
    bool gestopt = false;
    for (auto _ : state) {
        const Stopklok klok(state.range(0));
        gestopt = !lijst.Sorteer([&] { return klok(); });
        langste = std::max(langste, klok.Latentie());
    }
    state.counters["stop_ms"] = langste;
    state.counters["gestopt"] = gestopt ? 1 : 0;
}
BENCHMARK(BM_VerwantenSorteerStop)->ArgName("na_ms")->Arg(0)->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
