// The online-search queue on a generated tree of 100,000 persons: every person
// offered through the activation list as one batch (the admission decision with
// the privacy filter, the request document, its MD5 and the person's new match
// record; the persons read on a few threads beside the tree's), the batch
// written to the journal in one write, the new match records added in one
// call, and the journal read back as opening after a crash does.
// Each phase is timed (wall and CPU of the process); the peak resident memory of
// the process is reported.
//
// MarkeerVoorZoeken of one person with 2 parents, 10 partners, 30 children and
// 20 siblings in a generated tree of a million persons in direct mode: once for
// a family seen for the first time (every person gets its match record), and
// again for a family already waiting (every entry replaced).

#include "base/nsStirwen.h"
#include "online/Zoekwachtrij.h"
#include "settings/Nsprogrammasettings.h"
#include "settings/nsStirwenSettings.h"
#include "tree/BoomFixture.h"
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <map>
#include <memory>
#include <vector>

#include <sys/resource.h>

namespace {

struct Klok
{
    std::chrono::steady_clock::time_point wand = std::chrono::steady_clock::now();
    std::clock_t cpu = std::clock();
    // Milliseconds since the last call, wall and CPU.
    std::pair<double, double> Ronde()
    {
        const auto nuWand = std::chrono::steady_clock::now();
        const std::clock_t nuCpu = std::clock();
        const double w = std::chrono::duration<double, std::milli>(nuWand - wand).count();
        const double c = 1000.0 * double(nuCpu - cpu) / CLOCKS_PER_SEC;
        wand = nuWand;
        cpu = nuCpu;
        return {w, c};
    }
};

double PiekMb()
{
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return double(r.ru_maxrss) / 1024.0;
}

// Online matching on, with the privacy filter, for a tree of the benchmark.
void OnlineAan(Stamboom& boom)
{
    nsStirwen::ReadOnlyMode = false;
    nsStirwen::OnlineState = 0;
    nsStirwenSettings::PreferencesOnlineServices.UseOnlineServices = true;
    nsStirwenSettings::PreferencesOnlineServices.UseMyHeritage = true;
    nsStirwenSettings::PreferencesOnlineServices.PrivacyFilter = true;
    Nsprogrammasettings::ProgramSettings.OnlineService.PartnerId = QStringLiteral("bench");
    boom.ZetOnlineZoeken(true);
}

void BM_ActivatieLijstEnJournaal(benchmark::State& state)
{
    const auto personen = static_cast<std::uint32_t>(state.range(0));
    QTemporaryDir map;
    std::unique_ptr<Stamboom> boom = MaakGevuldeBoom(map.filePath(QStringLiteral("Wachtrij.stwf")), personen);
    if (!boom) return state.SkipWithError("the tree could not be generated");
    OnlineAan(*boom);
    std::vector<std::uint32_t> nummers;
    for (std::uint32_t n = 1; nummers.size() < personen && n < 4 * personen; ++n)
        if (boom->GeefPersoon(n).Persoon.Nummer != 0) nummers.push_back(n);

    // STW_WACHTRIJ_DRADEN: the reading threads beside the tree's (0: none); unset: the program's choice.
    const std::size_t draden = qEnvironmentVariableIsSet("STW_WACHTRIJ_DRADEN")
                                   ? std::size_t(qEnvironmentVariableIntValue("STW_WACHTRIJ_DRADEN"))
                                   : OnlineZoeken::kDradenVanzelf;
    double toelaten[2] = {}, journal[2] = {}, matches[2] = {}, teruglezen[2] = {};
    std::size_t toegelaten = 0, teruggelezen = 0;
    qint64 bytes = 0;
    for (auto _ : state) {
        OnlineZoeken::Maak(*boom);
        Zoekwachtrij* rij = OnlineZoeken::Van(*boom);
        Klok klok;
        rij->BeginBundel();
        OnlineZoeken::ZoekOpdrachtenToevoegen(*boom, nummers, 3, 4, false, draden);
        auto [w1, c1] = klok.Ronde();
        rij->EindBundel(boom->ZoekBatch);
        auto [w2, c2] = klok.Ronde();
        const std::vector<MyHeritageMatch> nieuw = rij->NeemNieuweMatches();
        if (!boom->MatchesToevoegen(nieuw, true)) return state.SkipWithError("the match records were not added");
        auto [w3, c3] = klok.Ronde();
        toegelaten = rij->Aantal();
        bytes = QFileInfo(rij->JournalPad()).size();
        Zoekwachtrij terug(rij->JournalPad());
        terug.Herstel();
        auto [w4, c4] = klok.Ronde();
        teruggelezen = terug.Aantal();
        toelaten[0] = w1, toelaten[1] = c1, journal[0] = w2, journal[1] = c2;
        matches[0] = w3, matches[1] = c3, teruglezen[0] = w4, teruglezen[1] = c4;
        state.SetIterationTime((w1 + w2 + w3 + w4) / 1000.0);
        OnlineZoeken::Sluit(*boom);
    }
    state.counters["admitted"] = double(toegelaten);
    state.counters["read_back"] = double(teruggelezen);
    state.counters["journal_MB"] = double(bytes) / (1024.0 * 1024.0);
    state.counters["admit_wall_ms"] = toelaten[0];
    state.counters["admit_cpu_ms"] = toelaten[1];
    state.counters["journal_wall_ms"] = journal[0];
    state.counters["journal_cpu_ms"] = journal[1];
    state.counters["matches_wall_ms"] = matches[0];
    state.counters["matches_cpu_ms"] = matches[1];
    state.counters["readback_wall_ms"] = teruglezen[0];
    state.counters["readback_cpu_ms"] = teruglezen[1];
    state.counters["peak_MB"] = PiekMb();
}

// ---- MarkeerVoorZoeken in a tree of a million persons

struct GrootBoom
{
    QTemporaryDir map;
    std::unique_ptr<Stamboom> boom;
};

Stamboom* MiljoenBoom(std::uint32_t personen)
{
    static std::map<std::uint32_t, std::unique_ptr<GrootBoom>> bomen;
    // The trees close while the application still stands (their index files
    // may have a fold at work), not among the program's other statics.
    static const bool sluiten = (qAddPostRoutine([] { bomen.clear(); }), true);
    (void)sluiten;
    auto& b = bomen[personen];
    if (!b) {
        b = std::make_unique<GrootBoom>();
        b->boom = MaakGevuldeBoom(b->map.filePath(QStringLiteral("Groot.stwf")), personen);
    }
    Stamboom* boom = b->boom.get();
    return boom && boom->IsDirect() && boom->Personenlijst().Count() >= personen ? boom : nullptr;
}

// A new person named like the generated person naar (surname, given names,
// birth), so that it is admitted.
std::uint32_t NieuwePersoon(Stamboom& boom, std::uint32_t naar, std::uint8_t geslacht)
{
    const std::optional<PERSOON_REC> voorbeeld = boom.ZoekPersoonRec(naar);
    if (!voorbeeld) return 0;
    PERSOON_REC r(0);
    r.Persoon.Geslacht = geslacht;
    r.Persoon.Achternaam = voorbeeld->Persoon.Achternaam;
    r.Persoon.Voornamen = voorbeeld->Persoon.Voornamen;
    r.Persoon.GeboorteDatum = voorbeeld->Persoon.GeboorteDatum;
    r.Persoon.GeboortePlaats = voorbeeld->Persoon.GeboortePlaats;
    return boom.PersoonToevoegen(r, true);
}

bool Koppel(Stamboom& boom, std::uint32_t persoon, std::uint32_t ander, std::int16_t soort, std::uint32_t code,
            std::int32_t volgnummer = 0)
{
    RELATIE_IDX e(persoon);
    e.AnderePersoon = ander;
    e.Type = soort;
    e.RelatieCode = code;
    e.Volgnummer = volgnummer;
    if (soort == RelatiePartner) {
        HUWELIJK h(static_cast<std::int32_t>(code));
        h.Persoon1 = static_cast<std::int32_t>(persoon);
        h.Persoon2 = static_cast<std::int32_t>(ander);
        h.Relatievorm = RelatievormHuwelijk;
        h.RelatieDatum = objDate::Pack(1850, 5, 12, 0, false);
        if (!boom.HuwelijkSchrijven(h)) return false;
    }
    return boom.RelatieToevoegen(e, false);
}

// The person of the benchmark, all its relatives new: two parents (a couple),
// twenty siblings, ten partners with a relation-event record each and three
// children with each partner. Its number, or 0 when a write failed.
std::uint32_t GroteFamilie(Stamboom& boom, std::uint32_t n, std::uint32_t& volgende, std::uint32_t& code)
{
    const auto naar = [&] { return 1 + (volgende++ * 7919u) % n; };
    const std::uint32_t vader = NieuwePersoon(boom, naar(), GeslachtMan);
    const std::uint32_t moeder = NieuwePersoon(boom, naar(), GeslachtVrouw);
    const std::uint32_t ouders = code++;
    if (vader == 0 || moeder == 0 || !Koppel(boom, vader, moeder, RelatiePartner, ouders)) return 0;
    std::uint32_t persoon = 0;
    for (std::int32_t k = 0; k < 21; ++k) {
        const std::uint32_t kind = NieuwePersoon(boom, naar(), k % 2 ? GeslachtVrouw : GeslachtMan);
        if (kind == 0 || !Koppel(boom, kind, vader, RelatieOuder, ouders, k + 1) ||
            !Koppel(boom, kind, moeder, RelatieOuder, ouders, k + 1))
            return 0;
        if (k == 10) persoon = kind;
    }
    for (int i = 0; i < 10; ++i) {
        const std::uint32_t partner = NieuwePersoon(boom, naar(), GeslachtVrouw);
        const std::uint32_t relatie = code++;
        if (partner == 0 || !Koppel(boom, persoon, partner, RelatiePartner, relatie)) return 0;
        for (std::int32_t k = 0; k < 3; ++k) {
            const std::uint32_t kind = NieuwePersoon(boom, naar(), k % 2 ? GeslachtVrouw : GeslachtMan);
            if (kind == 0 || !Koppel(boom, kind, persoon, RelatieOuder, relatie, k + 1) ||
                !Koppel(boom, kind, partner, RelatieOuder, relatie, k + 1))
                return 0;
        }
    }
    return persoon;
}

// nieuw: each iteration a new family (its persons without match records);
// otherwise one family offered again and again (its entries replaced).
void MarkeerVoorZoekenGroteFamilie(benchmark::State& state, bool nieuw)
{
    const auto n = static_cast<std::uint32_t>(state.range(0));
    Stamboom* boom = MiljoenBoom(n);
    if (!boom) return state.SkipWithError("the tree could not be generated in direct mode");
    static std::uint32_t volgende = 0;
    static std::uint32_t code = 3'600'000'000u;
    OnlineAan(*boom);
    OnlineZoeken::Maak(*boom);
    Zoekwachtrij* rij = OnlineZoeken::Van(*boom);
    std::uint32_t persoon = nieuw ? 0 : GroteFamilie(*boom, n, volgende, code);
    if (!nieuw) {
        if (persoon == 0) return state.SkipWithError("the family could not be made");
        OnlineZoeken::MarkeerVoorZoeken(*boom, persoon, 3, false);
    }
    std::size_t toegelaten = 0;
    for (auto _ : state) {
        if (nieuw) {
            state.PauseTiming();
            persoon = GroteFamilie(*boom, n, volgende, code);
            if (persoon == 0) return state.SkipWithError("the family could not be made");
            rij->Wis();
            state.ResumeTiming();
        }
        const auto start = std::chrono::steady_clock::now();
        OnlineZoeken::MarkeerVoorZoeken(*boom, persoon, 3, false);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        toegelaten = rij->Aantal();
    }
    state.counters["queued"] = double(toegelaten);
    state.counters["peak_MB"] = PiekMb();
    OnlineZoeken::Sluit(*boom);
}

void BM_MarkeerVoorZoekenNieuweFamilie(benchmark::State& state)
{
    MarkeerVoorZoekenGroteFamilie(state, true);
}

void BM_MarkeerVoorZoekenOpnieuw(benchmark::State& state)
{
    MarkeerVoorZoekenGroteFamilie(state, false);
}

} // namespace

BENCHMARK(BM_MarkeerVoorZoekenNieuweFamilie)
    ->Arg(1'000'000)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MarkeerVoorZoekenOpnieuw)
    ->Arg(1'000'000)
    ->Iterations(200)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ActivatieLijstEnJournaal)->Arg(100'000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
