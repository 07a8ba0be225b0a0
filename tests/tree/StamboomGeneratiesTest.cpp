// The generation column and the numbering of the reference person's ancestors
// and descendants.

#include "KleineBoom.h"
#include "tree/StamboomOpslag.h"

namespace {

using StamboomGeneraties = KleineBoom;

TEST_F(StamboomGeneraties, IndicatorShowsBothDepthsPaddedWithDots)
{
    // A chain of 13 fathers above person 1; person 1 has a child 20, which has
    // a child 21. Person 30 has only a partner, person 31 nothing.
    for (std::uint32_t p = 1; p <= 14; ++p) Persoon(p, GeslachtMan);
    for (std::uint32_t p : {20u, 21u, 30u, 31u, 32u}) Persoon(p, GeslachtMan);
    Laad();
    for (std::uint32_t p = 1; p < 14; ++p) Ouder(p, p + 1);
    Ouder(20, 1);
    Ouder(21, 20);
    Link(30, 32, RelatiePartner);
    struct Geval
    {
        std::uint32_t persoon;
        bool onbeperkt;
        const char* indicator;
    } gevallen[] = {
        {31, false, "GR"},        {30, false, "0.......0"}, {12, false, "2......3+"}, {11, false, "3......3+"},
        {10, false, "3+.....3+"}, {1, false, "3+......2"}, {20, false, "3+......1"}, {1, true, "13......2"},
        {14, true, "0......15"},  {21, true, "15......0"},
    };
    for (const Geval& g : gevallen)
        EXPECT_EQ(boom->GeneratieIndicator(g.persoon, g.onbeperkt), QString::fromLatin1(g.indicator))
            << g.persoon << (g.onbeperkt ? " unlimited" : "");
    const std::vector<QString> alle = boom->GeneratieIndicatoren({31, 12, 1, 21}, true);
    EXPECT_EQ(alle, (std::vector<QString>{"GR", "2......13", "13......2", "15......0"}));
}

TEST_F(StamboomGeneraties, UnlimitedIndicatorCountsAThousandGenerationsInFourDigits)
{
    TearDown();
    Open(false); // memory mode: 2,000 index changes
    const std::uint32_t n = 1001;
    for (std::uint32_t p = 1; p <= n; ++p) Persoon(p, GeslachtMan);
    Laad();
    for (std::uint32_t p = 1; p < n; ++p) Ouder(p, p + 1);
    EXPECT_EQ(boom->GeneratieIndicator(1, true), "1000....0");
    EXPECT_EQ(boom->GeneratieIndicator(2, true), "999.....1");
    EXPECT_EQ(boom->GeneratieIndicator(1, false), "3+......0");
}

// The reference person 1 (man); father 2, mother 3; father's parents 4 and 5;
// mother's parents 12 (man) and 7; 12 is also the father of 5, so he is reached
// as mother's father (-6) and as father's mother's father (-10). 11 is 1's
// stepfather, 10 an adopted child. 8 is 1's child, 9 a grandchild; 13 is a
// child of 8 and of 9, a descendant along two lines.
class StamboomNummering : public KleineBoom
{
protected:
    void SetUp() override
    {
        KleineBoom::SetUp();
        for (auto [p, g] : {std::pair{1u, GeslachtMan}, {2u, GeslachtMan}, {3u, GeslachtVrouw}, {4u, GeslachtMan},
                            {5u, GeslachtVrouw}, {7u, GeslachtVrouw}, {8u, GeslachtMan}, {9u, GeslachtVrouw},
                            {10u, GeslachtMan}, {11u, GeslachtMan}, {12u, GeslachtMan}, {13u, GeslachtOnbekend},
                            {14u, GeslachtOnbekend}})
            Persoon(p, g);
        Laad();
        Ouder(1, 2);
        Ouder(1, 3);
        Ouder(1, 11, SubsoortStief);
        Ouder(2, 4);
        Ouder(2, 5);
        Ouder(3, 12);
        Ouder(3, 7);
        Ouder(5, 12);
        Ouder(12, 14); // unknown sex counts as father
        Ouder(8, 1);
        Ouder(10, 1, SubsoortAdoptie);
        Ouder(9, 8);
        Ouder(13, 8);
        Ouder(13, 9);
    }
};

TEST_F(StamboomNummering, ReferencePersonAncestorsAndDescendantsAreNumbered)
{
    boom->NummerVanafReferentie(1);
    const std::pair<std::uint32_t, std::int64_t> verwacht[] = {
        {1, -1}, {2, -2}, {3, -3}, {4, -4}, {5, -5}, {12, -6}, {7, -7}, {14, -12},
        {8, 1},  {9, 2},  {13, 2}, {11, 0}, {10, 0},
    };
    for (auto [p, n] : verwacht) EXPECT_EQ(Nummer(p), n) << "person " << p;
    EXPECT_EQ(Rec(1).Soort(), PersoonSoortReferentie);
    EXPECT_EQ(Rec(12).Soort(), PersoonSoortVoorouder);
    EXPECT_EQ(Rec(13).Soort(), PersoonSoortNazaat);

    // Another reference person clears the earlier numbers first.
    boom->NummerVanafReferentie(8);
    EXPECT_EQ(Nummer(8), -1);
    EXPECT_EQ(Nummer(1), -2);
    EXPECT_EQ(Nummer(13), 1);
    EXPECT_EQ(Nummer(10), 0);
    EXPECT_EQ(Nummer(3), -5);
}

TEST_F(StamboomNummering, NumberingStopsAtPersonsNumberedAtLeastAsClose)
{
    boom->NummerVanafReferentie(1);
    EXPECT_FALSE(boom->Nummering(Rec(2), -2)) << "already -2";
    EXPECT_FALSE(boom->Nummering(Rec(12), -10)) << "already -6";
    EXPECT_FALSE(boom->NummeringRelaties(Rec(9), 5)) << "already numbered";
    EXPECT_TRUE(boom->NummeringRelaties(Rec(1), -1)) << "the reference person itself is not looked at";
    EXPECT_EQ(Nummer(1), -1);
}

// A second numbering clears what the first gave, also to persons that left
// the line meanwhile.
TEST_F(StamboomNummering, ARenumberingClearsThePersonsThatLeftTheLine)
{
    boom->NummerVanafReferentie(1);
    ASSERT_EQ(Nummer(8), 1);
    ASSERT_EQ(Nummer(13), 2);
    RELATIE_IDX kind(8);
    kind.AnderePersoon = 1;
    kind.Type = RelatieOuder;
    kind.Subsoort = SubsoortBiologisch;
    ASSERT_TRUE(boom->RelatieVerwijderen(kind, false));
    boom->NummerVanafReferentie(1);
    for (const std::uint32_t p : {8u, 9u, 13u}) EXPECT_EQ(Nummer(p), 0) << "person " << p;
    EXPECT_EQ(Rec(13).Soort(), PersoonSoortGeen);
    EXPECT_EQ(Nummer(12), -6);
    // Another reference: everyone the earlier ones reached is cleared.
    boom->NummerVanafReferentie(9);
    EXPECT_EQ(Nummer(9), -1);
    EXPECT_EQ(Nummer(13), 1);
    for (const std::uint32_t p : {1u, 2u, 3u, 12u, 14u}) EXPECT_EQ(Nummer(p), 0) << "person " << p;
}

// Kinship comes from the numbering only: a copy taken before it and written
// back leaves the list's value, and a person added from a numbered copy has none.
TEST_F(StamboomNummering, WritingAPersonKeepsTheNumberingsValue)
{
    const PERSOON_REC oud = Rec(8);
    boom->NummerVanafReferentie(1);
    PERSOON_REC nieuw = oud;
    nieuw.Persoon.Geslacht = GeslachtVrouw;
    ASSERT_TRUE(boom->PersoonSchrijven(oud, nieuw, false));
    EXPECT_EQ(Rec(8).Persoon.Geslacht, GeslachtVrouw);
    EXPECT_EQ(Nummer(8), 1);
    EXPECT_EQ(Rec(8).Soort(), PersoonSoortNazaat);

    PERSOON_REC kopie = Rec(2);
    ASSERT_EQ(kopie.Nummering(), -2);
    kopie.Persoon.Nummer = 0;
    const std::uint32_t nieuwNummer = boom->PersoonToevoegen(kopie, true);
    ASSERT_NE(nieuwNummer, 0u);
    EXPECT_EQ(Nummer(nieuwNummer), 0);
    EXPECT_EQ(Rec(nieuwNummer).Soort(), PersoonSoortGeen);
}

TEST_F(StamboomNummering, AncestorNumbersAreClampedWithin32Bits)
{
    TearDown();
    Open(false);
    const std::uint32_t n = 34; // 33 fathers above person 1, and a mother of the top one
    for (std::uint32_t p = 1; p <= n; ++p) Persoon(p, GeslachtMan);
    Persoon(100, GeslachtVrouw);
    Laad();
    for (std::uint32_t p = 1; p < n; ++p) Ouder(p, p + 1);
    Ouder(n, 100);
    boom->NummerVanafReferentie(1);
    EXPECT_EQ(Nummer(2), -2);
    EXPECT_EQ(Nummer(30), -536870912); // -2^29
    EXPECT_EQ(Nummer(31), -1073741824);
    EXPECT_EQ(Nummer(32), -1073741823);
    EXPECT_EQ(Nummer(n), -1073741823);
    EXPECT_EQ(Nummer(100), -1073741824);
}

TEST_F(StamboomNummering, TenThousandGenerationsAreNumberedWithoutRecursion)
{
    TearDown();
    Open(false);
    const std::uint32_t n = 10'001;
    for (std::uint32_t p = 1; p <= n; ++p) Persoon(p, GeslachtMan);
    Laad();
    for (std::uint32_t p = 1; p < n; ++p) Ouder(p, p + 1);
    boom->NummerVanafReferentie(n);
    EXPECT_EQ(Nummer(n), -1);
    EXPECT_EQ(Nummer(n - 1), 1);
    EXPECT_EQ(Nummer(1), 10'000);
    boom->NummerVanafReferentie(1);
    EXPECT_EQ(Nummer(n), -1073741823);
    EXPECT_EQ(boom->GeneratieIndicator(1, true), "9998+....0");
}

} // namespace
