// Adding, writing and deleting persons: the person file, the person list and
// the rule groups kept in step; the delete cascade and its order.

#include "ProefSelectieSupport.h"

#include "base/SystemTools.h"
#include "base/nsStirwen.h"
#include "dates/objDate.h"
#include "platform/StwThread.h"
#include "store/StoreFileSupport.h"
#include "support/LogCapture.h"
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"
#include "tree/StamboomDiensten.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Builds a person record with only the fields the tests look at. Number 0 leaves the choice of
// number to PersoonToevoegen.
PERSOON_REC Persoon(std::uint32_t nummer, std::uint8_t geslacht, std::int32_t achternaam = 0)
{
    PERSOON_REC r(nummer);
    r.Persoon.Geslacht = geslacht;
    r.Persoon.Achternaam = achternaam;
    return r;
}

// Builds one relation entry as seen from persoon. Adding it also stores the mirror entry seen from
// ander, so the tests list each relation once and can look it up from both sides.
RELATIE_IDX Link(std::uint32_t persoon, std::uint32_t ander, std::int16_t type, std::uint32_t code,
                 std::int32_t subsoort = 0)
{
    RELATIE_IDX e(persoon);
    e.AnderePersoon = ander;
    e.Type = type;
    e.RelatieCode = code;
    e.Subsoort = subsoort;
    return e;
}

// Opens a freshly made tree for each test and puts recorders in place of the process-wide
// services, error sink and group notification. The tests then read from the members below what the
// tree asked for or reported. TearDown puts the former ones back, because the recorders point into
// this object.
class StamboomPersonen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        // Storing depends on both of these values: the tree may write when read-only mode is off
        // and the current thread is the store thread. Weigeren sets both the other way.
        nsStirwen::ReadOnlyMode = false;
        nsStirwen::StoreThreadId = CurrentThreadId();
        StamboomDiensten d;
        d.Selectie = ProefSelectieMaker(&selecties);
        d.OnlineZoekOpdracht = [this](Stamboom&, std::uint32_t p, std::int32_t reden, std::int32_t relatie) {
            zoekOpdrachten.push_back({p, reden, relatie});
        };
        d.PersoonVergeten = [this](Stamboom&, std::uint32_t p) { vergeten.push_back(p); };
        d.MatchVerwijderen = [this](Stamboom&, std::uint32_t p) { matchWeg.push_back(p); };
        // The former services, sink and notification are kept so that TearDown can restore them;
        // they are shared by the whole process, not owned by one tree.
        vorige = ZetStamboomDiensten(d);
        vorigeSink = StoreSupport::ZetErrorSink([this](const QString& m) { meldingen << m; });
        vorigeMelding = Stamboom::ZetGroepenGewijzigdMelding([this](Stamboom&) { ++groepenGewijzigd; });

        const QString container = tmp.path() + QStringLiteral("/Personen.stwf");
        {
            // The new tree is destroyed at the end of this block, before the same container is
            // opened again, so the tests work on a tree that was read back from its container.
            Stamboom nieuw(nullptr, true);
            ASSERT_TRUE(nieuw.BoomNieuw(container, QString()));
        }
        boom = std::make_unique<Stamboom>(nullptr, true);
        ASSERT_TRUE(boom->BoomOpenen(container, false));
    }

    void TearDown() override
    {
        // The tree goes first, while the recorders are still installed, so that whatever its
        // closing calls still lands in this living fixture.
        boom.reset();
        ZetStamboomDiensten(vorige);
        StoreSupport::ZetErrorSink(vorigeSink);
        Stamboom::ZetGroepenGewijzigdMelding(vorigeMelding);
        // Undoes Weigeren for a test that ends while writing is still refused, so that the next
        // test does not inherit it.
        nsStirwen::ReadOnlyMode = false;
        nsStirwen::StoreThreadId = CurrentThreadId();
    }

    // A rule group of one rule; answers its number.
    std::uint32_t RegelGroep(std::int32_t veld, std::int32_t getal)
    {
        GROEP groep;
        groep.SetSoort(GroepSoortRegels);
        EXPECT_TRUE(boom->GroepToevoegen(groep));
        // The group gets its number when it is added, so the condition can be made only after
        // that. The checks here are EXPECTs because an ASSERT cannot be used in a function that
        // returns a value.
        Conditie<char16_t> c(groep.Nummer(), 0);
        c.SetRegel(ProefRegel(veld, getal));
        EXPECT_TRUE(boom->ConditieToevoegen(c));
        return groep.Nummer();
    }

    // Reads a record from the person file itself, past the list in memory. Slots count from 0, so
    // Slot(1) is the second person added. The read result is left in last, for a test that must
    // tell a good read from a deleted or failed one.
    PERSOON Slot(std::uint32_t slot)
    {
        PERSOON p;
        last = boom->Personen.LeesRecordUitDataBestand(p, slot);
        return p;
    }

    // Makes the tree refuse to store anything. A test that wants to go on writing must put both
    // values back itself.
    void Weigeren()
    {
        nsStirwen::ReadOnlyMode = true;
        nsStirwen::StoreThreadId = 0;
    }

    // One request for an online search as the service received it; the defaulted comparison lets
    // whole lists be compared at once.
    struct Opdracht
    {
        std::uint32_t persoon;
        std::int32_t reden;
        std::int32_t relatie;
        friend bool operator==(const Opdracht&, const Opdracht&) = default;
    };

    QTemporaryDir tmp;
    std::unique_ptr<Stamboom> boom;
    StamboomDiensten vorige;
    StoreSupport::MessageSink vorigeSink;
    Stamboom::GroepenGewijzigdMelding vorigeMelding;
    // The selection maker writes into this log through a pointer, so it must live as long as the
    // services set in SetUp.
    ProefSelectieLog selecties;
    QStringList meldingen;
    std::vector<Opdracht> zoekOpdrachten;
    std::vector<std::uint32_t> vergeten;
    std::vector<std::uint32_t> matchWeg;
    int groepenGewijzigd = 0;
    int last = 0;
};

// ---- adding

