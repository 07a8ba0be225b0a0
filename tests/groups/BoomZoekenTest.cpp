/*
 * Checks the search for persons by one rule and the saving of its result as a group. A fixture
 * builds a tree, ZoekPersonen walks the display order, tells its callback each position and
 * returns person numbers in name order, and BewaarAlsGroep turns a rule with such numbers into a
 * stored group. The small tree has results written out by hand; the large one is compared with
 * Selectie, asked person by person. Texts and persons must be stored before Laad, and links and
 * removals from the display order come after it.
 */
#include "groups/BoomZoeken.h"

#include "base/nsStirwen.h"
#include "groups/ConditieTekst.h"
#include "groups/PersoonOrde.h"
#include "groups/Selectie.h"
#include "dates/objDate.h"
#include "tree/KleineBoom.h"
#include "tree/StamboomOpslag.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// The conditie values from which the rules here are built; Bevat is also the one in the default
// rule.
constexpr std::int16_t Bevat = -1991;
constexpr std::int16_t Gelijk = -1997;
constexpr std::int16_t Groter = -1995;
constexpr std::int16_t IsLeeg = -1989;
constexpr std::int16_t Geen = -2000;

ConditieRegel Achternaam(const char* waarde)
{
    // The text is found as a part of the name and regardless of case: "jans" finds Jansen.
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
        // Each name is stored as a text first, and the person record keeps only the number of that
        // text.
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

    // A member, so that it is in force before SetUp runs and lasts until the fixture is destroyed.
    nsStirwen::PrivacyScope m_privacy{false};
};

} // namespace

TEST_F(BoomZoeken, TheDefaultRuleIsAllDataContainsNothing)
{
    const ConditieRegel regel = StandaardZoekRegel();
    EXPECT_EQ(regel.rubriek, -980);
    EXPECT_EQ(regel.token, -983);
    EXPECT_EQ(regel.conditie, -1991);
    // The value is an empty text, so the rule is complete except for what the user is to look for.
    EXPECT_EQ(regel.waarde[0], 0);
    EXPECT_EQ(regel.opties, 0u);
}

TEST_F(BoomZoeken, FoundPersonsComeInNameOrderWithEqualNamesByNumber)
{
    int stappen = 0;
    // The callback counts persons looked at, not persons found: it is called for all six, Bakker
    // and Vries included, with positions from 1.
    const auto gevonden = ZoekPersonen(*boom, Achternaam("jans"), [&](int positie, int aantal) {
        ++stappen;
        EXPECT_EQ(positie, stappen);
        EXPECT_EQ(aantal, 6);
        return true;
    });
    ASSERT_TRUE(gevonden);
    // Anna, Bert, Piet, Piet: among equal surnames the first name decides, and the two equal names
    // follow by number, 1 before 4.
    EXPECT_EQ(*gevonden, (std::vector<std::uint32_t>{3, 5, 1, 4}));
    EXPECT_EQ(stappen, 6);
}

TEST_F(BoomZoeken, OnlyTheDisplayOrderIsSearched)
{
    // This takes person 3 out of the list only; unlike PersoonVerwijderen below, it does not
    // delete the person.
    boom->Personenlijst().Remove(Rec(3));
    const auto gevonden = ZoekPersonen(*boom, Achternaam("jans"), {});
    ASSERT_TRUE(gevonden);
    EXPECT_EQ(*gevonden, (std::vector<std::uint32_t>{5, 1, 4}));
}

TEST_F(BoomZoeken, StoppingAnswersNothingAndNothingFoundIsEmpty)
{
    int stappen = 0;
    // Answering false at the second call ends the search there, with no result at all. That
    // differs from the empty vector below, which says that the search was completed and found
    // nobody.
    EXPECT_FALSE(ZoekPersonen(*boom, Achternaam("jans"), [&](int, int) { return ++stappen < 2; }));
    EXPECT_EQ(stappen, 2);
    const auto niets = ZoekPersonen(*boom, Achternaam("xyz"), {});
    ASSERT_TRUE(niets);
    EXPECT_TRUE(niets->empty());
}

