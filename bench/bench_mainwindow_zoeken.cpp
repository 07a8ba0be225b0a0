// The tree search, its storing as a group and the person summary on a tree of
// a million persons. The search rule is a surname "bevat" whose value is chosen
// so that about 100,000 persons match; the summary is of a new person with 10
// partners and 100 children (persons of the tree linked to it).

#include "HoofdvensterBench.h"
#include "groups/BoomZoeken.h"
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"
#include "ui/grid/TAdvStringGrid.h"
#include "ui/personenlijst/Samenvatting.h"
#include "ui/personenlijst/TFrmSamenvatting.h"
#include "ui/personenlijst/TFrmZoekresultaat.h"

#include <QApplication>
#include <QFile>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <unordered_map>
#include <vector>

namespace {

using namespace hoofdvenster_bench;

// Times search, storage and summary work against a private copy of a generated tree, and checks
// the outcome so that a wrong result is not reported as a timing. The free Open makes an
// Opstelling, whose own Open copies the cached container, opens it and lets KiesWaarde pick the
// search text with the count it should find. The benchmarks then build their rule with Regel and
// work on boom. Any failure on that path becomes an error text passed to SkipWithError, and the
// benchmark returns before its loop.
constexpr std::int16_t Bevat = -1991;

struct Opstelling
{
    // Declared before boom, so that on destruction the tree goes first, while the object that
    // supplied its folder still exists.
    Omgeving omgeving;
    std::unique_ptr<Stamboom> boom;
    QString waarde; // the surname part searched for
    // The number of persons counted by hand for waarde; BM_ZoekenEnTonen compares the search
    // result with it.
    std::size_t verwacht = 0;

    // Gives nullptr on success and otherwise a fixed error text. The benchmarks add persons,
    // relations and groups, so they get a copy and the cached tree stays as it was for the next
    // run.
    const char* Open(std::uint32_t personen)
    {
        const QString bron = GecachteBoom(personen);
        if (bron.isEmpty()) return "the tree could not be generated";
        const QString container = omgeving.map.filePath(QStringLiteral("Zoeken.stwf"));
        if (!QFile::copy(bron, container)) return "the tree could not be copied";
        // QFile::copy takes over the permissions of the source, so a write-protected source would
        // otherwise give a copy that cannot be written.
        QFile::setPermissions(container, QFile::ReadOwner | QFile::WriteOwner);
        boom = std::make_unique<Stamboom>(nullptr, true);
        if (!boom->BoomOpenen(container, false)) return "the tree could not be opened";
        KiesWaarde();
        return waarde.isEmpty() ? "no surname part found" : nullptr;
    }