TEST_F(StamboomPersonen, AddingNumbersStampsAndAppendsInTheNextSlot)
{
    // The numbers become 1, 7 and 8 and the slots 0, 1 and 2, so below person 7 is read from slot
    // 1, and the two later persons, 20 and 21, from slots 3 and 4.
    EXPECT_EQ(boom->PersoonToevoegen(Persoon(0, 1), false), 1u) << "the first number of an empty list";
    EXPECT_EQ(boom->PersoonToevoegen(Persoon(7, 0), false), 7u);
    EXPECT_EQ(boom->PersoonToevoegen(Persoon(0, 2), false), 8u) << "the highest number plus one";

    const std::uint32_t vandaag = objDate::Today();
    const PERSOON zeven = Slot(1);
    ASSERT_EQ(last, objDataFile::LeesOk);
    EXPECT_EQ(zeven.Nummer, 7u);
    EXPECT_EQ(zeven.Slot, 1);
    EXPECT_EQ(zeven.Herkomst, 1) << "origin 0 becomes 1";
    EXPECT_EQ(zeven.AanmaakDatum, vandaag);
    const std::optional<PERSOON_REC> inLijst = boom->ZoekPersoonRec(7);
    ASSERT_TRUE(inLijst);
    // Compares every byte, so the slot, origin and date filled in while adding must have reached
    // the list's copy as well as the file.
    EXPECT_EQ(std::memcmp(&inLijst->Persoon, &zeven, sizeof zeven), 0) << "list and file hold the same record";

    // Origin 3 keeps an empty added date; a given date stays.
    PERSOON_REC drie = Persoon(20, 1);
    drie.Persoon.Herkomst = 3;
    PERSOON_REC gegeven = Persoon(21, 1);
    gegeven.Persoon.Herkomst = 2;
    gegeven.Persoon.AanmaakDatum = objDate(1, 2, 1999).Value();
    ASSERT_EQ(boom->PersoonToevoegen(drie, false), 20u);
    ASSERT_EQ(boom->PersoonToevoegen(gegeven, false), 21u);
    EXPECT_EQ(Slot(3).AanmaakDatum, 0u);
    EXPECT_EQ(Slot(3).Herkomst, 3);
    EXPECT_EQ(Slot(4).AanmaakDatum, objDate(1, 2, 1999).Value());
    EXPECT_EQ(Slot(4).Herkomst, 2);
    EXPECT_TRUE(meldingen.isEmpty());
}

TEST_F(StamboomPersonen, AddingAnExistingNumberOrFailingToAppendLeavesListAndFileAsTheyWere)
{
    ASSERT_EQ(boom->PersoonToevoegen(Persoon(5, 1), false), 5u);
    LogCapture log;
    // The second record has another sex than the first, so the check that 1 is still there shows
    // that the stored person was not replaced.
    EXPECT_EQ(boom->PersoonToevoegen(Persoon(5, 0), false), 0u);
    EXPECT_TRUE(meldingen.contains(QStringLiteral("Intern nummer is niet uniek.")));
    EXPECT_TRUE(log.Contains(QStringLiteral("Persoon toevoegen (5): [FOUT] intern nummer is niet uniek.")));
    EXPECT_EQ(boom->ZoekPersoonRec(5)->Persoon.Geslacht, 1) << "the person there stays";

    // A failed append: the person is taken out of the list again.
    meldingen.clear();
    // The function decides for each opening whether it must fail: true for writing, so reading
    // goes on working. It stays in force until it is replaced by an empty set.
    boom->Personen.ZetTestFaults(MemberFaults::Opens([](StwOpenMode m) { return m == StwOpenMode::Write; }));
    EXPECT_EQ(boom->PersoonToevoegen(Persoon(6, 1), false), 0u);
    EXPECT_TRUE(meldingen.contains(QStringLiteral("Stirwen kan record niet schrijven.")));
    EXPECT_TRUE(log.Contains(QStringLiteral("Persoon toevoegen (6): [FOUT] Stirwen kan record niet schrijven.")));
    EXPECT_FALSE(boom->ZoekPersoonRec(6));
    EXPECT_EQ(boom->Personenlijst().Count(), 1u);
    // Silent: logged, not shown (the opening's own message aside).
    meldingen.clear();
    EXPECT_EQ(boom->PersoonToevoegen(Persoon(6, 1), true), 0u);
    EXPECT_FALSE(meldingen.contains(QStringLiteral("Stirwen kan record niet schrijven.")));
    boom->Personen.ZetTestFaults({});
    // The file still counts one record: neither failed append left a slot behind.
    EXPECT_EQ(boom->Personen.Count(), 1u);

    // Read-only: refused the same way, nothing listed.
    Weigeren();
    EXPECT_EQ(boom->PersoonToevoegen(Persoon(6, 1), true), 0u);
    EXPECT_FALSE(boom->ZoekPersoonRec(6));
}

// ---- writing

TEST_F(StamboomPersonen, AWriteStampsKeepsTheSlotAndReordersTheList)
{
    ASSERT_EQ(boom->PersoonToevoegen(Persoon(1, 1, 30), false), 1u);
    ASSERT_EQ(boom->PersoonToevoegen(Persoon(2, 0, 20), false), 2u);
    // A copy, not a reference into the list: PersoonSchrijven is given both the record as it was
    // and the new one, and the list changes during the write.
    const PERSOON_REC oud = *boom->ZoekPersoonRec(2);
    PERSOON_REC nieuw = oud;
    nieuw.Persoon.GeboorteDatum = objDate(3, 4, 1901).Value();
    nieuw.Persoon.Slot = 99; // the slot is the person's, not the caller's
    ASSERT_TRUE(boom->PersoonSchrijven(oud, nieuw, true));
    const PERSOON opgeslagen = Slot(1);
    EXPECT_EQ(opgeslagen.GeboorteDatum, objDate(3, 4, 1901).Value());
    EXPECT_EQ(opgeslagen.Slot, 1);
    EXPECT_EQ(opgeslagen.WijzigDatum, objDate::Today());
    EXPECT_EQ(boom->Personen.Count(), 2u) << "written in place";
    const std::optional<PERSOON_REC> inLijst = boom->ZoekPersoonRec(2);
    ASSERT_TRUE(inLijst);
    EXPECT_EQ(std::memcmp(&inLijst->Persoon, &opgeslagen, sizeof opgeslagen), 0);
    EXPECT_EQ(boom->Personenlijst().Count(), 2u);

    // Without the stamp the changed date is the caller's.
    PERSOON_REC zonder = *inLijst;
    // With the stamp this 0 would become today's date, so reading 0 back shows that the last
    // argument was obeyed.
    zonder.Persoon.WijzigDatum = 0;
    zonder.Persoon.Geslacht = 2;
    ASSERT_TRUE(boom->PersoonSchrijven(*inLijst, zonder, false));
    EXPECT_EQ(Slot(1).WijzigDatum, 0u);
    EXPECT_EQ(Slot(1).Geslacht, 2);

    EXPECT_FALSE(boom->PersoonSchrijven(PERSOON_REC(0), nieuw, true)) << "number 0";
    // The old record is person 2 and the new one person 1: a write cannot turn one person into
    // another.
    EXPECT_FALSE(boom->PersoonSchrijven(oud, Persoon(1, 1), true)) << "another person's record";
}

