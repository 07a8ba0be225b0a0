// The groups window's bulk paths on a generated tree of a million persons:
//   - recomputing a rule group over every person: the whole command, and apart
//     the selection run over the tree (BM_SelectieRun) and the batch store of
//     its members (BM_LedenBewaren: the old links removed, the new stored);
//   - union, intersection and complement of two groups of 500,000 members
//     (members read from the link file, merged by number);
//   - restricting the shown person list to 500,000 persons for a split, and
//     putting the saved list back.

#include "base/nsStirwen.h"
#include "groups/Selectie.h"
#include "groups/SelectieRun.h"
#include "store/JoinFile.h"
#include "store/TxtFile.h"
#include "tree/BoomFixture.h"
#include "ui/TdlgQuestion.h"
#include "ui/groepen/GroepBewerkingen.h"
#include "ui/groepen/TFrmGroep.h"
#include "tree/StamboomOpslag.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr std::uint32_t kPersonen = 1'000'000;

struct Opzet
{
    std::unique_ptr<Stamboom> boom;
    std::uint32_t even = 0;  // every second person
    std::uint32_t helft = 0; // the persons of the lower half of the numbers
    std::uint32_t regels = 0;
};

Opzet& Boom()
{
    static QTemporaryDir map;
    static Opzet opzet;
    if (opzet.boom) return opzet;
    opzet.boom = MaakGevuldeBoom(map.filePath(QStringLiteral("Groepen.stwf")), kPersonen, 1);
    if (!opzet.boom) return opzet;
    // The tree closes while the application still stands, before its folder goes.
    qAddPostRoutine([] { Boom().boom.reset(); });
    Stamboom& boom = *opzet.boom;
    const auto groep = [&](std::int32_t soort, const char* naam) {
        GROEP g;
        g.SetSoort(std::uint32_t(soort));
        g.SetNaam(boom.Tekstbestand(stwf::GroepTekst)->SetText(QString::fromUtf8(naam), true));
        if (!boom.GroepToevoegen(g)) return 0u;
        return g.Nummer();
    };
    opzet.even = groep(0, "Even");
    opzet.helft = groep(0, "Helft");
    opzet.regels = groep(1, "Regels");
    std::vector<std::uint32_t> alle;
    boom.Personenlijst().WijzigAlle([&](const PERSOON_REC& r) { alle.push_back(r.Persoon.Nummer); });
    std::sort(alle.begin(), alle.end());
    std::vector<GROEP_KOPPELING> links;
    for (std::size_t i = 0; i < alle.size(); ++i) {
        if (i % 2 == 0) links.push_back(GROEP_KOPPELING{alle[i], 1, opzet.even, 6});
        if (i < alle.size() / 2) links.push_back(GROEP_KOPPELING{alle[i], 1, opzet.helft, 6});
    }
    static_cast<void>(boom.GroepKoppelingenToevoegen(links));
    // Every person with a birth date: all of them, so the batch store is the largest.
    Conditie<char16_t> c(0, 0);
    c.SetRegel(ConditieRegel(-982, 35, ConditieIsNietLeeg, QString(), false, false));
    c.SetGroep(opzet.regels);
    static_cast<void>(boom.ConditieToevoegen(c));
    return opzet;
}

void BM_RegelgroepHerberekenen(benchmark::State& state)
{
    Opzet& opzet = Boom();
    if (!opzet.boom) return state.SkipWithError("the tree could not be generated");
    ZetQuestionDialogHook([](const QuestionRequest&) { return QuestionAnswer{6, false}; });
    TFrmGroep venster(nullptr, opzet.boom.get());
    std::size_t leden = 0;
    for (auto _ : state) {
        venster.VoerSelectieUit(static_cast<std::int32_t>(opzet.regels));
        state.PauseTiming();
        leden = opzet.boom->GroepKoppelingen.AantalMetSleutel(opzet.regels, LinkSoortGroep);
        venster.WachtOpSortering();
        state.ResumeTiming();
    }
    state.counters["leden"] = static_cast<double>(leden);
}
BENCHMARK(BM_RegelgroepHerberekenen)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

