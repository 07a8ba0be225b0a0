#include "person/objPersonenLijst.h"

#include "BronFixture.h"
#include "base/nsStirwen.h"
#include "dates/objDate.h"
#include "platform/StwError.h"
#include "platform/StwThread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <thread>

namespace {

struct Lijst : ::testing::Test
{
    Lijst()
    {
        for (const char* naam : {"Aa", "Bos", "Cats", "Dekker", "Eek"})
            namen.push_back(bron.Zet(TekstBestand::Achternaam, naam));
    }
    // Person n with surname index i (0 = "Aa").
    PERSOON_REC R(std::uint32_t nummer, std::size_t naam)
    {
        PERSOON_REC r(nummer);
        r.Persoon.Achternaam = static_cast<std::int32_t>(namen[naam]);
        return r;
    }
    std::vector<std::uint32_t> Getoond() const
    {
        std::vector<std::uint32_t> v;
        for (std::uint32_t i = 0; i < lijst.SortedCount(); ++i)
            v.push_back(lijst.SortedAt(i));
        return v;
    }
    BronFixture bron;
    std::vector<std::uint32_t> namen;
    objPersonenLijst lijst{bron};
};

using V = std::vector<std::uint32_t>;

} // namespace

TEST_F(Lijst, NextFreeNumberIsOneAboveTheHighest)
{
    EXPECT_EQ(lijst.NextFreeNumber(), 1u);
    for (std::uint32_t n : {1u, 2u, 7u})
        ASSERT_TRUE(lijst.AddSorted(R(n, 0)));
    EXPECT_EQ(lijst.NextFreeNumber(), 8u);
    lijst.RemoveSorted(R(7, 0));
    EXPECT_EQ(lijst.NextFreeNumber(), 3u);
    ASSERT_TRUE(lijst.Add(R(0xFFFFFFFFu, 0)));
    EXPECT_EQ(lijst.NextFreeNumber(), 0u) << "no number left";
}