// A write that leaves the sort keys as they were keeps the person's place (and
// shows a person taken out of the display order, as a new placing does); a
// changed surname moves it.
TEST_F(StamboomPersonen, AWriteKeepsThePlaceOfAnEquallySortingPersonAndMovesAnother)
{
    // The surname field holds a reference to a text in this file, while the display order follows
    // the text itself: Visser, Jansen and Bakker are added as 1, 2 and 3 and are shown as 3, 2, 1.
    TxtFile<char16_t>* namen = boom->Tekstbestand(stwf::Achternaam);
    const auto naam = [&](const char* t) { return std::int32_t(namen->SetText(QString::fromLatin1(t), true)); };
    ASSERT_EQ(boom->PersoonToevoegen(Persoon(1, 1, naam("Visser")), false), 1u);
    ASSERT_EQ(boom->PersoonToevoegen(Persoon(2, 1, naam("Jansen")), false), 2u);
    ASSERT_EQ(boom->PersoonToevoegen(Persoon(3, 1, naam("Bakker")), false), 3u);
    // The display order as person numbers, first shown first.
    const auto volgorde = [&] {
        std::vector<std::uint32_t> uit;
        for (std::uint32_t i = 0; i < boom->Personenlijst().SortedCount(); ++i)
            uit.push_back(boom->Personenlijst().SortedAt(i));
        return uit;
    };
    const std::vector<std::uint32_t> begin = {3, 2, 1};
    ASSERT_EQ(volgorde(), begin);

    PERSOON_REC oud = *boom->ZoekPersoonRec(2);
    PERSOON_REC nieuw = oud;
    nieuw.Persoon.GeboorteDatum = objDate(3, 4, 1901).Value();
    ASSERT_TRUE(boom->PersoonSchrijven(oud, nieuw, true));
    EXPECT_EQ(volgorde(), begin);
    EXPECT_EQ(boom->ZoekPersoonRec(2)->Persoon.GeboorteDatum, objDate(3, 4, 1901).Value());
    EXPECT_EQ(boom->Personenlijst().Count(), 3u);

    oud = *boom->ZoekPersoonRec(2);
    // Takes Jansen out of the display order only; the write that follows must put the person back
    // between Bakker and Visser.
    boom->Personenlijst().Remove(oud);
    ASSERT_EQ(volgorde(), (std::vector<std::uint32_t>{3, 1}));
    nieuw = oud;
    nieuw.Persoon.Geslacht = 2;
    ASSERT_TRUE(boom->PersoonSchrijven(oud, nieuw, true));
    EXPECT_EQ(volgorde(), begin);
    EXPECT_EQ(boom->ZoekPersoonRec(2)->Persoon.Geslacht, 2);

    oud = *boom->ZoekPersoonRec(2);
    nieuw = oud;
    // Zwart sorts after Visser, so person 2 moves from the middle to the end, position 2 when
    // counted from 0.
    nieuw.Persoon.Achternaam = naam("Zwart");
    ASSERT_TRUE(boom->PersoonSchrijven(oud, nieuw, true));
    EXPECT_EQ(volgorde(), (std::vector<std::uint32_t>{3, 1, 2}));
    EXPECT_EQ(boom->Personenlijst().Count(), 3u);
    EXPECT_EQ(boom->Personenlijst().Pos(*boom->ZoekPersoonRec(2)), 2);
}

TEST_F(StamboomPersonen, AFailedWriteLeavesListFileAndGroupsAsTheyWere)
{
    // The person starts with sex 0 and the write would make it 1, so a membership in this group
    // would betray that the groups were updated although the write failed.
    const std::uint32_t mannen = RegelGroep(kProefVeldGeslacht, 1);
    ASSERT_EQ(boom->PersoonToevoegen(Persoon(1, 0, 10), false), 1u);
    const PERSOON_REC oud = *boom->ZoekPersoonRec(1);
    PERSOON_REC nieuw = oud;
    nieuw.Persoon.Geslacht = 1;
    nieuw.Persoon.Achternaam = 11;
    // Two ways to fail the same write: first the person file cannot be opened for writing, then
    // the whole store is read-only. Both must give the same message and leave the same state.
    for (const bool alleenLezen : {false, true}) {
        if (alleenLezen)
            Weigeren();
        else
            boom->Personen.ZetTestFaults(MemberFaults::Opens([](StwOpenMode m) { return m == StwOpenMode::Write; }));
        meldingen.clear();
        EXPECT_FALSE(boom->PersoonSchrijven(oud, nieuw, true));
        // Both causes are undone whichever was used, so the checks below and the next round start
        // from a tree that can store again.
        boom->Personen.ZetTestFaults({});
        nsStirwen::ReadOnlyMode = false;
        nsStirwen::StoreThreadId = CurrentThreadId();
        EXPECT_TRUE(meldingen.contains(QStringLiteral("Stirwen kan het record niet schrijven."))) << alleenLezen;
        const std::optional<PERSOON_REC> inLijst = boom->ZoekPersoonRec(1);
        ASSERT_TRUE(inLijst);
        EXPECT_EQ(std::memcmp(&inLijst->Persoon, &oud.Persoon, sizeof(PERSOON)), 0) << alleenLezen;
        EXPECT_EQ(Slot(0).Geslacht, 0);
        EXPECT_FALSE(boom->IsGroepslid(1, mannen)) << "no membership for a record that was not stored";
    }
}

TEST_F(StamboomPersonen, AWriteOfAnEqualRecordWritesNothing)
{
    ASSERT_EQ(boom->PersoonToevoegen(Persoon(1, 0), false), 1u);
    const PERSOON_REC oud = *boom->ZoekPersoonRec(1);
    PERSOON_REC zelfde = oud;
    zelfde.Persoon.Gereserveerd22[0] = 9; // a reserved byte: no difference
    // Any write would fail to open the file.
    boom->Personen.ZetTestFaults(MemberFaults::Opens([](StwOpenMode m) { return m == StwOpenMode::Write; }));
    // Success while every opening for writing fails can only mean that the write was skipped.
    EXPECT_TRUE(boom->PersoonSchrijvenIndienGewijzigd(oud, zelfde));
    PERSOON_REC anders = oud;
    anders.Persoon.Geslacht = 1;
    // The same setup with a real difference fails, which shows that the blocked opening would have
    // been noticed above.
    EXPECT_FALSE(boom->PersoonSchrijvenIndienGewijzigd(oud, anders)) << "a difference is written";
    boom->Personen.ZetTestFaults({});
    EXPECT_TRUE(boom->PersoonSchrijvenIndienGewijzigd(oud, anders));
    EXPECT_EQ(Slot(0).Geslacht, 1);
    EXPECT_NE(Slot(0).WijzigDatum, 0u) << "with the stamp";
}

