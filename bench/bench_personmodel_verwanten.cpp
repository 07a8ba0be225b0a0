// The relatives of the person window on a generated tree of a million persons
// (families over many generations, tests/tree/BoomFixture.h), for the person of
// the youngest generation with both parents:
//  - BM_VerwantenTonen: the worker's whole run (collection, completion, life
//    course, order, trim) and the hand-over, at 3 and at 62 generations; the
//    counters give the main thread's part (all synchronised calls together), its
//    longest single call, the relatives shown and the life-course lines;
//  - BM_VerwantenStoppen: a run at 62 generations stopped after 300 ms of event
//    handling, as showing another person stops it; the counter is the time the
//    stop took (terminate, wait, delete).
// The list of the previous run is handed to the next worker to free, as the
// window does.

#include "personmodel/VerwantenWerker.h"
#include "tree/BoomFixture.h"
#include "tree/Stamboom.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct MiljoenBoom
{
    QTemporaryDir map;
    std::unique_ptr<Stamboom> boom = MaakGevuldeBoom(map.filePath(QStringLiteral("Verwanten.stwf")), 1'000'000);
    std::uint32_t persoon = 0;

    MiljoenBoom()
    {
        if (!boom) return;
        // The youngest person with both parents: the deepest pedigree. (Born in
        // the generated tree's far future, it has no span of life so far, so
        // its life course is empty; its relatives are most of the tree.)
        for (std::uint32_t n = boom->Personenlijst().Count(); n > 0 && persoon == 0; --n)
            if (boom->TelRelaties(n, SubsoortBiologisch) == 2) persoon = n;
    }
};

MiljoenBoom* Boom(benchmark::State& state)
{
    static MiljoenBoom gedeeld;
    if (!gedeeld.boom || gedeeld.persoon == 0) {
        state.SkipWithError("the tree could not be generated");
        return nullptr;
    }
    return &gedeeld;
}

void BM_VerwantenTonen(benchmark::State& state)
{
    MiljoenBoom* m = Boom(state);
    if (!m) return;
    const int generaties = int(state.range(0));
    const PERSOON_REC persoon = m->boom->GeefPersoon(m->persoon);
    objVerwantenLijst venster(m->boom.get());
    std::vector<Levensloop> levensloop;
    std::int64_t totaal = 0, langste = 0;
    for (auto _ : state) {
        auto werker = std::make_unique<VerwantenWerker>(
            *m->boom, persoon, generaties, VerwantenWerker::Voortgang{},
            [&](VerwantenWerker::Uitkomst& u) {
                std::swap(venster, u.lijst);
                levensloop = std::move(u.levensloop);
            },
            std::move(venster));
        venster = objVerwantenLijst(m->boom.get());
        werker->Start();
        werker->WaitFor();
        totaal = werker->TotaalHoofddraad();
        langste = werker->LangsteHoofddraad();
    }
    state.counters["verwanten"] = double(venster.Count());
    state.counters["levensloop"] = double(levensloop.size());
    state.counters["hoofddraad_ms"] = double(totaal) / 1000.0;
    state.counters["langste_aanroep_ms"] = double(langste) / 1000.0;
}
BENCHMARK(BM_VerwantenTonen)->ArgName("generaties")->Arg(3)->Arg(62)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_VerwantenStoppen(benchmark::State& state)
{
    MiljoenBoom* m = Boom(state);
    if (!m) return;
    const PERSOON_REC persoon = m->boom->GeefPersoon(m->persoon);
    double stopMs = 0;
    bool klaar = false;
    for (auto _ : state) {
        state.PauseTiming();
        auto werker = std::make_unique<VerwantenWerker>(*m->boom, persoon, 62, VerwantenWerker::Voortgang{},
                                                        [&](VerwantenWerker::Uitkomst&) { klaar = true; });
        werker->Start();
        QElapsedTimer loop;
        loop.start();
        while (loop.elapsed() < 300)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        state.ResumeTiming();
        QElapsedTimer stop;
        stop.start();
        werker->Terminate();
        werker->WaitFor();
        werker.reset();
        stopMs = std::max(stopMs, double(stop.nsecsElapsed()) / 1e6);
    }
    state.counters["stop_ms"] = stopMs;
    state.counters["al_klaar"] = klaar ? 1 : 0;
}
BENCHMARK(BM_VerwantenStoppen)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
