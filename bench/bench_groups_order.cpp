// The name order of the group lists and the search: a million persons sorted by
// surname, prefix, first names, birth, birth time, death and number, with the
// keys computed once per sort.
//
// Figures measured when the code below was shaped (test VM, fresh processes):
// - a million persons sorted in about 0.75 s when the packed keys came in.

#include "groups/PersoonOrde.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

constexpr std::uint32_t Aantal = 1'000'000;

// Text stores of 50,000 surnames, 12 prefixes and 10,000 first names; many
// surnames differ only by case or accents, so equal sorting texts share ranks.
class NamenBron : public PersonenLijstBron
{
public:
    NamenBron()
    {
        std::mt19937 random(3);
        const QString letters = QString::fromUtf8("abcdeéfghijklmnoöpqrstuüvwxyz");
        const auto woord = [&](int lengte) {
            QString t;
            for (int i = 0; i < lengte; ++i)
                t += letters[int(random() % std::uint32_t(letters.size()))];
            if (random() % 2) t[0] = t[0].toUpper();
            return t;
        };
        for (int i = 0; i < 50'000; ++i)
            m_achternamen.push_back(woord(5 + int(random() % 6)));
        for (const char* v :
             {"van", "de", "van de", "van der", "den", "ter", "te", "van 't", "op de", "in 't", "'t", "d'"})
            m_voorvoegsels.push_back(QString::fromUtf8(v));
        for (int i = 0; i < 10'000; ++i)
            m_voornamen.push_back(woord(4 + int(random() % 5)));
    }
    QString Tekst(TekstBestand bestand, std::uint32_t nummer) const override
    {
        const std::vector<QString>& store = Store(bestand);
        return nummer >= 1 && nummer <= store.size() ? store[nummer - 1] : QString();
    }
    QString SorteerTekst(TekstBestand bestand, std::uint32_t nummer) const override
    {
        return Tekst(bestand, nummer);
    }
    void Relaties(std::uint32_t, std::vector<RELATIE_IDX>& entries) const override { entries.clear(); }
    PersoonSorteerTabel SorteerTabel() const override { return {}; }
    PrivacyInstellingen Privacy() const override { return {}; }
    std::vector<std::uint32_t> PrivacyDatums(std::uint32_t, PrivacyDatumSoort) const override { return {}; }

    std::uint32_t Aantal(TekstBestand bestand) const { return std::uint32_t(Store(bestand).size()); }

private:
    const std::vector<QString>& Store(TekstBestand bestand) const
    {
        if (bestand == TekstBestand::Achternaam) return m_achternamen;
        if (bestand == TekstBestand::Tussenvoegsel) return m_voorvoegsels;
        return m_voornamen;
    }
    std::vector<QString> m_achternamen, m_voorvoegsels, m_voornamen;
};

const NamenBron& Bron()
{
    static const NamenBron bron;
    return bron;
}

std::uint32_t Datum(std::mt19937& random)
{
    const std::uint32_t jaar = 1600 + random() % 420, maand = 1 + random() % 12, dag = 1 + random() % 28;
    return (jaar << 1) | (maand << 16) | (dag << 20);
}

const std::vector<PERSOON_REC>& Personen()
{
    static const std::vector<PERSOON_REC> personen = [] {
        const NamenBron& bron = Bron();
        std::mt19937 random(4);
        std::vector<PERSOON_REC> v(Aantal);
        for (std::uint32_t i = 0; i < Aantal; ++i) {
            PERSOON& p = v[i].Persoon;
            p.Nummer = i + 1;
            p.Achternaam = std::int32_t(1 + random() % bron.Aantal(TekstBestand::Achternaam));
            p.Tussenvoegsel = random() % 4 == 0 ? 1 + random() % bron.Aantal(TekstBestand::Tussenvoegsel) : 0;
            p.Voornamen = random() % 10 ? 1 + random() % bron.Aantal(TekstBestand::Voornamen) : 0;
            p.Roepnaam = 1 + random() % bron.Aantal(TekstBestand::Voornamen);
            p.GeboorteDatum = random() % 5 ? Datum(random) : 0;
            p.DoopDatum = random() % 3 ? Datum(random) : 0;
            p.OverlijdensDatum = random() % 2 ? Datum(random) : 0;
        }
        std::shuffle(v.begin(), v.end(), random);
        return v;
    }();
    return personen;
}

// The records stay in place; their pointers are ordered (as the person list sorts).
void BM_SorteerOpNaam(benchmark::State& state)
{
    const NamenBron& bron = Bron();
    std::vector<PERSOON_REC*> basis;
    for (const PERSOON_REC& p : Personen())
        basis.push_back(const_cast<PERSOON_REC*>(&p));
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<PERSOON_REC*> lijst = basis;
        state.ResumeTiming();
        SorteerOpNaam(bron, lijst);
        benchmark::DoNotOptimize(lijst.data());
    }
}
BENCHMARK(BM_SorteerOpNaam)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