// ---- groups follow the writes

TEST_F(StamboomPersonen, MembershipFollowsAPersonWrite)
{
    const std::uint32_t mannen = RegelGroep(kProefVeldGeslacht, 1);
    GROEP hand;
    // A group of kind 0 has no rule to test; its members are not decided by the selection.
    hand.SetSoort(0);
    ASSERT_TRUE(boom->GroepToevoegen(hand));
    ASSERT_EQ(boom->PersoonToevoegen(Persoon(4, 0), false), 4u);
    PERSOON_REC oud = *boom->ZoekPersoonRec(4);
    PERSOON_REC nieuw = oud;
    nieuw.Persoon.Geslacht = 1;
    // Only the tests made by the write below should count.
    selecties.getest.clear();
    ASSERT_TRUE(boom->PersoonSchrijven(oud, nieuw, true));
    // One entry means one group was tested for person 4; testing the other group as well would
    // have given a second entry.
    EXPECT_EQ(selecties.getest, std::vector<std::uint32_t>{4}) << "only the rule group is tested";
    EXPECT_TRUE(boom->GroepKoppelingen.Bestaat(4, LinkSoortPersoon, mannen, LinkSoortGroep));
    EXPECT_TRUE(boom->GroepKoppelingen.Bestaat(mannen, LinkSoortGroep, 4, LinkSoortPersoon)) << "the mirror";
    // The counter has not been reset, so this also shows that adding the groups and the person
    // gave no notification.
    EXPECT_EQ(groepenGewijzigd, 1);
    EXPECT_FALSE(boom->LeesGroep(mannen).IsVerouderd()) << "its rule reads no relations";

    oud = *boom->ZoekPersoonRec(4);
    nieuw = oud;
    nieuw.Persoon.Geslacht = 0;
    ASSERT_TRUE(boom->PersoonSchrijven(oud, nieuw, true));
    EXPECT_EQ(boom->GroepKoppelingen.Count(), 0u) << "link and mirror gone";
    EXPECT_EQ(groepenGewijzigd, 2);

    // A write that changes no membership gives no notification.
    oud = *boom->ZoekPersoonRec(4);
    nieuw = oud;
    // The surname is not what the rule looks at, so the outcome for the group stays the same.
    nieuw.Persoon.Achternaam = 3;
    ASSERT_TRUE(boom->PersoonSchrijven(oud, nieuw, true));
    EXPECT_EQ(groepenGewijzigd, 2);
}

TEST_F(StamboomPersonen, WithoutASelectionEngineMembershipsStay)
{
    const std::uint32_t mannen = RegelGroep(kProefVeldGeslacht, 1);
    ASSERT_EQ(boom->PersoonToevoegen(Persoon(4, 0), false), 4u);
    // This person has sex 0 and does not meet the rule, so any new test of the group would take
    // the link away. That it stays shows that nothing was decided.
    ASSERT_TRUE(boom->GroepKoppelingToevoegen(4, LinkSoortPersoon, mannen));
    // Copies the services now in force and drops only the selection; TearDown still restores the
    // ones from before the fixture.
    StamboomDiensten zonder = HuidigeStamboomDiensten();
    zonder.Selectie = nullptr;
    ZetStamboomDiensten(zonder);
    const PERSOON_REC oud = *boom->ZoekPersoonRec(4);
    // Both forms are tried, the one that takes the old record and the one that takes the number.
    EXPECT_FALSE(boom->NaPersoonWijziging(oud));
    EXPECT_FALSE(boom->NaPersoonWijziging(4));
    EXPECT_TRUE(boom->IsGroepslid(4, mannen));
}

// ---- deleting

