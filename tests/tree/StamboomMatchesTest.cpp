/*
 * Tests how a family tree stores online match records and their value-adds, drives them through
 * the public calls of Stamboom and reads the outcome back from lists, indexes and files. A small
 * tree of persons 1 to 3 is the base; a richer fixture adds online marks, settings and link texts
 * for the wipe, the hint and the match page. Herzien() returns the persons whose rule groups were
 * re-evaluated since it was last called and starts afresh, so tests call it once to drop the noise
 * of preparation and again to measure a step. Reopening the tree separates what was written from
 * what was merely in memory.
 */
#include "RecordBoom.h"

#include "base/Translate.h"
#include "settings/Nsprogrammasettings.h"
#include "store/StoreFileSupport.h"
#include "store/ValueAddSoorten.h"
#include "support/ShellOpenRecorder.h"
#include "tree/StamboomOpslag.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

PERSOON Persoon(std::uint32_t nummer)
{
    return PERSOON(nummer);
}

// The kind is fixed at 1, so lookups in these tests ask for person and kind 1; the count mainly
// serves to tell two records of one person apart.
MyHeritageMatch Match(std::int32_t persoon, std::int32_t telling = 0)
{
    MyHeritageMatch m(persoon, 1);
    m.ZetMatchCount(telling);
    return m;
}

// The person may be 0 where the record goes through ValueAddsVervangen, which fills in person and
// kind itself. An aanvulling of 0 means new data and 1 an addition; the hint test also sets -1 for
// unknown.
MyHeritageValueAdd Va(std::int32_t persoon, std::int32_t type, std::int32_t categorie,
                      std::int32_t aanvulling = 0)
{
    MyHeritageValueAdd v;
    v.personNumber = persoon;
    v.kind = 1;
    v.matchType = type;
    v.category = categorie;
    v.isAddition = aanvulling;
    return v;
}

// Reduces a list to its categories, which the tests use as labels: with a different category per
// record, one comparison checks both content and order.
std::vector<std::int32_t> Categorieen(const std::vector<MyHeritageValueAdd>& lijst)
{
    std::vector<std::int32_t> uit;
    for (const MyHeritageValueAdd& v : lijst)
        uit.push_back(v.category);
    return uit;
}

// Base fixture with three persons who have no match data yet. Person 2 is mostly the subject, with
// 1 and 3 as neighbours on both sides in the index that must stay untouched.
class StamboomMatches : public RecordBoom
{
protected:
    void SetUp() override
    {
        RecordBoom::SetUp();
        Personen({Persoon(1), Persoon(2), Persoon(3)});
        // Creating the persons may itself have caused re-evaluations; reading them here leaves an
        // empty record for the test.
        Herzien();
    }

    // Closes the tree and opens it again from its files.
    void Heropen()
    {
        // The old tree is destroyed before the new one is built. Assignment alone would construct
        // the second while the first still existed.
        boom.reset();
        boom = std::make_unique<Stamboom>(nullptr, true);
        // A fatal assertion ends only this helper, not the calling test.
        ASSERT_TRUE(boom->BoomOpenen(tmp.path() + QStringLiteral("/Klein.stwf"), false));
    }

    // Copies the value-add index in its stored order, so tests can check sorting and keys without
    // going through the lookups that depend on them.
    std::vector<MyHeritageValueAddIndex> Ingangen()
    {
        std::vector<MyHeritageValueAddIndex> uit;
        for (std::uint32_t i = 0; i < boom->ValueAddIdx.Count(); ++i)
            uit.push_back(boom->ValueAddIdx[i]);
        return uit;
    }
};

TEST_F(StamboomMatches, AddedRecordIsReadBackAndSurvivesReopening)
{
    MyHeritageMatch m = Match(2, 7);
    ASSERT_TRUE(m.ZetRequestId("0a1b"));
    m.ZetRequest(2, 5, 40);
    ASSERT_TRUE(boom->MatchToevoegen(m, true));
    EXPECT_EQ(Herzien(), std::vector<std::uint32_t>{2});
    // Compares the whole record, request data included. A lookup that finds nothing answers with a
    // record whose person number is 0, as for person 1, who has none, and for kind 2 of person 2.
    EXPECT_EQ(boom->MatchVanPersoon(2, 1), m);
    EXPECT_EQ(boom->MatchVanPersoon(1, 1).personNumber, 0);
    EXPECT_EQ(boom->MatchVanPersoon(2, 2).personNumber, 0);
    Heropen();
    EXPECT_EQ(boom->MatchVanPersoon(2, 1), m);
}

TEST_F(StamboomMatches, AddingForAPersonWithARecordChangesNothing)
{
    ASSERT_TRUE(boom->MatchToevoegen(Match(1, 3), true));
    Herzien();
    // Adding again succeeds without overwriting: the count stays 3 instead of becoming 9, and
    // nobody is re-evaluated. Callers that want new values must use MatchWijzigen.
    EXPECT_TRUE(boom->MatchToevoegen(Match(1, 9), true));
    EXPECT_EQ(boom->MatchVanPersoon(1, 1).matchCount, 3);
    EXPECT_EQ(boom->Matches.Count(), 1u);
    EXPECT_TRUE(Herzien().empty());
}

TEST_F(StamboomMatches, ChangeWritesOnlyADifferentRecord)
{
    // A change needs an existing record and does not create one.
    EXPECT_FALSE(boom->MatchWijzigen(Match(1, 3), true));
    ASSERT_TRUE(boom->MatchToevoegen(Match(1, 3), true));
    Herzien();
    // An identical record counts as success but causes no re-evaluation; only the count going from
    // 3 to 4 does. The number of records stays 1, so a change replaces in place.
    EXPECT_TRUE(boom->MatchWijzigen(Match(1, 3), true));
    EXPECT_TRUE(Herzien().empty());
    EXPECT_TRUE(boom->MatchWijzigen(Match(1, 4), true));
    EXPECT_EQ(Herzien(), std::vector<std::uint32_t>{1});
    EXPECT_EQ(boom->MatchVanPersoon(1, 1).matchCount, 4);
    EXPECT_EQ(boom->Matches.Count(), 1u);
}

