// The online tab of the main window on a generated tree of a million persons,
// each with a match record (1M records, one value-add each), the shown person
// with 62 relatives (2 parents, 20 siblings, 10 partners, 30 children).
// Measured as part of a page change: the fill of the result button and the tab
// (FillOnlineResults without an offer) plus the refresh after a relative's
// request ended (RefreshOnlineFor: the relative's stored marks, the relation
// grids, the screen state); and the refresh after the shown person's own end.

#include "BenchOpruim.h"
#include "HoofdvensterBench.h"
#include "base/nsStirwen.h"
#include "mainwindow/TFrmPersoon.h"
#include "tree/BoomFixture.h"
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace hoofdvenster_bench;

constexpr std::uint32_t kPersonen = 1'000'000;

std::uint32_t Nieuw(Stamboom& boom, std::uint8_t geslacht, std::uint32_t i)
{
    PERSOON_REC r(0);
    r.Persoon.Geslacht = geslacht;
    r.Persoon.Voornamen = boom.Tekstbestand(stwf::Voornaam)->SetText(QStringLiteral("Voornaam %1").arg(i), true);
    r.Persoon.Achternaam =
        std::int32_t(boom.Tekstbestand(stwf::Achternaam)->SetText(QStringLiteral("Achternaam %1").arg(i % 7), true));
    r.Persoon.GeboorteDatum = objDate::Pack(1800 + i % 100, 1 + i % 12, 1 + i % 28, 0, false);
    return boom.PersoonToevoegen(r, true);
}

bool Link(Stamboom& boom, std::uint32_t kind, std::uint32_t ouder, std::int16_t type, std::uint32_t code = 0)
{
    RELATIE_IDX e(kind);
    e.AnderePersoon = ouder;
    e.Type = type;
    e.RelatieCode = code;
    return boom.RelatieToevoegen(e, false);
}

struct Familie
{
    std::uint32_t persoon = 0;
    std::uint32_t zus = 0;
};

// The shown person and its relatives, added to the generated tree.
Familie MaakFamilie(Stamboom& boom)
{
    Familie f;
    std::uint32_t i = 0;
    const std::uint32_t p = Nieuw(boom, GeslachtVrouw, ++i);
    const std::uint32_t vader = Nieuw(boom, GeslachtMan, ++i);
    const std::uint32_t moeder = Nieuw(boom, GeslachtVrouw, ++i);
    if (!p || !vader || !moeder || !Link(boom, p, vader, RelatieOuder) || !Link(boom, p, moeder, RelatieOuder))
        return {};
    for (std::uint32_t s = 0; s < 20; ++s) {
        const std::uint32_t zus = Nieuw(boom, std::uint8_t(s & 1), ++i);
        if (!zus || !Link(boom, zus, vader, RelatieOuder) || !Link(boom, zus, moeder, RelatieOuder)) return {};
        if (s == 10) f.zus = zus;
    }
    for (std::uint32_t k = 0; k < 10; ++k) {
        const std::uint32_t partner = Nieuw(boom, GeslachtMan, ++i);
        const std::uint32_t code = boom.NieuweRelatiecode();
        HUWELIJK h{std::int32_t(code)};
        h.Persoon1 = std::int32_t(partner);
        h.Persoon2 = std::int32_t(p);
        h.RelatieDatum = objDate::Pack(1850 + k, 5, 1, 0, false);
        if (!partner || !boom.HuwelijkSchrijven(h) || !Link(boom, p, partner, RelatiePartner, code)) return {};
        for (std::uint32_t c = 0; c < 3; ++c) {
            const std::uint32_t kind = Nieuw(boom, std::uint8_t(c & 1), ++i);
            if (!kind || !Link(boom, kind, p, RelatieOuder, code) || !Link(boom, kind, partner, RelatieOuder, code))
                return {};
        }
    }
    f.persoon = p;
    return f;
}

