/*
 * Exercises adding, reading, changing and removing facts on a tree object, with failing writes and
 * a second reading thread as well. The tests act through calls such as FeitToevoegen, FeitWijzigen
 * and FeitVerwijderen, then look at what reached the fact file, the ordered list in memory and the
 * links between persons and facts. Most end in Overeenstemming, which compares those three with
 * each other. Herzien returns the persons queued for re-evaluation since the previous call, so a
 * test that cares calls it once beforehand to drop the entries from its own setup.
 */
#include "RecordBoom.h"

#include "person/FeitBron.h"
#include "store/StoreGuard.h"
#include "tree/StamboomOpslag.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <cstring>
#include <atomic>
#include <functional>
#include <map>
#include <set>
#include <thread>

namespace {

// The number stays 0 until FeitToevoegen assigns one. An end date of 0 means there is none.
FEIT Feit(std::int32_t soort, std::uint32_t begin, std::uint32_t eind = 0)
{
    FEIT f;
    f.Soort = soort;
    f.BeginDatum = begin;
    f.EindDatum = eind;
    return f;
}

// Permission is on by default, so such a person keeps its facts visible when the privacy filter is
// active.
PERSOON Persoon(std::uint32_t nummer, bool toestemming = true)
{
    PERSOON p(nummer);
    p.ZetVlag(PersoonVlag::ToestemmingPublicatie, toestemming);
    return p;
}

// A file that can't be opened gives the same empty result as an empty file.
QByteArray Bytes(const QString& pad)
{
    QFile f(pad);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class StamboomFeiten : public RecordBoom
{
protected:
    void SetUp() override
    {
        RecordBoom::SetUp();
        // The order matters: person 1 lands in slot 0 of the person file, where the shared-fact
        // test reads it back.
        Personen({Persoon(1), Persoon(2), Persoon(3)});
    }

    // Takes the fact by value, so the number that FeitToevoegen writes into its argument is seen
    // only through the return value, where 0 means failure. Tests that need the filled-in fact
    // call FeitToevoegen themselves. The final true has the owner's change date stamped; tests
    // that check that date pass false instead.
    std::uint32_t Voeg(std::uint32_t persoon, FEIT f)
    {
        return boom->FeitToevoegen(persoon, LinkSoortPersoon, f, true);
    }

    // A filter of -1 lets every kind through, any other value just that kind. The numbers are
    // returned in the order GetFeiten delivers them, so callers can check order as well as
    // content.
    std::vector<std::int32_t> NummersVan(std::uint32_t persoon, std::int32_t filter, bool ordening)
    {
        std::vector<FEIT> feiten;
        boom->GetFeiten(persoon, LinkSoortPersoon, feiten, filter, ordening);
        std::vector<std::int32_t> uit;
        for (const FEIT& f : feiten) uit.push_back(f.Nummer);
        return uit;
    }

    // Gives the numbers of all facts in list order, whoever owns them.
    std::vector<std::int32_t> Lijst()
    {
        std::vector<std::int32_t> uit;
        for (std::uint32_t i = 0; i < boom->FeitenLijst.Count(); ++i) uit.push_back(boom->FeitenLijst[i]->Nummer);
        return uit;
    }

    // The fact file, the fact list and the link file agree: the same records in
    // file and list (each at its slot), the list in its order, no fact without
    // owner, no link to a fact that is not there, and the link file as it reads
    // from disk equal to memory.
    void Overeenstemming()
    {
        std::map<std::int32_t, FEIT> bestand;
        // The callback also gets removed records, with inUse false. They must be skipped, since a
        // removed fact keeps its slot in the file but has no entry in the list.
        ASSERT_EQ(boom->Feiten.ReadAll([&](const FEIT& r, std::uint32_t n, bool inUse) {
            if (!inUse) return;
            EXPECT_EQ(r.Slot, static_cast<std::int32_t>(n));
            bestand.emplace(r.Nummer, r);
        }),
                  objDataFile::LeesOk);
        // Equal counts, together with the lookup of each list entry below, also catch a record
        // that is in the file but not in the list. A failing ASSERT leaves only this helper; the
        // calling test goes on.
        ASSERT_EQ(bestand.size(), boom->FeitenLijst.Count());
        FeitContext context;
        context.Bron = boom.get();
        context.SlotBeslist = true;
        for (std::uint32_t i = 0; i < boom->FeitenLijst.Count(); ++i) {
            const FEIT& f = *boom->FeitenLijst[i];
            ASSERT_TRUE(bestand.count(f.Nummer)) << f.Nummer;
            EXPECT_TRUE(Stamboom::FeitGelijk(bestand.at(f.Nummer), f)) << f.Nummer;
            // Greater than zero rather than exactly one, because a fact may be shared by several
            // owners.
            EXPECT_GT(boom->FeitKoppelingen.AantalMetSleutel(f.Nummer, LinkSoortFeit), 0u) << "zonder eigenaar " << f.Nummer;
            // Checks that no fact sorts before its predecessor. Asking it this way round lets
            // neighbours that compare equal pass.
            if (i > 0) {
                EXPECT_FALSE(FeitLess(context, f, *boom->FeitenLijst[i - 1])) << i;
            }
        }
        // Both ends of a link are flattened to four numbers so that whole vectors can be compared,
        // including the order of the links.
        std::vector<std::array<std::uint32_t, 4>> links;
        for (std::uint32_t i = 0; i < boom->FeitKoppelingen.Count(); ++i) {
            const FEIT_KOPPELING& k = boom->FeitKoppelingen[i];
            links.push_back({k.Nummer1, std::uint32_t(k.Soort1), k.Nummer2, std::uint32_t(k.Soort2)});
            // The fact may stand on either side of a link; if the first side is not a fact, the
            // second is taken to be it.
            const std::uint32_t feit = k.Soort1 == LinkSoortFeit ? k.Nummer1 : k.Nummer2;
            EXPECT_NE(boom->FeitenLijst.Find(feit), nullptr) << "koppeling naar " << feit;
        }
        // A separate reader opens the link file afresh, so the comparison is with what is on disk
        // and not with the tree's own copy.
        JoinFile<FEIT_KOPPELING> lezer(true);
        ASSERT_TRUE(lezer.Init(boom->BestandsNaam(stwf::FeitKoppeling), QStringLiteral("lezer")));
        std::vector<std::array<std::uint32_t, 4>> gelezen;
        for (std::uint32_t i = 0; i < lezer.Count(); ++i)
            gelezen.push_back({lezer[i].Nummer1, std::uint32_t(lezer[i].Soort1), lezer[i].Nummer2,
                               std::uint32_t(lezer[i].Soort2)});
        EXPECT_EQ(gelezen, links);
    }
};

// ---- numbers and order

TEST_F(StamboomFeiten, NumbersFollowTheHighestAndAreReusedAfterTheHighestGoes)
{
    EXPECT_EQ(boom->VolgendFeitId(), 1u);
    for (std::uint32_t n = 1; n <= 5; ++n) ASSERT_EQ(Voeg(1, Feit(1, Datum(1, 1, 1900 + int(n)))), n);
    ASSERT_TRUE(boom->FeitVerwijderen(1, LinkSoortPersoon, 3));
    ASSERT_TRUE(boom->FeitVerwijderen(1, LinkSoortPersoon, 4));
    // The next number is the highest plus one, here 5 + 1, so the gaps at 3 and 4 are not filled.
    EXPECT_EQ(boom->VolgendFeitId(), 6u); // facts 1, 2 and 5 remain
    EXPECT_EQ(Voeg(1, Feit(1, 0)), 6u);
    // With 6 gone the highest is 5 again, and 6 is handed out a second time.
    ASSERT_TRUE(boom->FeitVerwijderen(1, LinkSoortPersoon, 6));
    EXPECT_EQ(boom->VolgendFeitId(), 6u);
    Overeenstemming();
}

// List order and file order are independent. The kind 0 fact is added second yet comes first in
// the list, while in the file it is appended behind the kind 9 fact.
TEST_F(StamboomFeiten, ANewFactTakesItsPlaceInTheListAndTheLastSlotOfTheFile)
{
    FEIT titel = Feit(9, Datum(1, 1, 1900));
    FEIT adres = Feit(0, Datum(1, 1, 1950));
    ASSERT_EQ(boom->FeitToevoegen(1, LinkSoortPersoon, titel, true), 1u);
    ASSERT_EQ(boom->FeitToevoegen(1, LinkSoortPersoon, adres, false), 2u);
    EXPECT_EQ(titel.Nummer, 1);
    EXPECT_EQ(adres.Nummer, 2);
    EXPECT_EQ(Lijst(), (std::vector<std::int32_t>{2, 1})); // the address kind sorts first
    FEIT opgeslagen;
    ASSERT_EQ(boom->Feiten.LeesRecordUitDataBestand(opgeslagen, 1), objDataFile::LeesOk);
    // Slots count from 0, so the second record sits in slot 1.
    adres.Slot = 1;
    EXPECT_TRUE(Stamboom::FeitGelijk(opgeslagen, adres));
    // Owner 1 appears once for each add; repeats are not merged.
    EXPECT_EQ(Herzien(), (std::vector<std::uint32_t>{1, 1}));
    Overeenstemming();
}

// ---- reading

TEST_F(StamboomFeiten, ReadsTheOwnersFactsByKindFilterInEitherOrder)
{
    const std::uint32_t beroep1900 = Voeg(1, Feit(1, Datum(1, 1, 1900)));
    const std::uint32_t religie1890 = Voeg(1, Feit(2, Datum(1, 1, 1890)));
    const std::uint32_t beroep1880 = Voeg(1, Feit(1, Datum(1, 1, 1880)));
    // A fact of another person, older than the rest, which must not turn up in any result for
    // person 1.
    Voeg(2, Feit(1, Datum(1, 1, 1870)));
    using V = std::vector<std::int32_t>;
    const auto n = [](std::uint32_t x) { return static_cast<std::int32_t>(x); };
    struct Geval
    {
        std::int32_t filter;
        bool ordening;
        V verwacht;
    };
    // Numbers are given in order of adding: 1 is kind 1 of 1900, 2 is kind 2 of 1890, 3 is kind 1
    // of 1880. With ordering, kind goes before date, so all kinds give 3, 1, 2. Without it the
    // expected result is 3, 2, 1. Kind 3 has no facts and must give an empty list, not an error.
    const Geval gevallen[] = {
        {1, true, V{n(beroep1880), n(beroep1900)}},
        {-1, true, V{n(beroep1880), n(beroep1900), n(religie1890)}},
        {-1, false, V{n(beroep1880), n(religie1890), n(beroep1900)}},
        {2, false, V{n(religie1890)}},
        {3, true, V{}},
    };
    for (const Geval& g : gevallen)
        EXPECT_EQ(NummersVan(1, g.filter, g.ordening), g.verwacht) << g.filter << " " << g.ordening;
    EXPECT_TRUE(boom->GetFeitenLijst(1));
    EXPECT_FALSE(boom->GetFeitenLijst(3));
}

TEST_F(StamboomFeiten, APersonHiddenByThePrivacyFilterHasNoFacts)
{
    PERSOON verborgen(4);
    verborgen.ZetVlag(PersoonVlag::NietPubliceren, true);
    Personen({verborgen});
    // The filter concerns reading only; a hidden person can still be given facts.
    ASSERT_NE(Voeg(4, Feit(1, Datum(1, 1, 1900))), 0u);
    ASSERT_NE(Voeg(1, Feit(1, Datum(1, 1, 1900))), 0u);

    // Filtering takes both the general preference and the switch of the current thread.
    nsStirwenSettings::PreferencesPrivacy.Active = true;
    nsStirwen::ZetPrivacyForCurrentThread(true);
    EXPECT_TRUE(NummersVan(4, -1, true).empty());
    EXPECT_FALSE(boom->GetFeitenLijst(4));
    EXPECT_EQ(NummersVan(1, -1, true).size(), 1u); // published with permission

    // Another thread decides for itself: without an entry it is filtered; its
    // owner switches the filter off there.
    std::vector<std::int32_t> zonderEntry, elders;
    // The start values are the opposite of what is expected, so a result that was never filled in
    // fails the test.
    bool lijstZonderEntry = true, lijstElders = false;
    // The thread is joined at once, so its results are complete before they are checked and need
    // no lock.
    std::thread([&] {
        zonderEntry = NummersVan(4, -1, true);
        lijstZonderEntry = boom->GetFeitenLijst(4);
        nsStirwen::ZetPrivacyForCurrentThread(false);
        elders = NummersVan(4, -1, true);
        lijstElders = boom->GetFeitenLijst(4);
    }).join();
    EXPECT_TRUE(zonderEntry.empty());
    EXPECT_FALSE(lijstZonderEntry);
    EXPECT_EQ(elders.size(), 1u);
    EXPECT_TRUE(lijstElders);
}

// A run over the owners in number order, each owner's facts read from where
// the previous owner's ended: the same facts as GetFeiten gives, with or
// without the filter, while facts are added and removed behind and ahead of
// the run, and for owners asked out of order.
TEST_F(StamboomFeiten, ARunInNumberOrderGetsEachOwnersFactsAsGetFeitenGivesThem)
{
    PERSOON verborgen(4);
    verborgen.ZetVlag(PersoonVlag::NietPubliceren, true);
    Personen({verborgen, Persoon(5)});
    // The owners are deliberately mixed, so one person's facts do not have consecutive numbers.
    // Person 2 starts with none.
    for (const auto& [persoon, soort] : std::vector<std::pair<std::uint32_t, std::int32_t>>{
             {1, 1}, {3, 2}, {1, 9}, {4, 1}, {5, 1}, {4, 2}, {1, 1}})
        ASSERT_NE(Voeg(persoon, Feit(soort, Datum(1, 1, 1900 + static_cast<int>(soort)))), 0u);
    nsStirwenSettings::PreferencesPrivacy.Active = true;
    // The two calls need not deliver in the same order, so both results are put in number order
    // before they are compared one by one.
    const auto gesorteerd = [](std::vector<FEIT> feiten) {
        std::sort(feiten.begin(), feiten.end(), [](const FEIT& a, const FEIT& b) { return a.Nummer < b.Nummer; });
        return feiten;
    };
    const auto zelfde = [&](std::uint32_t persoon, FeitenLoop& loop, const char* wanneer) -> std::size_t {
        // The stray fact in the output vector shows that GetFeitenVanaf replaces the old contents
        // instead of adding to them.
        std::vector<FEIT> vanaf{Feit(7, 7)}, feiten;
        boom->GetFeitenVanaf(persoon, LinkSoortPersoon, vanaf, loop);
        boom->GetFeiten(persoon, LinkSoortPersoon, feiten, -1, true);
        vanaf = gesorteerd(vanaf);
        feiten = gesorteerd(feiten);
        EXPECT_EQ(vanaf.size(), feiten.size()) << persoon << " " << wanneer;
        for (std::size_t i = 0; i < std::min(feiten.size(), vanaf.size()); ++i)
            EXPECT_TRUE(Stamboom::FeitGelijk(vanaf[i], feiten[i])) << persoon << " " << wanneer << " " << i;
        return vanaf.size();
    };
    for (const bool filter : {false, true}) {
        nsStirwen::ZetPrivacyForCurrentThread(filter);
        // The loop object carries the position from one owner to the next, so each filter setting
        // starts with a new one. The out-of-order questions below reuse it on purpose, with a
        // position that no longer fits.
        FeitenLoop loop;
        for (std::uint32_t persoon = 1; persoon <= 5; ++persoon) {
            if (persoon == 3) {
                ASSERT_NE(Voeg(1, Feit(2, Datum(1, 1, 1950))), 0u); // behind the run
                ASSERT_NE(Voeg(2, Feit(2, Datum(1, 1, 1951))), 0u); // the owner the run just passed
                ASSERT_NE(Voeg(5, Feit(2, Datum(1, 1, 1952))), 0u); // ahead of it
            }
            const std::size_t n = zelfde(persoon, loop, "in order");
            if (persoon == 4) {
                EXPECT_EQ(n, filter ? 0u : 2u) << "hidden details";
            }
        }
        // Goes back, repeats person 1 and ends with 9, a person that does not exist.
        for (const std::uint32_t persoon : {5u, 1u, 4u, 1u, 2u, 9u})
            zelfde(persoon, loop, "out of order");
    }
}

// ---- changing

TEST_F(StamboomFeiten, AChangeEqualToTheStoredFactWritesNothing)
{
    FEIT f = Feit(0, Datum(1, 1, 1900));
    std::strcpy(f.Postcode, "1234");
    // Added without a stamp, so the change date is still 0 and a stamp by FeitWijzigen would show.
    ASSERT_EQ(boom->FeitToevoegen(1, LinkSoortPersoon, f, false), 1u);
    Herzien();
    const QByteArray voor = Bytes(boom->BestandsNaam(stwf::Feit));
    FEIT gelijk = boom->FeitenLijst.Get(1);
    gelijk.Postcode[10] = 'x'; // after the terminator: no part of the postal code
    EXPECT_TRUE(boom->FeitWijzigen(gelijk));
    EXPECT_EQ(Bytes(boom->BestandsNaam(stwf::Feit)), voor);
    EXPECT_TRUE(Herzien().empty());
    EXPECT_EQ(boom->Personenlijst().Find(1)->Persoon.WijzigDatum, 0u); // not stamped
}

TEST_F(StamboomFeiten, AChangedFactIsWrittenReorderedAndItsOwnersReEvaluated)
{
    const std::uint32_t eerste = Voeg(1, Feit(1, Datum(1, 1, 1900)));
    const std::uint32_t tweede = Voeg(1, Feit(2, Datum(1, 1, 1900)));
    // The second owner is linked directly, which makes the fact shared without creating another
    // record.
    ASSERT_TRUE(boom->FeitKoppelingen.Add(FEIT_KOPPELING{2, LinkSoortPersoon, eerste, LinkSoortFeit}));
    Herzien();
    FEIT f = boom->FeitenLijst.Get(eerste);
    // Kind 9 sorts behind kind 2, so the list has to go from 1, 2 to 2, 1.
    f.Soort = 9;
    ASSERT_TRUE(boom->FeitWijzigen(f));
    EXPECT_EQ(Lijst(), (std::vector<std::int32_t>{std::int32_t(tweede), std::int32_t(eerste)}));
    EXPECT_EQ(Herzien(), (std::vector<std::uint32_t>{1, 2}));

    // Only the note: still a change, which must reach the file.
    f.Notitie = 77;
    ASSERT_TRUE(boom->FeitWijzigen(f));
    FEIT opgeslagen;
    // The slot in this older copy still holds: a change rewrites the record in place, even when
    // the fact moves in the list.
    ASSERT_EQ(boom->Feiten.LeesRecordUitDataBestand(opgeslagen, std::uint32_t(f.Slot)), objDataFile::LeesOk);
    EXPECT_EQ(opgeslagen.Notitie, 77u);
    EXPECT_FALSE(boom->FeitWijzigen(Feit(1, 0))); // number 0 is no fact
    FEIT onbekend = f;
    onbekend.Nummer = 99;
    EXPECT_FALSE(boom->FeitWijzigen(onbekend));
    Overeenstemming();
}

// ---- removing

TEST_F(StamboomFeiten, ASharedFactStaysUntilItsLastOwnerGoes)
{
    FEIT gedeeld = Feit(1, Datum(1, 1, 1900));
    const std::uint32_t x = boom->FeitToevoegen(1, LinkSoortPersoon, gedeeld, false); // no stamp
    ASSERT_TRUE(boom->FeitKoppelingen.Add(FEIT_KOPPELING{2, LinkSoortPersoon, x, LinkSoortFeit}));
    // Remembered now, because once the last owner is gone the list can no longer tell where the
    // record was.
    const auto slot = static_cast<std::uint32_t>(boom->FeitenLijst.Get(x).Slot);
    ASSERT_EQ(boom->Personenlijst().Find(1)->Persoon.WijzigDatum, 0u);
    Herzien();

    ASSERT_TRUE(boom->FeitVerwijderen(1, LinkSoortPersoon, x));
    // The first owner changed all the same: stamped, written and re-evaluated.
    EXPECT_EQ(Herzien(), (std::vector<std::uint32_t>{1}));
    EXPECT_EQ(boom->Personenlijst().Find(1)->Persoon.WijzigDatum, objDate::Today());
    PERSOON opgeslagen;
    ASSERT_EQ(boom->Personen.LeesRecordUitDataBestand(opgeslagen, 0), objDataFile::LeesOk);
    EXPECT_EQ(opgeslagen.WijzigDatum, objDate::Today());
    EXPECT_EQ(boom->Personenlijst().Find(2)->Persoon.WijzigDatum, 0u);
    EXPECT_NE(boom->FeitenLijst.Find(x), nullptr);
    EXPECT_TRUE(NummersVan(1, -1, true).empty());
    EXPECT_EQ(NummersVan(2, -1, true), (std::vector<std::int32_t>{std::int32_t(x)}));
    FEIT f;
    // The record must still be in use here; only the removal for the second owner marks it as
    // removed.
    EXPECT_EQ(boom->Feiten.LeesRecordUitDataBestand(f, slot), objDataFile::LeesOk);
    Overeenstemming();

    ASSERT_TRUE(boom->FeitVerwijderen(2, LinkSoortPersoon, x));
    EXPECT_EQ(boom->FeitenLijst.Find(x), nullptr);
    EXPECT_EQ(boom->Feiten.LeesRecordUitDataBestand(f, slot), objDataFile::LeesVerwijderd);
    Overeenstemming();
}

// ---- failures: the file, the list and the links keep agreeing

TEST_F(StamboomFeiten, AFailedAddLeavesNothingBehind)
{
    ASSERT_EQ(Voeg(1, Feit(1, Datum(1, 1, 1900))), 1u);
    struct Geval
    {
        const char* naam;
        std::function<void()> zet;
        bool melding; // the user is told
    };
    const auto schrijfOpening = [](StwOpenMode m) { return m == StwOpenMode::Write; };
    const Geval gevallen[] = {
        {"feitbestand niet te openen",
         [&] { boom->Feiten.ZetTestFaults(MemberFaults::Opens(schrijfOpening)); }, true},
        {"feitbestand schrijft te kort", [&] { boom->Feiten.ZetTestFaults(MemberFaults::Writes(10)); }, true},
        {"koppeling niet geschreven",
         [&] {
             // Both the opening for writing and the journal fail here, so the link cannot be
             // stored. The add must then take back the fact as well, and it does so without a
             // message.
             boom->FeitKoppelingen.ZetTestFaults(
                 MemberFaults::Opens([](StwOpenMode m) { return m == StwOpenMode::Write; }),
                 {.failJournal = true});
         },
         false},
        {"alleen lezen",
         [&] {
             nsStirwen::ReadOnlyMode = true;
             // Any number other than this thread's own will do; the add must be refused and the
             // user told.
             nsStirwen::StoreThreadId = CurrentThreadId() + 1;
         },
         true},
    };
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.naam);
        // Messages and queued persons are cleared for each case, so leftovers of the previous one
        // can't be taken for its result.
        fouten.clear();
        Herzien();
        g.zet();
        FEIT f = Feit(2, Datum(1, 1, 1910));
        // EXPECT rather than ASSERT, so that a failure here still reaches the lines that lift the
        // faults and restore the global settings.
        EXPECT_EQ(boom->FeitToevoegen(1, LinkSoortPersoon, f, true), 0u);
        boom->Feiten.ZetTestFaults({});
        boom->FeitKoppelingen.ZetTestFaults({});
        nsStirwen::ReadOnlyMode = false;
        nsStirwen::StoreThreadId = CurrentThreadId();
        if (g.melding) {
            EXPECT_EQ(fouten, QStringList{QStringLiteral("Stirwen kan record niet schrijven")});
        }
        EXPECT_TRUE(Herzien().empty());
        EXPECT_EQ(Lijst(), (std::vector<std::int32_t>{1}));
        EXPECT_EQ(NummersVan(1, -1, true), (std::vector<std::int32_t>{1}));
        Overeenstemming();
    }
    // Number 2 is still free: the failed attempts did not use up any numbers.
    EXPECT_EQ(Voeg(1, Feit(2, 0)), 2u);
    Overeenstemming();
}