// The selection run alone: every person of the tree tested against the rule.
// Arg 0: the group's rule (a birth date given: everyone); 1: surname contains
// "an" (a text test, decided once per text number).
void BM_SelectieRun(benchmark::State& state)
{
    Opzet& opzet = Boom();
    if (!opzet.boom) return state.SkipWithError("the tree could not be generated");
    Conditie<char16_t> c(0, 0);
    if (state.range(0) == 0)
        c.SetRegel(ConditieRegel(-982, 35, ConditieIsNietLeeg, QString(), false, false));
    else
        c.SetRegel(ConditieRegel(81, 3, -1991 /* bevat */, QStringLiteral("an"), false, false));
    const Selectie selectie(*opzet.boom, std::vector<Conditie<char16_t>>{c});
    std::size_t leden = 0;
    for (auto _ : state) {
        SelectieRun run(selectie);
        leden = run.Alle().size();
    }
    state.counters["leden"] = static_cast<double>(leden);
}
BENCHMARK(BM_SelectieRun)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// The batch store alone: the group's old links removed, then the links of
// every person stored in one batch.
void BM_LedenBewaren(benchmark::State& state)
{
    Opzet& opzet = Boom();
    if (!opzet.boom) return state.SkipWithError("the tree could not be generated");
    Stamboom& boom = *opzet.boom;
    std::vector<GROEP_KOPPELING> links;
    boom.Personenlijst().WijzigAlle(
        [&](const PERSOON_REC& r) { links.push_back(GROEP_KOPPELING{r.Persoon.Nummer, 1, opzet.regels, 6}); });
    for (auto _ : state) {
        if (!boom.GroepKoppelingenVerwijderen(opzet.regels) || !boom.GroepKoppelingenToevoegen(links))
            return state.SkipWithError("the links were not stored");
    }
    state.counters["leden"] = static_cast<double>(links.size());
}
BENCHMARK(BM_LedenBewaren)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime()->MeasureProcessCPUTime();

void BM_Bewerking(benchmark::State& state)
{
    Opzet& opzet = Boom();
    if (!opzet.boom) return state.SkipWithError("the tree could not be generated");
    Stamboom& boom = *opzet.boom;
    const auto bewerking = static_cast<GroepBewerkingen::Bewerking>(state.range(0));
    const std::uint32_t groepen[] = {opzet.even, opzet.helft};
    std::size_t uit = 0;
    for (auto _ : state) {
        const auto r = GroepBewerkingen::Bereken(
            bewerking, 2, [&](std::size_t i) { return GroepBewerkingen::GroepLeden(boom, groepen[i]); },
            [&] { return GroepBewerkingen::GetoondePersonen(boom); });
        uit = r.size();
    }
    state.counters["personen"] = static_cast<double>(uit);
}
BENCHMARK(BM_Bewerking)
    ->Arg(int(GroepBewerkingen::Bewerking::Vereniging))
    ->Arg(int(GroepBewerkingen::Bewerking::Doorsnede))
    ->Arg(int(GroepBewerkingen::Bewerking::Complement))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

void BM_GetoondeLijstBeperken(benchmark::State& state)
{
    Opzet& opzet = Boom();
    if (!opzet.boom) return state.SkipWithError("the tree could not be generated");
    objPersonenLijst& lijst = opzet.boom->Personenlijst();
    const std::vector<std::uint32_t> helft = GroepBewerkingen::GroepLeden(*opzet.boom, opzet.helft);
    for (auto _ : state) {
        const objPersonenLijst::Weergave bewaard = lijst.BewaarWeergave();
        lijst.ToonAlleen(helft);
        benchmark::DoNotOptimize(lijst.SortedCount());
        lijst.HerstelWeergave(bewaard);
    }
    state.counters["getoond"] = static_cast<double>(helft.size());
}
BENCHMARK(BM_GetoondeLijstBeperken)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

} // namespace
