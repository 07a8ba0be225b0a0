// The online-search queue on a generated tree of 100,000 persons: every person
// offered through the activation list as one batch (the admission decision with
// the privacy filter, the request document, its MD5 and the person's new match
// record), the batch written to the journal in one write, the new match records
// added in one call, and the journal read back as opening after a crash does.
// Each phase is timed (wall and CPU of the process); the peak resident memory of
// the process is reported.

#include "base/nsStirwen.h"
#include "online/Zoekwachtrij.h"
#include "settings/Nsprogrammasettings.h"
#include "settings/nsStirwenSettings.h"
#include "tree/BoomFixture.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>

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

void BM_ActivatieLijstEnJournaal(benchmark::State& state)
{
    const auto personen = static_cast<std::uint32_t>(state.range(0));
    QTemporaryDir map;
    std::unique_ptr<Stamboom> boom = MaakGevuldeBoom(map.filePath(QStringLiteral("Wachtrij.stwf")), personen);
    if (!boom) return state.SkipWithError("the tree could not be generated");
    nsStirwen::ReadOnlyMode = false;
    nsStirwen::OnlineState = 0;
    nsStirwenSettings::PreferencesOnlineServices.UseOnlineServices = true;
    nsStirwenSettings::PreferencesOnlineServices.UseMyHeritage = true;
    nsStirwenSettings::PreferencesOnlineServices.PrivacyFilter = true;
    Nsprogrammasettings::ProgramSettings.OnlineService.PartnerId = QStringLiteral("bench");
    boom->ZetOnlineZoeken(true);
    std::vector<std::uint32_t> nummers;
    for (std::uint32_t n = 1; nummers.size() < personen && n < 4 * personen; ++n)
        if (boom->GeefPersoon(n).Persoon.Nummer != 0) nummers.push_back(n);

    double toelaten[2] = {}, journaal[2] = {}, matches[2] = {}, teruglezen[2] = {};
    std::size_t toegelaten = 0, teruggelezen = 0;
    qint64 bytes = 0;
    for (auto _ : state) {
        OnlineZoeken::Maak(*boom);
        Zoekwachtrij* rij = OnlineZoeken::Van(*boom);
        Klok klok;
        rij->BeginBundel();
        for (const std::uint32_t p : nummers)
            OnlineZoeken::ZoekOpdrachtToevoegen(*boom, p, 3, 4, false);
        auto [w1, c1] = klok.Ronde();
        rij->EindBundel(boom->ZoekBatch);
        auto [w2, c2] = klok.Ronde();
        const std::vector<MyHeritageMatch> nieuw = rij->NeemNieuweMatches();
        if (!boom->MatchesToevoegen(nieuw, true)) return state.SkipWithError("the match records were not added");
        auto [w3, c3] = klok.Ronde();
        toegelaten = rij->Aantal();
        bytes = QFileInfo(rij->JournaalPad()).size();
        Zoekwachtrij terug(rij->JournaalPad());
        terug.Herstel();
        auto [w4, c4] = klok.Ronde();
        teruggelezen = terug.Aantal();
        toelaten[0] = w1, toelaten[1] = c1, journaal[0] = w2, journaal[1] = c2;
        matches[0] = w3, matches[1] = c3, teruglezen[0] = w4, teruglezen[1] = c4;
        state.SetIterationTime((w1 + w2 + w3 + w4) / 1000.0);
        OnlineZoeken::Sluit(*boom);
    }
    state.counters["admitted"] = double(toegelaten);
    state.counters["read_back"] = double(teruggelezen);
    state.counters["journal_MB"] = double(bytes) / (1024.0 * 1024.0);
    state.counters["admit_wall_ms"] = toelaten[0];
    state.counters["admit_cpu_ms"] = toelaten[1];
    state.counters["journal_wall_ms"] = journaal[0];
    state.counters["journal_cpu_ms"] = journaal[1];
    state.counters["matches_wall_ms"] = matches[0];
    state.counters["matches_cpu_ms"] = matches[1];
    state.counters["readback_wall_ms"] = teruglezen[0];
    state.counters["readback_cpu_ms"] = teruglezen[1];
    state.counters["peak_MB"] = PiekMb();
}

} // namespace

BENCHMARK(BM_ActivatieLijstEnJournaal)->Arg(100'000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