TEST_F(StamboomMatches, BatchAddsNewPersonsOnceInOneIndexChange)
{
    ASSERT_TRUE(boom->MatchToevoegen(Match(2, 1), true));
    Herzien();
    // Person 2 has one already; person 3 twice in the batch: the first counts.
    ASSERT_TRUE(boom->MatchesToevoegen({Match(3, 30), Match(1, 10), Match(2, 20), Match(3, 31)}, true));
    // One record was there and the batch of four adds two: person 2 is skipped and the second
    // record of person 3 is dropped, giving 1 + 2 = 3.
    EXPECT_EQ(boom->Matches.Count(), 3u);
    EXPECT_EQ(boom->MatchVanPersoon(1, 1).matchCount, 10);
    EXPECT_EQ(boom->MatchVanPersoon(2, 1).matchCount, 1);
    EXPECT_EQ(boom->MatchVanPersoon(3, 1).matchCount, 30);
    // Re-evaluation follows the order of the batch, not of the person numbers, and passes over
    // person 2, whose record did not change.
    EXPECT_EQ(Herzien(), (std::vector<std::uint32_t>{3, 1}));
    Heropen();
    EXPECT_EQ(boom->MatchVanPersoon(1, 1).matchCount, 10);
    EXPECT_EQ(boom->MatchVanPersoon(3, 1).matchCount, 30);
    // The index must hold as many entries as there are records after reopening, which shows that
    // the skipped records left no entries behind.
    EXPECT_EQ(boom->MatchIdx.Count(), 3u);
}

// A batch of new match records re-evaluates the rule groups of each new person
// once, in the batch's order, writes the memberships that change together and
// notifies once.
TEST_F(StamboomMatches, BatchReEvaluatesTheGroupsOfAllNewPersonsAtOnce)
{
    std::vector<PERSOON> mannen;
    for (std::uint32_t n = 4; n <= 6; ++n) {
        mannen.push_back(Persoon(n));
        // The tree's single rule group takes men, so persons 4 to 6 qualify while person 2, whose
        // sex is not set here, does not.
        mannen.back().Geslacht = GeslachtMan;
    }
    Personen(mannen);
    Herzien();
    const std::vector<GROEP> groepen = boom->AlleGroepen();
    ASSERT_EQ(groepen.size(), 1u);
    const std::uint32_t mannenGroep = groepen[0].Nummer();
    int meldingen = 0;
    // The handler is static and thus shared by all trees. The call returns the previous one, which
    // is put back afterwards because this lambda refers to a counter local to the test.
    const auto vorigeMelding = Stamboom::ZetGroepenGewijzigdMelding([&](Stamboom&) { ++meldingen; });
    ASSERT_TRUE(boom->MatchesToevoegen({Match(6), Match(2), Match(4), Match(6), Match(5)}, true));
    Stamboom::ZetGroepenGewijzigdMelding(vorigeMelding);
    // Person 6 occurs twice in the batch but is judged once, at the first place: 6, 2, 4, 5. With
    // one rule group there is one entry per person.
    EXPECT_EQ(Herzien(), (std::vector<std::uint32_t>{6, 2, 4, 5}));
    for (const std::uint32_t p : {4u, 5u, 6u})
        EXPECT_TRUE(boom->IsGroepslid(p, mannenGroep)) << p;
    EXPECT_FALSE(boom->IsGroepslid(2, mannenGroep));
    EXPECT_EQ(meldingen, 1);
    // Nothing new: nobody re-evaluated, no notification.
    ASSERT_TRUE(boom->MatchesToevoegen({Match(4), Match(5)}, true));
    EXPECT_TRUE(Herzien().empty());
    EXPECT_EQ(meldingen, 1);
}

// One match at a time and a batch of matches judge the rule groups alike: a
// person who meets a group's rules joins it, one who no longer does leaves it,
// and a group whose rules look at relatives is marked out of date when its
// members change.
class StamboomMatchesGroepen : public StamboomMatches, public ::testing::WithParamInterface<bool>
{
};

