// The online match records of a generated tree of a million persons in direct
// mode: 999,000 persons with a match record and five value-adds each (about 1M
// match records and 5M value-adds) and the online marks set on every person.
// Measured: 10,000 new match records added in one batch, a person's 20
// value-adds replaced, a person's value-add list read, and the wipe of all match
// data (once, last). Each edit also reports what it wrote to the index it
// changed: the bytes its journal grew by and whether the index file was
// rewritten whole (a new file put in place).

#include "MatchBoom.h"
#include "base/nsStirwen.h"
#include "settings/Nsprogrammasettings.h"
#include "tree/BoomFixture.h"
#include "tree/StamboomOpslag.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <memory>
#include <vector>

namespace {

constexpr std::uint32_t kPersonen = 1'000'000;
constexpr std::uint32_t kMetMatch = 999'000;
constexpr std::int32_t kValueAddsPerPersoon = 5;

struct GegenereerdeBoom
{
    QTemporaryDir map;
    std::unique_ptr<Stamboom> boom;
};

// Match records and value-adds through the bulk paths, then the marks written
// person by person as the processing of replies leaves them.
bool Vullen(Stamboom& boom)
{
    if (!MatchesEnValueAddsVullen(boom, kMetMatch, kValueAddsPerPersoon)) return false;

    SchrijfSessie sessie{&boom.Personen};
    for (std::uint32_t p = 1; p <= kPersonen; ++p) {
        const std::optional<PERSOON_REC> r = boom.ZoekPersoonRec(p);
        if (!r) return false;
        PERSOON persoon = r->Persoon;
        persoon.ZetVlag(PersoonVlag::OnlineGezocht, true);
        persoon.AantalMatches = 3;
        persoon.ValueAdds = 7;
        if (!boom.Personen.Write(persoon, std::uint32_t(persoon.Slot), true)) return false;
    }
    return true;
}

Stamboom* Boom()
{
    static std::unique_ptr<GegenereerdeBoom> b;
    if (!b) {
        b = std::make_unique<GegenereerdeBoom>();
        b->boom = MaakGevuldeBoom(b->map.filePath(QStringLiteral("Matches.stwf")), kPersonen);
        if (b->boom && !(b->boom->IsDirect() && Vullen(*b->boom))) b->boom.reset();
    }
    return b->boom.get();
}

void Tellers(benchmark::State& state, Stamboom& boom, double journal, double herschreven)
{
    const double n = double(state.iterations());
    state.counters["match_records"] = boom.MatchIdx.Count();
    state.counters["value_adds"] = boom.ValueAddIdx.Count();
    state.counters["journal_bytes_per_op"] = n > 0 ? journal / n : 0;
    state.counters["whole_rewrites"] = herschreven;
}

void BM_MatchesToevoegen10000(benchmark::State& state)
{
    Stamboom* boom = Boom();
    if (!boom) return state.SkipWithError("the tree could not be generated");
    static std::int32_t volgende = 2'000'000; // numbers no record has yet
    IndexSchrijven index(boom->BestandsNaam(stwf::MatchIdx));
    double journal = 0, herschreven = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<MyHeritageMatch> nieuw;
        nieuw.reserve(10'000);
        for (int i = 0; i < 10'000; ++i)
            nieuw.emplace_back(volgende++, 1);
        index = IndexSchrijven(boom->BestandsNaam(stwf::MatchIdx));
        state.ResumeTiming();
        if (!boom->MatchesToevoegen(nieuw, true)) return state.SkipWithError("the batch was not added");
        state.PauseTiming();
        index.Tel(journal, herschreven);
        state.ResumeTiming();
    }
    Tellers(state, *boom, journal, herschreven);
}
BENCHMARK(BM_MatchesToevoegen10000)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ValueAddsVervangen20(benchmark::State& state)
{
    Stamboom* boom = Boom();
    if (!boom) return state.SkipWithError("the tree could not be generated");
    IndexSchrijven index(boom->BestandsNaam(stwf::MatchValueIdx));
    double journal = 0, herschreven = 0;
    std::uint32_t i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::int32_t p = std::int32_t(kMetMatch / 2 + (i++ * 7919u) % (kMetMatch / 4));
        const MyHeritageMatch m(p, 1);
        std::vector<MyHeritageValueAdd> lijst;
        for (std::int32_t k = 0; k < 20; ++k)
            lijst.push_back(ValueAdd(p, 1 + k % 2, 1 + k % 17));
        // The person has 20 value-adds before the timed replacement.
        if (!boom->ValueAddsVervangen(m, lijst, true))
            return state.SkipWithError("the value-adds were not set");
        index = IndexSchrijven(boom->BestandsNaam(stwf::MatchValueIdx));
        state.ResumeTiming();
        if (!boom->ValueAddsVervangen(m, lijst, true))
            return state.SkipWithError("the value-adds were not replaced");
        state.PauseTiming();
        index.Tel(journal, herschreven);
        state.ResumeTiming();
    }
    Tellers(state, *boom, journal, herschreven);
}
BENCHMARK(BM_ValueAddsVervangen20)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_ValueAddLijst(benchmark::State& state)
{
    Stamboom* boom = Boom();
    if (!boom) return state.SkipWithError("the tree could not be generated");
    std::uint32_t i = 0;
    std::size_t gelezen = 0;
    for (auto _ : state) {
        const MyHeritageMatch m(std::int32_t(1 + (i++ * 104729u) % (kMetMatch / 2)), 1);
        gelezen += boom->ValueAddLijst(m, 0).size();
    }
    state.counters["value_adds_per_list"] = double(gelezen) / double(state.iterations());
}
BENCHMARK(BM_ValueAddLijst)->Unit(benchmark::kMicrosecond);

// Destroys the match data: runs once, after the others.
void BM_MatchesWissen(benchmark::State& state)
{
    Stamboom* boom = Boom();
    if (!boom) return state.SkipWithError("the tree could not be generated");
    QTemporaryDir programma; // the wipe saves the settings
    nsStirwen::ZetProgramFolder(programma.path());
    const QString profiel = Nsprogrammasettings::ProgramSettings.Profile.Ini;
    Nsprogrammasettings::ProgramSettings.Profile.Ini = QStringLiteral("Stirwen.ini");
    bool gelukt = true;
    for (auto _ : state)
        gelukt = boom->MatchesWissen();
    Nsprogrammasettings::ProgramSettings.Profile.Ini = profiel;
    nsStirwen::ZetProgramFolder(QString());
    if (!gelukt) return state.SkipWithError("the wipe failed");
    state.counters["match_records_after"] = boom->MatchIdx.Count();
    state.counters["value_adds_after"] = boom->ValueAddIdx.Count();
}
BENCHMARK(BM_MatchesWissen)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