TEST_F(BoomZoeken, AGroupFromTheResultKeepsOnlyPersonsThatStillExist)
{
    const ConditieRegel regel = Achternaam("jans");
    // The result is 3, 5, 1, 4. Person 5 is deleted after the search and before the saving, so the
    // list holds a number that no longer exists.
    const std::vector<std::uint32_t> gevonden = *ZoekPersonen(*boom, regel, {});
    ASSERT_TRUE(boom->PersoonVerwijderen(Rec(5)));
    const std::uint32_t groep = BewaarAlsGroep(*boom, regel, gevonden);
    ASSERT_NE(groep, 0u);
    const GROEP opgeslagen = boom->LeesGroep(groep);
    EXPECT_EQ(opgeslagen.Soort(), GroepSoortRegels);
    // The expected name is built from a condition that holds only this rule, since the group is
    // named after the text of its rule.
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
    // Person 5 was found but deleted, person 2 was not found; neither may be a member.
    EXPECT_FALSE(boom->IsGroepslid(5, groep));
    EXPECT_FALSE(boom->IsGroepslid(2, groep));
}

TEST_F(BoomZoeken, ARefusedGroupLeavesNothingBehind)
{
    // The members cannot be written: the group made before them goes again.
    boom->GroepKoppelingen.ZetTestFaults(MemberFaults::Writes(0), {.journalBudget = 0, .failJournal = true});
    EXPECT_EQ(BewaarAlsGroep(*boom, Achternaam("jans"), {1, 3}), 0u);
    // The faults are cleared before going on, so that the refusal further down can come from
    // read-only mode alone.
    boom->GroepKoppelingen.ZetTestFaults({});
    EXPECT_TRUE(boom->AlleGroepen().empty());
    std::vector<Conditie<char16_t>> condities;
    boom->GetCondities(0, condities);
    EXPECT_TRUE(condities.empty());
    // Read-only: refused before anything is written.
    nsStirwen::ReadOnlyMode = true;
    nsStirwen::StoreThreadId = 0;
    EXPECT_EQ(BewaarAlsGroep(*boom, Achternaam("jans"), {1, 3}), 0u);
    // These values belong to nsStirwen and not to the fixture, so they would stay in force for
    // later tests if they were not put back.
    nsStirwen::ReadOnlyMode = false;
    nsStirwen::StoreThreadId = CurrentThreadId();
    EXPECT_TRUE(boom->AlleGroepen().empty());
}

namespace {

ConditieRegel Getal(std::int32_t rubriek, std::int32_t veld, std::int16_t op, std::int32_t getal)
{
    // Builds a rule that compares with a number, where Achternaam builds one with a text.
    return ConditieRegel::MetGetal(rubriek, veld, op, getal, false, false);
}

// 2,600 persons, more than two blocks of the scan, with names, dates, sexes,
// flags and places in rotation, partners in pairs among the first 200; every
// seventh person is not in the display order.
class BoomZoekenVeel : public KleineBoom
{
protected:
    void SetUp() override
    {
        // Called in place of KleineBoom::SetUp, which this fixture does not run.
        Open(false);
        const char* achternamen[] = {"Jansen", "Bakker", "Jans", "Vries", "Smit", "Janssens"};
        const char* voornamen[] = {"Piet", "Anna", "Jan Willem", "Kees", "Marie"};
        std::uint32_t an[6], vn[5];
        for (int i = 0; i < 6; ++i)
            an[i] = Tekst(stwf::Achternaam, QString::fromUtf8(achternamen[i]));
        for (int i = 0; i < 5; ++i)
            vn[i] = Tekst(stwf::Voornaam, QString::fromUtf8(voornamen[i]));
        const std::uint32_t leiden = Tekst(stwf::Plaats, QStringLiteral("Leiden"));
        for (std::uint32_t n = 1; n <= kAantal; ++n)
            Persoon(n, std::uint8_t(1 + n % 2), [&](PERSOON& p) {
                // The remainder runs through the six surnames in turn. Jansen, Jans and Janssens
                // contain "jans", so half of the persons match that rule.
                p.Achternaam = static_cast<std::int32_t>(an[(n * 7) % 6]);
                // Every eleventh person has no first name, which gives the IsLeeg rule something
                // to find.
                p.Voornamen = n % 11 == 0 ? 0 : vn[n % 5];
                // Days stay within 1 to 28, so each combination with a month is a real date.
                p.GeboorteDatum = objDate::Pack(1800 + n % 90, 1 + n % 12, 1 + n % 28, 0, false);
                p.GeboortePlaats = n % 4 == 0 ? leiden : 0;
                p.ZetVlag(PersoonVlag::Overleden, n % 3 == 0);
            });
        Laad();
        // Links 1 with 2, 3 with 4 and so on up to 199 with 200; the others have no partner.
        for (std::uint32_t n = 1; n < 200; n += 2)
            Link(n, n + 1, RelatiePartner, 0, n);
        for (std::uint32_t n = 7; n <= kAantal; n += 7)
            boom->Personenlijst().Remove(Rec(n));
    }