// A family around Piet (10): parents Jan (1) and Marie (2), brother Klaas (3),
// wife Lies (11) with relation code 500 and its relation-event record, son Kees
// (20), a marriage witness Wim (30) on both partners' sides, a birth and a
// death record, two fact links, a material link, a rule-group membership and
// kinship conditions around him in two groups.
class PersoonVerwijderen : public StamboomPersonen
{
protected:
    void SetUp() override
    {
        StamboomPersonen::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so without this check
        // the code below would go on with a tree that may not be open.
        if (HasFatalFailure()) return;
        // All eight get sex 1, also Marie and Lies, and so meet the rule of the group made further
        // down. That group does not exist yet, so adding them makes no membership.
        for (const std::uint32_t p : {Jan, Marie, Klaas, Piet, Lies, Kees, Wim, Ander})
            ASSERT_EQ(boom->PersoonToevoegen(Persoon(p, 1), false), p);
        HUWELIJK h(500);
        h.Persoon1 = Piet;
        h.Persoon2 = Lies;
        ASSERT_TRUE(boom->HuwelijkSchrijven(h));
        HUWELIJK ouders(400);
        ouders.Persoon1 = Jan;
        ouders.Persoon2 = Marie;
        ASSERT_TRUE(boom->HuwelijkSchrijven(ouders));
        // Code 400 is the marriage of Jan and Marie and 500 that of Piet and Lies; a child's
        // entries carry the code of the parents' marriage. The witness entry under 600 belongs to
        // neither and must survive Piet's deletion.
        for (const RELATIE_IDX& e :
             {Link(Jan, Marie, RelatiePartner, 400), Link(Piet, Jan, RelatieOuder, 400),
              Link(Piet, Marie, RelatieOuder, 400), Link(Klaas, Jan, RelatieOuder, 400),
              Link(Klaas, Marie, RelatieOuder, 400), Link(Piet, Lies, RelatiePartner, 500),
              Link(Piet, Kees, RelatieKind, 500), Link(Lies, Kees, RelatieKind, 500),
              Link(Piet, Wim, RelatieGetuigeHuwelijk, 500), Link(Lies, Wim, RelatieGetuigeHuwelijk, 500),
              Link(Ander, Wim, RelatieGetuigeHuwelijk, 600)})
            ASSERT_TRUE(boom->RelatieToevoegen(e, false));
        ASSERT_TRUE(boom->GeboorteSchrijven(GEBOORTE(Piet)));
        ASSERT_TRUE(boom->GeboorteSchrijven(GEBOORTE(Lies)));
        ASSERT_TRUE(boom->OverlijdenSchrijven(OVERLIJDEN(Piet)));
        // Two facts, so that the deletion must remove more than one link under the same key.
        for (const std::uint32_t feit : {70u, 71u}) {
            FEIT_KOPPELING f;
            f.Nummer1 = Piet;
            f.Soort1 = LinkSoortPersoon;
            f.Nummer2 = feit;
            f.Soort2 = LinkSoortFeit;
            ASSERT_TRUE(boom->FeitKoppelingen.Add(f));
        }
        // Lies gets records of her own beside Piet's, here a fact and below a match, a membership
        // and conditions, so that a deletion that removes too much shows as well as one that
        // removes too little.
        FEIT_KOPPELING andermans;
        andermans.Nummer1 = Lies;
        andermans.Soort1 = LinkSoortPersoon;
        andermans.Nummer2 = 72;
        andermans.Soort2 = LinkSoortFeit;
        ASSERT_TRUE(boom->FeitKoppelingen.Add(andermans));
        ARCHIVE_KOPPELING m;
        m.Nummer1 = Piet;
        m.Soort1 = LinkSoortPersoon;
        m.Nummer2 = 80;
        m.Soort2 = LinkSoortMateriaal;
        ASSERT_TRUE(boom->MateriaalKoppelingen.Add(m));
        for (const std::uint32_t p : {Piet, Lies}) {
            ASSERT_TRUE(boom->MatchToevoegen(MyHeritageMatch(std::int32_t(p), 1), true));
            MyHeritageValueAdd v;
            v.personNumber = std::int32_t(p);
            v.kind = 1;
            v.matchType = 1;
            ASSERT_TRUE(boom->ValueAddToevoegen(v, true));
        }
        mannen = RegelGroep(kProefVeldGeslacht, 1);
        // The group was made after the persons, so membership has to be worked out now. Only Piet
        // and Lies are tested; Kees and the others are not members even though they meet the rule.
        ASSERT_TRUE(boom->NaPersoonWijziging(Piet));
        ASSERT_TRUE(boom->NaPersoonWijziging(Lies));
        // The loop variable is a reference and stores each new group's number in verwanten. Both
        // groups get a condition around Lies and one around Piet, so with the rule of the first
        // group there are five conditions in the tree.
        for (std::uint32_t& groep : verwanten) {
            GROEP g;
            g.SetSoort(GroepSoortVerwanten);
            ASSERT_TRUE(boom->GroepToevoegen(g));
            groep = g.Nummer();
            ASSERT_TRUE(boom->NieuweConditie(groep, Lies, VerwantenKeuze()));
            ASSERT_TRUE(boom->NieuweConditie(groep, Piet, VerwantenKeuze()));
        }
        // Building the family leaves traces in the recorders; the tests must see only what the
        // deletion causes.
        zoekOpdrachten.clear();
        groepenGewijzigd = 0;
    }

    // Group number 0 asks for the conditions of all groups together.
    std::vector<Conditie<char16_t>> Condities()
    {
        std::vector<Conditie<char16_t>> lijst;
        boom->GetCondities(0, lijst);
        return lijst;
    }

    static constexpr std::uint32_t Jan = 1, Marie = 2, Klaas = 3, Piet = 10, Lies = 11, Kees = 20, Wim = 30,
                                   Ander = 40;
    std::uint32_t mannen = 0;
    std::uint32_t verwanten[2] = {};
};