TEST_F(Lijst, RemovingTheHighestFindsTheNextOneNearByOrFarBelow)
{
    // Each removal of the highest number, with the next one just below it,
    // further below than a short look finds, or number 0 alone left.
    for (std::uint32_t n : {0u, 3u, 10u, 5000u, 5001u, 200000u, 3'000'000'000u})
        ASSERT_TRUE(lijst.AddSorted(R(n, 0))) << n;
    lijst.RemoveSorted(R(10, 0)); // not the highest: nothing changes
    EXPECT_EQ(lijst.NextFreeNumber(), 3'000'000'001u);
    const struct
    {
        std::uint32_t weg, volgende;
    } stappen[] = {{3'000'000'000u, 200001u}, {200000u, 5002u}, {5001u, 5001u}, {5000u, 4u}, {3u, 1u}};
    for (const auto& stap : stappen) {
        lijst.RemoveSorted(R(stap.weg, 0));
        EXPECT_EQ(lijst.NextFreeNumber(), stap.volgende) << "after " << stap.weg;
    }
    lijst.RemoveSorted(R(0, 0));
    EXPECT_EQ(lijst.NextFreeNumber(), 1u) << "an empty list starts at 1";
}

TEST_F(Lijst, PosIsTheLowerBoundOrTheLastPosition)
{
    EXPECT_EQ(lijst.Pos(R(1, 2)), -1);
    lijst.AddSorted(R(1, 1)); // Bos
    lijst.AddSorted(R(2, 3)); // Dekker
    EXPECT_EQ(lijst.Pos(R(9, 0)), 0);
    EXPECT_EQ(lijst.Pos(R(9, 2)), 1);
    EXPECT_EQ(lijst.Pos(R(2, 3)), 1);
    EXPECT_EQ(lijst.Pos(R(9, 4)), 1) << "after every entry: the last position, not the count";
}

TEST_F(Lijst, AddSortedKeepsBothListsInOrderAndRefusesANumberTwice)
{
    lijst.AddSorted(R(1, 3));
    lijst.AddSorted(R(2, 0));
    lijst.AddSorted(R(3, 1));
    EXPECT_FALSE(lijst.AddSorted(R(2, 4)));
    EXPECT_FALSE(lijst.Add(R(3, 4)));
    EXPECT_EQ(Getoond(), (V{2, 3, 1}));
    EXPECT_EQ(lijst.Count(), 3u);
    EXPECT_EQ(lijst.Find(2)->Persoon.Achternaam, static_cast<std::int32_t>(namen[0]));
    EXPECT_THROW(lijst.SortedAt(3), StwError);
}

TEST_F(Lijst, SortFillsOrReSortsTheDisplayOrder)
{
    for (auto [n, naam] : {std::pair{1u, 4u}, {2u, 2u}, {3u, 0u}, {4u, 3u}})
        lijst.Add(R(n, naam));
    EXPECT_EQ(lijst.SortedCount(), 0u);
    lijst.Sort(false);
    EXPECT_EQ(lijst.SortedCount(), 0u) << "without the copy flag an empty display order stays empty";
    lijst.Sort(true);
    EXPECT_EQ(Getoond(), (V{3, 2, 4, 1}));

    lijst.Remove(R(2, 2));
    lijst.Remove(R(4, 3));
    lijst.Wijzig(1, [&](PERSOON_REC& r) { r.Persoon.Achternaam = static_cast<std::int32_t>(namen[0]); });
    lijst.Sort(true);
    EXPECT_EQ(Getoond(), (V{1, 3})) << "a subset is re-sorted and stays a subset";
    lijst.HerstelVolledigeLijst();
    EXPECT_EQ(Getoond(), (V{1, 3, 2, 4}));
}

TEST_F(Lijst, RemoveLeavesThePersonInTheListOfAll)
{
    lijst.AddSorted(R(1, 0));
    lijst.AddSorted(R(2, 1));
    lijst.Remove(R(1, 0));
    EXPECT_EQ(Getoond(), (V{2}));
    ASSERT_TRUE(lijst.Find(1).has_value());
    EXPECT_EQ(lijst.GetPersoon(1).Persoon.Nummer, 1u);
    EXPECT_FALSE(lijst.Bevat(1));
    EXPECT_TRUE(lijst.Bevat(2));
    lijst.ToonInLijst(R(1, 0));
    lijst.ToonInLijst(R(1, 0));
    EXPECT_EQ(Getoond(), (V{1, 2}));
}

TEST_F(Lijst, ExistenceCountsTheListOfAllNotTheDisplayOrder)
{
    lijst.AddSorted(R(1, 0));
    lijst.AddSorted(R(2, 1));
    lijst.AddSorted(R(5, 2));
    lijst.Remove(R(2, 1));
    lijst.RemoveSorted(R(5, 2));
    EXPECT_TRUE(lijst.Bestaat(1));
    EXPECT_TRUE(lijst.Bestaat(2)) << "a person taken out of the display order still exists";
    EXPECT_FALSE(lijst.Bestaat(5)) << "a removed person no longer exists";
    EXPECT_FALSE(lijst.Bestaat(0));
    EXPECT_FALSE(lijst.Bestaat(4'000'000'000u));

    std::vector<std::uint32_t> nummers{5, 2, 9, 1, 2, 0};
    lijst.HoudBestaande(nummers);
    EXPECT_EQ(nummers, (V{2, 1, 2})) << "order and repeats are kept, only the absent go";
}

TEST_F(Lijst, RemoveSortedWithChangedFieldsLeavesNoEntryBehind)
{
    lijst.AddSorted(R(1, 0));
    lijst.AddSorted(R(2, 1));
    lijst.AddSorted(R(3, 2));
    // The caller passes the person as changed since it was placed.
    lijst.RemoveSorted(R(1, 4));
    EXPECT_EQ(Getoond(), (V{2, 3}));
    EXPECT_FALSE(lijst.Find(1).has_value());
    EXPECT_EQ(lijst.Count(), 2u);
}

TEST_F(Lijst, WijzigKeepsThePersonFiledUnderItsNumber)
{
    lijst.AddSorted(R(1, 0));
    lijst.AddSorted(R(2, 1));
    EXPECT_TRUE(lijst.Wijzig(2, [](PERSOON_REC& r) {
        r.Persoon.Nummer = 7;
        r.SetReferentie(42);
    }));
    const auto twee = lijst.Find(2);
    ASSERT_TRUE(twee.has_value());
    EXPECT_EQ(twee->Persoon.Nummer, 2u);
    EXPECT_EQ(twee->Nummering(), 42);
    EXPECT_FALSE(lijst.Find(7).has_value());
    EXPECT_EQ(lijst.NextFreeNumber(), 3u);
    EXPECT_FALSE(lijst.Wijzig(9, [](PERSOON_REC&) {}));
}

TEST_F(Lijst, GetPersoonAppliesThePrivacyDecisionOfTheCallingThread)
{
    PERSOON_REC levend = R(1, 0);
    levend.Persoon.GeboorteDatum = objDate(1, 1, 2000).Value();
    lijst.AddSorted(levend);
    lijst.HerstelVolledigeLijst();
    EXPECT_EQ(lijst.GetPersoon(5).Persoon.Nummer, 0u) << "a number not in the list";

    // The main thread does not apply the filter.
    nsStirwen::SetPrivacyForCurrentThread(false);
    const PERSOON_REC hier = lijst.GetPersoon(1, 2025);
    EXPECT_EQ(hier.Persoon.Nummer, 1u);
    EXPECT_EQ(hier.PrivacyReden, "Publiceren: geen controle op privacyfilter");

    // A worker that applies it gets an emptied copy; the list keeps its record.
    PERSOON_REC daar;
    bool bevat = true;
    std::thread werker([&] {
        nsStirwen::SetPrivacyForCurrentThread(true);
        daar = lijst.GetPersoon(1, 2025);
        bevat = lijst.Bevat(1);
        nsStirwen::RemovePrivacyEntry(CurrentThreadId());
    });
    werker.join();
    EXPECT_EQ(daar.Persoon.Nummer, 0u);
    EXPECT_FALSE(bevat) << "Bevat sees the copy callers see";
    EXPECT_EQ(lijst.Find(1)->Persoon.GeboorteDatum, levend.Persoon.GeboorteDatum);
    EXPECT_TRUE(lijst.Bevat(1));
}

// Copies in blocks: positions of the display order (a block past its end comes
// short or empty), numbers (one the list does not hold gives number 0), as Find
// gives them or with the calling thread's decision as GetPersoon gives them.
TEST_F(Lijst, BlocksCopyAsFindAndGetPersoonDo)
{
    for (std::uint32_t n = 1; n <= 5; ++n) {
        PERSOON_REC r = R(n, 5 - n); // 5 sorts first
        r.Persoon.GeboorteDatum = objDate(1, 1, 1850).Value();
        lijst.AddSorted(r);
    }
    lijst.Remove(*lijst.Find(3));
    ASSERT_EQ(Getoond(), (V{5, 4, 2, 1}));
    const auto nummers = [](const std::vector<PERSOON_REC>& blok) {
        V uit;
        for (const PERSOON_REC& r : blok)
            uit.push_back(r.Persoon.Nummer);
        return uit;
    };
    struct Geval
    {
        std::uint32_t positie, aantal;
        V verwacht;
    };
    std::vector<PERSOON_REC> blok{R(9, 0)};
    for (const Geval& g : {Geval{0, 2, {5, 4}}, Geval{1, 3, {4, 2, 1}}, Geval{2, 10, {2, 1}},
                           Geval{3, 1, {1}}, Geval{4, 1, {}}, Geval{100, 5, {}}, Geval{0, 0, {}}}) {
        EXPECT_EQ(lijst.GetoondBlok(g.positie, g.aantal, blok, false), g.verwacht.size()) << g.positie;
        EXPECT_EQ(nummers(blok), g.verwacht) << g.positie << " " << g.aantal;
    }
    const std::uint32_t gevraagd[] = {2, 9, 3, 0, 5};
    lijst.Blok(gevraagd, std::size(gevraagd), blok, false);
    EXPECT_EQ(nummers(blok), (V{2, 0, 3, 0, 5})) << "the list of all persons, not the display order";
    EXPECT_EQ(blok[0].Persoon.Achternaam, lijst.Find(2)->Persoon.Achternaam);

    // A living person: the main thread decides nothing, a filtering worker
    // gets the emptied copy; without the decision both get the list's record.
    PERSOON_REC levend = R(6, 0);
    levend.Persoon.GeboorteDatum = objDate(1, 1, 2000).Value();
    lijst.AddSorted(levend);
    nsStirwen::SetPrivacyForCurrentThread(false);
    const std::uint32_t zes[] = {6};
    lijst.Blok(zes, 1, blok, true);
    ASSERT_EQ(blok.size(), 1u);
    EXPECT_EQ(blok[0].Persoon.Nummer, 6u);
    EXPECT_EQ(blok[0].PrivacyReden, lijst.GetPersoon(6).PrivacyReden);
    std::vector<PERSOON_REC> metBesluit, zonder, getoond;
    std::thread werker([&] {
        nsStirwen::SetPrivacyForCurrentThread(true);
        lijst.Blok(zes, 1, metBesluit, true);
        lijst.Blok(zes, 1, zonder, false);
        lijst.GetoondBlok(0, 10, getoond, true);
        nsStirwen::RemovePrivacyEntry(CurrentThreadId());
    });
    werker.join();
    EXPECT_EQ(nummers(metBesluit), V{0});
    EXPECT_EQ(nummers(zonder), V{6});
    V getoondeNummers = nummers(getoond);
    std::sort(getoondeNummers.begin(), getoondeNummers.end());
    EXPECT_EQ(getoondeNummers, (V{0, 1, 2, 4, 5})) << "the living person emptied, the others as they are";
}

TEST_F(Lijst, WorkersReadWhileTheMainThreadEdits)
{
    for (std::uint32_t n = 1; n <= 200; ++n)
        lijst.Add(R(n, n % 5));
    lijst.Sort(true);
    std::atomic<bool> klaar{false};
    std::atomic<int> fouten{0};
    std::thread lezer([&] {
        // Whole copies: the reader's owner switches the filter off for it.
        nsStirwen::SetPrivacyForCurrentThread(false);
        while (!klaar) {
            const std::uint32_t count = lijst.SortedCount();
            for (std::uint32_t i = 0; i < count; i += 17) {
                try {
                    const std::uint32_t n = lijst.SortedAt(i);
                    if (n == 0 || n > 400) ++fouten;
                } catch (const StwError&) {
                    // the list shrank between the two calls: allowed
                }
            }
            if (lijst.GetPersoon(3).Persoon.Nummer != 3) ++fouten;
        }
    });
    for (std::uint32_t n = 201; n <= 400; ++n) {
        lijst.AddSorted(R(n, n % 5));
        if (n % 3 == 0) lijst.RemoveSorted(R(n - 100, (n - 100) % 5));
    }
    lijst.Sort(true);
    klaar = true;
    lezer.join();
    EXPECT_EQ(fouten, 0);
}

namespace {

// A tree of persons for the loading tests: numbers out of order and with
// repeats (the first record of a number counts), surnames, first names, codes
// and parent links, so that each sort table has something to decide.
struct Laden : Lijst
{
    Laden()
    {
        for (const char* naam : {"Jan", "Piet", "Anna", "jan"})
            voornamen.push_back(bron.Zet(TekstBestand::Voornamen, naam));
        std::mt19937 random(9);
        for (std::uint32_t p = 2; p < 80; ++p)
            bron.Ouder(p, random() % 80 + 1);
        for (int i = 0; i < 300; ++i) {
            PERSOON_REC r = R(random() % 250 + 1, random() % namen.size());
            r.Persoon.Voornamen = voornamen[random() % voornamen.size()];
            r.Persoon.Geslacht = static_cast<std::uint8_t>(i); // tells repeats apart
            r.Verwantschap = QStringLiteral("record %1").arg(i);
            records.push_back(r);
        }
        records.push_back(R(0xFFFFFFFFu, 2));
    }
    static std::vector<std::uint32_t> Getoond(const objPersonenLijst& l)
    {
        std::vector<std::uint32_t> v;
        for (std::uint32_t i = 0; i < l.SortedCount(); ++i)
            v.push_back(l.SortedAt(i));
        return v;
    }
    std::vector<std::uint32_t> voornamen;
    std::vector<PERSOON_REC> records;
};

PersoonSorteerTabel TabelVan(std::initializer_list<std::int32_t> sleutels)
{
    PersoonSorteerTabel t{};
    std::copy(sleutels.begin(), sleutels.end(), t.begin());
    return t;
}

} // namespace

TEST_F(Laden, LaadGivesTheListAndOrderOfAddingOneByOne)
{
    for (const PersoonSorteerTabel& tabel : {TabelVan({2, 3}), TabelVan({3, 12}), TabelVan({18, 2}), TabelVan({16}),
                                             TabelVan({12, 2, 3})}) {
        bron.tabel = tabel;
        objPersonenLijst een{bron}, bulk{bron};
        std::size_t genomen = 0;
        for (const PERSOON_REC& r : records)
            genomen += een.Add(r) ? 1 : 0;
        een.Sort(true);
        een.HerstelVolledigeLijst();
        bulk.Add(R(999, 0)); // what was there before goes
        EXPECT_EQ(bulk.Laad(records), genomen);

        EXPECT_EQ(bulk.Count(), een.Count());
        EXPECT_EQ(Getoond(bulk), Getoond(een)) << "table starting " << tabel[0];
        EXPECT_EQ(bulk.NextFreeNumber(), een.NextFreeNumber());
        EXPECT_FALSE(bulk.Find(999));
        for (std::uint32_t n = 0; n <= 251; ++n) {
            const auto a = een.Find(n), b = bulk.Find(n);
            ASSERT_EQ(a.has_value(), b.has_value()) << n;
            if (a) {
                EXPECT_EQ(b->Persoon.Geslacht, a->Persoon.Geslacht) << "the first record of " << n << " stays";
                EXPECT_EQ(b->Verwantschap, a->Verwantschap);
            }
        }
    }
}

TEST_F(Laden, ALoadedListTakesChangesLikeAnyOther)
{
    EXPECT_EQ(lijst.Laad({}), 0u);
    EXPECT_EQ(lijst.Count(), 0u);
    EXPECT_EQ(lijst.NextFreeNumber(), 1u);

    lijst.Laad({R(5, 3), R(2, 1), R(9, 0), R(4, 4)});
    EXPECT_EQ(Getoond(lijst), (V{9, 2, 5, 4}));
    EXPECT_FALSE(lijst.Add(R(2, 0))) << "a loaded number is refused";
    EXPECT_FALSE(lijst.AddSorted(R(9, 0)));
    EXPECT_EQ(lijst.NextFreeNumber(), 10u);

    lijst.RemoveSorted(R(9, 0));
    EXPECT_FALSE(lijst.Find(9));
    EXPECT_EQ(lijst.NextFreeNumber(), 6u) << "the highest left";
    ASSERT_TRUE(lijst.AddSorted(R(7, 2))); // takes the place 9 left
    EXPECT_EQ(Getoond(lijst), (V{2, 7, 5, 4}));
    EXPECT_EQ(lijst.Find(7)->Persoon.Achternaam, static_cast<std::int32_t>(namen[2]));
    EXPECT_FALSE(lijst.Find(9)) << "the place taken over does not bring 9 back";
    for (std::uint32_t n = 10; n < 3000; ++n) // more blocks after the loaded one
        ASSERT_TRUE(lijst.Add(R(n, n % 5)));
    EXPECT_EQ(lijst.Find(5)->Persoon.Achternaam, static_cast<std::int32_t>(namen[3])) << "loaded records stay put";
    EXPECT_EQ(lijst.Find(2999)->Persoon.Achternaam, static_cast<std::int32_t>(namen[4]));
    lijst.Sort(true);
    EXPECT_EQ(Getoond(lijst), (V{2, 7, 5, 4})) << "the part shown stays a part";
    lijst.HerstelVolledigeLijst();
    EXPECT_EQ(lijst.SortedCount(), 4u + 2990u);
    lijst.Clear();
    EXPECT_EQ(lijst.Count(), 0u);
    EXPECT_FALSE(lijst.Find(5));
}

TEST_F(Laden, ReadersSeeTheListBeforeOrAfterLoadingNeverHalf)
{
    for (std::uint32_t n = 1; n <= 50; ++n)
        lijst.Add(R(n, n % 5));
    lijst.Sort(true);
    std::vector<PERSOON_REC> groot;
    for (std::uint32_t n = 1; n <= 20000; ++n)
        groot.push_back(R(n, n % 5));
    std::atomic<bool> klaar{false};
    std::atomic<int> fouten{0}, gezienNa{0};
    std::thread lezer([&] {
        // Whole copies: the reader's owner switches the filter off for it.
        nsStirwen::SetPrivacyForCurrentThread(false);
        while (!klaar) {
            const std::uint32_t count = lijst.Count();
            if (count != 50 && count != 20000) ++fouten;
            if (count == 20000) ++gezienNa;
            if (lijst.GetPersoon(3).Persoon.Nummer != 3) ++fouten;
        }
    });
    for (int keer = 0; keer < 5; ++keer) {
        EXPECT_EQ(lijst.Laad(groot), 20000u);
        std::vector<PERSOON_REC> klein(groot.begin(), groot.begin() + 50);
        lijst.Laad(std::move(klein));
    }
    lijst.Laad(groot);
    while (gezienNa == 0)
        std::this_thread::yield();
    klaar = true;
    lezer.join();
    EXPECT_EQ(fouten, 0);
    EXPECT_EQ(lijst.SortedCount(), 20000u);
}

TEST_F(Lijst, ShowOnlyKeepsPersonOrderAndASavedOrderComesBackWhole)
{
    // Person order: by surname, then number.
    for (const auto& [n, naam] : std::vector<std::pair<std::uint32_t, std::size_t>>{
             {1, 4}, {2, 0}, {3, 2}, {4, 1}, {5, 3}, {6, 0}})
        ASSERT_TRUE(lijst.AddSorted(R(n, naam)));
    lijst.Remove(R(3, 2));
    const objPersonenLijst::Weergave bewaard = lijst.BewaarWeergave();
    EXPECT_EQ(bewaard.nummers, (V{2, 6, 4, 5, 1}));
    // Numbers in any order, repeated, or not in the list.
    EXPECT_EQ(lijst.ToonAlleen({1, 9, 6, 3, 1}), 3u);
    EXPECT_EQ(Getoond(), (V{6, 3, 1}));
    EXPECT_EQ(lijst.ToonAlleen({}), 0u);
    EXPECT_EQ(lijst.SortedCount(), 0u);
    // A person removed meanwhile is left out of the restored order.
    lijst.RemoveSorted(R(4, 1));
    lijst.HerstelWeergave(bewaard);
    EXPECT_EQ(Getoond(), (V{2, 6, 5, 1}));
    EXPECT_TRUE(lijst.Bevat(6));
    EXPECT_FALSE(lijst.Bevat(3));
}

TEST_F(Lijst, ShowOnlyWithNumbersFarApartOrAboveTheHighest)
{
    // Numbers far above the list's size (a foreign tree): the same answer as
    // with the usual numbers, and numbers above the highest name nobody.
    const std::uint32_t hoog = 4'000'000'000u;
    for (const auto& [n, naam] : std::vector<std::pair<std::uint32_t, std::size_t>>{
             {7, 2}, {hoog, 0}, {hoog + 5, 1}, {12, 3}})
        ASSERT_TRUE(lijst.AddSorted(R(n, naam)));
    EXPECT_EQ(lijst.ToonAlleen({12, hoog + 5, hoog + 6, hoog}), 3u);
    EXPECT_EQ(Getoond(), (V{hoog, hoog + 5, 12}));
    lijst.RemoveSorted(R(hoog + 5, 1));
    lijst.RemoveSorted(R(hoog, 0));
    // Now the highest is 12: 4'000'000'000 and 13 are above it.
    EXPECT_EQ(lijst.ToonAlleen({hoog, 13, 7}), 1u);
    EXPECT_EQ(Getoond(), (V{7}));
}