// Runs twice, with the parameter choosing between one batch call and two single calls. The checks
// after that choice are shared, so both routes must reach the same memberships and the same
// out-of-date marks.
TEST_P(StamboomMatchesGroepen, RuleGroupsEndAlikeForOneMatchAtATimeAndForABatch)
{
    PERSOON man = Persoon(4);
    man.Geslacht = GeslachtMan;
    PERSOON vrouw = Persoon(5);
    vrouw.Geslacht = GeslachtVrouw;
    Personen({man, vrouw});
    const std::uint32_t mannen = boom->AlleGroepen().at(0).Nummer();
    GROEP metPartner;
    metPartner.SetSoort(GroepSoortRegels);
    ASSERT_TRUE(boom->GroepToevoegen(metPartner));
    Conditie<char16_t> c(metPartner.Nummer(), 0);
    // A rule on the partner field makes this group depend on relatives, unlike the group of men,
    // which looks at the person alone.
    c.SetRegel(ProefRegel(kProefVeldPartner, 0));
    ASSERT_TRUE(boom->ConditieToevoegen(c));
    // Memberships the rules no longer allow: the woman among the men, the man
    // without partner in the partner group.
    ASSERT_TRUE(boom->GroepKoppelingToevoegen(5, LinkSoortPersoon, mannen));
    ASSERT_TRUE(boom->GroepKoppelingToevoegen(4, LinkSoortPersoon, metPartner.Nummer()));
    // The group must be up to date at this point, otherwise the mark checked at the end could stem
    // from the preparation instead of from the matches.
    ASSERT_FALSE(boom->LeesGroep(metPartner.Nummer()).IsVerouderd());
    Herzien();

    if (GetParam()) {
        ASSERT_TRUE(boom->MatchesToevoegen({Match(4), Match(5)}, true));
    } else {
        ASSERT_TRUE(boom->MatchToevoegen(Match(4), true));
        ASSERT_TRUE(boom->MatchToevoegen(Match(5), true));
    }

    std::vector<std::uint32_t> getest = Herzien();
    // Sorted because the two routes need not judge in the same order. Two persons against two rule
    // groups give four entries, so both numbers occur twice.
    std::sort(getest.begin(), getest.end());
    EXPECT_EQ(getest, (std::vector<std::uint32_t>{4, 4, 5, 5}));
    EXPECT_TRUE(boom->IsGroepslid(4, mannen));
    EXPECT_FALSE(boom->IsGroepslid(5, mannen));
    EXPECT_FALSE(boom->IsGroepslid(4, metPartner.Nummer()));
    EXPECT_FALSE(boom->IsGroepslid(5, metPartner.Nummer()));
    // Both groups changed members, but only the one whose rules look at relatives is marked: a
    // change there can affect the outcome for other persons, whereas sex concerns nobody else.
    EXPECT_FALSE(boom->LeesGroep(mannen).IsVerouderd());
    EXPECT_TRUE(boom->LeesGroep(metPartner.Nummer()).IsVerouderd());
}

