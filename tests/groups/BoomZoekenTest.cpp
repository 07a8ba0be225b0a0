#include "groups/BoomZoeken.h"

#include "base/nsStirwen.h"
#include "groups/ConditieTekst.h"
#include "tree/KleineBoom.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr std::int16_t Bevat = -1991;

ConditieRegel Achternaam(const char* waarde)
{
    return ConditieRegel(81, 3, Bevat, QString::fromUtf8(waarde), false, false);
}

// Persons in number order: 1 Jansen Piet, 2 Bakker, 3 Jansen Anna, 4 Jansen Piet
// (the same name as 1), 5 Jansen Bert, 6 de Vries.
class BoomZoeken : public KleineBoom
{
protected:
    void SetUp() override
    {
        KleineBoom::SetUp();
        const auto mens = [&](std::uint32_t nummer, const char* voornaam, const char* achternaam) {
            Persoon(nummer, 1, [&](PERSOON& p) {
                p.Voornamen = Tekst(stwf::Voornaam, QString::fromUtf8(voornaam));
                p.Achternaam =
                    static_cast<std::int32_t>(Tekst(stwf::Achternaam, QString::fromUtf8(achternaam)));
            });
        };
        mens(1, "Piet", "Jansen");
        mens(2, "Kees", "Bakker");
        mens(3, "Anna", "Jansen");
        mens(4, "Piet", "Jansen");
        mens(5, "Bert", "Jansen");
        mens(6, "Joop", "Vries");
        Laad();
    }

    nsStirwen::PrivacyScope m_privacy{false};
};

} // namespace

TEST_F(BoomZoeken, TheDefaultRuleIsAllDataContainsNothing)
{
    const ConditieRegel regel = StandaardZoekRegel();
    EXPECT_EQ(regel.rubriek, -980);
    EXPECT_EQ(regel.token, -983);
    EXPECT_EQ(regel.conditie, -1991);
    EXPECT_EQ(regel.waarde[0], 0);
    EXPECT_EQ(regel.opties, 0u);
}

TEST_F(BoomZoeken, FoundPersonsComeInNameOrderWithEqualNamesByNumber)
{
    int stappen = 0;
    const auto gevonden = ZoekPersonen(*boom, Achternaam("jans"), [&](int positie, int aantal) {
        ++stappen;
        EXPECT_EQ(positie, stappen);
        EXPECT_EQ(aantal, 6);
        return true;
    });
    ASSERT_TRUE(gevonden);
    EXPECT_EQ(*gevonden, (std::vector<std::uint32_t>{3, 5, 1, 4}));
    EXPECT_EQ(stappen, 6);
}

TEST_F(BoomZoeken, OnlyTheDisplayOrderIsSearched)
{
    boom->Personenlijst().Remove(Rec(3));
    const auto gevonden = ZoekPersonen(*boom, Achternaam("jans"), {});
    ASSERT_TRUE(gevonden);
    EXPECT_EQ(*gevonden, (std::vector<std::uint32_t>{5, 1, 4}));
}

TEST_F(BoomZoeken, StoppingAnswersNothingAndNothingFoundIsEmpty)
{
    int stappen = 0;
    EXPECT_FALSE(ZoekPersonen(*boom, Achternaam("jans"), [&](int, int) { return ++stappen < 2; }));
    EXPECT_EQ(stappen, 2);
    const auto niets = ZoekPersonen(*boom, Achternaam("xyz"), {});
    ASSERT_TRUE(niets);
    EXPECT_TRUE(niets->empty());
}

TEST_F(BoomZoeken, AGroupFromTheResultKeepsOnlyPersonsThatStillExist)
{
    const ConditieRegel regel = Achternaam("jans");
    const std::vector<std::uint32_t> gevonden = *ZoekPersonen(*boom, regel, {});
    ASSERT_TRUE(boom->PersoonVerwijderen(Rec(5)));
    const std::uint32_t groep = BewaarAlsGroep(*boom, regel, gevonden);
    ASSERT_NE(groep, 0u);
    const GROEP opgeslagen = boom->LeesGroep(groep);
    EXPECT_EQ(opgeslagen.Soort(), GroepSoortRegels);
    Conditie<char16_t> verwacht(0, 0);
    verwacht.SetRegel(regel);
    EXPECT_EQ(boom->Tekstbestand(stwf::GroepTekst)->Tekst(opgeslagen.Naam(), false), ConditieTekst(verwacht));
    std::vector<Conditie<char16_t>> condities;
    boom->GetCondities(groep, condities);
    ASSERT_EQ(condities.size(), 1u);
    EXPECT_EQ(condities[0].Soort(), ConditieSoortRegel);
    EXPECT_EQ(condities[0].GetRegel(), regel);
    for (const std::uint32_t nummer : {3u, 1u, 4u})
        EXPECT_TRUE(boom->IsGroepslid(nummer, groep)) << nummer;
    EXPECT_FALSE(boom->IsGroepslid(5, groep));
    EXPECT_FALSE(boom->IsGroepslid(2, groep));
}

TEST_F(BoomZoeken, ARefusedGroupLeavesNothingBehind)
{
    // The members cannot be written: the group made before them goes again.
    boom->GroepKoppelingen.SetTestFaults(MemberFaults::Writes(0), {.journalBudget = 0, .failJournal = true});
    EXPECT_EQ(BewaarAlsGroep(*boom, Achternaam("jans"), {1, 3}), 0u);
    boom->GroepKoppelingen.SetTestFaults({});
    EXPECT_TRUE(boom->AlleGroepen().empty());
    std::vector<Conditie<char16_t>> condities;
    boom->GetCondities(0, condities);
    EXPECT_TRUE(condities.empty());
    // Read-only: refused before anything is written.
    nsStirwen::ReadOnlyMode = true;
    nsStirwen::StoreThreadId = 0;
    EXPECT_EQ(BewaarAlsGroep(*boom, Achternaam("jans"), {1, 3}), 0u);
    nsStirwen::ReadOnlyMode = false;
    nsStirwen::StoreThreadId = CurrentThreadId();
    EXPECT_TRUE(boom->AlleGroepen().empty());
}
