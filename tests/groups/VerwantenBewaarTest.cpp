// Storing the kinship selections of a group as its members: the walks of each
// main choice, the inclusive options, the closure over linked persons, a stop,
// a long chain and a missing group.

#include "SelectieBoom.h"

#include "groups/Selectie.h"
#include "groups/SelectieDiensten.h"
#include "groups/VerwantenBewaar.h"
#include "tree/StamboomOpslag.h"

#include <set>

namespace vk = VerwantenKeuzeDelen;

namespace {

// A family beside the fixture's persons:
//   15 (m) father of 11; 14 (m) father of 13
//   11 (m) and 12 (f) biological parents of 10 (m); 13 (m) adoptive father of 10
//   11 and 17 (f) parents of 16 (f), half sister of 10; 11 partner of 12 and 17
//   10 partner of 18 (f); 19 (m) their child; 20 (f) child of 19
class VerwantenBewaarTest : public SelectieBoom
{
protected:
    // Adds eleven persons to the tree the base class opens and links them as drawn above. In
    // Persoon's pairs sex 1 is a man and 0 a woman. A fatal failure in the base SetUp does not end
    // this method by itself, hence the explicit return before boom is used.
    void SetUp() override
    {
        SelectieBoom::SetUp();
        if (HasFatalFailure()) return;
        for (const auto& [n, sekse] : std::vector<std::pair<std::uint32_t, std::uint8_t>>{{10, 1},
                                                                                          {11, 1},
                                                                                          {12, 0},
                                                                                          {13, 1},
                                                                                          {14, 1},
                                                                                          {15, 1},
                                                                                          {16, 0},
                                                                                          {17, 0},
                                                                                          {18, 0},
                                                                                          {19, 1},
                                                                                          {20, 0}})
            Persoon(n, [&](PERSOON& r) { r.Geslacht = sekse; });
        // The child comes first and the parent second, so a swapped pair would turn ancestors into
        // descendants in every expected set below.
        Link(10, 11, RelatieOuder);
        Link(10, 12, RelatieOuder);
        // The only adoptive link. It tells the walks that follow biological parents from the
        // options that take all parents: 13 may turn up through the latter, his father 14 in no
        // expected set.
        Link(10, 13, RelatieOuder, 0, SubsoortAdoptie);
        Link(13, 14, RelatieOuder);
        Link(11, 15, RelatieOuder);
        Link(16, 11, RelatieOuder);
        Link(16, 17, RelatieOuder);
        Link(11, 12, RelatiePartner);
        Link(11, 17, RelatiePartner);
        Link(10, 18, RelatiePartner);
        Link(19, 10, RelatieOuder);
        Link(19, 18, RelatieOuder);
        Link(20, 19, RelatieOuder);
        // The number is read from g after the add; conditions, runs and membership checks all use
        // it.
        GROEP g;
        g.SetSoort(GroepSoortVerwanten);
        ASSERT_TRUE(boom->GroepToevoegen(g));
        groep = g.Nummer();
    }

    // Builds one selection for the test group: a start person with the vk flags or-ed together in
    // keuzes. The degree is only given explicitly by the test of vk::Verwanten.
    Conditie<char16_t> Keuze(std::uint32_t persoon, std::uint32_t keuzes, std::uint32_t graad = 3) const
    {
        Conditie<char16_t> c(groep, persoon);
        VerwantenKeuze k;
        k.keuzes = keuzes;
        k.graad = graad;
        c.SetVerwantenKeuze(k);
        return c;
    }

    // Asks the tree itself about each number from 1 to tot, so it sees what was stored and not
    // what a run believes it found. Starting at 1 also catches members outside the family of 10 to
    // 20. Numbers above tot go unnoticed, so a test with higher numbers has to raise it.
    std::set<std::uint32_t> Leden(std::uint32_t tot = 40)
    {
        std::set<std::uint32_t> uit;
        for (std::uint32_t n = 1; n <= tot; ++n)
            if (boom->IsGroepslid(n, groep)) uit.insert(n);
        return uit;
    }