INSTANTIATE_TEST_SUITE_P(EenOfReeks, StamboomMatchesGroepen, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Batch" : "OneByOne"; });

// Entries are ordered by person, kind, match type and then newest first. Filter 1 gives categories
// 3, 1 because 3 was added later. Filter 0 means no filter and walks the types in ascending order:
// 4 of type 0, then 3 and 1 of type 1, then 2 of type 2.
TEST_F(StamboomMatches, ValueAddListIsNewestFirstAndFiltersByMatchType)
{
    const MyHeritageMatch m = Match(2);
    for (const MyHeritageValueAdd& v :
         {Va(2, 1, 1), Va(2, 2, 2), Va(2, 1, 3), Va(1, 1, 9), Va(3, 1, 9), Va(2, 0, 4)})
        ASSERT_TRUE(boom->ValueAddToevoegen(v, true));
    EXPECT_EQ(Categorieen(boom->ValueAddLijst(m, 1)), (std::vector<std::int32_t>{3, 1}));
    EXPECT_EQ(Categorieen(boom->ValueAddLijst(m, 2)), (std::vector<std::int32_t>{2}));
    EXPECT_EQ(Categorieen(boom->ValueAddLijst(m, 0)), (std::vector<std::int32_t>{4, 3, 1, 2}));
    EXPECT_TRUE(boom->ValueAddLijst(Match(2), 3).empty());
    // Same person but kind 2: the kind is part of the key, so none of the value-adds stored under
    // kind 1 may appear.
    MyHeritageMatch andereSoort(2, 2);
    EXPECT_TRUE(boom->ValueAddLijst(andereSoort, 0).empty());
}

TEST_F(StamboomMatches, DeletingTheValueAddsOfAPersonIsOneStepAndLeavesOthers)
{
    const MyHeritageMatch m = Match(2);
    // With nothing to delete the call reports false, so callers can tell this from a deletion that
    // took place.
    EXPECT_FALSE(boom->ValueAddsVerwijderen(m, true));
    for (const MyHeritageValueAdd& v : {Va(1, 1, 9), Va(2, 1, 1), Va(2, 2, 2), Va(3, 1, 8)})
        ASSERT_TRUE(boom->ValueAddToevoegen(v, true));
    Herzien();
    ASSERT_TRUE(boom->ValueAddsVerwijderen(m, true));
    // Two value-adds go, yet person 2 is re-evaluated once, because the deletion is handled as one
    // step.
    EXPECT_EQ(Herzien(), std::vector<std::uint32_t>{2});
    EXPECT_TRUE(boom->ValueAddLijst(m, 0).empty());
    // Deleted records stay in the data file as deleted slots; the two belonging to person 2 are
    // counted here.
    EXPECT_EQ(boom->ValueAdds.GetDeletedCount(), 2);
    Heropen();
    EXPECT_TRUE(boom->ValueAddLijst(m, 0).empty());
    EXPECT_EQ(Categorieen(boom->ValueAddLijst(Match(1), 0)), std::vector<std::int32_t>{9});
    EXPECT_EQ(Categorieen(boom->ValueAddLijst(Match(3), 0)), std::vector<std::int32_t>{8});
}

TEST_F(StamboomMatches, DeletingTheRecordTakesItsValueAdds)
{
    EXPECT_FALSE(boom->MatchVerwijderen(Match(2), true));
    ASSERT_TRUE(boom->MatchToevoegen(Match(2, 5), true));
    ASSERT_TRUE(boom->MatchToevoegen(Match(3, 6), true));
    for (const MyHeritageValueAdd& v : {Va(2, 1, 1), Va(2, 2, 2), Va(3, 1, 8)})
        ASSERT_TRUE(boom->ValueAddToevoegen(v, true));
    Herzien();
    // The record passed in has count 0 while the stored one has 5, so the record is found by
    // person and kind, not by its whole content.
    ASSERT_TRUE(boom->MatchVerwijderen(Match(2), true));
    // Record and value-adds disappear in one step: person 2 appears once, not once more for the
    // value-adds.
    EXPECT_EQ(Herzien(), std::vector<std::uint32_t>{2});
    Heropen();
    EXPECT_EQ(boom->MatchVanPersoon(2, 1).personNumber, 0);
    EXPECT_TRUE(boom->ValueAddLijst(Match(2), 0).empty());
    EXPECT_EQ(boom->MatchVanPersoon(3, 1).matchCount, 6);
    EXPECT_EQ(boom->ValueAddLijst(Match(3), 0).size(), 1u);
    // Added again after deletion: a new slot, found by the index.
    ASSERT_TRUE(boom->MatchToevoegen(Match(2, 11), true));
    // The count 11 differs from the deleted record's 5, which proves that the lookup reaches the
    // new record and not the old slot.
    EXPECT_EQ(boom->MatchVanPersoon(2, 1).matchCount, 11);
}

TEST_F(StamboomMatches, ReplacingValueAddsKeepsListOrderAndOthers)
{
    const MyHeritageMatch m = Match(2);
    for (const MyHeritageValueAdd& v : {Va(2, 1, 1), Va(2, 2, 2), Va(1, 1, 9), Va(3, 2, 8)})
        ASSERT_TRUE(boom->ValueAddToevoegen(v, true));
    Herzien();
    // Person and kind come from the record, whatever the list says.
    ASSERT_TRUE(boom->ValueAddsVervangen(m, {Va(0, 1, 5), Va(7, 2, 6), Va(2, 1, 7, 1)}, true));
    // The given records name persons 0, 7 and 2, yet only person 2 is re-evaluated, since the
    // match record decides whose value-adds these are.
    EXPECT_EQ(Herzien(), std::vector<std::uint32_t>{2});
    // A replaced list reads back in the order given, 5 before 7 within match type 1, whereas
    // records added one by one read newest first. A change to the write order must keep both
    // results.
    EXPECT_EQ(Categorieen(boom->ValueAddLijst(m, 1)), (std::vector<std::int32_t>{5, 7}));
    EXPECT_EQ(Categorieen(boom->ValueAddLijst(m, 2)), (std::vector<std::int32_t>{6}));
    // The two old value-adds of person 2 are the deleted ones; those of persons 1 and 3 keep their
    // slots.
    EXPECT_EQ(boom->ValueAdds.GetDeletedCount(), 2);
    Heropen();
    const std::vector<MyHeritageValueAdd> lijst = boom->ValueAddLijst(m, 0);
    ASSERT_EQ(Categorieen(lijst), (std::vector<std::int32_t>{5, 7, 6}));
    for (const MyHeritageValueAdd& v : lijst)
        EXPECT_EQ(v.personNumber, 2);
    // Category 7 was the one given as an addition, so the flag must survive both the replacement
    // and the reopening.
    EXPECT_TRUE(lijst[1].IsAddition());
    EXPECT_EQ(Categorieen(boom->ValueAddLijst(Match(1), 0)), std::vector<std::int32_t>{9});
    EXPECT_EQ(Categorieen(boom->ValueAddLijst(Match(3), 0)), std::vector<std::int32_t>{8});
    // Replacing by nothing empties the person's list.
    ASSERT_TRUE(boom->ValueAddsVervangen(m, {}, true));
    EXPECT_TRUE(boom->ValueAddLijst(m, 0).empty());
}

TEST_F(StamboomMatches, IndexEntriesStayOrderedWithTheirSlots)
{
    // Persons are added in the order 3, 1, 2 and type 2 before type 1, so the index has to insert
    // in front as well as at the end.
    ASSERT_TRUE(boom->ValueAddsVervangen(Match(3), {Va(0, 2, 1), Va(0, 1, 2)}, true));
    ASSERT_TRUE(boom->ValueAddToevoegen(Va(1, 1, 3), true));
    ASSERT_TRUE(boom->ValueAddsVervangen(Match(2), {Va(0, 1, 4)}, true));
    const std::vector<MyHeritageValueAddIndex> e = Ingangen();
    ASSERT_EQ(e.size(), 4u);
    // The comparison must be strictly below zero: an equal pair would mean two entries with the
    // same key and slot.
    for (std::size_t i = 1; i < e.size(); ++i)
        EXPECT_LT(StamboomOrde::ValueAdd(e[i - 1], e[i]), 0) << i;
    for (const MyHeritageValueAddIndex& x : e) {
        MyHeritageValueAdd v;
        // Vierde is the slot of the record in the data file. Reading it directly checks that
        // inserting entries did not separate the keys from the records they describe: Eerste must
        // match the person and Derde the match type.
        ASSERT_EQ(boom->ValueAdds.LeesRecordUitDataBestand(v, x.Vierde), objDataFile::LeesOk);
        EXPECT_EQ(std::uint32_t(v.personNumber), x.Eerste);
        EXPECT_EQ(v.matchType, x.Derde);
    }
}

// A fresh value-add index entry holds person 0, kind 0, match type -1 and
// slot 0, byte for byte; entries stored with match type 0 (as an index written
// before the default was -1 holds them) and with -1 are both read back.
TEST_F(StamboomMatches, ValueAddIndexDefaultAndStoredMatchTypesReadBack)
{
    const MyHeritageValueAddIndex fresh;
    // The four 0xFF bytes are the match type -1 in two's complement. The comparison covers raw
    // bytes because the entry goes to file in this form.
    const unsigned char expected[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(&fresh, expected, sizeof expected), 0);
    MyHeritageValueAdd none = Va(0, 1, 6);
    none.matchType = MyHeritageValueAdd().matchType; // a fresh value-add's own: -1
    ASSERT_EQ(none.matchType, -1);
    ASSERT_TRUE(boom->ValueAddsVervangen(Match(2), {Va(0, 0, 5), none, Va(0, 2, 7)}, true));
    Heropen();
    const std::vector<MyHeritageValueAddIndex> e = Ingangen();
    ASSERT_EQ(e.size(), 3u);
    // The match type sorts as a signed number: -1, 0, 2. Compared as unsigned, -1 would be the
    // largest value and come last, and the category order 6, 5, 7 below would change.
    EXPECT_EQ(e[0].Derde, -1);
    EXPECT_EQ(e[1].Derde, 0);
    EXPECT_EQ(e[2].Derde, 2);
    EXPECT_EQ(Categorieen(boom->ValueAddLijst(Match(2), 0)), (std::vector<std::int32_t>{6, 5, 7}));
}

TEST_F(StamboomMatches, UnreadableSlotGivesTheEmptyRecord)
{
    ASSERT_TRUE(boom->MatchToevoegen(Match(1, 3), true));
    // The first record in a new tree sits in slot 0. Deleting it directly in the data file
    // bypasses the index, which still has its entry.
    ASSERT_TRUE(boom->Matches.Delete(0, true)); // the entry now names a deleted slot
    // The failed read must end as "no record" and not as leftover data; a change is then refused
    // just as for a person without a record.
    EXPECT_EQ(boom->MatchVanPersoon(1, 1).personNumber, 0);
    EXPECT_FALSE(boom->MatchWijzigen(Match(1, 4), true));
}

// ---- wiping, hints and the match page

const QString kCrLf = QStringLiteral("\r\n");

// A tree whose persons carry online marks and match data, with the settings
// the wipe and the match page read put back afterwards.
class OnlineGegevens : public StamboomMatches
{
protected:
    // The settings changed here are global and would leak into other tests, so the old values are
    // kept first. The program folder points to a temporary directory, which keeps the profile the
    // wipe writes away from a real one.
    void SetUp() override
    {
        StamboomMatches::SetUp();
        ASSERT_TRUE(programma.isValid());
        nsStirwen::ZetProgramFolder(programma.path());
        instellingen = nsStirwenSettings::PreferencesOnlineServicesMyHeritage;
        diensten = nsStirwenSettings::PreferencesOnlineServices;
        dienst = Nsprogrammasettings::ProgramSettings.OnlineService;
        profiel = Nsprogrammasettings::ProgramSettings.Profile.Ini;
        Nsprogrammasettings::ProgramSettings.Profile.Ini = QStringLiteral("Stirwen.ini");
        // Store errors are collected in a list instead of being reported elsewhere. The lambda
        // holds this fixture, so TearDown must put the old sink back before the fixture is
        // destroyed.
        vorigeSink = StoreSupport::ZetErrorSink([this](const QString& m) { meldingen << m; });
        staat = nsStirwen::OnlineState;
    }
    void TearDown() override
    {
        // The tree is closed first, while the temporary settings and the error sink are still in
        // force.
        StamboomMatches::TearDown();
        nsStirwen::ZetProgramFolder(QString());
        nsStirwenSettings::PreferencesOnlineServicesMyHeritage = instellingen;
        nsStirwenSettings::PreferencesOnlineServices = diensten;
        Nsprogrammasettings::ProgramSettings.OnlineService = dienst;
        Nsprogrammasettings::ProgramSettings.Profile.Ini = profiel;
        StoreSupport::ZetErrorSink(vorigeSink);
        nsStirwen::OnlineState = staat;
    }

    // Every person searched, with a reply error, 5 matches and score 9; person
    // 2 also failed; person 1 keeps a colour mark. Persons 1 and 2 have a match
    // record with value-adds and a link text.
    void Vullen()
    {
        for (std::uint32_t n = 1; n <= 3; ++n) {
            // The old and new state are separate copies because PersoonSchrijven takes both.
            PERSOON_REC oud = *boom->ZoekPersoonRec(n);
            PERSOON_REC nieuw = oud;
            nieuw.Persoon.ZetVlag(PersoonVlag::OnlineGezocht, true);
            nieuw.Persoon.ZetVlag(PersoonVlag::OnlineAntwoordFout, true);
            nieuw.Persoon.ZetVlag(PersoonVlag::OnlineFout, n == 2);
            nieuw.Persoon.ZetVlag(PersoonVlag::KleurGebruiken, n == 1);
            nieuw.Persoon.AantalMatches = 5;
            nieuw.Persoon.ValueAdds = 9;
            ASSERT_TRUE(boom->PersoonSchrijven(oud, nieuw, false));
        }
        // The link text is stored once in its own text file and both records refer to it by
        // number, which is why the wipe must empty that file too.
        const std::uint32_t link = Tekst(stwf::MatchUrlPrefix, "https://www.example.org/matches?request_id=");
        for (std::int32_t n : {1, 2}) {
            MyHeritageMatch m = Match(n, 5);
            m.ZetLinkText(std::int32_t(link));
            ASSERT_TRUE(m.ZetRequestId("00ff"));
            ASSERT_TRUE(boom->MatchToevoegen(m, true));
            ASSERT_TRUE(boom->ValueAddsVervangen(m, {Va(n, 1, 1), Va(n, 2, 3)}, true));
        }
        // Matching is switched on at three levels: in the tree, in the session state and in the
        // user's settings. The wipe tests follow each of them separately.
        boom->ZetOnlineZoeken(true);
        nsStirwen::OnlineState = 0;
        nsStirwenSettings::PreferencesOnlineServices.UseMyHeritage = true;
        Herzien();
    }

    // The person as its file holds it.
    PERSOON Opgeslagen(std::uint32_t n)
    {
        PERSOON p;
        EXPECT_EQ(
            boom->Personen.LeesRecordUitDataBestand(p, std::uint32_t(boom->ZoekPersoonRec(n)->Persoon.Slot)),
            objDataFile::LeesOk);
        return p;
    }

    // Checks the data files, both indexes and the link texts, and then the lookups, since an index
    // left behind could still lead to records that are gone.
    void ExpectLeeg()
    {
        EXPECT_EQ(boom->Matches.Count(), 0u);
        EXPECT_EQ(boom->ValueAdds.Count(), 0u);
        EXPECT_EQ(boom->MatchIdx.Count(), 0u);
        EXPECT_EQ(boom->ValueAddIdx.Count(), 0u);
        EXPECT_EQ(boom->Tekstbestand(stwf::MatchUrlPrefix)->Count(), 0u);
        for (std::int32_t n : {1, 2}) {
            EXPECT_EQ(boom->MatchVanPersoon(n, 1).personNumber, 0);
            EXPECT_TRUE(boom->ValueAddLijst(Match(n), 0).empty());
        }
    }

    QTemporaryDir programma;
    nsStirwenSettings::TPreferencesOnlineServicesMyHeritage instellingen;
    nsStirwenSettings::TPreferencesOnlineServices diensten;
    Nsprogrammasettings::TOnlineService dienst;
    QString profiel;
    StoreSupport::MessageSink vorigeSink;
    QStringList meldingen;
    std::int32_t staat = 0;
};

TEST_F(OnlineGegevens, WipeClearsEveryMarkAndEmptiesTheFiles)
{
    Vullen();
    ASSERT_TRUE(boom->MatchesWissen());
    EXPECT_EQ(nsStirwen::OnlineState, 2);
    EXPECT_FALSE(nsStirwenSettings::PreferencesOnlineServices.UseMyHeritage);
    // After a complete wipe online search in the tree is on again, while the user's setting for
    // the service stays off.
    EXPECT_TRUE(boom->OnlineZoekenAan());
    // The profile on disk says matching is off.
    nsStirwenSettings::PreferencesOnlineServices.UseMyHeritage = true;
    nsStirwenSettings::LoadUserSettings(programma.path() + QStringLiteral("/Stirwen.ini"));
    EXPECT_FALSE(nsStirwenSettings::PreferencesOnlineServices.UseMyHeritage);
    // Persons with match data had their groups tested again.
    EXPECT_FALSE(Herzien().empty());

    // Applied to both the stored person and the one in memory. The colour mark shares the flags
    // with the online marks and must survive, for person 1 only.
    const auto kijk = [](const PERSOON& p, bool kleur) {
        EXPECT_FALSE(p.Vlag(PersoonVlag::OnlineGezocht));
        EXPECT_FALSE(p.Vlag(PersoonVlag::OnlineFout));
        EXPECT_FALSE(p.Vlag(PersoonVlag::OnlineAntwoordFout));
        EXPECT_EQ(p.Vlag(PersoonVlag::KleurGebruiken), kleur);
        EXPECT_EQ(p.AantalMatches, 0);
        EXPECT_EQ(p.ValueAdds, 0);
    };
    for (std::uint32_t n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        kijk(Opgeslagen(n), n == 1);
        kijk(boom->ZoekPersoonRec(n)->Persoon, n == 1);
    }
    ExpectLeeg();
    // A finished wipe leaves no journal beside the new match files.
    for (const stwf f : {stwf::Match, stwf::MatchIdx, stwf::MatchValue, stwf::MatchValueIdx})
        EXPECT_FALSE(QFileInfo::exists(boom->BestandsNaam(f) + QStringLiteral("jnl")));

    // The tree goes on working with the new files, and they hold after reopening.
    ASSERT_TRUE(boom->MatchToevoegen(Match(3, 1), true));
    ASSERT_TRUE(boom->ValueAddToevoegen(Va(3, 1, 4), true));
    Heropen();
    EXPECT_EQ(boom->MatchVanPersoon(3, 1).matchCount, 1);
    EXPECT_EQ(boom->ValueAddLijst(Match(3), 0).size(), 1u);
    EXPECT_EQ(boom->MatchVanPersoon(1, 1).personNumber, 0);
    EXPECT_EQ(boom->Matches.Count(), 1u);
    kijk(boom->ZoekPersoonRec(2)->Persoon, false);
}

TEST_F(OnlineGegevens, WipeIsRefusedInReadOnlyMode)
{
    Vullen();
    nsStirwen::ReadOnlyMode = true;
    EXPECT_FALSE(boom->MatchesWissen());
    nsStirwen::ReadOnlyMode = false;
    // The refusal comes before any change: search, state, records and stored marks are as Vullen
    // left them.
    EXPECT_TRUE(boom->OnlineZoekenAan());
    EXPECT_EQ(nsStirwen::OnlineState, 0);
    EXPECT_EQ(boom->MatchVanPersoon(1, 1).matchCount, 5);
    EXPECT_TRUE(Opgeslagen(1).Vlag(PersoonVlag::OnlineGezocht));
}

TEST_F(OnlineGegevens, FailedCreateLeavesMatchingOffAndTheNextOpeningMakesTheFile)
{
    Vullen();
    // A budget of zero bytes makes the first write to the value-adds file fail, so its creation
    // breaks off.
    boom->ValueAdds.ZetTestFaults(MemberFaults::Writes(0));
    EXPECT_FALSE(boom->MatchesWissen());
    // Unlike after a complete wipe, online search stays off, so nothing is matched against files
    // that are only partly there.
    EXPECT_FALSE(boom->OnlineZoekenAan());
    EXPECT_EQ(nsStirwen::OnlineState, 2);
    EXPECT_FALSE(QFileInfo::exists(boom->BestandsNaam(stwf::MatchValue)));
    EXPECT_FALSE(meldingen.isEmpty());
    // The marks were cleared before any file went.
    EXPECT_FALSE(Opgeslagen(1).Vlag(PersoonVlag::OnlineGezocht));

    // Opening builds a new tree without the imposed fault and creates the missing file.
    Heropen();
    EXPECT_TRUE(QFileInfo::exists(boom->BestandsNaam(stwf::MatchValue)));
    ExpectLeeg();
    ASSERT_TRUE(boom->ValueAddToevoegen(Va(1, 1, 2), true));
    EXPECT_EQ(boom->ValueAddLijst(Match(1), 0).size(), 1u);
}

TEST_F(OnlineGegevens, PersonWriteFailingMidwayKeepsEveryFileAndWholeRecords)
{
    Vullen();
    // One person record can be written, the next one not.
    boom->Personen.ZetTestFaults(MemberFaults::Writes(DataFile<PERSOON>::SlotSize));
    EXPECT_FALSE(boom->MatchesWissen());
    boom->Personen.ZetTestFaults({});
    EXPECT_FALSE(boom->OnlineZoekenAan());
    EXPECT_EQ(nsStirwen::OnlineState, 2);
    // The match data is all there.
    EXPECT_EQ(boom->MatchVanPersoon(1, 1).matchCount, 5);
    EXPECT_EQ(boom->MatchVanPersoon(2, 1).matchCount, 5);
    EXPECT_EQ(boom->ValueAddLijst(Match(2), 0).size(), 2u);
    // The first person was cleared; the others are whole, marks and all, in
    // file and list alike.
    EXPECT_FALSE(Opgeslagen(1).Vlag(PersoonVlag::OnlineGezocht));
    for (std::uint32_t n : {2u, 3u}) {
        const PERSOON p = Opgeslagen(n);
        EXPECT_EQ(p.Nummer, n);
        EXPECT_TRUE(p.Vlag(PersoonVlag::OnlineGezocht)) << n;
        EXPECT_EQ(p.AantalMatches, 5) << n;
        EXPECT_EQ(boom->ZoekPersoonRec(n)->Persoon.AantalMatches, 5) << n;
    }
    // Asked again, the wipe finishes.
    ASSERT_TRUE(boom->MatchesWissen());
    ExpectLeeg();
}

TEST_F(OnlineGegevens, CategoryTextsFollowTheTable)
{
    // Codes 1 and 17 are valid, while 0, 18 and -1 lie outside and must fall back to the text for
    // unknown instead of reading past the table.
    const std::pair<std::int32_t, const char*> gevallen[] = {
        {1, "Vader"},    {9, "Persoonlijke foto"}, {16, "Echtgeno(o)t(e)"}, {17, "Kind"},
        {0, "Onbekend"}, {18, "Onbekend"},         {-1, "Onbekend"}};
    for (const auto& [categorie, tekst] : gevallen)
        EXPECT_EQ(Stamboom::ValueAddSoortTekst(categorie), QString::fromUtf8(tekst)) << categorie;
    for (const ValueAddSoort& s : kValueAddSoorten)
        EXPECT_EQ(ValueAddSoortVanNaam(s.antwoordNaam), s.waarde);
    // A name that is not found gives 0, the code that reads "Onbekend".
    EXPECT_EQ(ValueAddSoortVanNaam("Father"), 0);
    EXPECT_EQ(ValueAddSoortVanNaam(""), 0);
}

TEST_F(OnlineGegevens, HintListsNewDataAndAdditionsByMatchType)
{
    Vullen();
    // Person 1: record matches "Vader" (new) and "Beroep" (addition), a smart
    // match "Geboortedatum" (new) and one of unknown kind (isAddition -1).
    MyHeritageValueAdd onbekend = Va(1, 2, 99);
    // A value of -1 is listed under the additions: only 0 counts as new. Category 99 has no text
    // of its own and shows as "Onbekend".
    onbekend.isAddition = -1;
    ASSERT_TRUE(
        boom->ValueAddsVervangen(Match(1), {Va(1, 1, 1), Va(1, 1, 12, 1), Va(1, 2, 3), onbekend}, true));
    const QString titel = QStringLiteral("Online zoekresultaat (Ctrl+Alt+F)") + kCrLf + kCrLf;
    // New data comes before additions, and within both groups record matches precede smart
    // matches, following the index order. Lines end in a space, a blank line separates the groups,
    // and the last line has no line break.
    const QString lijsten = QStringLiteral("Nieuw: ") + kCrLf + QStringLiteral("Vader (Record Match) ") +
                            kCrLf + QStringLiteral("Geboortedatum (Smart Match\u2122) ") + kCrLf + kCrLf +
                            QStringLiteral("Aanvulling: ") + kCrLf +
                            QStringLiteral("Beroep (Record Match) ") + kCrLf +
                            QStringLiteral("Onbekend (Smart Match\u2122) ");
    EXPECT_EQ(boom->OnlineResultaatHint(1, true), titel + lijsten);
    EXPECT_EQ(boom->OnlineResultaatHint(1, false), lijsten);

    // The failed search wins, with or without title.
    const QString fout = QStringLiteral("Door een fout kon er geen overeenkomst gevonden worden.");
    EXPECT_EQ(boom->OnlineResultaatHint(2, true), fout);
    EXPECT_EQ(boom->OnlineResultaatHint(2, false), fout);

    // Matches counted but no value-adds stored: the title alone.
    EXPECT_EQ(boom->OnlineResultaatHint(3, true), titel);
    // No matches: the title, or nothing.
    ASSERT_TRUE(boom->MatchesWissen());
    EXPECT_EQ(boom->OnlineResultaatHint(1, true), titel);
    EXPECT_EQ(boom->OnlineResultaatHint(1, false), QString());
    // Person 99 does not exist and gives the same empty hint as a person without matches.
    EXPECT_EQ(boom->OnlineResultaatHint(99, false), QString());
}

TEST_F(OnlineGegevens, MatchPageAddressFollowsTheCurrentSettings)
{
    Vullen();
    const MyHeritageMatch m = boom->MatchVanPersoon(1, 1);
    // The request id appears with its leading zeros, 00ff, because it is an identifier and not a
    // number.
    const QString begin =
        QStringLiteral("https://www.example.org/matches?request_id=00ff&lang=") + LanguageCode();
    struct Geval
    {
        std::int32_t type;
        bool pending, confirmed, rejected;
        std::int32_t vertrouwen;
        const char* staart;
    };
    // The second case selects no status at all and still asks for pending, so the address never
    // carries an empty status. Several statuses are joined by commas in a fixed order, and type 0
    // stands for both kinds of match.
    const Geval gevallen[] = {
        {2, false, false, true, 10,
         "&match_type=smart_matches&match_status=rejected&minimal_match_confidence=10"},
        {1, false, false, false, 0,
         "&match_type=record_matches&match_status=pending&minimal_match_confidence=0"},
        {0, true, true, true, 127,
         "&match_type=all&match_status=pending,confirmed,rejected&minimal_match_confidence=127"},
        {0, false, true, false, 50, "&match_type=all&match_status=confirmed&minimal_match_confidence=50"},
    };
    auto& mh = nsStirwenSettings::PreferencesOnlineServicesMyHeritage;
    for (const Geval& g : gevallen) {
        mh.Type = g.type;
        mh.MatchesPending = g.pending;
        mh.MatchesConfirmed = g.confirmed;
        mh.MatchesRejected = g.rejected;
        mh.MinimalConfidence = g.vertrouwen;
        EXPECT_EQ(boom->MatchUrl(m), begin + QString::fromUtf8(g.staart)) << g.staart;
    }
    MyHeritageMatch zonderId = m;
    ASSERT_TRUE(zonderId.ZetRequestId("0"));
    // An id of only zero bytes counts as absent, and without an id there is no address.
    std::memset(zonderId.requestId, 0, sizeof zonderId.requestId);
    EXPECT_EQ(boom->MatchUrl(zonderId), QString());
}

TEST_F(OnlineGegevens, OnlyPagesOnTheServicesHostAreOpened)
{
    Vullen();
    Nsprogrammasettings::ProgramSettings.OnlineService.Address = QStringLiteral("https://www.example.org/");
    struct Geval
    {
        const char* voorvoegsel; // the stored link text
        bool open;
    };
    // Scheme, host and port must agree with the configured address. Capitals in the host and an
    // explicit port 443 make no difference, since that is the default for https. A host that
    // merely begins with the right name is refused, and so is text before an @, because that is a
    // user name and the real host follows it.
    const Geval gevallen[] = {
        {"https://www.example.org/matches?request_id=", true},
        {"https://WWW.Example.org:443/m?id=", true},
        {"http://www.example.org/matches?request_id=", false},
        {"https://other.example.org/matches?request_id=", false},
        {"https://www.example.org.evil.net/?id=", false},
        {"https://www.example.org:8443/?id=", false},
        {"https://www.example.org@other.net/?id=", false},
        {"javascript:alert(1)//", false},
        {"file:///etc/passwd?id=", false},
        {"https://www.exa mple.org/?id=", false},
        {"", false},
    };
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.voorvoegsel);
        MyHeritageMatch m = boom->MatchVanPersoon(1, 1);
        if (*g.voorvoegsel)
            m.ZetLinkText(std::int32_t(Tekst(stwf::MatchUrlPrefix, g.voorvoegsel)));
        else
            m.ZetLinkText(0);
        ShellOpenRecorder shell;
        // The stack outlives one round of the loop, so it is emptied to make the checks below
        // count only this case.
        while (!boom->MatchPaginas.empty())
            boom->MatchPaginas.pop();
        EXPECT_EQ(boom->OpenMatch(m), g.open);
        if (g.open) {
            ASSERT_EQ(shell.Calls().size(), 1);
            // Compared as parsed addresses, so a difference in spelling that means the same does
            // not matter.
            EXPECT_EQ(QUrl(shell.Calls().front()), QUrl(boom->MatchUrl(m)));
            ASSERT_EQ(boom->MatchPaginas.size(), 1u);
            EXPECT_EQ(boom->MatchPaginas.top(), 1u);
        } else {
            EXPECT_TRUE(shell.Calls().isEmpty());
            EXPECT_TRUE(boom->MatchPaginas.empty());
        }
    }
}

