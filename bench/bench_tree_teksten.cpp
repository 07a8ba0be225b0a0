// The tree-level texts of a generated tree of a million persons: the generation
// column for every person, the numbering from one reference person, the text
// numbers in use of the surname and place stores, the usage scan of a place,
// the merge of two places, the release of many texts, and the splitting of name
// prefixes off every surname. The tree is generated once (the generator of the
// tree tests) and kept for every benchmark.

#include "tree/BoomFixture.h"
#include "tree/StamboomOpslag.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

// Times operations that work on the whole tree, with their set-up kept outside the clock by
// PauseTiming and ResumeTiming. Boom hands every benchmark here the same cached tree for its size,
// so what one benchmark changes is seen by those after it. The first four only number, query or
// scan that tree; the merge, the release and the conversion then rewrite records or texts in it.
// Each benchmark reports counters, so that a timing can be read against the amount of work done.
struct GegenereerdeBoom
{
    // Declared before boom, so it is destroyed after it: the tree is closed before its directory
    // is removed.
    QTemporaryDir map;
    std::unique_ptr<Stamboom> boom;
    std::vector<std::uint32_t> personen; // in display order
};

// Returns null when the tree could not be made. The map entry stays behind with an empty boom, so
// later calls for that size fail at once instead of generating again.
GegenereerdeBoom* Boom(std::uint32_t aantal)
{
    static std::map<std::uint32_t, std::unique_ptr<GegenereerdeBoom>> bomen;
    auto& b = bomen[aantal];
    if (!b) {
        b = std::make_unique<GegenereerdeBoom>();
        b->boom = MaakGevuldeBoom(b->map.filePath(QStringLiteral("Groot.stwf")), aantal);
        // The display order below is read from the person list, so a tree whose list cannot be
        // filled is dropped and counts as not generated.
        if (b->boom && !b->boom->VulPersonenlijst()) b->boom.reset();
        if (b->boom) {
            const objPersonenLijst& lijst = b->boom->Personenlijst();
            // A snapshot taken once: later edits of the tree do not change this order.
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
    // The second benchmark argument, 0 or 1, so both variants are timed over the same persons.
    const bool onbeperkt = state.range(1) != 0;
    std::size_t tekens = 0;
    for (auto _ : state) {
        const std::vector<QString> kolom = b->boom->GeneratieIndicatoren(b->personen, onbeperkt);
        // Reset each round, so the counter gives the length of one column and not the sum over the
        // iterations.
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
    // Counted after the loop, so outside the timing, and from the numbers the last round left. A
    // person numbered -2 counts as voorouder and one numbered 3 as nazaat; -1 and 0 fall in
    // neither counter.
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
    // The kind of text comes from the second argument: the registrations below pass 1 and 5, and 5
    // is also the kind the place benchmarks use.
    const auto soort = static_cast<std::int32_t>(state.range(1));
    std::size_t aantal = 0;
    for (auto _ : state)
        aantal = b->boom->GebruikteTeksten(soort).size();
    state.counters["teksten"] = static_cast<double>(aantal);
}

// The usage scan of the place of person 1's birth: every record of the files.
void BM_ZoekGebruikPlaats(benchmark::State& state)
{
    GegenereerdeBoom* b = Boom(static_cast<std::uint32_t>(state.range(0)));
    if (!b) {
        state.SkipWithError("the tree could not be generated");
        return;
    }
    // Takes the first person in display order, so the list must not be empty. If that person is
    // not found, the scan runs for place 0.
    const std::optional<PERSOON_REC> eerste = b->boom->Personenlijst().Find(b->personen.front());
    const std::uint32_t plaats = eerste ? eerste->Persoon.GeboortePlaats : 0;
    std::vector<TekstGebruik> rijen;
    for (auto _ : state) {
        if (!b->boom->ZoekGebruik(5, plaats, rijen)) state.SkipWithError("a file could not be read");
    }
    state.counters["rijen"] = static_cast<double>(rijen.size());
}

// Two places merged, the old one used by 100,000 records: the most used birth
// place, topped up to 100,000 persons, moved to a new text.
void BM_PlaatsenSamenvoegen(benchmark::State& state)
{
    GegenereerdeBoom* b = Boom(static_cast<std::uint32_t>(state.range(0)));
    if (!b) {
        state.SkipWithError("the tree could not be generated");
        return;
    }
    Stamboom& boom = *b->boom;
    const std::uint32_t gewenst = static_cast<std::uint32_t>(state.range(1));
    std::size_t herschreven = 0;
    int ronde = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Counted anew each round, because the merge of the previous round moved records to
        // another place. Records with place 0 are left out, so 0 cannot become the place to merge.
        std::map<std::uint32_t, std::uint32_t> gebruik;
        (void)boom.Personen.ReadAll([&](const PERSOON& p, std::uint32_t, bool inUse) {
            if (inUse && p.GeboortePlaats != 0) ++gebruik[p.GeboortePlaats];
        });
        std::uint32_t oud = 0, aantal = 0;
        // The strict comparison keeps the lowest place number when two places are used equally
        // often, as the map runs in ascending order.
        for (const auto& [plaats, n] : gebruik)
            if (n > aantal) oud = plaats, aantal = n;
        // Changed copies are gathered first and written after the read, so no record is written
        // while ReadAll walks the file.
        std::vector<std::pair<std::uint32_t, PERSOON>> bijschrijven;
        (void)boom.Personen.ReadAll([&](const PERSOON& p, std::uint32_t n, bool inUse) {
            // Stops gathering at the wanted total: with 30,000 users already and 100,000 wanted,
            // 70,000 records are added. Persons without a birth place are taken as well.
            if (!inUse || p.GeboortePlaats == oud || aantal + bijschrijven.size() >= gewenst) return;
            PERSOON r = p;
            r.GeboortePlaats = oud;
            bijschrijven.emplace_back(n, r);
        });
        {
            // The braces end the session before the new text is made and the clock resumes.
            SchrijfSessie sessie{&boom.Personen};
            for (const auto& [slot, r] : bijschrijven)
                (void)boom.Personen.Write(r, slot, true);
        }
        // The round number makes the text differ each round, so the merge goes to a different
        // place text every time.
        const std::uint32_t nieuw =
            boom.Tekstbestand(stwf::Plaats)->SetText(QStringLiteral("Samengevoegd %1").arg(++ronde), true);
        state.ResumeTiming();
        const TekstAanpassing uit = boom.BestandenAanpassen(5, oud, nieuw);
        if (!uit.volledig) state.SkipWithError("the merge was incomplete");
        herschreven = uit.herschreven;
    }
    state.counters["herschreven"] = static_cast<double>(herschreven);
}

// 100,000 of 1,000,000 texts of a store released as one change.
void BM_TekstenVrijgeven(benchmark::State& state)
{
    GegenereerdeBoom* b = Boom(static_cast<std::uint32_t>(state.range(0)));
    if (!b) {
        state.SkipWithError("the tree could not be generated");
        return;
    }
    TxtFile<char16_t>& store = *b->boom->Tekstbestand(stwf::Vermeld);
    const auto totaal = static_cast<std::uint32_t>(state.range(1));
    const auto weg = static_cast<std::uint32_t>(state.range(2));
    std::size_t vrij = 0;
    int ronde = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The round number in each text keeps it distinct from those of earlier rounds.
        std::vector<QString> teksten;
        teksten.reserve(totaal);
        ++ronde;
        for (std::uint32_t i = 0; i < totaal; ++i)
            teksten.push_back(QStringLiteral("Vermelding %1-%2").arg(ronde).arg(i));
        const std::vector<std::uint32_t> ids = store.ZetTexts(teksten, true);
        // Picks ids at an even step: 1,000,000 / 100,000 gives 10, so indexes 0, 10, 20 up to
        // 999,990. The number to release must not exceed the total, or the step becomes 0 and the
        // same id is picked over and over.
        std::vector<std::uint32_t> kies;
        for (std::uint32_t i = 0; i < totaal && kies.size() < weg; i += totaal / weg)
            kies.push_back(ids[i]);
        state.ResumeTiming();
        vrij = store.DeleteTexts(kies, true).size();
        state.PauseTiming();
        // The rest goes too, so that the next round starts from an empty store.
        std::vector<std::uint32_t> rest;
        // All ids are collected before anything is deleted, since a deletion would shift the
        // sorted positions being walked.
        for (std::uint32_t p = 0, n = store.Count(); p < n; ++p) {
            std::uint32_t id = 0;
            store.TextBySortedPosition(p, id, false);
            rest.push_back(id);
        }
        (void)store.DeleteTexts(rest, true);
        // The clock must run again here, because the next round begins with PauseTiming.
        state.ResumeTiming();
    }
    state.counters["vrijgegeven"] = static_cast<double>(vrij);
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
    // The tree is not switched back afterwards, so it stays in memory mode for whatever uses it
    // next.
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
            // Keeps the record number with the copy, so that the write below goes back to the same
            // place.
            r.Slot = static_cast<std::int32_t>(n);
            records.push_back(r);
        });
        // Maps a pair of prefix and surname to the number of the joined text, so a combination
        // shared by many persons is put in the store only once.
        std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> namen;
        for (PERSOON& r : records) {
            auto [at, nieuw] = namen.try_emplace({r.Tussenvoegsel, static_cast<std::uint32_t>(r.Achternaam)}, 0);
            if (nieuw)
                at->second = an.SetText(vv.Tekst(r.Tussenvoegsel) + QLatin1Char(' ') +
                                            an.Tekst(static_cast<std::uint32_t>(r.Achternaam)),
                                        true);
            // The key was copied into the map before this line, so overwriting the surname does
            // not disturb the lookup.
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
    // Counted after the conversion, to be compared with samengevoegd, the number of records joined
    // beforehand.
    std::size_t metVoorvoegsel = 0;
    (void)boom.Personen.ReadAll([&](const PERSOON& p, std::uint32_t, bool inUse) { metVoorvoegsel += inUse && p.Tussenvoegsel != 0; });
    state.counters["samengevoegd"] = static_cast<double>(samengevoegd);
    state.counters["met_voorvoegsel"] = static_cast<double>(metVoorvoegsel);
}

} // namespace

BENCHMARK(BM_GeneratieIndicatorAllePersonen)->Args({1'000'000, 0})->Args({1'000'000, 1})->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_NummeringVanafReferentie)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_GebruikteTeksten)->Args({1'000'000, 1})->Args({1'000'000, 5})->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ZoekGebruikPlaats)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(3);
// The arguments are the number of persons and the number of records that should use the old place.
BENCHMARK(BM_PlaatsenSamenvoegen)->Args({1'000'000, 100'000})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TekstenVrijgeven)->Args({1'000'000, 1'000'000, 100'000})->Unit(benchmark::kMillisecond)->Iterations(1);
// Registered last because it leaves the shared tree in memory mode; benchmarks run in order of
// registration by default.
BENCHMARK(BM_TussenvoegselsConverteren)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(1);