TEST_F(PersoonVerwijderen, RemovesEverythingThatHangsOnThePerson)
{
    // The slot and the record positions are looked up beforehand, because after the deletion no
    // list or index entry leads to them any more.
    const std::int32_t slot = boom->ZoekPersoonRec(Piet)->Persoon.Slot;
    const GEBOORTE_IDX geboorte = boom->GeboorteIdx.Lookup(GEBOORTE_IDX{Piet, 0});
    const OVERLIJDEN_IDX overlijden = boom->OverlijdenIdx.Lookup(OVERLIJDEN_IDX{Piet, 0});
    const HUWELIJK_IDX huwelijk = boom->HuwelijkIdx.Lookup(HUWELIJK_IDX(500));
    ASSERT_EQ(huwelijk.RelatieCode, 500u);

    // The record handed over carries little more than the number; the slot that must end up
    // deleted is the one of the stored person, read above.
    ASSERT_TRUE(boom->PersoonVerwijderen(Persoon(Piet, 1)));

    EXPECT_FALSE(boom->ZoekPersoonRec(Piet));
    EXPECT_EQ(boom->Personenlijst().Count(), 7u);
    PERSOON p;
    // A deleted record keeps its place in the file and reads as deleted, so the other records keep
    // their slots.
    EXPECT_EQ(boom->Personen.LeesRecordUitDataBestand(p, static_cast<std::uint32_t>(slot)), objDataFile::LeesVerwijderd);
    // Birth and death: entry and record.
    EXPECT_FALSE(boom->GeboorteIdx.Contains(GEBOORTE_IDX{Piet, 0}));
    EXPECT_TRUE(boom->GeboorteIdx.Contains(GEBOORTE_IDX{Lies, 0}));
    GEBOORTE g;
    EXPECT_EQ(boom->Geboortes.LeesRecordUitDataBestand(g, geboorte.Record), objDataFile::LeesVerwijderd);
    OVERLIJDEN o;
    EXPECT_EQ(boom->Overlijdens.LeesRecordUitDataBestand(o, overlijden.Record), objDataFile::LeesVerwijderd);
    EXPECT_EQ(boom->OverlijdenIdx.Count(), 0u);
    // Fact and material links in both directions; Lies's fact stays.
    EXPECT_EQ(boom->FeitKoppelingen.AantalMetSleutel(Piet, LinkSoortPersoon), 0u);
    EXPECT_EQ(boom->FeitKoppelingen.AantalMetSleutel(70, LinkSoortFeit), 0u);
    // A link is stored with its mirror, so Lies's one fact counts as 2; before the deletion there
    // were 6.
    EXPECT_EQ(boom->FeitKoppelingen.Count(), 2u);
    EXPECT_EQ(boom->MateriaalKoppelingen.Count(), 0u);
    // Every kinship condition around him, in both groups; Lies's stay.
    const auto condities = Condities();
    // Five conditions less the two around Piet.
    ASSERT_EQ(condities.size(), 3u) << "the rule and Lies's two";
    for (const Conditie<char16_t>& c : condities) EXPECT_NE(c.Persoon(), Piet);
    // Memberships both ways; Lies keeps hers.
    EXPECT_FALSE(boom->IsGroepslid(Piet, mannen));
    EXPECT_FALSE(boom->GroepKoppelingen.Bestaat(mannen, LinkSoortGroep, Piet, LinkSoortPersoon));
    EXPECT_TRUE(boom->IsGroepslid(Lies, mannen));
    EXPECT_GE(groepenGewijzigd, 1);
    // Relations and mirrors, the witness entries of his marriage on both sides,
    // the relation-event record of his marriage; others' stay (Lies is still
    // Kees's mother under code 500).
    EXPECT_TRUE(boom->RelatiesVan(Piet).empty());
    // Looks from the other side: no relative may still point to Piet, and Wim may no longer be
    // listed as a witness under code 500, not even at Lies, who was not deleted.
    for (const std::uint32_t ander : {Jan, Marie, Lies, Kees, Wim})
        for (const RELATIE_IDX& e : boom->RelatiesVan(ander)) {
            EXPECT_NE(e.AnderePersoon, Piet) << ander;
            EXPECT_FALSE(e.RelatieCode == 500u && e.AnderePersoon == Wim) << ander << " type " << e.Type;
        }
    EXPECT_TRUE(boom->RelatieIdx.ZoekExact(Link(Lies, Kees, RelatieKind, 500)));
    EXPECT_TRUE(boom->RelatieIdx.ZoekExact(Link(Ander, Wim, RelatieGetuigeHuwelijk, 600)));
    EXPECT_TRUE(boom->RelatieIdx.ZoekExact(Link(Klaas, Jan, RelatieOuder, 400)));
    EXPECT_FALSE(boom->HuwelijkIdx.Contains(HUWELIJK_IDX(500)));
    EXPECT_TRUE(boom->HuwelijkIdx.Contains(HUWELIJK_IDX(400)));
    HUWELIJK h;
    EXPECT_EQ(boom->Huwelijken.LeesRecordUitDataBestand(h, huwelijk.Record), objDataFile::LeesVerwijderd);

    // Online: the sibling (relationship 6) before the walk, then parents, wife
    // and son with the kind of their entry; the witness is not searched.
    std::vector<Opdracht> broers, walk;
    // Sibling requests are told apart by relationship 6. Klaas shares both parents with Piet, so
    // he may be asked for more than once; the test requires only that each such request is the
    // same and that the first request of all is his.
    for (const Opdracht& o : zoekOpdrachten) (o.relatie == 6 ? broers : walk).push_back(o);
    ASSERT_FALSE(broers.empty());
    for (const Opdracht& o : broers) EXPECT_EQ(o, (Opdracht{Klaas, 3, 6}));
    EXPECT_EQ(zoekOpdrachten.front().relatie, 6);
    // The order of the walk over the relations is left open, so the requests are sorted by person
    // before they are compared.
    std::sort(walk.begin(), walk.end(), [](const Opdracht& a, const Opdracht& b) { return a.persoon < b.persoon; });
    EXPECT_EQ(walk, (std::vector<Opdracht>{{Jan, 3, RelatieOuder},
                                           {Marie, 3, RelatieOuder},
                                           {Lies, 3, RelatiePartner},
                                           {Kees, 3, RelatieKind}}));
    EXPECT_EQ(vergeten, std::vector<std::uint32_t>{Piet});
    EXPECT_EQ(matchWeg, std::vector<std::uint32_t>{Piet});
    // His match record and value-add go; Lies keeps hers.
    EXPECT_EQ(boom->MatchVanPersoon(Piet, 1).personNumber, 0);
    EXPECT_TRUE(boom->ValueAddLijst(MyHeritageMatch(Piet, 1), 0).empty());
    EXPECT_EQ(boom->MatchVanPersoon(Lies, 1).personNumber, std::int32_t(Lies));
    EXPECT_EQ(boom->ValueAddLijst(MyHeritageMatch(Lies, 1), 0).size(), 1u);

    // The person file is read-only again after the cascade.
    EXPECT_FALSE(QFile::permissions(boom->BestandsNaam(stwf::Persoon)) & QFileDevice::WriteOwner);
    EXPECT_FALSE(QFile::permissions(boom->BestandsNaam(stwf::Geboorte)) & QFileDevice::WriteOwner);
}

// Piet's parent entries carry the code of his parents' marriage (400): its
// witnesses belong to that marriage, which stays, and so do they; his own
// marriage's witnesses go.
TEST_F(PersoonVerwijderen, TheParentsMarriageKeepsItsWitnesses)
{
    // The witnesses are put at the parents under code 400, the same code that stands in Piet's own
    // parent entries; a deletion that removed witnesses for every code found at Piet would take
    // these too.
    const RELATIE_IDX getuige = Link(Jan, Wim, RelatieGetuigeHuwelijk, 400);
    const RELATIE_IDX registratie = Link(Marie, Ander, RelatieGetuigeRegistratie, 400);
    ASSERT_TRUE(boom->RelatieToevoegen(getuige, false));
    ASSERT_TRUE(boom->RelatieToevoegen(registratie, false));
    ASSERT_TRUE(boom->PersoonVerwijderen(Persoon(Piet, 1)));
    for (const RELATIE_IDX& e : {getuige, registratie}) {
        EXPECT_TRUE(boom->RelatieIdx.ZoekExact(e)) << e.Persoon;
        // The mirror is checked as well, since a removal from one side only would leave half a
        // relation.
        EXPECT_TRUE(boom->RelatieIdx.ZoekExact(e.Spiegel())) << e.Persoon;
    }
    EXPECT_FALSE(boom->RelatieIdx.ZoekExact(Link(Lies, Wim, RelatieGetuigeHuwelijk, 500)));
}

// Piet's marriages, the one with Lies (500) and a second with Ander (700),
// each with its relation-event record: their entries go in one change of the
// index, all or nothing, then the records.
class TweeHuwelijken : public PersoonVerwijderen
{
protected:
    void SetUp() override
    {
        PersoonVerwijderen::SetUp();
        if (HasFatalFailure()) return;
        HUWELIJK tweede(700);
        tweede.Persoon1 = Piet;
        tweede.Persoon2 = Ander;
        ASSERT_TRUE(boom->HuwelijkSchrijven(tweede));
        ASSERT_TRUE(boom->RelatieToevoegen(Link(Piet, Ander, RelatiePartner, 700), false));
        // Keeps the index entries from before the deletion: the record positions in them are
        // needed to see what became of the records once the entries are gone.
        huwelijken[0] = boom->HuwelijkIdx.Lookup(HUWELIJK_IDX(500));
        huwelijken[1] = boom->HuwelijkIdx.Lookup(HUWELIJK_IDX(700));
        // Confirms that the lookup really found the second marriage; otherwise the checks would
        // look at the wrong record.
        ASSERT_EQ(huwelijken[1].RelatieCode, 700u);
    }