    // Stays 0 until SetUp has added the group.
    std::uint32_t groep = 0;
};

using Set = std::set<std::uint32_t>;

// Runs one selection per row and compares the complete member set, so one person too many fails
// just as one too few does.
TEST_F(VerwantenBewaarTest, EachMainChoiceStoresItsWalk)
{
    struct Geval
    {
        const char* naam;
        std::uint32_t persoon;
        std::uint32_t keuzes;
        Set leden;
    };
    // Worked examples: Nageslacht from 11 takes children 10 and 16, then 19, then 20. Genealogie
    // from 11 goes on through sons only, 10 and 19, so daughters 16 and 20 stay out. With
    // koppelingen from 11, partners and children are applied again to each person found, which
    // brings in 18, 19 and 20; 13 and 15 stay out because no parent option is set.
    const std::vector<Geval> gevallen = {
        {"persoon alone", 10, vk::Persoon, {10}},
        {"voorgeslacht: biological parents only", 10, vk::Voorgeslacht, {10, 11, 12, 15}},
        {"stamreeks: fathers only", 10, vk::Stamreeks, {10, 11, 15}},
        {"stamreeks with ouders adds the adoptive father, not his father",
         10,
         vk::Stamreeks | vk::Ouders,
         {10, 11, 12, 13, 15}},
        {"matrilineaire reeks", 10, vk::MatrilineaireReeks, {10, 12}},
        {"nageslacht", 11, vk::Nageslacht, {10, 11, 16, 19, 20}},
        {"genealogie: sons only", 11, vk::Genealogie, {10, 11, 19}},
        {"genealogie of a woman stores nothing", 12, vk::Genealogie, {}},
        {"vrouwelijke lijn of a man stores nothing", 11, vk::NageslachtVrouwelijk, {}},
        {"vrouwelijke lijn of a woman", 17, vk::NageslachtVrouwelijk, {16, 17}},
        {"voor- en nageslacht", 10, vk::VoorEnNageslacht, {10, 11, 12, 15, 19, 20}},
        {"broers en zusters include half siblings", 10, vk::Persoon | vk::BroersZusters, {10, 16}},
        {"ouders", 16, vk::Persoon | vk::Ouders, {11, 16, 17}},
        {"partners plus ouders",
         18,
         vk::Persoon | vk::Partners | vk::PartnersPlusOuders,
         {10, 11, 12, 13, 18}},
        {"kinderen plus partners and their parents",
         11,
         vk::Persoon | vk::Kinderen | vk::KinderenPlusPartners | vk::KinderenOudersVanPartners,
         {10, 11, 16, 18}},
        {"whole connected family through koppelingen",
         11,
         vk::Persoon | vk::Partners | vk::Kinderen | vk::KoppelingenGekoppelden,
         {10, 11, 12, 16, 17, 18, 19, 20}},
        {"no main choice", 10, vk::Ouders, {}},
    };
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.naam);
        // The rows share one group, so it is emptied first and each expected set stands on its
        // own.
        ASSERT_TRUE(boom->GroepKoppelingenVerwijderen(groep));
        // Reference person 0 means no restriction: the selections in the list are run whichever
        // person they start from.
        VerwantenBewaar run(*boom, {Keuze(g.persoon, g.keuzes)}, 0);
        // Rows that expect an empty set must answer true as well: a selection that yields nobody
        // is not a failure.
        EXPECT_TRUE(run.Voer(groep));
        EXPECT_EQ(Leden(), g.leden);
    }
}

