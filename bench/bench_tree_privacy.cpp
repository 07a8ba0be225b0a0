// The publication privacy filter of a report or export run over a generated
// tree of 10,000 persons, on a thread whose entry applies the filter, with the
// filter switched on: every person decided once by a fresh run, then 1,000,000
// copies served from the run's decisions; for comparison, copies each decided
// anew (GeefPersoon, as every read did before a run kept its decisions).
//
// Figures measured when the code below was shaped (test VM, fresh processes):
// - reading the local date for every decision (a look at the time zone) was 10
//   to 17 % of a decision run.

#include "base/nsStirwen.h"
#include "settings/nsStirwenSettings.h"
#include "tree/BoomFixture.h"
#include "tree/PublicatieBesluiten.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr std::uint32_t kPersonen = 10000;

struct GegenereerdeBoom
{
    QTemporaryDir map;
    std::unique_ptr<Stamboom> boom;
};

Stamboom* Boom()
{
    static std::unique_ptr<GegenereerdeBoom> b;
    if (!b) {
        b = std::make_unique<GegenereerdeBoom>();
        b->boom = MaakGevuldeBoom(b->map.filePath(QStringLiteral("Privacy.stwf")), kPersonen);
    }
    Stamboom* boom = b->boom.get();
    return boom && boom->Personenlijst().Count() >= kPersonen ? boom : nullptr;
}

// The filter on, with the default settings, for the calling thread.
struct FilterAan
{
    FilterAan() : scope(true)
    {
        auto& p = nsStirwenSettings::PreferencesPrivacy;
        p.Active = true;
        p.YearsAfterDeath = 0;
        p.YearsAfterRelation = 75;
        p.YearsAfterBirth = 100;
        p.PublishNothing = true;
        p.PublishName = false;
        p.PublishText = false;
    }
    nsStirwen::PrivacyScope scope;
};

void Tellers(benchmark::State& state, PublicatieBesluiten& run)
{
    std::int64_t getoond = 0;
    for (std::uint32_t n = 1; n <= kPersonen; ++n) getoond += run.Besluit(n);
    state.counters["personen"] = kPersonen;
    state.counters["getoond"] = static_cast<double>(getoond);
}

// Every person decided once by a fresh run.
void BM_IederePersoonEenmaalBeslist(benchmark::State& state)
{
    Stamboom* boom = Boom();
    if (!boom) return state.SkipWithError("the tree could not be generated");
    FilterAan filter;
    for (auto _ : state) {
        PublicatieBesluiten run(*boom);
        for (std::uint32_t n = 1; n <= kPersonen; ++n) benchmark::DoNotOptimize(run.Besluit(n));
    }
    state.SetItemsProcessed(state.iterations() * kPersonen);
    PublicatieBesluiten run(*boom);
    Tellers(state, run);
}

// 1,000,000 copies served from a run that decided every person.
void BM_MiljoenKopieenUitBesluiten(benchmark::State& state)
{
    Stamboom* boom = Boom();
    if (!boom) return state.SkipWithError("the tree could not be generated");
    FilterAan filter;
    PublicatieBesluiten run(*boom);
    for (std::uint32_t n = 1; n <= kPersonen; ++n) run.Besluit(n);
    constexpr int kKopieen = 1000000;
    for (auto _ : state) {
        for (int i = 0; i < kKopieen; ++i) {
            PERSOON_REC kopie = run.Persoon(1 + static_cast<std::uint32_t>(i * 7919u) % kPersonen);
            benchmark::DoNotOptimize(kopie.Persoon.Nummer);
        }
    }
    state.SetItemsProcessed(state.iterations() * kKopieen);
    Tellers(state, run);
}

// For comparison: 10,000 copies each decided anew.
void BM_KopieenElkOpnieuwBeslist(benchmark::State& state)
{
    Stamboom* boom = Boom();
    if (!boom) return state.SkipWithError("the tree could not be generated");
    FilterAan filter;
    for (auto _ : state) {
        for (std::uint32_t n = 1; n <= kPersonen; ++n) {
            PERSOON_REC kopie = boom->GeefPersoon(n);
            benchmark::DoNotOptimize(kopie.Persoon.Nummer);
        }
    }
    state.SetItemsProcessed(state.iterations() * kPersonen);
}

} // namespace

BENCHMARK(BM_IederePersoonEenmaalBeslist)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MiljoenKopieenUitBesluiten)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KopieenElkOpnieuwBeslist)->Unit(benchmark::kMillisecond);