    // Deletes Piet with the journal steps of the marriage index counted;
    // refused makes its change fail. The syncs of its journal.
    int Verwijder(bool geweigerd)
    {
        int gesynct = 0;
        // When refused, the budget of 0 and the failing journal leave the index no way to store
        // its change; otherwise only the counting step is active.
        IndexFile<HUWELIJK_IDX>::TestFaults fouten;
        fouten.failJournal = geweigerd;
        fouten.journalBudget = geweigerd ? 0 : -1;
        // Adds 1 for a step named "record-synced" and 0 for other steps.
        fouten.step = [&gesynct](const char* stap) { gesynct += std::string_view(stap) == "record-synced"; };
        boom->HuwelijkIdx.ZetTestFaults(geweigerd ? MemberFaults::Writes(0) : MemberFaults{}, fouten);
        EXPECT_EQ(boom->PersoonVerwijderen(Persoon(Piet, 1)), !geweigerd);
        // The step function refers to the local counter, so it must be removed before this
        // function returns; the tree lives on and could call it later.
        boom->HuwelijkIdx.ZetTestFaults({});
        return gesynct;
    }

    // Checks entry and record together for both marriages: either both are there or both are gone,
    // so an entry pointing to a deleted record, or a record without its entry, is found.
    void VerwachtHuwelijken(bool aanwezig)
    {
        HUWELIJK h;
        for (const HUWELIJK_IDX& e : huwelijken) {
            EXPECT_EQ(boom->HuwelijkIdx.Contains(HUWELIJK_IDX(e.RelatieCode)), aanwezig) << e.RelatieCode;
            EXPECT_EQ(boom->Huwelijken.LeesRecordUitDataBestand(h, e.Record),
                      aanwezig ? objDataFile::LeesOk : objDataFile::LeesVerwijderd)
                << e.RelatieCode;
        }
        EXPECT_TRUE(boom->HuwelijkIdx.Contains(HUWELIJK_IDX(400))) << "his parents' marriage stays";
    }

    HUWELIJK_IDX huwelijken[2];
};

TEST_F(TweeHuwelijken, ARefusedChangeLeavesBothEntriesAndRecords)
{
    EXPECT_EQ(Verwijder(true), 0);
    VerwachtHuwelijken(true);
}

TEST_F(TweeHuwelijken, OneSyncedChangeTakesBothEntriesThenTheRecordsGo)
{
    // Two entries with a single sync: had each entry been its own change, there would have been
    // two.
    EXPECT_EQ(Verwijder(false), 1);
    VerwachtHuwelijken(false);
}

// The cascade's journal records go out as it goes, and are synced together at
// its end, every one before it answers; a single change after it syncs at once.
TEST_F(PersoonVerwijderen, TheJournalsOfTheCascadeAreSyncedTogetherAtItsEnd)
{
    std::vector<std::pair<std::string, std::string>> stappen; // (index, step)
    // Makes a step recorder for one index that notes its name with each written or synced journal
    // record. All four indexes add to the same list, so the order between the files can be seen
    // too.
    const auto volg = [&stappen](const char* naam) {
        IndexFile<GEBOORTE_IDX>::TestFaults fouten;
        fouten.step = [&stappen, naam](const char* stap) {
            const std::string_view s = stap;
            if (s == "record-written" || s == "record-synced") stappen.emplace_back(naam, stap);
        };
        return fouten;
    };
    boom->GeboorteIdx.ZetTestFaults({}, volg("geboorte"));
    boom->RelatieIdx.ZetTestFaults({}, volg("relatie"));
    boom->HuwelijkIdx.ZetTestFaults({}, volg("huwelijk"));
    boom->FeitKoppelingen.ZetTestFaults({}, volg("feit"));
    ASSERT_TRUE(boom->PersoonVerwijderen(Persoon(Piet, 1)));
    // The position of the last written record over all four indexes; every sync must come after
    // it.
    const std::size_t laatsteGeschreven = [&] {
        std::size_t i = 0;
        for (std::size_t k = 0; k < stappen.size(); ++k)
            if (stappen[k].second == "record-written") i = k;
        return i;
    }();
    // Each index must have written something, have as many syncs as writes, and have none of them
    // before the last write of the whole cascade.
    for (const char* naam : {"geboorte", "relatie", "huwelijk", "feit"}) {
        std::vector<std::size_t> geschreven, gesynct;
        for (std::size_t k = 0; k < stappen.size(); ++k)
            if (stappen[k].first == naam) (stappen[k].second == "record-written" ? geschreven : gesynct).push_back(k);
        EXPECT_FALSE(geschreven.empty()) << naam;
        EXPECT_EQ(gesynct.size(), geschreven.size()) << naam;
        for (const std::size_t k : gesynct)
            EXPECT_GT(k, laatsteGeschreven) << naam << ": synced before the cascade's last record was written";
    }
    stappen.clear();
    // Outside a cascade nothing is held back: one added relation gives one written record followed
    // directly by its sync.
    ASSERT_TRUE(boom->RelatieToevoegen(Link(Lies, Klaas, RelatieGetuigeHuwelijk, 900), true));
    EXPECT_EQ(stappen, (std::vector<std::pair<std::string, std::string>>{{"relatie", "record-written"},
                                                                         {"relatie", "record-synced"}}));
    // The recorders refer to the local list, so they are taken off before it goes; the tree itself
    // is closed only in TearDown.
    boom->GeboorteIdx.ZetTestFaults({});
    boom->RelatieIdx.ZetTestFaults({});
    boom->HuwelijkIdx.ZetTestFaults({});
    boom->FeitKoppelingen.ZetTestFaults({});
}