    // What the engine decides person by person over the display order, in
    // the name order.
    std::vector<std::uint32_t> Verwacht(const ConditieRegel& regel) const
    {
        // Works out the expected result without ZoekPersonen: one Selectie is asked about each
        // person in the display order, so the blocks of the scan play no part.
        Selectie selectie(*boom);
        selectie.AddCondition(regel);
        const objPersonenLijst& lijst = boom->Personenlijst();
        std::vector<PERSOON_REC> gevonden;
        for (std::uint32_t i = 0; i < lijst.SortedCount(); ++i)
            if (const auto r = lijst.Find(lijst.SortedAt(i)); r && selectie.Matches(*r)) gevonden.push_back(*r);
        // std::sort keeps no order among equals, so PersoonNaamLess itself has to decide between
        // equal names for the result to be fixed.
        std::sort(gevonden.begin(), gevonden.end(),
                  [&](const PERSOON_REC& a, const PERSOON_REC& b) { return PersoonNaamLess(*boom, a, b); });
        std::vector<std::uint32_t> uit;
        for (const PERSOON_REC& r : gevonden)
            uit.push_back(r.Persoon.Nummer);
        return uit;
    }

    static constexpr std::uint32_t kAantal = 2600;
    nsStirwen::PrivacyScope m_privacy{false};
};

} // namespace

// The scan finds what the engine decides for each person shown, across the
// blocks of the scan, in the name order, told every position once.
TEST_F(BoomZoekenVeel, EveryRuleFindsWhatTheEngineDecidesPerShownPerson)
{
    struct Geval
    {
        ConditieRegel regel;
        const char* wat;
    };
    // The rules reach different data: texts, a missing text, a place, a date, a number, a flag and
    // the links between persons.
    const Geval gevallen[] = {
        {Achternaam("jans"), "surname bevat"},
        {ConditieRegel(81, 105, Bevat, QStringLiteral("Willem"), false, true), "first names, whole word"},
        {ConditieRegel(81, 105, IsLeeg, QString(), false, false), "no first names"},
        {ConditieRegel(81, 38, Bevat, QStringLiteral("leid"), false, false), "birth place"},
        {Getal(-982, 35, Groter, static_cast<std::int32_t>(objDate::Pack(1880, 0, 0, 0, false))),
         "birth date"},
        {Getal(81, 46, Gelijk, 2), "sex"},
        {Getal(73, 73, Geen, 1), "deceased flag"},
        {Getal(86, 88, Gelijk, 1), "partner relations"},
    };
    for (const Geval& g : gevallen) {
        const std::vector<std::uint32_t> verwacht = Verwacht(g.regel);
        // With the check below this keeps the comparison meaningful: a rule that finds nobody, or
        // everybody, could agree by accident.
        EXPECT_GT(verwacht.size(), 10u) << g.wat << ": the table needs persons on both sides";
        EXPECT_LT(verwacht.size(), boom->Personenlijst().SortedCount()) << g.wat;
        int laatste = 0;
        bool opVolgorde = true;
        // The callback only records. Each position must be one more than the last, and the last
        // must equal the size of the list, which together prove that no position is skipped or
        // told twice.
        const auto gevonden = ZoekPersonen(*boom, g.regel, [&](int positie, int) {
            opVolgorde = opVolgorde && positie == laatste + 1;
            laatste = positie;
            return true;
        });
        ASSERT_TRUE(gevonden) << g.wat;
        EXPECT_EQ(*gevonden, verwacht) << g.wat;
        EXPECT_TRUE(opVolgorde) << g.wat;
        EXPECT_EQ(laatste, int(boom->Personenlijst().SortedCount())) << g.wat;
    }
}
