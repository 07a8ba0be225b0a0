// The tree-level texts of a generated tree of a million persons: the generation
// column for every person, the numbering from one reference person, the text
// numbers in use of the surname and place stores, and the splitting of name
// prefixes off every surname. The tree is generated once (the generator of the
// tree tests) and kept for every benchmark.

#include "tree/BoomFixture.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

struct GegenereerdeBoom
{
    QTemporaryDir map;
    std::unique_ptr<Stamboom> boom;
    std::vector<std::uint32_t> personen; // in display order
};

GegenereerdeBoom* Boom(std::uint32_t aantal)
{
    static std::map<std::uint32_t, std::unique_ptr<GegenereerdeBoom>> bomen;
    auto& b = bomen[aantal];
    if (!b) {
        b = std::make_unique<GegenereerdeBoom>();
        b->boom = MaakGevuldeBoom(b->map.filePath(QStringLiteral("Groot.stwf")), aantal);
        if (b->boom && !b->boom->VulPersonenlijst()) b->boom.reset();
        if (b->boom) {
            const objPersonenLijst& lijst = b->boom->Personenlijst();
            for (std::uint32_t i = 0; i < lijst.SortedCount(); ++i) b->personen.push_back(lijst.SortedAt(i));
        }
    }
    return b->boom ? b.get() : nullptr;
}

void BM_GeneratieIndicatorAllePersonen(benchmark::State& state)
{
    GegenereerdeBoom* b = Boom(static_cast<std::uint32_t>(state.range(0)));
    if (!b) {
        state.SkipWithError("the tree could not be generated");
        return;
    }
    const bool onbeperkt = state.range(1) != 0;
    std::size_t tekens = 0;
    for (auto _ : state) {
        const std::vector<QString> kolom = b->boom->GeneratieIndicatoren(b->personen, onbeperkt);
        tekens = 0;
        for (const QString& t : kolom) tekens += static_cast<std::size_t>(t.size());
        benchmark::DoNotOptimize(tekens);
    }
    state.counters["personen"] = static_cast<double>(b->personen.size());
    state.counters["tekens"] = static_cast<double>(tekens);
}

void BM_NummeringVanafReferentie(benchmark::State& state)
{
    GegenereerdeBoom* b = Boom(static_cast<std::uint32_t>(state.range(0)));
    if (!b) {
        state.SkipWithError("the tree could not be generated");
        return;
    }
    // A person in the middle of the generations: ancestors and descendants.
    const std::uint32_t referentie = static_cast<std::uint32_t>(state.range(0)) / 2;
    for (auto _ : state) b->boom->NummerVanafReferentie(referentie);
    std::int64_t voorouders = 0, nazaten = 0;
    b->boom->Personenlijst().WijzigAlle([&](PERSOON_REC& r) {
        voorouders += r.Nummering() < -1;
        nazaten += r.Nummering() > 0;
    });
    state.counters["voorouders"] = static_cast<double>(voorouders);
    state.counters["nazaten"] = static_cast<double>(nazaten);
}

void BM_GebruikteTeksten(benchmark::State& state)
{
    GegenereerdeBoom* b = Boom(static_cast<std::uint32_t>(state.range(0)));
    if (!b) {
        state.SkipWithError("the tree could not be generated");
        return;
    }
    const auto soort = static_cast<std::int32_t>(state.range(1));
    std::size_t aantal = 0;
    for (auto _ : state) aantal = b->boom->VerzamelGebruikteTeksten(soort).size();
    state.counters["teksten"] = static_cast<double>(aantal);
}

// A tree typed without the prefix store: every prefix put in front of its
// surname, then split off again by the conversion (in memory mode).
void BM_TussenvoegselsConverteren(benchmark::State& state)
{
    GegenereerdeBoom* b = Boom(static_cast<std::uint32_t>(state.range(0)));
    if (!b) {
        state.SkipWithError("the tree could not be generated");
        return;
    }
    Stamboom& boom = *b->boom;
    if (!boom.ZetStatus(false, false)) {
        state.SkipWithError("memory mode refused");
        return;
    }
    TxtFile<char16_t>& an = *boom.Tekstbestand(stwf::Achternaam);
    TxtFile<char16_t>& vv = *boom.Tekstbestand(stwf::Tussenvoegsel);
    std::size_t samengevoegd = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<PERSOON> records;
        (void)boom.Personen.ReadAll([&](const PERSOON& p, std::uint32_t n, bool inUse) {
            if (!inUse || p.Tussenvoegsel == 0) return;
            PERSOON r = p;
            r.Slot = static_cast<std::int32_t>(n);
            records.push_back(r);
        });
        std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> namen;
        for (PERSOON& r : records) {
            auto [at, nieuw] = namen.try_emplace({r.Tussenvoegsel, static_cast<std::uint32_t>(r.Achternaam)}, 0);
            if (nieuw)
                at->second = an.SetText(vv.Tekst(r.Tussenvoegsel) + QLatin1Char(' ') +
                                            an.Tekst(static_cast<std::uint32_t>(r.Achternaam)),
                                        true);
            r.Achternaam = static_cast<std::int32_t>(at->second);
            r.Tussenvoegsel = 0;
            (void)boom.Personen.Write(r, static_cast<std::uint32_t>(r.Slot), true);
        }
        samengevoegd = records.size();
        (void)boom.VulPersonenlijst();
        state.ResumeTiming();
        if (!boom.TussenvoegselsConverteren()) {
            state.SkipWithError("the conversion failed");
            return;
        }
    }
    std::size_t metVoorvoegsel = 0;
    (void)boom.Personen.ReadAll([&](const PERSOON& p, std::uint32_t, bool inUse) { metVoorvoegsel += inUse && p.Tussenvoegsel != 0; });
    state.counters["samengevoegd"] = static_cast<double>(samengevoegd);
    state.counters["met_voorvoegsel"] = static_cast<double>(metVoorvoegsel);
}

} // namespace

BENCHMARK(BM_GeneratieIndicatorAllePersonen)->Args({1'000'000, 0})->Args({1'000'000, 1})->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_NummeringVanafReferentie)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_GebruikteTeksten)->Args({1'000'000, 1})->Args({1'000'000, 5})->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_TussenvoegselsConverteren)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(1);