TEST_F(PersoonVerwijderen, AStepThatFailsStopsTheCascadeThere)
{
    // The fact links cannot be written: births and deaths went before them,
    // materials, conditions, memberships and relations come after.
    boom->FeitKoppelingen.ZetTestFaults(MemberFaults::Writes(0), {.journalBudget = 0, .failJournal = true});
    EXPECT_FALSE(boom->PersoonVerwijderen(Persoon(Piet, 1)));
    boom->FeitKoppelingen.ZetTestFaults({});
    // The deletion answers false although the person is already out of the list: the steps done
    // before the failure are not undone.
    EXPECT_FALSE(boom->ZoekPersoonRec(Piet));
    EXPECT_FALSE(boom->GeboorteIdx.Contains(GEBOORTE_IDX{Piet, 0}));
    EXPECT_EQ(boom->OverlijdenIdx.Count(), 0u);
    // Nothing from the failing step onwards has changed: Piet's two fact links, the material link
    // with its mirror, and all five conditions are still there.
    EXPECT_EQ(boom->FeitKoppelingen.AantalMetSleutel(Piet, LinkSoortPersoon), 2u);
    EXPECT_EQ(boom->MateriaalKoppelingen.Count(), 2u);
    EXPECT_EQ(Condities().size(), 5u);
    EXPECT_TRUE(boom->IsGroepslid(Piet, mannen));
    EXPECT_FALSE(boom->RelatiesVan(Piet).empty());
}

TEST_F(PersoonVerwijderen, ARefusedRelationRemovalEndsTheWalk)
{
    // Every step before the relations succeeds; the relation index refuses
    // every change, which used to repeat the first entry for ever.
    // Kees has no witness links, so the walk is the first step that changes
    // the relation index.
    ASSERT_TRUE(boom->NaPersoonWijziging(Kees));
    boom->RelatieIdx.ZetTestFaults(MemberFaults::Writes(0), {.journalBudget = 0, .failJournal = true});
    EXPECT_FALSE(boom->PersoonVerwijderen(Persoon(Kees, 1)));
    boom->RelatieIdx.ZetTestFaults({});
    EXPECT_FALSE(boom->IsGroepslid(Kees, mannen)) << "the steps before the relations were done";
    // Both parent entries, to Piet and to Lies, are still there: the walk stopped at the first
    // refusal and did not try the same entry again.
    EXPECT_EQ(boom->RelatiesVan(Kees).size(), 2u);

    // Read-only: refused at the first step, nothing removed.
    Weigeren();
    // Lies is used because she is untouched so far and has a birth record, so the checks below can
    // show that not even the first step was done.
    EXPECT_FALSE(boom->PersoonVerwijderen(Persoon(Lies, 1)));
    nsStirwen::ReadOnlyMode = false;
    nsStirwen::StoreThreadId = CurrentThreadId();
    EXPECT_TRUE(boom->ZoekPersoonRec(Lies));
    EXPECT_TRUE(boom->GeboorteIdx.Contains(GEBOORTE_IDX{Lies, 0}));
}

TEST_F(PersoonVerwijderen, APersonNotInTheListIsNotDeleted)
{
    EXPECT_FALSE(boom->PersoonVerwijderen(Persoon(999, 1)));
    // The services are not told to forget a person who was not there.
    EXPECT_TRUE(vergeten.empty());
    EXPECT_EQ(boom->Personenlijst().Count(), 8u);
}

TEST_F(PersoonVerwijderen, TheCascadeOpensEachDataFileForWritingOnce)
{
    // Piet's cascade changes the person, birth, death, relation-event and
    // condition files: each opened for writing once.
    std::map<stwf, int> schrijven;
    // Makes a counter for one file. Its function always answers false, so no opening is made to
    // fail; it only counts those for writing.
    const auto tel = [&](stwf sleutel) {
        return MemberFaults::Opens([&schrijven, sleutel](StwOpenMode m) {
            if (m == StwOpenMode::Write) ++schrijven[sleutel];
            return false;
        });
    };
    boom->Personen.ZetTestFaults(tel(stwf::Persoon));
    boom->Geboortes.ZetTestFaults(tel(stwf::Geboorte));
    boom->Overlijdens.ZetTestFaults(tel(stwf::Overlijden));
    boom->Huwelijken.ZetTestFaults(tel(stwf::Huwelijk));
    boom->Condities.ZetTestFaults(tel(stwf::Conditie));
    ASSERT_TRUE(boom->PersoonVerwijderen(Persoon(Piet, 1)));
    // A file that was not opened for writing has no entry in the map and reads as 0 here, so a
    // skipped file fails the test just as one opened twice does.
    for (const stwf s : {stwf::Persoon, stwf::Geboorte, stwf::Overlijden, stwf::Huwelijk, stwf::Conditie})
        EXPECT_EQ(schrijven[s], 1) << static_cast<int>(s);
    // The counters refer to the local map and must be gone before it is; the tree is closed later,
    // in TearDown.
    boom->Personen.ZetTestFaults({});
    boom->Geboortes.ZetTestFaults({});
    boom->Overlijdens.ZetTestFaults({});
    boom->Huwelijken.ZetTestFaults({});
    boom->Condities.ZetTestFaults({});
}

// ---- small reads

TEST_F(StamboomPersonen, PublicationFlagsAndPositions)
{
    PERSOON_REC niet = Persoon(1, 1);
    niet.Persoon.ZetVlag(PersoonVlag::NietPubliceren, true);
    PERSOON_REC wel = Persoon(2, 1);
    wel.Persoon.ZetVlag(PersoonVlag::ToestemmingPublicatie, true);
    ASSERT_EQ(boom->PersoonToevoegen(niet, false), 1u);
    ASSERT_EQ(boom->PersoonToevoegen(wel, false), 2u);
    EXPECT_TRUE(boom->NietPubliceren(1));
    EXPECT_FALSE(boom->NietPubliceren(2));
    EXPECT_TRUE(boom->ToestemmingPubliceren(2));
    // Person 3 does not exist: the flag then reads as false, and the position as -1.
    EXPECT_FALSE(boom->ToestemmingPubliceren(3));
    EXPECT_EQ(boom->PersoonPositie(3), -1);

    std::map<std::uint32_t, PERSOON_REC> weg{{1, niet}};
    // The call sets anew who is left out of the display order and does not add to an earlier call.
    // With person 1 in the map one person stays visible, and with an empty map both are shown
    // again.
    boom->PersonenUitLijstVerwijderen(weg, {});
    EXPECT_EQ(boom->Personenlijst().SortedCount(), 1u);
    EXPECT_EQ(boom->Personenlijst().Count(), 2u) << "only the shown order";
    boom->PersonenUitLijstVerwijderen({}, {});
    EXPECT_EQ(boom->Personenlijst().SortedCount(), 2u);
}

} // namespace
