// Loading the assembled person in a generated tree of a million persons in
// direct mode: a person with ten partners (each with a relation-event record),
// thirty children and twenty facts, loaded as the person window does after
// every edit. And the circle check of a parent link, on the same tree with a
// line of ten thousand generations added.
//
// Figures measured when the code below was shaped (test VM, fresh processes):
// - the circle check: a walk of 10,000 generations in a tree of a million
//   persons took about 2 ms of processor time (`BM_KringControle`).

#include "personmodel/PersonComplete.h"
#include "personmodel/VerwantenKoppelen.h"
#include "tree/BoomFixture.h"
#include "tree/StamboomOpslag.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

struct GegenereerdeBoom
{
    QTemporaryDir map;
    std::unique_ptr<Stamboom> boom;
    std::uint32_t persoon = 0;
};

// The person with its relations and facts, added once to the generated tree.
GegenereerdeBoom* Boom(std::uint32_t personen)
{
    static std::unique_ptr<GegenereerdeBoom> b;
    if (b) return b->persoon != 0 ? b.get() : nullptr;
    b = std::make_unique<GegenereerdeBoom>();
    b->boom = MaakGevuldeBoom(b->map.filePath(QStringLiteral("Groot.stwf")), personen);
    Stamboom* boom = b->boom.get();
    if (!boom || !boom->IsDirect()) return nullptr;
    PERSOON_REC r(0);
    r.Persoon.Geslacht = GeslachtMan;
    const std::uint32_t p = boom->PersoonToevoegen(r, true);
    if (p == 0) return nullptr;
    for (std::uint32_t i = 0; i < 10; ++i) {
        PERSOON_REC partner(0);
        partner.Persoon.Geslacht = GeslachtVrouw;
        const std::uint32_t q = boom->PersoonToevoegen(partner, true);
        const std::uint32_t code = boom->NieuweRelatiecode();
        HUWELIJK h{std::int32_t(code)};
        h.Persoon1 = std::int32_t(p);
        h.Persoon2 = std::int32_t(q);
        h.RelatieDatum = 1850u + i;
        if (q == 0 || !boom->HuwelijkSchrijven(h)) return nullptr;
        RELATIE_IDX e(p);
        e.AnderePersoon = q;
        e.Type = RelatiePartner;
        e.RelatieCode = code;
        if (!boom->RelatieToevoegen(e, false)) return nullptr;
        for (std::uint32_t k = 0; k < 3; ++k) {
            PERSOON_REC kind(0);
            kind.Persoon.Geslacht = std::uint8_t(k & 1);
            const std::uint32_t c = boom->PersoonToevoegen(kind, true);
            for (const std::uint32_t ouder : {p, q}) {
                RELATIE_IDX o(c);
                o.AnderePersoon = ouder;
                o.Type = RelatieOuder;
                o.RelatieCode = code;
                if (c == 0 || !boom->RelatieToevoegen(o, false)) return nullptr;
            }
        }
    }
    for (std::int32_t i = 0; i < 20; ++i) {
        FEIT f;
        f.Soort = FeitBeroep;
        f.BeginDatum = 1870u + std::uint32_t(i);
        if (boom->FeitToevoegen(p, 1, f, false) == 0) return nullptr;
    }
    b->persoon = p;
    return b.get();
}

void BM_PersonCompleteLoad(benchmark::State& state)
{
    GegenereerdeBoom* b = Boom(static_cast<std::uint32_t>(state.range(0)));
    if (!b) return state.SkipWithError("the tree could not be generated in direct mode");
    PersonComplete pc(b->boom.get(), b->persoon, true);
    if (pc.Partners.size() != 10 || pc.Kinderen.size() != 30 || pc.Feiten.size() != 20)
        return state.SkipWithError("the person does not have its relations and facts");
    for (auto _ : state) {
        pc.Load(false);
        benchmark::DoNotOptimize(pc.Kinderen.data());
    }
    state.counters["personen"] = b->boom->Personenlijst().Count();
    state.counters["partners"] = double(pc.Partners.size());
    state.counters["kinderen"] = double(pc.Kinderen.size());
    state.counters["feiten"] = double(pc.Feiten.size());
}

constexpr std::uint32_t kGeneraties = 10'000;

// A line of kGeneraties + 1 new persons, each the child of the one before,
// added to the tree once in one change of the relation index; its first and
// its last person.
struct Lijn
{
    std::uint32_t boven = 0;
    std::uint32_t onder = 0;
};

const Lijn* MaakLijn(Stamboom& boom)
{
    static std::unique_ptr<Lijn> lijn;
    if (lijn) return lijn->onder != 0 ? lijn.get() : nullptr;
    lijn = std::make_unique<Lijn>();
    std::vector<RELATIE_IDX> entries;
    std::uint32_t vorige = 0;
    for (std::uint32_t i = 0; i <= kGeneraties; ++i) {
        PERSOON_REC r(0);
        r.Persoon.Geslacht = GeslachtMan;
        const std::uint32_t p = boom.PersoonToevoegen(r, true);
        if (p == 0) return nullptr;
        if (vorige != 0) {
            RELATIE_IDX e(p);
            e.AnderePersoon = vorige;
            e.Type = RelatieOuder;
            e.RelatieCode = 1;
            entries.push_back(e);
            entries.push_back(e.Spiegel());
        } else {
            lijn->boven = p;
        }
        vorige = p;
    }
    if (!boom.RelatieIdx.Vervang({}, entries)) return nullptr;
    lijn->onder = vorige;
    return lijn.get();
}

// The bottom of the line as a parent of a person of the tree outside it: the
// check walks all ten thousand generations up and finds no circle (the
// longest walk); as a parent of the top it finds the circle at the end.
void BM_KringControle(benchmark::State& state)
{
    GegenereerdeBoom* b = Boom(static_cast<std::uint32_t>(state.range(0)));
    if (!b) return state.SkipWithError("the tree could not be generated in direct mode");
    const Lijn* lijn = MaakLijn(*b->boom);
    if (!lijn) return state.SkipWithError("the line could not be added");
    const bool kring = state.range(1) != 0;
    const std::uint32_t kind = kring ? lijn->boven : b->persoon;
    VerwantenKoppelen koppelen(*b->boom, KoppelGesprek{});
    if (koppelen.MaaktKring(lijn->onder, kind) != kring)
        return state.SkipWithError("the check answers wrongly");
    for (auto _ : state)
        benchmark::DoNotOptimize(koppelen.MaaktKring(lijn->onder, kind));
    state.counters["personen"] = b->boom->Personenlijst().Count();
    state.counters["generaties"] = kGeneraties;
}

} // namespace

BENCHMARK(BM_KringControle)
    ->Args({1'000'000, 0})
    ->Args({1'000'000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK(BM_PersonCompleteLoad)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(20);
