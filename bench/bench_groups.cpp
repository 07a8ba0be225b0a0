// The selection engine on a generated tree of a million persons (names,
// births, deaths, families, three facts each, witnesses at some births):
//   - one person write with 0, 50 and 200 rule groups of mixed fields, the
//     engine installed as the program installs it;
//   - one run over all persons for a surname "bevat", a birth-date range, a
//     fact place and "Minimaal één van de tekstvelden" "bevat";
//   - "Aantal generaties voorgeslacht" "> 5" over a tree of thirty generations
//     in which cousins marry.
//
// Figures measured when the code below was shaped (test VM, fresh processes):
// - the members of a group as person numbers, not record copies: a million
//   members write 5 MB instead of 400 MB.

#include "FeitenBoom.h"

#include "groups/Selectie.h"
#include "groups/SelectieDiensten.h"
#include "groups/SelectieRun.h"

#include "base/nsStirwen.h"
#include "tree/StamboomDiensten.h"
#include "tree/StamboomOpslag.h"

#include <benchmark/benchmark.h>

namespace {

using feiten_boom::Datum;

constexpr std::uint32_t kPersonen = 1'000'000;

enum : std::int16_t
{
    Groter = -1995,
    GroterGelijk = -1994,
    KleinerGelijk = -1992,
    Bevat = -1991,
    Gelijk = -1997,
    Geen = -2000,
};

// The engine is installed as the program installs it for the length of one
// benchmark; the services are given back before the kept trees close at exit.
struct MetSelectie
{
    MetSelectie() : vorige(HuidigeStamboomDiensten()) { InstalleerSelectie(); }
    ~MetSelectie() { ZetStamboomDiensten(vorige); }
    StamboomDiensten vorige;
};

Stamboom* GroteBoom(benchmark::State& state)
{
    static bool getuigen = false;
    Stamboom* boom = feiten_boom::Boom(kPersonen);
    if (!boom) {
        state.SkipWithError("the tree could not be generated");
        return nullptr;
    }
    if (!getuigen) {
        getuigen = true;
        // A witness at the birth of every thousandth person.
        for (std::uint32_t p = 1000; p <= kPersonen; p += 1000) {
            RELATIE_IDX e(p);
            e.AnderePersoon = p - 1;
            e.Type = RelatieGetuigeGeboorte;
            static_cast<void>(boom->RelatieToevoegen(e, false));
        }
    }
    return boom;
}

ConditieRegel Tekst(std::int32_t rubriek, std::int32_t veld, std::int16_t op, const char* waarde)
{
    return ConditieRegel(rubriek, veld, op, QString::fromUtf8(waarde), false, false);
}

ConditieRegel Getal(std::int32_t rubriek, std::int32_t veld, std::int16_t op, std::int32_t getal)
{
    return ConditieRegel::MetGetal(rubriek, veld, op, getal, false, false);
}

// The rules of the k-th group: a mix of person, date, fact, all-data and
// generation fields.
ConditieRegel GroepsRegel(int k)
{
    switch (k % 8) {
    case 0:
        return Tekst(81, 3, Bevat, "jans");
    case 1:
        return Getal(-982, 35, GroterGelijk, static_cast<std::int32_t>(Datum(1, 1, 1850 + k % 50)));
    case 2:
        return Tekst(165, 150, Bevat, "bakker");
    case 3:
        return Tekst(-980, -983, Bevat, "veld");
    case 4:
        return Getal(-974, -985, Groter, 5);
    case 5:
        return Getal(81, 46, Geen, k % 2);
    case 6:
        return Getal(86, 88, GroterGelijk, 1);
    default:
        return Tekst(-982, 38, Bevat, "dam");
    }
}

void MaakGroepen(Stamboom& boom, int aantal)
{
    static int gemaakt = 0;
    for (; gemaakt < aantal; ++gemaakt) {
        GROEP g;
        g.SetSoort(GroepSoortRegels);
        if (!boom.GroepToevoegen(g)) return;
        Conditie<char16_t> c(g.Nummer(), 0);
        c.SetRegel(GroepsRegel(gemaakt));
        static_cast<void>(boom.ConditieToevoegen(c));
    }
}

void BM_PersoonSchrijvenMetGroepen(benchmark::State& state)
{
    const MetSelectie engine;
    Stamboom* boom = GroteBoom(state);
    if (!boom) return;
    const int groepen = static_cast<int>(state.range(0));
    MaakGroepen(*boom, groepen);
    if (static_cast<int>(boom->AlleGroepen().size()) != groepen) {
        state.SkipWithError("the groups could not be made");
        return;
    }
    std::uint32_t p = 17;
    for (auto _ : state) {
        const PERSOON_REC oud = boom->Personenlijst().Find(p).value_or(PERSOON_REC());
        PERSOON_REC nieuw = oud;
        nieuw.Persoon.ZetVlag(PersoonVlag::Vet, !oud.Persoon.Vlag(PersoonVlag::Vet));
        if (!boom->PersoonSchrijven(oud, nieuw, true)) {
            state.SkipWithError("a person could not be written");
            return;
        }
        p = (p + 7919) % kPersonen + 1;
    }
    state.counters["groepen"] = groepen;
}

void RunOverAlle(benchmark::State& state, Selectie& selectie)
{
    std::size_t gevonden = 0;
    for (auto _ : state) {
        SelectieRun run(selectie);
        gevonden = run.Alle().size();
        benchmark::DoNotOptimize(gevonden);
    }
    state.counters["gevonden"] = static_cast<double>(gevonden);
}

void BM_SelectieOverAlle(benchmark::State& state)
{
    Stamboom* boom = GroteBoom(state);
    if (!boom) return;
    Selectie selectie(*boom);
    switch (state.range(0)) {
    case 0:
        selectie.AddCondition(Tekst(81, 3, Bevat, "jans"));
        break;
    case 1:
        selectie.AddCondition(Getal(-982, 35, GroterGelijk, static_cast<std::int32_t>(Datum(1, 1, 1850))));
        selectie.AddCondition(Getal(-982, 35, KleinerGelijk, static_cast<std::int32_t>(Datum(31, 12, 1870))));
        break;
    case 2:
        selectie.AddCondition(Tekst(168, 147, Bevat, "dam"));
        break;
    default:
        selectie.AddCondition(Tekst(-980, -983, Bevat, "veld"));
        break;
    }
    RunOverAlle(state, selectie);
}

// Thirty generations of four persons: two couples per generation whose
// children marry each other's (first cousins from the third generation on).
struct NeefNichtBoom
{
    QTemporaryDir map;
    std::unique_ptr<Stamboom> boom;
};

Stamboom* GeneratieBoom()
{
    static NeefNichtBoom b;
    if (b.boom) return b.boom.get();
    const QString pad = b.map.filePath(QStringLiteral("Neven.stwf"));
    {
        Stamboom nieuw(nullptr, true);
        if (!nieuw.BoomNieuw(pad, QString())) return nullptr;
    }
    b.boom = std::make_unique<Stamboom>(nullptr, true);
    if (!b.boom->BoomOpenen(pad, false)) return nullptr;
    constexpr std::uint32_t kGeneraties = 30;
    const auto nummer = [](std::uint32_t generatie, std::uint32_t i) { return generatie * 4 + i + 1; };
    for (std::uint32_t g = 0; g < kGeneraties; ++g)
        for (std::uint32_t i = 0; i < 4; ++i) {
            PERSOON_REC r(nummer(g, i));
            r.Persoon.Geslacht = static_cast<std::uint8_t>(i % 2);
            if (b.boom->PersoonToevoegen(r, true) != nummer(g, i)) return nullptr;
        }
    const auto link = [&](std::uint32_t kind, std::uint32_t ouder) {
        RELATIE_IDX e(kind);
        e.AnderePersoon = ouder;
        e.Type = RelatieOuder;
        return b.boom->RelatieToevoegen(e, false);
    };
    // Couples (0,1) and (2,3) of a generation; the children 0 and 1 come of the
    // first couple, 2 and 3 of the second; then 0 marries 3 and 2 marries 1.
    for (std::uint32_t g = 1; g < kGeneraties; ++g) {
        const std::uint32_t v = g - 1;
        const std::uint32_t paar[2][2] = {{nummer(v, 0), nummer(v, 3)}, {nummer(v, 2), nummer(v, 1)}};
        for (std::uint32_t i = 0; i < 4; ++i)
            for (const std::uint32_t ouder : paar[i / 2])
                if (!link(nummer(g, i), ouder)) return nullptr;
    }
    return b.boom.get();
}

void BM_GeneratiesNeefNicht(benchmark::State& state)
{
    Stamboom* boom = GeneratieBoom();
    if (!boom) {
        state.SkipWithError("the generations tree could not be made");
        return;
    }
    Selectie selectie(*boom);
    selectie.AddCondition(Getal(-974, -985, Groter, 5));
    RunOverAlle(state, selectie);
}

} // namespace

BENCHMARK(BM_PersoonSchrijvenMetGroepen)
    ->Arg(0)
    ->Arg(50)
    ->Arg(200)
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectieOverAlle)->DenseRange(0, 3)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeneratiesNeefNicht)->Iterations(5)->Unit(benchmark::kMillisecond);