TEST_F(StamboomFeiten, AFailedChangeLeavesListAndFileWithTheOldFact)
{
    const std::uint32_t x = Voeg(1, Feit(1, Datum(1, 1, 1900)));
    FEIT f = boom->FeitenLijst.Get(x);
    f.Soort = 9;
    boom->Feiten.ZetTestFaults(MemberFaults::Writes(6));
    EXPECT_FALSE(boom->FeitWijzigen(f));
    boom->Feiten.ZetTestFaults({});
    // The text differs from the one for a failed add, in wording and in the full stop, and is
    // compared exactly.
    EXPECT_EQ(fouten, QStringList{QStringLiteral("Stirwen kan het record niet schrijven.")});
    EXPECT_EQ(boom->FeitenLijst.Get(x).Soort, 1);
    Overeenstemming();
}

TEST_F(StamboomFeiten, AFailedRemovalKeepsTheLinkAndTheFact)
{
    const std::uint32_t x = Voeg(1, Feit(1, Datum(1, 1, 1900)));
    struct Geval
    {
        const char* naam;
        std::function<void()> zet;
    };
    // The two cases fail at different stages. In the second the link file itself works, yet the
    // link must still be there afterwards, or the fact would be left without an owner.
    const Geval gevallen[] = {
        {"koppeling niet geschreven",
         [&] {
             boom->FeitKoppelingen.ZetTestFaults(
                 MemberFaults::Opens([](StwOpenMode m) { return m == StwOpenMode::Write; }),
                 {.failJournal = true});
         }},
        {"feitbestand niet te openen",
         [&] {
             boom->Feiten.ZetTestFaults(
                 MemberFaults::Opens([](StwOpenMode m) { return m == StwOpenMode::Write; }));
         }},
    };
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.naam);
        g.zet();
        EXPECT_FALSE(boom->FeitVerwijderen(1, LinkSoortPersoon, x));
        boom->Feiten.ZetTestFaults({});
        boom->FeitKoppelingen.ZetTestFaults({});
        EXPECT_EQ(NummersVan(1, -1, true), (std::vector<std::int32_t>{std::int32_t(x)}));
        Overeenstemming();
    }
    // The same removal succeeds once the faults are lifted, so the failed attempts left nothing
    // that blocks it.
    EXPECT_TRUE(boom->FeitVerwijderen(1, LinkSoortPersoon, x));
    Overeenstemming();
}