// The table above shows that Genealogie stores nothing for a woman and NageslachtVrouwelijk
// nothing for a man. Sex 2 is neither, and must be turned away by neither. Only 21 is checked,
// since son 22 does not belong to both lines.
TEST_F(VerwantenBewaarTest, ASexUnknownPersonIsAcceptedByBothLines)
{
    Persoon(21, [](PERSOON& r) { r.Geslacht = 2; });
    Persoon(22, [](PERSOON& r) { r.Geslacht = 1; });
    Link(22, 21, RelatieOuder);
    for (std::uint32_t keuze : {vk::Genealogie, vk::NageslachtVrouwelijk}) {
        ASSERT_TRUE(boom->GroepKoppelingenVerwijderen(groep));
        VerwantenBewaar run(*boom, {Keuze(21, keuze)}, 0);
        EXPECT_TRUE(run.Voer(groep));
        EXPECT_TRUE(Leden(30).count(21)) << keuze;
    }
}

TEST_F(VerwantenBewaarTest, VerwantenTakesTheRelativesWorkersList)
{
    // The source of relatives is static and shared by all runs, so the previous one is kept and
    // put back at the end.
    const auto vorige = VerwantenBewaar::ZetVerwantenBron(&VerwantenVan);
    // Degree 1: biological parents and children; a stored degree of 0 counts as 1.
    for (std::uint32_t graad : {1u, 0u}) {
        ASSERT_TRUE(boom->GroepKoppelingenVerwijderen(groep));
        VerwantenBewaar run(*boom, {Keuze(10, vk::Verwanten, graad)}, 0);
        EXPECT_TRUE(run.Voer(groep));
        EXPECT_EQ(Leden(), (Set{10, 11, 12, 19})) << graad;
    }
    ASSERT_TRUE(boom->GroepKoppelingenVerwijderen(groep));
    // Within degree 2 of 10 are 11, 12 and 19, then grandfather 15, half sister 16 and grandchild
    // 20. Persons 17 and 18 come in only as partners, of 11 and 10.
    VerwantenBewaar run(*boom, {Keuze(10, vk::Verwanten | vk::Partners, 2)}, 0);
    EXPECT_TRUE(run.Voer(groep));
    EXPECT_EQ(Leden(), (Set{10, 11, 12, 15, 16, 17, 18, 19, 20})) << "degree 2 with the partners of each";
    VerwantenBewaar::ZetVerwantenBron(vorige);
}

// Both selections reach 11: as father of 10 and as father of 16. The set from Leden cannot show a
// double entry, so the stored links of 11 to this group are counted too.
TEST_F(VerwantenBewaarTest, SelectionsThatMeetStoreAPersonOnce)
{
    VerwantenBewaar run(*boom, {Keuze(10, vk::Voorgeslacht), Keuze(16, vk::Persoon | vk::Ouders)}, 0);
    EXPECT_TRUE(run.Voer(groep));
    EXPECT_EQ(Leden(), (Set{10, 11, 12, 15, 16, 17}));
    std::vector<GROEP_KOPPELING> links;
    ASSERT_TRUE(boom->GroepKoppelingen.ZoekAlle(11, 1, links));
    EXPECT_EQ(std::count_if(links.begin(), links.end(),
                            [&](const GROEP_KOPPELING& l) { return l.Nummer2 == groep; }),
              1);
}

// With 16 as reference person the selection that starts from 10 is skipped, though it is in the
// same list.
TEST_F(VerwantenBewaarTest, AReferencePersonRunsOnlyItsOwnSelections)
{
    VerwantenBewaar run(*boom, {Keuze(10, vk::Persoon), Keuze(16, vk::Persoon)}, 16);
    EXPECT_TRUE(run.Voer(groep));
    EXPECT_EQ(Leden(), Set{16});
}

// The full walk would store four persons: 10, 11, 12 and 15. Stopping at the second call of Pomp
// must leave fewer, but still 10. A false answer from Voer therefore does not mean that the group
// is unchanged.
TEST_F(VerwantenBewaarTest, AStopStoresWhatWasFoundAndAnswersFalse)
{
    VerwantenBewaar run(*boom, {Keuze(10, vk::Voorgeslacht)}, 0);
    int bezocht = 0;
    run.Pomp = [&] {
        if (++bezocht == 2) run.Stop();
    };
    EXPECT_FALSE(run.Voer(groep));
    const Set leden = Leden();
    EXPECT_TRUE(leden.count(10));
    EXPECT_LT(leden.size(), 4u) << "the walk went on after the stop";
    EXPECT_FALSE(leden.empty());
}

