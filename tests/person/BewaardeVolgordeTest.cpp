// The person sort's kept order (the places of the records of a load, which lie
// one after the other): taken when it names each place once, else the sort runs
// as ever and tells the places in the order it made; one sort uses an offer up.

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

// The places of the numbers among the records.
std::vector<std::uint32_t> Plaatsen(const std::vector<std::uint32_t>& nummers, const std::vector<std::uint32_t>& van)
{
    std::vector<std::uint32_t> uit;
    for (std::uint32_t n : van)
        uit.push_back(static_cast<std::uint32_t>(std::find(nummers.begin(), nummers.end(), n) - nummers.begin()));
    return uit;
}

const std::vector<std::vector<std::uint32_t>> kNummers = {
    {3, 1, 4, 2, 6, 5},
    {7'000'000, 12, 4'000'000'000u, 99, 300'000, 5},
};

TEST(BewaardeVolgorde, TakesAnOrderThatNamesEachRecordOnce)
{
    for (const auto& nummers : kNummers) {
        Lijst lijst(nummers);
        const std::vector<std::uint32_t> gesorteerd = lijst.Gesorteerd();
        ASSERT_NE(gesorteerd, nummers);
        // Any order of the records is taken as it is (the caller proved it).
        const std::vector<std::uint32_t> omgekeerd(gesorteerd.rbegin(), gesorteerd.rend());
        const std::vector<std::uint32_t> rij = Plaatsen(nummers, omgekeerd);
        PersoonVolgordeAanbod aanbod;
        aanbod.Rij = &rij;
        BiedPersoonVolgordeAan(&aanbod);
        std::vector<PERSOON*> w = lijst.Wijzers();
        SorteerPersonen(lijst.bron, StandaardSorteerTabel(), w);
        EXPECT_TRUE(aanbod.Genomen);
        EXPECT_EQ(Lijst::Nummers(w), omgekeerd);
        EXPECT_TRUE(aanbod.Gemaakt.empty());
        // The offer is used up: the next sort sorts.
        SorteerPersonen(lijst.bron, StandaardSorteerTabel(), w);
        EXPECT_EQ(Lijst::Nummers(w), gesorteerd);
    }
}

TEST(BewaardeVolgorde, SortsWhenTheOrderIsNotTheRecordsOnceAndTellsWhatItMade)
{
    struct Geval
    {
        const char* wat;
        std::function<void(std::vector<std::uint32_t>&)> maak;
    };
    const std::vector<Geval> gevallen = {
        {"a record twice", [](auto& r) { r[1] = r[0]; }},
        {"the last place twice", [](auto& r) { r.back() = r[r.size() - 2]; }},
        {"a place past the records", [](auto& r) { r[2] = 6; }},
        {"a place far past", [](auto& r) { r[2] = 4'100'000'000u; }},
        {"one short", [](auto& r) { r.pop_back(); }},
        {"one more", [](auto& r) { r.push_back(r[0]); }},
        {"nothing offered", [](auto& r) { r.clear(); }},
    };
    for (const auto& nummers : kNummers)
        for (const Geval& g : gevallen) {
            Lijst lijst(nummers);
            const std::vector<std::uint32_t> gesorteerd = lijst.Gesorteerd();
            std::vector<std::uint32_t> rij = Plaatsen(nummers, {gesorteerd.rbegin(), gesorteerd.rend()});
            g.maak(rij);
            PersoonVolgordeAanbod aanbod;
            aanbod.Rij = rij.empty() ? nullptr : &rij;
            BiedPersoonVolgordeAan(&aanbod);
            std::vector<PERSOON*> w = lijst.Wijzers();
            SorteerPersonen(lijst.bron, StandaardSorteerTabel(), w);
            EXPECT_FALSE(aanbod.Genomen) << g.wat;
            EXPECT_EQ(Lijst::Nummers(w), gesorteerd) << g.wat;
            EXPECT_EQ(aanbod.Gemaakt, Plaatsen(nummers, gesorteerd)) << g.wat;
        }
}

// A taken order is written over the records' own list: the same block, its
// room kept, so no fresh memory is touched for it.
TEST(BewaardeVolgorde, ATakenOrderKeepsTheListsOwnBlock)
{
    for (const auto& nummers : kNummers) {
        Lijst lijst(nummers);
        const std::vector<std::uint32_t> gesorteerd = lijst.Gesorteerd();
        const std::vector<std::uint32_t> rij = Plaatsen(nummers, gesorteerd);
        std::vector<PERSOON*> w = lijst.Wijzers();
        w.reserve(w.size() * 3);
        PERSOON* const* const blok = w.data();
        const std::size_t ruimte = w.capacity();
        PersoonVolgordeAanbod aanbod;
        aanbod.Rij = &rij;
        BiedPersoonVolgordeAan(&aanbod);
        SorteerPersonen(lijst.bron, StandaardSorteerTabel(), w);
        ASSERT_TRUE(aanbod.Genomen);
        EXPECT_EQ(w.data(), blok);
        EXPECT_EQ(w.capacity(), ruimte);
        EXPECT_EQ(Lijst::Nummers(w), gesorteerd);
    }
}

// Records that do not lie one after the other are no load: nothing is taken or told.
TEST(BewaardeVolgorde, RecordsNotOneAfterTheOtherAreSortedWithoutAnOrderKept)
{
    Lijst lijst(kNummers[0]);
    const std::vector<std::uint32_t> gesorteerd = lijst.Gesorteerd();
    std::vector<PERSOON*> w = lijst.Wijzers();
    std::swap(w[0], w[3]);
    const std::vector<std::uint32_t> rij = {0, 1, 2, 3, 4, 5};
    PersoonVolgordeAanbod aanbod;
    aanbod.Rij = &rij;
    BiedPersoonVolgordeAan(&aanbod);
    SorteerPersonen(lijst.bron, StandaardSorteerTabel(), w);
    EXPECT_FALSE(aanbod.Genomen);
    EXPECT_TRUE(aanbod.Gemaakt.empty());
    EXPECT_EQ(Lijst::Nummers(w), gesorteerd);
}

} // namespace