// A match record (last call set, 3 matches) and one value-add for every person,
// through the bulk paths.
bool Matches(Stamboom& boom, std::uint32_t hoogste)
{
    std::vector<MyHeritageMatch> matches;
    matches.reserve(hoogste);
    if (!boom.MatchIdx.Reserve(hoogste) || !boom.ValueAddIdx.Reserve(hoogste)) return false;
    std::vector<MyHeritageValueAdd> adds;
    adds.reserve(hoogste);
    for (std::uint32_t p = 1; p <= hoogste; ++p) {
        MyHeritageMatch m(std::int32_t(p), 1);
        m.ZetMatchCount(3);
        m.ZetRecordCounts(3, 0, 0, 30);
        m.allPending = 3;
        m.ZetCallDateTime(objDateTime(objDate(16, 12, 2026), objTime(0)));
        m.ZetRequestId("0a1b2c3d4e5f60718293a4b5c6d7e8f9");
        if (!boom.MatchIdx.Append({p, 1, p - 1})) return false;
        matches.push_back(m);
        MyHeritageValueAdd v;
        v.personNumber = std::int32_t(p);
        v.kind = 1;
        v.matchType = 1;
        v.category = 1 + std::int32_t(p % 5);
        v.isAddition = std::int32_t(p % 2);
        if (!boom.ValueAddIdx.Append({p, 1, 1, std::uint32_t(adds.size())})) return false;
        adds.push_back(v);
    }
    return boom.Matches.AppendAll(matches.data(), std::uint32_t(matches.size()), true) &&
           boom.MatchIdx.SortAndWrite() &&
           boom.ValueAdds.AppendAll(adds.data(), std::uint32_t(adds.size()), true) &&
           boom.ValueAddIdx.SortAndWrite();
}

struct Opstelling
{
    Omgeving omgeving;
    std::unique_ptr<TFrmPersoon> venster;
    Familie familie;
};

Opstelling* Klaar()
{
    static std::unique_ptr<Opstelling> o;
    static bool gedaan = false;
    if (gedaan) return o && o->familie.persoon ? o.get() : nullptr;
    gedaan = true;
    o = std::make_unique<Opstelling>();
    // The window goes before the application does, not with the static.
    bench_opruim::NaAfloop([] { o.reset(); });
    auto boom = MaakGevuldeBoom(o->omgeving.map.filePath(QStringLiteral("Online.stwf")), kPersonen);
    if (!boom || !boom->IsDirect()) return nullptr;
    o->familie = MaakFamilie(*boom);
    if (!o->familie.persoon || !Matches(*boom, kPersonen + 100)) return nullptr;
    nsStirwen::OnlineState = 0;
    o->venster = std::make_unique<TFrmPersoon>(o->omgeving.diensten);
    o->venster->show();
    o->venster->ZetStamboom(std::move(boom));
    o->venster->GaNaarPersoon(o->familie.persoon, false);
    return o.get();
}

void BM_FillOnlineResultsEnRefreshVoorVerwant(benchmark::State& state)
{
    Opstelling* o = Klaar();
    if (!o) return state.SkipWithError("the tree could not be generated");
    for (auto _ : state) {
        o->venster->FillOnlineResults(0);
        o->venster->RefreshOnlineFor(o->familie.zus);
    }
    benchmark::DoNotOptimize(o->venster->OnlineResultZichtbaar());
}
BENCHMARK(BM_FillOnlineResultsEnRefreshVoorVerwant)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_RefreshVoorGetoondePersoon(benchmark::State& state)
{
    Opstelling* o = Klaar();
    if (!o) return state.SkipWithError("the tree could not be generated");
    for (auto _ : state)
        o->venster->RefreshOnlineFor(o->familie.persoon);
    benchmark::DoNotOptimize(o->venster->OnlineResultZichtbaar());
}
BENCHMARK(BM_RefreshVoorGetoondePersoon)->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace
