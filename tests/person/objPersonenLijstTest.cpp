#include "person/objPersonenLijst.h"

#include "BronFixture.h"
#include "base/nsStirwen.h"
#include "person/BewaardeVolgorde.h"
#include "dates/objDate.h"
#include "platform/StwError.h"
#include "platform/StwThread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <tuple>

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
    nsStirwen::ZetPrivacyForCurrentThread(false);
    const PERSOON_REC hier = lijst.GetPersoon(1, 2025);
    EXPECT_EQ(hier.Persoon.Nummer, 1u);
    EXPECT_EQ(hier.PrivacyReden, "Publiceren: geen controle op privacyfilter");

    // A worker that applies it gets an emptied copy; the list keeps its record.
    PERSOON_REC daar;
    bool bevat = true;
    std::thread werker([&] {
        nsStirwen::ZetPrivacyForCurrentThread(true);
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
    nsStirwen::ZetPrivacyForCurrentThread(false);
    const std::uint32_t zes[] = {6};
    lijst.Blok(zes, 1, blok, true);
    ASSERT_EQ(blok.size(), 1u);
    EXPECT_EQ(blok[0].Persoon.Nummer, 6u);
    EXPECT_EQ(blok[0].PrivacyReden, lijst.GetPersoon(6).PrivacyReden);
    std::vector<PERSOON_REC> metBesluit, zonder, getoond;
    std::thread werker([&] {
        nsStirwen::ZetPrivacyForCurrentThread(true);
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
        nsStirwen::ZetPrivacyForCurrentThread(false);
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

// The tree's loader hands over the stored records alone: the same list, order
// and records as a load of records that hold no working fields.
TEST_F(Laden, StoredRecordsLoadAsRecordsWithoutWorkingFields)
{
    for (const PersoonSorteerTabel& tabel : {TabelVan({2, 3}), TabelVan({18, 2}), TabelVan({12, 2, 3})}) {
        bron.tabel = tabel;
        std::vector<PERSOON_REC> zonderWerk;
        std::vector<PERSOON> personen;
        for (const PERSOON_REC& r : records) {
            zonderWerk.emplace_back().Persoon = r.Persoon;
            personen.push_back(r.Persoon);
        }
        objPersonenLijst metRecords{bron}, plat{bron};
        plat.Add(R(999, 0)); // what was there before goes
        plat.Wijzig(999, [](PERSOON_REC& r) { r.SetReferentie(4); });
        const std::size_t genomen = metRecords.Laad(zonderWerk);
        EXPECT_EQ(plat.LaadPersonen(personen), genomen);
        EXPECT_EQ(plat.Count(), genomen);
        EXPECT_EQ(Getoond(plat), Getoond(metRecords)) << "table starting " << tabel[0];
        EXPECT_EQ(plat.NextFreeNumber(), metRecords.NextFreeNumber());
        EXPECT_FALSE(plat.Find(999));
        for (std::uint32_t n = 0; n <= 251; ++n) {
            const auto a = metRecords.Find(n), b = plat.Find(n);
            ASSERT_EQ(a.has_value(), b.has_value()) << n;
            if (!a) continue;
            EXPECT_EQ(std::memcmp(&a->Persoon, &b->Persoon, sizeof(PERSOON)), 0) << n;
            EXPECT_EQ(b->Nummering(), 0) << n;
            EXPECT_TRUE(b->Verwantschap.isNull()) << n;
        }
    }
    std::vector<PERSOON> geen;
    EXPECT_EQ(lijst.LaadPersonen(geen), 0u);
    EXPECT_EQ(lijst.Count(), 0u);
}

// The indexing of a load can be made beforehand on another thread: loading
// what it made gives the list, order and records of LaadPersonen, and the list
// then takes changes as that one does (its index by number moved in whole).
TEST_F(Laden, RecordsIndexedBeforehandLoadAsTheRecordsThemselves)
{
    for (const PersoonSorteerTabel& tabel : {TabelVan({2, 3}), TabelVan({18, 2})}) {
        bron.tabel = tabel;
        std::vector<PERSOON> personen;
        for (const PERSOON_REC& r : records)
            personen.push_back(r.Persoon);
        objPersonenLijst direct{bron}, vooraf{bron};
        const std::size_t genomen = direct.LaadPersonen(personen);
        objPersonenLijst::Geindexeerd geindexeerd;
        std::thread([&] { geindexeerd = objPersonenLijst::Indexeer(personen); }).join();
        vooraf.Add(R(999, 0)); // what was there before goes
        EXPECT_EQ(vooraf.LaadGeindexeerd(std::move(geindexeerd)), genomen);
        EXPECT_EQ(vooraf.Count(), genomen);
        EXPECT_EQ(Getoond(vooraf), Getoond(direct)) << "table starting " << tabel[0];
        EXPECT_EQ(vooraf.NextFreeNumber(), direct.NextFreeNumber());
        EXPECT_FALSE(vooraf.Find(999));
        std::vector<std::uint32_t> nummers{0xFFFFFFFFu};
        for (std::uint32_t n = 0; n <= 251; ++n)
            nummers.push_back(n);
        for (const std::uint32_t n : nummers) {
            const auto a = direct.Find(n), b = vooraf.Find(n);
            ASSERT_EQ(a.has_value(), b.has_value()) << n;
            if (a) {
                EXPECT_EQ(std::memcmp(&a->Persoon, &b->Persoon, sizeof(PERSOON)), 0) << n;
            }
        }
        for (objPersonenLijst* l : {&direct, &vooraf}) {
            EXPECT_FALSE(l->AddSorted(R(records[0].Persoon.Nummer, 1))) << "a loaded number is refused";
            EXPECT_TRUE(l->AddSorted(R(260, 1)));
            l->RemoveSorted(R(0xFFFFFFFFu, 2));
        }
        EXPECT_EQ(Getoond(vooraf), Getoond(direct));
        EXPECT_EQ(vooraf.NextFreeNumber(), direct.NextFreeNumber());
        EXPECT_FALSE(vooraf.Find(0xFFFFFFFFu));
        EXPECT_TRUE(vooraf.Find(260));
    }
    EXPECT_EQ(lijst.LaadGeindexeerd(objPersonenLijst::Indexeer({})), 0u);
    EXPECT_EQ(lijst.Count(), 0u);
    EXPECT_EQ(lijst.NextFreeNumber(), 1u);
}

// Indexing a load makes the block of its shown list ahead (a large one on a
// thread of its own). Whatever block waits, made for this load, for a larger
// or smaller one or for one never loaded, a list shows exactly its persons in
// order, also after its shown list outgrew the room and after a filter.
TEST_F(Laden, ABlockMadeAheadForAnyLoadNeverChangesWhatAListShows)
{
    const auto personen = [&](std::uint32_t aantal) {
        std::vector<PERSOON> uit;
        for (std::uint32_t n = aantal; n >= 1; --n)
            uit.push_back(R(n * 3, n % namen.size()).Persoon);
        return uit;
    };
    struct Geval
    {
        const char* wat;
        std::uint32_t vooraf;  // persons indexed ahead and never loaded (0: none)
        std::uint32_t geladen; // persons loaded
        bool viaIndex;         // loaded through Indexeer (else Laad)
    };
    const Geval gevallen[] = {
        {"its own block, made on a thread beside the indexing", 0, 60'000, true},
        {"its own small block", 0, 300, true},
        {"a larger block left by a load never taken", 60'000, 300, false},
        {"a smaller block left by a load never taken", 300, 60'000, false},
        {"a larger block, then its own", 60'000, 300, true},
    };
    for (const Geval& g : gevallen) {
        if (g.vooraf != 0)
            std::thread([&] { (void)objPersonenLijst::Indexeer(personen(g.vooraf)); }).join();
        objPersonenLijst l{bron}, een{bron};
        for (const PERSOON& p : personen(g.geladen)) {
            PERSOON_REC r;
            r.Persoon = p;
            een.Add(r);
        }
        een.Sort(true);
        een.HerstelVolledigeLijst();
        l.Add(R(1, 0)); // what was there before goes
        if (g.viaIndex) {
            objPersonenLijst::Geindexeerd geindexeerd;
            std::thread([&] { geindexeerd = objPersonenLijst::Indexeer(personen(g.geladen)); }).join();
            EXPECT_EQ(l.LaadGeindexeerd(std::move(geindexeerd)), g.geladen) << g.wat;
        } else {
            std::vector<PERSOON_REC> records;
            for (const PERSOON& p : personen(g.geladen)) {
                records.emplace_back().Persoon = p;
            }
            EXPECT_EQ(l.Laad(records), g.geladen) << g.wat;
        }
        ASSERT_EQ(Getoond(l), Getoond(een)) << g.wat;
        // Into the shown list, then past the room it was given, in both alike.
        for (std::uint32_t n = 1; n <= 9'000; ++n) {
            const std::uint32_t nummer = g.geladen * 3 + n;
            for (objPersonenLijst* x : {&l, &een})
                ASSERT_TRUE(n <= 20 ? x->AddSorted(R(nummer, n % namen.size())) : x->Add(R(nummer, n % namen.size())))
                    << g.wat;
            if (n == 20) EXPECT_EQ(Getoond(l), Getoond(een)) << g.wat;
        }
        for (objPersonenLijst* x : {&l, &een}) {
            x->Sort(true);
            x->HerstelVolledigeLijst();
        }
        EXPECT_EQ(Getoond(l), Getoond(een)) << g.wat;
        for (objPersonenLijst* x : {&l, &een}) {
            x->ToonAlleen({3, 6, 9});
            x->HerstelVolledigeLijst();
        }
        EXPECT_EQ(l.SortedCount(), g.geladen + 9'000u) << g.wat;
        EXPECT_EQ(Getoond(l), Getoond(een)) << g.wat;
    }
}

namespace {

// Slots as a person file holds them (a 32-bit status, 0 in use, then the
// record) in memory of their own, as a map of the file gives them.
struct Slots
{
    static constexpr std::size_t kStap = 4 + sizeof(PERSOON);
    std::shared_ptr<std::vector<std::uint32_t>> geheugen; // 4-byte aligned
    std::vector<PERSOON*> inGebruik;
    std::size_t aantal = 0;
    unsigned char* Basis() const { return reinterpret_cast<unsigned char*>(geheugen->data()) + 4; }

    // The records in slots, a free slot before every fifth; each record's
    // Slot is its slot, as the opening sets it.
    explicit Slots(const std::vector<PERSOON>& personen)
    {
        aantal = personen.size() + personen.size() / 5 + 1;
        geheugen = std::make_shared<std::vector<std::uint32_t>>(aantal * kStap / 4, 0u);
        std::size_t slot = 0;
        for (std::size_t i = 0; i < personen.size(); ++i, ++slot) {
            if (i % 5 == 0) {
                std::memset(Basis() - 4 + slot * kStap, 0xFF, 4); // free
                std::memset(Basis() + slot * kStap, 0xAB, sizeof(PERSOON));
                ++slot;
            }
            PERSOON p = personen[i];
            p.Slot = static_cast<std::int32_t>(slot);
            std::memcpy(static_cast<void*>(Basis() + slot * kStap), &p, sizeof p);
            inGebruik.push_back(reinterpret_cast<PERSOON*>(Basis() + slot * kStap));
        }
        aantal = slot;
    }
    std::vector<PERSOON> Kopieen() const
    {
        std::vector<PERSOON> uit;
        for (const PERSOON* p : inGebruik)
            uit.push_back(*p);
        return uit;
    }
};

} // namespace

// Records indexed where they lie (the slots of a map of the person file, free
// slots and repeated numbers among them) give the list, order and records that
// copies of them give, and a kept order is taken or made with the places of
// the copies' load; changes go into the slots' memory, and the list lets go of
// that memory when it lets go of its records.
TEST_F(Laden, RecordsIndexedInPlaceLoadAsCopiesOfThem)
{
    for (const PersoonSorteerTabel& tabel : {TabelVan({2, 3}), TabelVan({18, 2}), TabelVan({12, 2, 3})}) {
        bron.tabel = tabel;
        std::vector<PERSOON> personen;
        for (const PERSOON_REC& r : records)
            personen.push_back(r.Persoon);
        Slots slots(personen);
        objPersonenLijst direct{bron}, inPlaats{bron};
        PersoonVolgordeAanbod gemaakt;
        BiedPersoonVolgordeAan(&gemaakt);
        const std::size_t genomen = direct.LaadPersonen(slots.Kopieen());
        ASSERT_FALSE(gemaakt.Gemaakt.empty());
        std::weak_ptr<std::vector<std::uint32_t>> geheugen = slots.geheugen;
        objPersonenLijst::Geindexeerd geindexeerd;
        std::thread([&] {
            geindexeerd = objPersonenLijst::IndexeerInPlaats(slots.geheugen, slots.Basis(), Slots::kStap,
                                                             slots.aantal, slots.inGebruik);
        }).join();
        slots.geheugen.reset();
        inPlaats.Add(R(999, 0)); // what was there before goes
        PersoonVolgordeAanbod aanbod;
        BiedPersoonVolgordeAan(&aanbod);
        EXPECT_EQ(inPlaats.LaadGeindexeerd(std::move(geindexeerd)), genomen);
        EXPECT_FALSE(aanbod.Genomen);
        EXPECT_EQ(aanbod.Gemaakt, gemaakt.Gemaakt) << "the places of the copies' load";
        EXPECT_EQ(inPlaats.Count(), genomen);
        EXPECT_EQ(Getoond(inPlaats), Getoond(direct)) << "table starting " << tabel[0];
        EXPECT_EQ(inPlaats.NextFreeNumber(), direct.NextFreeNumber());
        EXPECT_FALSE(inPlaats.Find(999));
        for (std::uint32_t n = 0; n <= 251; ++n) {
            const auto a = direct.Find(n), b = inPlaats.Find(n);
            ASSERT_EQ(a.has_value(), b.has_value()) << n;
            if (a) {
                EXPECT_EQ(std::memcmp(&a->Persoon, &b->Persoon, sizeof(PERSOON)), 0) << n;
            }
        }
        // The kept order made by the copies' load is taken by a load in place.
        {
            Slots opnieuw(personen);
            objPersonenLijst tweede{bron};
            PersoonVolgordeAanbod kept;
            kept.Rij = &gemaakt.Gemaakt;
            BiedPersoonVolgordeAan(&kept);
            tweede.LaadGeindexeerd(objPersonenLijst::IndexeerInPlaats(
                opnieuw.geheugen, opnieuw.Basis(), Slots::kStap, opnieuw.aantal, opnieuw.inGebruik));
            EXPECT_TRUE(kept.Genomen);
            EXPECT_EQ(Getoond(tweede), Getoond(direct));
        }
        // Changes as in any list; a changed record is the slot's memory.
        for (objPersonenLijst* l : {&direct, &inPlaats}) {
            EXPECT_FALSE(l->AddSorted(R(records[0].Persoon.Nummer, 1))) << "a loaded number is refused";
            EXPECT_TRUE(l->AddSorted(R(260, 1)));
            l->RemoveSorted(R(0xFFFFFFFFu, 2));
            EXPECT_TRUE(l->Wijzig(records[5].Persoon.Nummer, [](PERSOON_REC& r) { r.Persoon.Kleur = 77; }));
            EXPECT_TRUE(l->AddSorted(R(261, 3))); // may take the place 0xFFFFFFFF left
        }
        EXPECT_EQ(Getoond(inPlaats), Getoond(direct));
        EXPECT_EQ(inPlaats.NextFreeNumber(), direct.NextFreeNumber());
        EXPECT_FALSE(inPlaats.Find(0xFFFFFFFFu));
        EXPECT_EQ(inPlaats.Find(records[5].Persoon.Nummer)->Persoon.Kleur, 77);
        const std::shared_ptr<std::vector<std::uint32_t>> vast = geheugen.lock();
        ASSERT_TRUE(vast) << "the list holds the slots' memory";
        const auto gewijzigd =
            std::find_if(slots.inGebruik.begin(), slots.inGebruik.end(),
                         [&](const PERSOON* p) { return p->Nummer == records[5].Persoon.Nummer; });
        ASSERT_NE(gewijzigd, slots.inGebruik.end());
        EXPECT_EQ((*gewijzigd)->Kleur, 77) << "changed where it lies";
        inPlaats.LaadPersonen({});
        EXPECT_EQ(geheugen.use_count(), 1) << "only this test holds it now";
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
        nsStirwen::ZetPrivacyForCurrentThread(false);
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

// ---- working fields: what a PERSOON_REC holds beside the stored record

namespace {

// The working fields of two records compared one by one; KinPair's own
// comparison leaves reliability and width out, so those are compared too.
void VerwachtZelfdeWerk(const PERSOON_REC& r, const PERSOON_REC& verwacht, const std::string& waar)
{
    const auto paar = [](const KinPair& p) {
        return std::tuple(p.A, p.B, p.Reliability, p.FullBlood, p.Width);
    };
    EXPECT_EQ(r.Nummering(), verwacht.Nummering()) << waar;
    EXPECT_EQ(r.Soort(), verwacht.Soort()) << waar;
    EXPECT_EQ(paar(r.CodeA()), paar(verwacht.CodeA())) << waar;
    EXPECT_EQ(paar(r.CodeB()), paar(verwacht.CodeB())) << waar;
    EXPECT_EQ(r.Verkleind(), verwacht.Verkleind()) << waar;
    EXPECT_EQ(r.Verwantschap, verwacht.Verwantschap) << waar;
    EXPECT_EQ(r.Verwantschap.isNull(), verwacht.Verwantschap.isNull()) << waar;
    EXPECT_EQ(r.PrivacyReden, verwacht.PrivacyReden) << waar;
    EXPECT_EQ(std::memcmp(&r.Relatie, &verwacht.Relatie, sizeof(RELATIE_IDX)), 0) << waar;
}

struct WerkGeval
{
    const char* naam;
    void (*zet)(PERSOON_REC&);
};

RELATIE_IDX EenRelatie()
{
    RELATIE_IDX e(2);
    e.AnderePersoon = 77;
    e.RelatieCode = 5;
    e.Type = RelatieOuder;
    e.Zekerheid = 2;
    e.Subsoort = SubsoortAdoptie;
    e.Gereserveerd28 = 0xA5A5A5A5u;
    return e;
}

const WerkGeval kWerkGevallen[] = {
    {"numbering value", [](PERSOON_REC& r) { r.SetReferentie(-5); }},
    {"kin code A", [](PERSOON_REC& r) { r.ZetCodeA(KinPair(4, 1, 2, true, 3)); }},
    {"kin code B", [](PERSOON_REC& r) { r.ZetCodeB(KinPair(1, 9, 1, false, 2)); }},
    {"kin code A of reliability and width alone", [](PERSOON_REC& r) { r.ZetCodeA(KinPair(0, 0, 3, false, 4)); }},
    {"relation entry", [](PERSOON_REC& r) { r.Relatie = EenRelatie(); }},
    {"kinship wording", [](PERSOON_REC& r) { r.Verwantschap = QStringLiteral("achterneef"); }},
    {"empty kinship wording", [](PERSOON_REC& r) { r.Verwantschap = QStringLiteral(""); }},
    {"privacy reason", [](PERSOON_REC& r) { r.PrivacyReden = QStringLiteral("Niet publiceren: levend"); }},
    {"reduced mark", [](PERSOON_REC& r) { r.MarkeerVerkleind(); }},
    {"all of them",
     [](PERSOON_REC& r) {
         r.ZetCodeA(KinPair(1, 6, 1, false, 0));
         r.ZetCodeB(KinPair(1, 7, 0, true, 1));
         r.SetReferentie(12);
         r.Relatie = EenRelatie();
         r.Verwantschap = QStringLiteral("kleinzoon");
         r.PrivacyReden = QStringLiteral("reden");
         r.MarkeerVerkleind();
     }},
};

} // namespace

// A working field set on a person of the list is in every copy the list hands
// out afterwards, by every road, and stays through changes of the stored
// record; the other persons keep none; taking it away leaves the person as it
// was before.
TEST_F(Lijst, AWorkingFieldSetInTheListComesBackEveryWay)
{
    nsStirwen::ZetPrivacyForCurrentThread(false);
    for (const WerkGeval& g : kWerkGevallen) {
        SCOPED_TRACE(g.naam);
        objPersonenLijst l{bron};
        for (std::uint32_t n = 1; n <= 4; ++n)
            ASSERT_TRUE(l.AddSorted(R(n, n)));
        PERSOON_REC verwacht = R(2, 2);
        g.zet(verwacht);
        const PERSOON_REC leeg(0);

        ASSERT_TRUE(l.Wijzig(2, [&](PERSOON_REC& r) { g.zet(r); }));
        VerwachtZelfdeWerk(*l.Find(2), verwacht, "Find");
        // A change of the stored record alone keeps the working fields.
        ASSERT_TRUE(l.Wijzig(2, [](PERSOON_REC& r) { r.Persoon.AantalMatches = 4; }));
        const PERSOON_REC gevonden = *l.Find(2);
        EXPECT_EQ(gevonden.Persoon.AantalMatches, 4);
        EXPECT_EQ(gevonden.Persoon.Achternaam, static_cast<std::int32_t>(namen[2]));
        VerwachtZelfdeWerk(gevonden, verwacht, "Find after a change of the stored record");

        std::vector<PERSOON_REC> blok;
        ASSERT_EQ(l.GetoondBlok(0, 4, blok, false), 4u);
        for (const PERSOON_REC& r : blok)
            VerwachtZelfdeWerk(r, r.Persoon.Nummer == 2 ? verwacht : leeg,
                               "GetoondBlok " + std::to_string(r.Persoon.Nummer));
        // Person 2 between two without: a copy never takes another's fields.
        const std::uint32_t nummers[] = {1, 2, 3, 2, 9};
        l.Blok(nummers, std::size(nummers), blok, false);
        for (std::size_t i = 0; i < std::size(nummers); ++i)
            VerwachtZelfdeWerk(blok[i], nummers[i] == 2 ? verwacht : leeg, "Blok " + std::to_string(i));
        int gezien = 0;
        l.WijzigAlle([&](const PERSOON_REC& r) {
            ++gezien;
            VerwachtZelfdeWerk(r, r.Persoon.Nummer == 2 ? verwacht : leeg,
                               "WijzigAlle " + std::to_string(r.Persoon.Nummer));
        });
        EXPECT_EQ(gezien, 4);
        const PERSOON_REC kopie = l.GetPersoon(2);
        EXPECT_EQ(kopie.Nummering(), verwacht.Nummering());
        EXPECT_EQ(kopie.Verwantschap, verwacht.Verwantschap);
        EXPECT_EQ(kopie.Relatie.AnderePersoon, verwacht.Relatie.AnderePersoon);

        // The record put back as a fresh one: nothing of the fields is left.
        ASSERT_TRUE(l.Wijzig(2, [&](PERSOON_REC& r) { r = R(2, 2); }));
        VerwachtZelfdeWerk(*l.Find(2), leeg, "Find after clearing");
        l.GetoondBlok(0, 4, blok, false);
        for (const PERSOON_REC& r : blok)
            VerwachtZelfdeWerk(r, leeg, "GetoondBlok after clearing " + std::to_string(r.Persoon.Nummer));
    }
}

// Records put in with working fields keep them; a person that leaves the list
// takes its own along and nobody else's, also when its place and number are
// used again.
TEST_F(Lijst, WorkingFieldsGoWithThePersonInAndOut)
{
    std::vector<PERSOON_REC> records;
    for (std::uint32_t n = 1; n <= 6; ++n) {
        PERSOON_REC r = R(n, n % 5);
        if (n != 1) {
            r.SetReferentie(100 + n);
            r.Verwantschap = QStringLiteral("verwant %1").arg(n);
        }
        records.push_back(r);
    }
    // Loaded, added to the end and added in order.
    ASSERT_EQ(lijst.Laad({records[0], records[1], records[2]}), 3u);
    ASSERT_TRUE(lijst.Add(records[3]));
    lijst.Sort(true);
    ASSERT_TRUE(lijst.AddSorted(records[4]));
    ASSERT_TRUE(lijst.AddSorted(records[5]));
    const auto waarde = [&](std::uint32_t n) { return lijst.Find(n)->Nummering(); };
    const auto tekst = [&](std::uint32_t n) { return lijst.Find(n)->Verwantschap; };
    EXPECT_EQ(waarde(1), 0);
    EXPECT_TRUE(tekst(1).isNull());
    for (std::uint32_t n = 2; n <= 6; ++n) {
        EXPECT_EQ(waarde(n), 100 + n) << n;
        EXPECT_EQ(tekst(n), QStringLiteral("verwant %1").arg(n)) << n;
    }
    // The first, a middle one and the last of those with fields go.
    for (const std::uint32_t weg : {2u, 4u, 6u})
        lijst.RemoveSorted(*lijst.Find(weg));
    for (const std::uint32_t n : {3u, 5u}) {
        EXPECT_EQ(waarde(n), 100 + n) << n;
        EXPECT_EQ(tekst(n), QStringLiteral("verwant %1").arg(n)) << n;
    }
    // The numbers come back on the freed places without fields of their own.
    for (const std::uint32_t n : {2u, 4u, 6u})
        ASSERT_TRUE(lijst.AddSorted(R(n, 1)));
    for (const std::uint32_t n : {2u, 4u, 6u}) {
        EXPECT_EQ(waarde(n), 0) << n;
        EXPECT_EQ(lijst.Find(n)->Soort(), PersoonSoortGeen) << n;
        EXPECT_TRUE(tekst(n).isNull()) << n;
    }
    EXPECT_EQ(waarde(5), 105);
    lijst.Clear();
    ASSERT_TRUE(lijst.AddSorted(R(5, 0)));
    EXPECT_EQ(waarde(5), 0) << "a cleared list forgets every field";
}

// Clearing a field on every person (the reference person taken away) leaves
// persons that answer as fresh ones, and a field can be set again afterwards.
TEST_F(Lijst, ClearingEveryWorkingFieldLeavesFreshPersons)
{
    for (std::uint32_t n = 1; n <= 3000; ++n)
        ASSERT_TRUE(lijst.Add(R(n, n % 5)));
    lijst.Sort(true);
    for (std::uint32_t n = 1; n <= 3000; n += 3)
        ASSERT_TRUE(lijst.Wijzig(n, [n](PERSOON_REC& r) { r.SetReferentie(-std::int64_t(n) - 1); }));
    EXPECT_EQ(lijst.Find(2998)->Nummering(), -2999);
    EXPECT_EQ(lijst.Find(2998)->Soort(), PersoonSoortVoorouder);
    EXPECT_EQ(lijst.Find(2999)->Nummering(), 0);
    lijst.WijzigAlle([](PERSOON_REC& r) {
        if (r.Nummering() != 0) r.SetReferentie(0);
    });
    const PERSOON_REC leeg(0);
    std::vector<PERSOON_REC> blok;
    for (std::uint32_t positie = 0; positie < 3000; positie += 1000) {
        ASSERT_EQ(lijst.GetoondBlok(positie, 1000, blok, false), 1000u);
        for (const PERSOON_REC& r : blok)
            VerwachtZelfdeWerk(r, leeg, std::to_string(r.Persoon.Nummer));
    }
    ASSERT_TRUE(lijst.Wijzig(7, [](PERSOON_REC& r) { r.SetReferentie(3); }));
    EXPECT_EQ(lijst.Find(7)->Nummering(), 3);
    EXPECT_EQ(lijst.Find(7)->Soort(), PersoonSoortNazaat);
    EXPECT_EQ(lijst.Find(10)->Nummering(), 0);
}