TEST_F(OnlineGegevens, NothingOpensWithoutRequestIdServiceOrDesktop)
{
    Vullen();
    Nsprogrammasettings::ProgramSettings.OnlineService.Address = QStringLiteral("https://www.example.org");
    MyHeritageMatch zonderId = boom->MatchVanPersoon(1, 1);
    std::memset(zonderId.requestId, 0, sizeof zonderId.requestId);
    {
        ShellOpenRecorder shell;
        EXPECT_FALSE(boom->OpenMatch(zonderId));
        EXPECT_TRUE(shell.Calls().isEmpty());
    }
    // The desktop refuses: nothing goes on the stack.
    {
        // This recorder notes the request but answers that opening failed. The single call shows
        // that the address passed the checks, even though the configured one has no final slash
        // here.
        ShellOpenRecorder shell(false);
        EXPECT_FALSE(boom->OpenMatch(boom->MatchVanPersoon(1, 1)));
        EXPECT_EQ(shell.Calls().size(), 1);
    }
    // No service address configured.
    Nsprogrammasettings::ProgramSettings.OnlineService.Address.clear();
    {
        ShellOpenRecorder shell;
        EXPECT_FALSE(boom->OpenMatch(boom->MatchVanPersoon(1, 1)));
        EXPECT_TRUE(shell.Calls().isEmpty());
    }
    // Holds for the three cases together: only a page that was really opened may be put on the
    // stack.
    EXPECT_TRUE(boom->MatchPaginas.empty());
}

} // namespace