// A failed run must report exactly one message, add no member and leave the tree in direct mode
// again.
TEST_F(VerwantenBewaarTest, AMissingGroupStoresNothing)
{
    QStringList fouten;
    const auto vorige = StoreSupport::ZetErrorSink([&](const QString& f) { fouten << f; });
    VerwantenBewaar run(*boom, {Keuze(10, vk::Persoon)}, 0);
    EXPECT_FALSE(run.Voer(groep + 5));
    // Put back before the checks, because the sink writes to the local fouten.
    StoreSupport::ZetErrorSink(vorige);
    EXPECT_EQ(fouten, QStringList{QStringLiteral("Groepselectie niet bewaard")});
    EXPECT_FALSE(boom->IsGroepslid(10, groep + 5));
    EXPECT_TRUE(boom->IsDirect());
}

// Pomp is called while the run is busy, which makes it the place to see that direct mode is off
// then. As geheugen starts false, the test also fails when Pomp is not called at all.
TEST_F(VerwantenBewaarTest, TheRunIsInMemoryAndStoredAfterwards)
{
    ASSERT_TRUE(boom->IsDirect());
    bool geheugen = false;
    VerwantenBewaar run(*boom, {Keuze(10, vk::Persoon)}, 0);
    run.Pomp = [&] { geheugen = !boom->IsDirect(); };
    EXPECT_TRUE(run.Voer(groep));
    EXPECT_TRUE(geheugen);
    EXPECT_TRUE(boom->IsDirect());
    EXPECT_EQ(Leden(), Set{10});
}

TEST_F(VerwantenBewaarTest, TheInstalledStoringServesKeepSelection)
{
    // The storing hook is emptied first, so that members found below can only come from the one
    // InstalleerVerwantenBewaar sets.
    const auto vorige = ZetVerwantenSelectieOpslag({});
    InstalleerVerwantenBewaar();
    const Selectie selectie(*boom, std::vector<Conditie<char16_t>>{Keuze(10, vk::Persoon | vk::Partners)});
    // The selection is kept through a copy, so the copy must carry the conditions along.
    Selectie kopie = selectie;
    kopie.KeepSelection(0);
    ZetVerwantenSelectieOpslag(vorige);
    EXPECT_EQ(Leden(), (Set{10, 18}));
    EXPECT_FALSE(boom->LeesGroep(groep).IsVerouderd());
}

// Each person n has n - 1 as father, from 100 up to 100,099. A walk that called itself for each
// generation would go 100,000 calls deep here.
TEST_F(VerwantenBewaarTest, AHundredThousandGenerationChain)
{
    constexpr std::uint32_t eerste = 100;
    constexpr std::uint32_t aantal = 100'000;
    // Direct mode is off while the chain is built and switched on again before the run.
    ASSERT_TRUE(boom->ZetStatus(false, false));
    std::vector<RELATIE_IDX> links;
    for (std::uint32_t n = eerste; n < eerste + aantal; ++n) {
        PERSOON_REC r(n);
        r.Persoon.Geslacht = 1;
        ASSERT_EQ(boom->PersoonToevoegen(r, true), n);
    }
    for (std::uint32_t n = eerste + 1; n < eerste + aantal; ++n)
        Link(n, n - 1, RelatieOuder);
    ASSERT_TRUE(boom->ZetStatus(true, true));
    VerwantenBewaar run(*boom, {Keuze(eerste, vk::Nageslacht)}, 0);
    EXPECT_TRUE(run.Voer(groep));
    // Counted from the run's own list, as the helper Leden stops at 40; the last person is then
    // looked up in the tree.
    EXPECT_EQ(run.Leden().size(), aantal);
    EXPECT_TRUE(boom->IsGroepslid(eerste + aantal - 1, groep));
}

} // namespace