    // The surname part whose persons come nearest to 100,000.
    void KiesWaarde()
    {
        // Counts persons per surname number first, so that a surname text is fetched and
        // lowercased once per number instead of once per person.
        std::unordered_map<std::uint32_t, std::size_t> perNaam;
        const objPersonenLijst& lijst = boom->Personenlijst();
        for (std::uint32_t i = 0; i < lijst.SortedCount(); ++i)
            ++perNaam[static_cast<std::uint32_t>(lijst.Find(lijst.SortedAt(i))->Persoon.Achternaam)];
        std::vector<std::pair<QString, std::size_t>> namen;
        for (const auto& [tekst, aantal] : perNaam)
            namen.emplace_back(boom->Tekst(TekstBestand::Achternaam, tekst).toLower(), aantal);
        // Larger than any possible distance, so the first part is accepted whatever its sum; later
        // parts must come strictly nearer, and a tie keeps the earlier one.
        double beste = 1e18;
        for (const char* deel :
             {"bak",  "vis",  "mol", "jans", "ber",  "kor", "dek", "hol", "ker", "sen", "man", "ing",
              "stra", "veld", "hof", "berg", "dijk", "ens", "er",  "en",  "ma",  "ink", "huis"}) {
            // Adds up the persons of all surnames containing the part. With sums of 90,000 and
            // 104,000 the distances are 10,000 and 4,000, and the second part wins. Names and
            // parts are both lowercase, so verwacht is a count without regard to case.
            std::size_t som = 0;
            for (const auto& [naam, aantal] : namen)
                if (naam.contains(QLatin1String(deel))) som += aantal;
            const double afstand = std::abs(static_cast<double>(som) - 100'000.0);
            if (afstand < beste) {
                beste = afstand;
                waarde = QString::fromLatin1(deel);
                verwacht = som;
            }
        }
    }

    ConditieRegel Regel() const { return ConditieRegel(81, 3, Bevat, waarde, false, false); }
};

// The tree of the benchmark's size, opened; none (the benchmark skipped) when that failed.
std::unique_ptr<Opstelling> Open(benchmark::State& state)
{
    // The error text is handed to the library here, so callers need only return on an empty
    // pointer.
    auto o = std::make_unique<Opstelling>();
    if (const char* fout = o->Open(std::uint32_t(state.range(0)))) {
        state.SkipWithError(fout);
        return nullptr;
    }
    return o;
}

// Search, order and show: the results window filled and painted once.
void BM_ZoekenEnTonen(benchmark::State& state)
{
    const auto o = Open(state);
    if (!o) return;
    std::size_t gevonden = 0;
    for (auto _ : state) {
        auto resultaat = ZoekPersonen(*o->boom, o->Regel(), {});
        // The size must be read before the result is moved into the window below.
        gevonden = resultaat->size();
        TFrmZoekresultaat venster(nullptr, QStringLiteral("Zoekresultaat"), o->boom.get());
        venster.ZetZoekRegel(o->Regel());
        venster.ZetPersonen(std::move(*resultaat));
        venster.show();
        // repaint paints at once, inside the timed pass; update would merely queue the painting
        // for a later event loop.
        venster.GrdPersonen->viewport()->repaint();
    }
    state.counters["gevonden"] = static_cast<double>(gevonden);
    if (gevonden != o->verwacht) state.SkipWithError("not every person found");
}

// The search and the ordering alone, without the window.
void BM_ZoekenZonderVenster(benchmark::State& state)
{
    const auto o = Open(state);
    if (!o) return;
    std::size_t gevonden = 0;
    for (auto _ : state)
        gevonden = ZoekPersonen(*o->boom, o->Regel(), {})->size();
    state.counters["gevonden"] = static_cast<double>(gevonden);
}

// The search runs once before the loop, so the timing covers the storing alone. A group number of
// 0 counts as failure.
void BM_BewaarAlsGroep(benchmark::State& state)
{
    const auto o = Open(state);
    if (!o) return;
    const std::vector<std::uint32_t> personen = *ZoekPersonen(*o->boom, o->Regel(), {});
    for (auto _ : state)
        if (BewaarAlsGroep(*o->boom, o->Regel(), personen) == 0)
            state.SkipWithError("the group was not stored");
    state.counters["leden"] = static_cast<double>(personen.size());
}

// A new person with 10 partners and 100 children; 0 when it failed.
std::uint32_t GrootGezin(Stamboom& boom)
{
    const objPersonenLijst& lijst = boom.Personenlijst();
    PERSOON_REC r(0);
    r.Persoon.Geslacht = 1;
    const std::uint32_t p = boom.PersoonToevoegen(r, true);
    if (p == 0) return 0;
    // Partner i gets code + i on both the marriage record and the link, which ties the two
    // together. Child i gets code + i % 10, so each relation has ten children: child 23 carries
    // 4,100,003, the code of the fourth partner.
    const std::uint32_t code = 4'100'000;
    const auto link = [&boom](std::uint32_t van, std::uint32_t naar, std::int16_t soort, std::uint32_t c) {
        RELATIE_IDX e(van);
        e.AnderePersoon = naar;
        e.Type = soort;
        e.RelatieCode = c;
        return boom.RelatieToevoegen(e, false);
    };
    for (std::uint32_t i = 0; i < 10; ++i) {
        HUWELIJK h(static_cast<std::int32_t>(code + i));
        h.Persoon1 = static_cast<std::int32_t>(p);
        h.Persoon2 = static_cast<std::int32_t>(lijst.SortedAt(1000 + i));
        h.RelatieDatum = objDate::Pack(1850 + i, 1, 1, 0, false);
        if (!boom.HuwelijkSchrijven(h) || !link(p, lijst.SortedAt(1000 + i), RelatiePartner, code + i))
            return 0;
    }
    // The link runs from child to parent. The positions go from 5000 to 8663 (5000 + 99 * 37),
    // clear of the partners at 1000 to 1009, so the tree must hold more than 8,663 persons.
    for (std::uint32_t i = 0; i < 100; ++i)
        if (!link(lijst.SortedAt(5000 + i * 37), p, RelatieOuder, code + i % 10)) return 0;
    return p;
}

// One popup is filled again on each pass, so its construction is not timed. The family is made
// once, before the loop.
void BM_Samenvatting(benchmark::State& state)
{
    const auto o = Open(state);
    if (!o) return;
    const std::uint32_t persoon = GrootGezin(*o->boom);
    if (persoon == 0) {
        state.SkipWithError("the family could not be made");
        return;
    }
    TFrmSamenvatting popup;
    for (auto _ : state)
        popup.ToonSamenvatting(10, 10, persoon, ZweefIdle{}, *o->boom);
    state.counters["regels"] = static_cast<double>(popup.Regels().size());
    // The 10 partners and 100 children account for 110 of these lines, so a summary that leaves
    // out relatives falls below the limit.
    if (popup.Regels().size() < 114) state.SkipWithError("not every relative listed");
}

} // namespace

// With a fixed iteration count the library need not find one by trial calls, each of which would
// copy and open the tree again.
BENCHMARK(BM_ZoekenEnTonen)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ZoekenZonderVenster)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BewaarAlsGroep)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Samenvatting)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(20);
