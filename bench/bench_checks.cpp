// The person checker at a million persons: building the check image (each phase
// timed, and the memory it holds and the peak it reaches), then every person
// checked with every option on, on one thread. A damaged import where one
// parent has 100,000 children shows that the sibling rule stays linear.
// Goals: image under 4 s and under 300 MB; the checks under 3 s.

#include "FeitenBoom.h"
#include "checks/AlleControleOpties.h"

#include "checks/ControleBeeld.h"
#include "checks/afControle.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>

namespace {

// A line of /proc/self/status in MiB (VmRSS, VmHWM).
double StatusMB(const char* veld)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& regel : f.readAll().split('\n'))
        if (regel.startsWith(veld))
            return regel.mid(int(qstrlen(veld)) + 1).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// Starts the peak of the resident set afresh (Linux: "5" into clear_refs).
void ZetPiekTerug()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly)) f.write("5");
}

void BM_BeeldBouwen(benchmark::State& state)
{
    Stamboom* boom = feiten_boom::Boom(static_cast<std::uint32_t>(state.range(0)));
    if (!boom) {
        state.SkipWithError("the tree could not be generated");
        return;
    }
    ControleBeeldTijden t;
    double geheugen = 0, piek = 0;
    for (auto _ : state) {
        ZetPiekTerug();
        const double voor = StatusMB("VmRSS:");
        ControleBeeld beeld;
        if (!beeld.Bouw(*boom, &t)) {
            state.SkipWithError("the image could not be built");
            return;
        }
        piek = StatusMB("VmHWM:") - voor;
        geheugen = double(beeld.Geheugen()) / (1024.0 * 1024.0);
        benchmark::DoNotOptimize(beeld.AantalPersonen());
    }
    state.counters["personen_ms"] = t.personen;
    state.counters["relatieindex_ms"] = t.relatieIndex;
    state.counters["relatiegebeurtenissen_ms"] = t.relatieGebeurtenissen;
    state.counters["geboortes_ms"] = t.geboortes;
    state.counters["overlijdens_ms"] = t.overlijdens;
    state.counters["feiten_ms"] = t.feiten;
    state.counters["beeld_MB"] = geheugen;
    state.counters["piek_MB"] = piek;
}
BENCHMARK(BM_BeeldBouwen)->Arg(100'000)->Arg(1'000'000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_CheckPersonAlleOpties(benchmark::State& state)
{
    const auto n = static_cast<std::uint32_t>(state.range(0));
    Stamboom* boom = feiten_boom::Boom(n);
    ControleBeeld beeld;
    if (!boom || !beeld.Bouw(*boom)) {
        state.SkipWithError("the tree or its image could not be made");
        return;
    }
    std::int64_t metBevinding = 0;
    for (auto _ : state) {
        afControle controle(AlleControleOpties());
        controle.SetDataFile(&beeld);
        metBevinding = 0;
        for (std::uint32_t p = 1; p <= n; ++p)
            metBevinding += controle.CheckPerson(std::int32_t(p)).isEmpty() ? 0 : 1;
    }
    state.counters["personen"] = n;
    state.counters["met_bevinding"] = double(metBevinding);
}
BENCHMARK(BM_CheckPersonAlleOpties)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The display labels alone, as the findings texts ask them of the tree: the
// share of the checks that is the tree's own.
void BM_Labels(benchmark::State& state)
{
    const auto n = static_cast<std::uint32_t>(state.range(0));
    Stamboom* boom = feiten_boom::Boom(n);
    if (!boom) {
        state.SkipWithError("the tree could not be generated");
        return;
    }
    for (auto _ : state)
        for (std::uint32_t p = 1; p <= n; ++p)
            benchmark::DoNotOptimize(boom->PersoonLabel(boom->GeefPersoon(p), false));
    state.counters["personen"] = n;
}
BENCHMARK(BM_Labels)->Arg(100'000)->Iterations(1)->Unit(benchmark::kMillisecond);

// One parent with many children, their first names from a pool of 1,000: every
// child is checked against its same-named siblings only.
void BM_GrootGezin(benchmark::State& state)
{
    const auto kinderen = static_cast<std::uint32_t>(state.range(0));
    QTemporaryDir map;
    std::unique_ptr<Stamboom> boom = MaakGevuldeBoom(map.filePath(QStringLiteral("Gezin.stwf")), 10);
    if (!boom) {
        state.SkipWithError("the tree could not be generated");
        return;
    }
    std::vector<std::uint32_t> namen;
    for (int i = 0; i < 1000; ++i)
        namen.push_back(boom->Tekstbestand(stwf::Voornaam)->SetText(QStringLiteral("Kind%1").arg(i), true));
    std::vector<PERSOON> personen;
    std::vector<RELATIE_IDX> links;
    const std::uint32_t ouder = 1, eerste = 100;
    for (std::uint32_t i = 0; i < kinderen; ++i) {
        PERSOON p(eerste + i);
        p.Geslacht = GeslachtVrouw;
        p.Voornamen = namen[i % namen.size()];
        p.GeboorteDatum = objDate::Pack(1800 + i % 200, 1 + i % 12, 1 + i % 28, 0, false);
        if (i % 3) p.OverlijdensDatum = objDate::Pack(1850 + i % 200, 1 + i % 12, 1 + i % 28, 0, false);
        personen.push_back(p);
        RELATIE_IDX e(eerste + i);
        e.AnderePersoon = ouder;
        e.Type = RelatieOuder;
        links.push_back(e);
        links.push_back(e.Spiegel());
    }
    if (!boom->Personen.AppendAll(personen.data(), std::uint32_t(personen.size()), true) ||
        !boom->RelatieIdx.AddAll(links) || !boom->VulPersonenlijst()) {
        state.SkipWithError("the family could not be stored");
        return;
    }
    ControleBeeld beeld;
    if (!beeld.Bouw(*boom)) {
        state.SkipWithError("the image could not be built");
        return;
    }
    ControleOpties opties = AlleControleOpties();
    std::int64_t bevindingen = 0;
    for (auto _ : state) {
        afControle controle(opties);
        controle.SetDataFile(&beeld);
        bevindingen = 0;
        for (std::uint32_t i = 0; i < kinderen; ++i)
            bevindingen +=
                controle.CheckPerson(std::int32_t(eerste + i)).count(QStringLiteral("Broer of zus"));
    }
    state.counters["kinderen"] = kinderen;
    state.counters["broer_zus_bevindingen"] = double(bevindingen);
}
BENCHMARK(BM_GrootGezin)->Arg(100'000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
