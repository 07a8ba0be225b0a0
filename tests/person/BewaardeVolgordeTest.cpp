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

// The records of a load may lie where the file's slots put them (a map of the
// person file): in the load's order but not one after the other, their places
// and records told by the caller. A kept order is taken or, when it is not the
// records once, the sort tells the places it made, as for records in one block.
TEST(BewaardeVolgorde, RecordsOfALoadInSlotsTakeAnOrderOrTellThePlacesMade)
{
    for (const auto& nummers : kNummers) {
        Lijst lijst(nummers);
        const std::vector<std::uint32_t> gesorteerd = lijst.Gesorteerd();
        // The records in the load's order, lying in reverse in memory.
        std::vector<PERSOON> slots(lijst.records.rbegin(), lijst.records.rend());
        std::vector<PERSOON*> lading;
        for (std::size_t i = 0; i < slots.size(); ++i)
            lading.push_back(&slots[slots.size() - 1 - i]);
        LadingPlaatsen plaatsen;
        plaatsen.plaatsVan = [&](const PERSOON* p) {
            return static_cast<std::uint32_t>(slots.size() - 1 - std::size_t(p - slots.data()));
        };
        plaatsen.recordOp = [&](std::uint32_t plaats) { return lading.at(plaats); };
        // Orders of one cycle, of several and of none (the load's order itself).
        std::vector<std::vector<std::uint32_t>> volgordes = {
            {gesorteerd.rbegin(), gesorteerd.rend()}, gesorteerd, nummers, {}};
        std::vector<std::uint32_t> cycli = nummers;
        std::swap(cycli[0], cycli[1]);
        std::swap(cycli[2], cycli[4]);
        volgordes.push_back(cycli);
        for (const std::vector<std::uint32_t>& volgorde : volgordes) {
            std::vector<std::uint32_t> rij = Plaatsen(nummers, volgorde);
            PersoonVolgordeAanbod aanbod;
            aanbod.Rij = volgorde.empty() ? nullptr : &rij;
            BiedPersoonVolgordeAan(&aanbod);
            std::vector<PERSOON*> w = lading;
            SorteerPersonen(lijst.bron, StandaardSorteerTabel(), w, plaatsen);
            if (volgorde.empty()) {
                EXPECT_FALSE(aanbod.Genomen);
                EXPECT_EQ(Lijst::Nummers(w), gesorteerd);
                EXPECT_EQ(aanbod.Gemaakt, Plaatsen(nummers, gesorteerd));
            } else {
                EXPECT_TRUE(aanbod.Genomen);
                EXPECT_EQ(Lijst::Nummers(w), volgorde);
                EXPECT_TRUE(aanbod.Gemaakt.empty());
            }
        }
        // An order that is not the records once: sorted, the places told.
        std::vector<std::uint32_t> dubbel = Plaatsen(nummers, gesorteerd);
        dubbel[1] = dubbel[0];
        PersoonVolgordeAanbod aanbod;
        aanbod.Rij = &dubbel;
        BiedPersoonVolgordeAan(&aanbod);
        std::vector<PERSOON*> w = lading;
        SorteerPersonen(lijst.bron, StandaardSorteerTabel(), w, plaatsen);
        EXPECT_FALSE(aanbod.Genomen);
        EXPECT_EQ(Lijst::Nummers(w), gesorteerd);
        EXPECT_EQ(aanbod.Gemaakt, Plaatsen(nummers, gesorteerd));
        // Without an offer the sort only sorts.
        w = lading;
        SorteerPersonen(lijst.bron, StandaardSorteerTabel(), w, plaatsen);
        EXPECT_EQ(Lijst::Nummers(w), gesorteerd);
    }
}

} // namespace
