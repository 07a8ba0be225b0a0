// The person sort's kept order: taken when it names each person once, else the
// sort runs as ever and tells the order it made; one sort uses an offer up.

#include "person/BewaardeVolgorde.h"

#include "BronFixture.h"
#include "person/PersoonVolgorde.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

struct Lijst
{
    BronFixture bron;
    std::vector<PERSOON> records;
    // Persons numbered as given, surnames in reverse order of the numbers.
    explicit Lijst(const std::vector<std::uint32_t>& nummers)
    {
        const char* namen[] = {"Aa", "Bakker", "Claes", "Dekker", "Ellens", "Fokker"};
        std::vector<std::uint32_t> teksten;
        for (const char* naam : namen)
            teksten.push_back(bron.Zet(TekstBestand::Achternaam, naam));
        for (std::size_t i = 0; i < nummers.size(); ++i) {
            PERSOON p(nummers[i]);
            p.Achternaam = static_cast<std::int32_t>(teksten[(nummers.size() - 1 - i) % teksten.size()]);
            records.push_back(p);
        }
    }
    std::vector<PERSOON*> Wijzers()
    {
        std::vector<PERSOON*> uit;
        for (PERSOON& p : records)
            uit.push_back(&p);
        return uit;
    }
    static std::vector<std::uint32_t> Nummers(const std::vector<PERSOON*>& personen)
    {
        std::vector<std::uint32_t> uit;
        for (const PERSOON* p : personen)
            uit.push_back(p->Nummer);
        return uit;
    }
    std::vector<std::uint32_t> Gesorteerd()
    {
        std::vector<PERSOON*> w = Wijzers();
        SorteerPersonen(bron, StandaardSorteerTabel(), w);
        return Nummers(w);
    }
};

// Numbers about as many as the persons, and numbers far apart (the two ways the
// kept order is looked up).
const std::vector<std::vector<std::uint32_t>> kNummers = {
    {3, 1, 4, 2, 6, 5},
    {7'000'000, 12, 4'000'000'000u, 99, 300'000, 5},
};

TEST(BewaardeVolgorde, TakesAnOrderThatNamesEachPersonOnce)
{
    for (const auto& nummers : kNummers) {
        Lijst lijst(nummers);
        const std::vector<std::uint32_t> gesorteerd = lijst.Gesorteerd();
        ASSERT_NE(gesorteerd, nummers);
        // Any order of the persons is taken as it is (the caller proved it).
        const std::vector<std::uint32_t> rij(gesorteerd.rbegin(), gesorteerd.rend());
        PersoonVolgordeAanbod aanbod;
        aanbod.Rij = &rij;
        BiedPersoonVolgordeAan(&aanbod);
        std::vector<PERSOON*> w = lijst.Wijzers();
        SorteerPersonen(lijst.bron, StandaardSorteerTabel(), w);
        EXPECT_TRUE(aanbod.Genomen);
        EXPECT_EQ(Lijst::Nummers(w), rij);
        EXPECT_TRUE(aanbod.Gemaakt.empty());
        // The offer is used up: the next sort sorts.
        SorteerPersonen(lijst.bron, StandaardSorteerTabel(), w);
        EXPECT_EQ(Lijst::Nummers(w), gesorteerd);
    }
}

TEST(BewaardeVolgorde, SortsWhenTheOrderIsNotThePersonsOnceAndTellsWhatItMade)
{
    struct Geval
    {
        const char* wat;
        std::function<void(std::vector<std::uint32_t>&)> maak;
    };
    const std::vector<Geval> gevallen = {
        {"a person twice", [](auto& r) { r[1] = r[0]; }},
        {"an unknown number", [](auto& r) { r[2] = 8; }},
        {"a number above all", [](auto& r) { r[2] = 4'100'000'000u; }},
        {"one short", [](auto& r) { r.pop_back(); }},
        {"one more", [](auto& r) { r.push_back(r[0]); }},
        {"nothing offered", [](auto& r) { r.clear(); }},
    };
    for (const auto& nummers : kNummers)
        for (const Geval& g : gevallen) {
            Lijst lijst(nummers);
            const std::vector<std::uint32_t> gesorteerd = lijst.Gesorteerd();
            std::vector<std::uint32_t> rij(gesorteerd.rbegin(), gesorteerd.rend());
            g.maak(rij);
            PersoonVolgordeAanbod aanbod;
            aanbod.Rij = rij.empty() ? nullptr : &rij;
            BiedPersoonVolgordeAan(&aanbod);
            std::vector<PERSOON*> w = lijst.Wijzers();
            SorteerPersonen(lijst.bron, StandaardSorteerTabel(), w);
            EXPECT_FALSE(aanbod.Genomen) << g.wat;
            EXPECT_EQ(Lijst::Nummers(w), gesorteerd) << g.wat;
            EXPECT_EQ(aanbod.Gemaakt, gesorteerd) << g.wat;
        }
}

} // namespace
