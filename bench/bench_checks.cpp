// The person checker at a million persons: building the check image (each phase
// timed, and the memory it holds and the peak it reaches), then every person
// checked with every option on, on one thread. A damaged import where one
// parent has 100,000 children shows that the sibling rule stays linear.
// Goals: image under 4 s and under 300 MB; the checks under 3 s.

#include "FeitenBoom.h"
#include "checks/AlleControleOpties.h"

#include "checks/ControleBeeld.h"
#include "checks/ControleRun.h"
#include "checks/afControle.h"
#include "tree/StamboomOpslag.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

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

// The generated tree with facts, 5 % of its persons damaged: every 40th
// person's record stored a second time under its number, and every 40th
// person (offset 20) given two partner entries that share one relation code.
Stamboom* BeschadigdeBoom(std::uint32_t n)
{
    static std::map<std::uint32_t, std::unique_ptr<feiten_boom::GegenereerdeBoom>> bomen;
    auto& b = bomen[n];
    if (b) return b->boom.get();
    b = std::make_unique<feiten_boom::GegenereerdeBoom>();
    b->boom = MaakGevuldeBoom(b->map.filePath(QStringLiteral("Schade.stwf")), n);
    Stamboom* boom = b->boom.get();
    if (!boom || !boom->VulPersonenlijst() || !feiten_boom::VoegFeitenToe(*boom, n)) return nullptr;
    std::vector<PERSOON> kopieen;
    std::vector<RELATIE_IDX> links;
    for (std::uint32_t p = 1; p + 2 <= n; ++p) {
        if (p % 40 == 0) {
            if (const auto rec = boom->Personenlijst().Find(p)) kopieen.push_back(rec->Persoon);
        } else if (p % 40 == 20) {
            const std::uint32_t code = 0x40000000u + p;
            for (const std::uint32_t ander : {p + 1, p + 2}) {
                RELATIE_IDX e(p);
                e.AnderePersoon = ander;
                e.Type = RelatiePartner;
                e.RelatieCode = code;
                links.push_back(e);
                links.push_back(e.Spiegel());
            }
        }
    }
    if (!boom->Personen.AppendAll(kopieen.data(), std::uint32_t(kopieen.size()), true) ||
        !boom->RelatieIdx.AddAll(links))
        b->boom.reset();
    return b->boom.get();
}

// The whole run as the wizard starts it, every option on: from the start to
// the rows, each phase timed; the peak of the resident set; the longest time
// the progress count stood still (the window reads it every 100 ms); and the
// time from a stop request to the run's end, for a request in the image, in
// the person pass and in the database passes.
void BM_ControleRun(benchmark::State& state)
{
    const auto n = static_cast<std::uint32_t>(state.range(0));
    Stamboom* boom = BeschadigdeBoom(n);
    if (!boom) {
        state.SkipWithError("the damaged tree could not be made");
        return;
    }
    const ControleOpties opties = AlleControleOpties();
    ControleFaseTijden t;
    double totaal = 0, afronden = 0, piek = 0, stilstand = 0, stilstandBegin = 0;
    std::size_t rijen = 0;
    for (auto _ : state) {
        ZetPiekTerug();
        const double voor = StatusMB("VmRSS:");
        ControleRun run(*boom, opties, false);
        ControleVoortgang v;
        std::atomic<bool> klaar{false};
        const auto begin = std::chrono::steady_clock::now();
        std::thread kijker([&] {
            // Samples the count every 5 ms as the window's timer would, until
            // the run's end (the end on the window thread counts nothing).
            auto laatste = std::chrono::steady_clock::now();
            std::uint64_t stand = v.positie.load();
            double langste = 0, vanaf = 0;
            while (!klaar.load()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                const auto nu = std::chrono::steady_clock::now();
                const std::uint64_t s = v.positie.load();
                if (s != stand) {
                    const double duur = std::chrono::duration<double, std::milli>(nu - laatste).count();
                    if (duur > langste) {
                        langste = duur;
                        vanaf = std::chrono::duration<double, std::milli>(laatste - begin).count();
                    }
                    stand = s;
                    laatste = nu;
                }
            }
            // The stand-still before the run's end counts too.
            const double slot =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - laatste).count();
            if (slot > langste) {
                langste = slot;
                vanaf = std::chrono::duration<double, std::milli>(laatste - begin).count();
            }
            stilstand = langste;
            stilstandBegin = vanaf;
        });
        const ControleAfloop afloop = run.Voer(v);
        const auto midden = std::chrono::steady_clock::now();
        klaar.store(true);
        // The log lines and the rows (the log writes to its files as in the program).
        rijen = run.Afronden(afloop).size();
        const auto eind = std::chrono::steady_clock::now();
        kijker.join();
        totaal = std::chrono::duration<double, std::milli>(eind - begin).count();
        afronden = std::chrono::duration<double, std::milli>(eind - midden).count();
        piek = StatusMB("VmHWM:") - voor;
        t = run.Tijden();
    }
    state.counters["totaal_ms"] = totaal;
    state.counters["beeld_ms"] = t.beeld;
    state.counters["volgorde_ms"] = t.volgorde;
    state.counters["personen_ms"] = t.personen;
    state.counters["oudercodes_ms"] = t.ouderCodes;
    state.counters["relatiecodes_ms"] = t.relatieCodes;
    state.counters["nummers_ms"] = t.nummers;
    state.counters["afronden_ms"] = afronden;
    state.counters["rijen"] = double(rijen);
    state.counters["piek_MB"] = piek;
    state.counters["langste_stilstand_ms"] = stilstand;
    // When the longest stand-still began, from the start: read against the phases.
    state.counters["stilstand_begin_ms"] = stilstandBegin;

    // Stops: requested at a moment in each part of the run.
    const double momenten[] = {t.beeld / 2, t.beeld + t.volgorde + t.personen / 2,
                               t.beeld + t.volgorde + t.personen + (t.ouderCodes + t.relatieCodes) / 2};
    const char* namen[] = {"stop_beeld_ms", "stop_personen_ms", "stop_database_ms"};
    for (int i = 0; i < 3; ++i) {
        ControleRun run(*boom, opties, false);
        ControleVoortgang v;
        std::chrono::steady_clock::time_point verzoek{};
        std::thread stopper([&] {
            std::this_thread::sleep_for(std::chrono::microseconds(std::int64_t(momenten[i] * 1000)));
            verzoek = std::chrono::steady_clock::now();
            v.afbreken.store(true);
        });
        run.Voer(v);
        const auto eind = std::chrono::steady_clock::now();
        stopper.join();
        state.counters[namen[i]] = std::max(0.0, std::chrono::duration<double, std::milli>(eind - verzoek).count());
    }
}
BENCHMARK(BM_ControleRun)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

} // namespace
