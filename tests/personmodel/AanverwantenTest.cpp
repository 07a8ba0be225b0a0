// The completion of the relatives list: parents, brothers and sisters,
// descendants and partners reached through links of other kinds, with their
// markers and wording; blood relatives keep the worker's entry.

#include "VerwantenBoom.h"

#include "personmodel/Aanverwanten.h"

#include <gtest/gtest.h>

#include <set>

namespace {

class Aanverwanten : public VerwantenBoom
{
protected:
    void SetUp() override
    {
        VerwantenBoom::SetUp();
        // 1 the person; 2 and 3 his parents, 15 and 17 his mother's parents, 16 her sister.
        for (const auto& [n, g] : std::initializer_list<std::pair<std::uint32_t, std::uint8_t>>{
                 {1, GeslachtMan}, {2, GeslachtMan}, {3, GeslachtVrouw}, {4, GeslachtMan}, {5, GeslachtVrouw},
                 {6, GeslachtVrouw}, {7, GeslachtVrouw}, {8, GeslachtMan}, {9, GeslachtMan}, {10, GeslachtMan},
                 {12, GeslachtMan}, {13, GeslachtVrouw}, {15, GeslachtMan}, {16, GeslachtVrouw},
                 {17, GeslachtVrouw}})
            Mens(n, g, QStringLiteral("P%1").arg(n));
        Laad();
        Ouder(1, 2);
        Ouder(1, 3);
        Ouder(1, 4, SubsoortStief);   // a step-father
        Ouder(5, 4);                  // his daughter
        Ouder(6, 3, SubsoortAdoptie); // the mother's adopted daughter
        Ouder(7, 4, SubsoortPleeg);   // the step-father's foster daughter
        Ouder(8, 1);                  // a son
        Ouder(9, 8, SubsoortAdoptie); // his adopted son
        Ouder(10, 9);                 // whose son
        Ouder(12, 8, SubsoortPleeg);  // and his foster son
        Ouder(3, 15);
        Ouder(3, 17);
        Ouder(16, 15);
        Ouder(16, 17);
        Ouder(1, 15, SubsoortStief); // the grandfather is a step-father too
        Paar(1, 13, 1, RelatievormHuwelijk, D(1920));
    }

    objVerwantenLijst Compleet(int generaties)
    {
        objVerwantenLijst lijst = Verzameld(1, generaties);
        AanverwantenToevoegen(*boom, boom->GeefPersoon(1), lijst, generaties);
        return lijst;
    }
};

TEST_F(Aanverwanten, MarkersAndWordingsOfTheAddedRelatives)
{
    // What each person is in the completed list at 3 and at 1 generation:
    // the wording of an added person, "(geplaatst)" for one the worker placed,
    // "" for one not in the list.
    struct Geval
    {
        std::uint32_t persoon;
        const char* bij3;
        const char* bij1;
    };
    const Geval gevallen[] = {
        {4, "[stief] vader", "[stief] vader"},
        {5, "[stief] zus", "[stief] zus"},
        {6, "[adoptie] zus", "[adoptie] zus"},
        {7, "[...] zus", "[...] zus"},
        {9, "[adoptie] kleinzoon", ""},
        // The line through the adoption goes on with a biological link: mixed.
        {10, "[...] achterkleinzoon", ""},
        // His foster brother starts from the marker handed in, not from the
        // adoption of the son before him.
        {12, "[pleeg] kleinzoon", ""},
        {13, "echtgenote", "echtgenote"},
        // A step-father who is a blood relative keeps the worker's entry, and
        // his daughter is no step-sister through him.
        {15, "(geplaatst)", "[stief] vader"},
        {16, "(geplaatst)", "[stief] zus"},
        {8, "(geplaatst)", "(geplaatst)"},
    };
    for (const int generaties : {3, 1}) {
        const objVerwantenLijst lijst = Compleet(generaties);
        for (const Geval& g : gevallen) {
            SCOPED_TRACE(testing::Message() << "generaties " << generaties << ", persoon " << g.persoon);
            const PERSOON_REC& r = lijst.Zoek(g.persoon);
            const QString verwacht = QString::fromUtf8(generaties == 3 ? g.bij3 : g.bij1);
            if (verwacht.isEmpty()) {
                EXPECT_EQ(r.Persoon.Nummer, 0u);
            } else if (verwacht == QLatin1String("(geplaatst)")) {
                EXPECT_NE(r.CodeA().A, 0u);
                EXPECT_TRUE(r.Verwantschap.isEmpty());
            } else {
                EXPECT_EQ(r.Persoon.Nummer, g.persoon);
                EXPECT_EQ(r.CodeA().A, 0u);
                EXPECT_EQ(r.Verwantschap, verwacht);
                EXPECT_EQ(r.VerwantschapTekst(false, false, 1), verwacht);
            }
        }
    }
}

TEST_F(Aanverwanten, EachAddedPersonCarriesTheEntryItWasReachedThrough)
{
    const objVerwantenLijst lijst = Compleet(3);
    EXPECT_EQ(lijst.Zoek(13).RelatieType(), RelatiePartner);
    EXPECT_EQ(lijst.Zoek(4).RelatieType(), RelatieOuder);
    // A brother or sister is reached through the parent's child entry.
    EXPECT_EQ(lijst.Zoek(5).Relatie.Persoon, 4u);
    EXPECT_EQ(lijst.Zoek(5).RelatieType(), RelatieKind);
    // Each person is in the list once.
    std::set<std::uint32_t> gezien(lijst.Volgorde().begin(), lijst.Volgorde().end());
    EXPECT_EQ(gezien.size(), lijst.Volgorde().size());
}

TEST(GeneratiesHoofdscherm, StoredValuesOutsideOneToSixtyTwoAreReadAsTheirBound)
{
    const std::pair<int, int> gevallen[] = {{-5, 3}, {0, 3}, {1, 1}, {3, 3}, {62, 62}, {63, 62}, {1000, 62}};
    for (const auto& [opgeslagen, gelezen] : gevallen) EXPECT_EQ(GeneratiesHoofdscherm(opgeslagen), gelezen) << opgeslagen;
}

class AanverwantenKring : public VerwantenBoom
{
};

TEST_F(AanverwantenKring, ALoopOfAdoptionsEndsWithEachPersonOnce)
{
    // 2 adopted 3 and 3 adopted 2: a circle below the person's adopted child.
    for (std::uint32_t n = 1; n <= 3; ++n)
        Mens(n, GeslachtMan, QStringLiteral("K%1").arg(n));
    Laad();
    Ouder(2, 1, SubsoortAdoptie);
    Ouder(3, 2, SubsoortAdoptie);
    Ouder(2, 3, SubsoortAdoptie);
    objVerwantenLijst lijst = Verzameld(1, 62);
    AanverwantenToevoegen(*boom, boom->GeefPersoon(1), lijst, 62);
    EXPECT_EQ(lijst.Count(), 3);
    EXPECT_EQ(lijst.Zoek(2).Verwantschap, QStringLiteral("[adoptie] zoon"));
    EXPECT_EQ(lijst.Zoek(3).Verwantschap, QStringLiteral("[adoptie] kleinzoon"));
}

} // namespace