// ---- the report worker reads while the window thread edits

TEST_F(StamboomFeiten, AReaderOnAnotherThreadSeesWholeFactsWhileTheyChange)
{
    // The reader only counts; the verdict is given on the main thread after the join.
    std::atomic<bool> klaar{false};
    std::atomic<int> gelezen{0};
    std::atomic<int> fout{0};
    std::thread lezer([&] {
        std::vector<FEIT> feiten;
        while (!klaar) {
            boom->GetFeiten(1, LinkSoortPersoon, feiten, -1, true);
            for (const FEIT& f : feiten)
                // A fact is whole: its end date was always written as its start date plus one year.
                if (f.Nummer != 0 && f.EindDatum != 0 && objDate(f.EindDatum).Year() != objDate(f.BeginDatum).Year() + 1)
                    ++fout;
            ++gelezen;
        }
    });
    for (int i = 0; i < 150; ++i) {
        // Each round adds a fact, changes it and, when i is odd, removes it. For i = 3 it goes
        // from kind 3, 1803 to 1804, to kind 10, 1703 to 1704. A reader that caught half of the
        // change would see, say, 1803 with 1704, which breaks the one-year rule. The new kind also
        // moves the fact in the list, unless i is a multiple of 11.
        const std::uint32_t x = Voeg(1, Feit(i % 11, Datum(1, 1, 1800 + i), Datum(1, 1, 1801 + i)));
        ASSERT_NE(x, 0u);
        FEIT f = boom->FeitenLijst.Get(x);
        f.Soort = (i * 7) % 11;
        f.BeginDatum = Datum(1, 1, 1700 + i);
        f.EindDatum = Datum(1, 1, 1701 + i);
        ASSERT_TRUE(boom->FeitWijzigen(f));
        if (i % 2) {
            ASSERT_TRUE(boom->FeitVerwijderen(1, LinkSoortPersoon, x));
        }
    }
    klaar = true;
    lezer.join();
    EXPECT_EQ(fout, 0);
    // Without at least one completed read, a count of zero errors would prove nothing.
    EXPECT_GT(gelezen, 0);
    Overeenstemming();
}

} // namespace
