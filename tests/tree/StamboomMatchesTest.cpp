#include "RecordBoom.h"

#include <QFile>

#include <vector>

namespace {

PERSOON Persoon(std::uint32_t nummer)
{
    return PERSOON(nummer);
}

MyHeritageMatch Match(std::int32_t persoon, std::int32_t telling = 0)
{
    MyHeritageMatch m(persoon, 1);
    m.SetMatchCount(telling);
    return m;
}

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

std::vector<std::int32_t> Categorieen(const std::vector<MyHeritageValueAdd>& lijst)
{
    std::vector<std::int32_t> uit;
    for (const MyHeritageValueAdd& v : lijst)
        uit.push_back(v.category);
    return uit;
}

class StamboomMatches : public RecordBoom
{
protected:
    void SetUp() override
    {
        RecordBoom::SetUp();
        Personen({Persoon(1), Persoon(2), Persoon(3)});
        Herzien();
    }

    // Closes the tree and opens it again from its files.
    void Heropen()
    {
        boom.reset();
        boom = std::make_unique<Stamboom>(nullptr, true);
        ASSERT_TRUE(boom->BoomOpenen(tmp.path() + QStringLiteral("/Klein.stwf"), false));
    }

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
    ASSERT_TRUE(m.SetRequestId("0a1b"));
    m.SetRequest(2, 5, 40);
    ASSERT_TRUE(boom->MatchToevoegen(m, true));
    EXPECT_EQ(Herzien(), std::vector<std::uint32_t>{2});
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
    EXPECT_TRUE(boom->MatchToevoegen(Match(1, 9), true));
    EXPECT_EQ(boom->MatchVanPersoon(1, 1).matchCount, 3);
    EXPECT_EQ(boom->Matches.Count(), 1u);
    EXPECT_TRUE(Herzien().empty());
}

TEST_F(StamboomMatches, ChangeWritesOnlyADifferentRecord)
{
    EXPECT_FALSE(boom->MatchWijzigen(Match(1, 3), true));
    ASSERT_TRUE(boom->MatchToevoegen(Match(1, 3), true));
    Herzien();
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
    EXPECT_EQ(boom->Matches.Count(), 3u);
    EXPECT_EQ(boom->MatchVanPersoon(1, 1).matchCount, 10);
    EXPECT_EQ(boom->MatchVanPersoon(2, 1).matchCount, 1);
    EXPECT_EQ(boom->MatchVanPersoon(3, 1).matchCount, 30);
    EXPECT_EQ(Herzien(), (std::vector<std::uint32_t>{3, 1}));
    Heropen();
    EXPECT_EQ(boom->MatchVanPersoon(1, 1).matchCount, 10);
    EXPECT_EQ(boom->MatchVanPersoon(3, 1).matchCount, 30);
    EXPECT_EQ(boom->MatchIdx.Count(), 3u);
}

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
    MyHeritageMatch andereSoort(2, 2);
    EXPECT_TRUE(boom->ValueAddLijst(andereSoort, 0).empty());
}

TEST_F(StamboomMatches, DeletingTheValueAddsOfAPersonIsOneStepAndLeavesOthers)
{
    const MyHeritageMatch m = Match(2);
    EXPECT_FALSE(boom->ValueAddsVerwijderen(m, true));
    for (const MyHeritageValueAdd& v : {Va(1, 1, 9), Va(2, 1, 1), Va(2, 2, 2), Va(3, 1, 8)})
        ASSERT_TRUE(boom->ValueAddToevoegen(v, true));
    Herzien();
    ASSERT_TRUE(boom->ValueAddsVerwijderen(m, true));
    EXPECT_EQ(Herzien(), std::vector<std::uint32_t>{2});
    EXPECT_TRUE(boom->ValueAddLijst(m, 0).empty());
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
    ASSERT_TRUE(boom->MatchVerwijderen(Match(2), true));
    EXPECT_EQ(Herzien(), std::vector<std::uint32_t>{2});
    Heropen();
    EXPECT_EQ(boom->MatchVanPersoon(2, 1).personNumber, 0);
    EXPECT_TRUE(boom->ValueAddLijst(Match(2), 0).empty());
    EXPECT_EQ(boom->MatchVanPersoon(3, 1).matchCount, 6);
    EXPECT_EQ(boom->ValueAddLijst(Match(3), 0).size(), 1u);
    // Added again after deletion: a new slot, found by the index.
    ASSERT_TRUE(boom->MatchToevoegen(Match(2, 11), true));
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
    EXPECT_EQ(Herzien(), std::vector<std::uint32_t>{2});
    EXPECT_EQ(Categorieen(boom->ValueAddLijst(m, 1)), (std::vector<std::int32_t>{5, 7}));
    EXPECT_EQ(Categorieen(boom->ValueAddLijst(m, 2)), (std::vector<std::int32_t>{6}));
    EXPECT_EQ(boom->ValueAdds.GetDeletedCount(), 2);
    Heropen();
    const std::vector<MyHeritageValueAdd> lijst = boom->ValueAddLijst(m, 0);
    ASSERT_EQ(Categorieen(lijst), (std::vector<std::int32_t>{5, 7, 6}));
    for (const MyHeritageValueAdd& v : lijst)
        EXPECT_EQ(v.personNumber, 2);
    EXPECT_TRUE(lijst[1].IsAddition());
    EXPECT_EQ(Categorieen(boom->ValueAddLijst(Match(1), 0)), std::vector<std::int32_t>{9});
    EXPECT_EQ(Categorieen(boom->ValueAddLijst(Match(3), 0)), std::vector<std::int32_t>{8});
    // Replacing by nothing empties the person's list.
    ASSERT_TRUE(boom->ValueAddsVervangen(m, {}, true));
    EXPECT_TRUE(boom->ValueAddLijst(m, 0).empty());
}

TEST_F(StamboomMatches, IndexEntriesStayOrderedWithTheirSlots)
{
    ASSERT_TRUE(boom->ValueAddsVervangen(Match(3), {Va(0, 2, 1), Va(0, 1, 2)}, true));
    ASSERT_TRUE(boom->ValueAddToevoegen(Va(1, 1, 3), true));
    ASSERT_TRUE(boom->ValueAddsVervangen(Match(2), {Va(0, 1, 4)}, true));
    const std::vector<MyHeritageValueAddIndex> e = Ingangen();
    ASSERT_EQ(e.size(), 4u);
    for (std::size_t i = 1; i < e.size(); ++i)
        EXPECT_LT(stamboom_orde::ValueAdd(e[i - 1], e[i]), 0) << i;
    for (const MyHeritageValueAddIndex& x : e) {
        MyHeritageValueAdd v;
        ASSERT_EQ(boom->ValueAdds.LeesRecordUitDataBestand(v, x.Vierde), objDataFile::LeesOk);
        EXPECT_EQ(std::uint32_t(v.personNumber), x.Eerste);
        EXPECT_EQ(v.matchType, x.Derde);
    }
}

TEST_F(StamboomMatches, UnreadableSlotGivesTheEmptyRecord)
{
    ASSERT_TRUE(boom->MatchToevoegen(Match(1, 3), true));
    ASSERT_TRUE(boom->Matches.Delete(0, true)); // the entry now names a deleted slot
    EXPECT_EQ(boom->MatchVanPersoon(1, 1).personNumber, 0);
    EXPECT_FALSE(boom->MatchWijzigen(Match(1, 4), true));
}

} // namespace
