// The person list with a million persons: sorting by surname and first names,
// sorting by generation depth, and filling the list: one by one (Add, Sort,
// full display) and in one step as the tree's loader does (a vector reserved
// for the count and appended to, handed to Laad).
//
// Figures measured when the code below was shaped (test VM, fresh processes):
// - the rarely used fields in a side table: a million persons cost 144 MB of
//   records instead of 304 MB.

#include "person/PersoonVolgorde.h"
#include "person/objPersonenLijst.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>

namespace {

constexpr std::uint32_t Personen = 1'000'000;

// A tree in memory: 60,000 surnames, 8,000 first names, families of parents
// and children over the persons.
class BenchBron : public PersonenLijstBron
{
public:
    BenchBron()
    {
        std::mt19937 random(1);
        const char* lettergrepen[] = {"van", "der", "berg", "jan", "sen", "de", "vries", "bak", "ker", "smit",
                                      "hof", "man", "dijk", "Ö", "é", "huis", "stra", "ma", "boer", "wal"};
        const auto naam = [&](int delen) {
            QString t;
            for (int i = 0; i < delen; ++i)
                t += QString::fromUtf8(lettergrepen[random() % 20]);
            t[0] = t[0].toUpper();
            return t;
        };
        achternamen.push_back({});
        for (int i = 0; i < 60'000; ++i)
            achternamen.push_back(naam(3 + int(random() % 2)));
        voornamen.push_back({});
        for (int i = 0; i < 8'000; ++i)
            voornamen.push_back(naam(2));
        relaties.resize(Personen + 1);
        for (std::uint32_t kind = 3; kind <= Personen; ++kind) {
            // Parents a little older than the child.
            for (int ouder = 0; ouder < 2; ++ouder) {
                if (random() % 4 == 0) continue;
                const std::uint32_t o = kind > 200 ? kind - 1 - random() % 200 : 1 + ouder;
                RELATIE_IDX e(kind);
                e.AnderePersoon = o;
                e.Type = RelatieOuder;
                relaties[kind].push_back(e);
                relaties[o].push_back(e.Spiegel());
            }
        }
    }
    QString Tekst(TekstBestand b, std::uint32_t n) const override { return SorteerTekst(b, n); }
    QString SorteerTekst(TekstBestand b, std::uint32_t n) const override
    {
        const std::vector<QString>& v = b == TekstBestand::Achternaam ? achternamen : voornamen;
        return n < v.size() ? v[n] : QString();
    }
    void Relaties(std::uint32_t p, std::vector<RELATIE_IDX>& entries) const override
    {
        if (p < relaties.size()) entries = relaties[p];
        else entries.clear();
    }
    PersoonSorteerTabel SorteerTabel() const override { return tabel; }
    PrivacyInstellingen Privacy() const override { return {}; }
    std::vector<std::uint32_t> PrivacyDatums(std::uint32_t, PrivacyDatumSoort) const override { return {}; }

    std::vector<QString> achternamen, voornamen;
    std::vector<std::vector<RELATIE_IDX>> relaties;
    PersoonSorteerTabel tabel = StandaardSorteerTabel();
};

const BenchBron& Bron()
{
    static const BenchBron bron;
    return bron;
}

std::vector<PERSOON_REC>& Records()
{
    static std::vector<PERSOON_REC> records = [] {
        std::mt19937 random(2);
        std::vector<PERSOON_REC> v(Personen);
        for (std::uint32_t i = 0; i < Personen; ++i) {
            v[i].Persoon.Nummer = i + 1;
            v[i].Persoon.Achternaam = static_cast<std::int32_t>(random() % 60'001);
            v[i].Persoon.Voornamen = random() % 8'001;
        }
        std::shuffle(v.begin(), v.end(), random);
        return v;
    }();
    return records;
}

void Sorteer(benchmark::State& state, PersoonSorteerTabel tabel)
{
    const BenchBron& bron = Bron();
    std::vector<PERSOON_REC*> basis;
    for (PERSOON_REC& r : Records())
        basis.push_back(&r);
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<PERSOON_REC*> lijst = basis;
        state.ResumeTiming();
        SorteerPersonen(bron, tabel, lijst);
        benchmark::DoNotOptimize(lijst.data());
    }
}

void BM_SorteerAchternaamVoornaam(benchmark::State& state)
{
    Sorteer(state, StandaardSorteerTabel());
}
BENCHMARK(BM_SorteerAchternaamVoornaam)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SorteerGeneratie(benchmark::State& state)
{
    PersoonSorteerTabel tabel{};
    tabel[0] = SleutelGeneratie;
    Sorteer(state, tabel);
}
BENCHMARK(BM_SorteerGeneratie)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_VulLijst(benchmark::State& state)
{
    const BenchBron& bron = Bron();
    const std::vector<PERSOON_REC>& records = Records();
    for (auto _ : state) {
        auto lijst = std::make_unique<objPersonenLijst>(bron);
        for (const PERSOON_REC& r : records)
            lijst->Add(r);
        lijst->Sort(true);
        lijst->HerstelVolledigeLijst();
        benchmark::DoNotOptimize(lijst->SortedCount());
        state.PauseTiming();
        lijst.reset(); // the list's destruction is not measured
        state.ResumeTiming();
    }
}
BENCHMARK(BM_VulLijst)->Unit(benchmark::kMillisecond)->Iterations(3);

// The loader's part is measured too: reserving and appending every record.
void BM_LaadLijst(benchmark::State& state)
{
    const BenchBron& bron = Bron();
    const std::vector<PERSOON_REC>& records = Records();
    for (auto _ : state) {
        auto lijst = std::make_unique<objPersonenLijst>(bron);
        std::vector<PERSOON_REC> gelezen;
        gelezen.reserve(records.size());
        for (const PERSOON_REC& r : records)
            gelezen.push_back(r);
        lijst->Laad(std::move(gelezen));
        benchmark::DoNotOptimize(lijst->SortedCount());
        state.PauseTiming();
        lijst.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LaadLijst)->Unit(benchmark::kMillisecond)->Iterations(3);

// Laad alone: the loader's vector is made outside the measurement, so this is
// the list's own part (index, order, display order).
void BM_LaadAlleen(benchmark::State& state)
{
    const BenchBron& bron = Bron();
    for (auto _ : state) {
        state.PauseTiming();
        auto lijst = std::make_unique<objPersonenLijst>(bron);
        std::vector<PERSOON_REC> gelezen = Records();
        state.ResumeTiming();
        lijst->Laad(std::move(gelezen));
        benchmark::DoNotOptimize(lijst->SortedCount());
        state.PauseTiming();
        lijst.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LaadAlleen)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
