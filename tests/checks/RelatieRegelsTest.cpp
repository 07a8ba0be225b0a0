// The rules against relatives (groups 5 to 10): partners and their relation
// records, children, parents, facts, no relation, biological parents.

#include "ControleBoom.h"

namespace {

class RelatieRegels : public ControleBoom
{
protected:
    // Turns on the date order rule for all groups of relatives but leaves Person alone, so the
    // expected lists hold findings against relatives, relations and facts.
    void DatumOpties()
    {
        O().DateOrder = true;
        O().Partner = true;
        O().Child = true;
        O().Parent = true;
        O().Fact = true;
    }
    // Person 1 born 1-1-1900, died 1-1-1960; partners 2 and 3 without dates.
    void Echtpaar(int partners)
    {
        Persoon(1, GeslachtMan, [](PERSOON& p) {
            p.GeboorteDatum = D(1, 1, 1900);
            p.OverlijdensDatum = D(1, 1, 1960);
        });
        // Only stores the persons, numbered from 2 up. The relations are added by the test itself,
        // after the Laad below.
        for (int i = 0; i < partners; ++i)
            Persoon(2 + i, GeslachtVrouw);
        Laad();
    }
};

// One relation of person 1 for the table below. The date fields stand in the order in which
// Partner takes them, and zero means that date is not filled in.
struct VormGeval
{
    const char* naam;
    std::uint16_t vorm;
    std::uint32_t ondertrouw, begin, kerk, einde;
    QStringList verwacht;
};

} // namespace

// The form decides both the wording and which dates are compared. Person 1 lives from 1900 to
// 1960, so a start in 1890 is before birth and one in 1970 after death. Form 4 reports nothing
// even for 1890, and form 2 ignores a first date later than the start, which form 0 reports. In
// the last row the dates run back from 1945 to 1930, which gives all six pairs.
TEST_F(RelatieRegels, RelatieDatumsPerVorm)
{
    DatumOpties();
    const VormGeval gevallen[] = {
        {"huwelijk in orde", 0, D(1, 1, 1925), D(2, 1, 1925), D(3, 1, 1925), D(1, 1, 1950), {}},
        {"ondertrouw na burgerlijk",
         0,
         D(5, 1, 1925),
         D(2, 1, 1925),
         0,
         0,
         {"Datum ondertrouw na datum burgerlijk huwelijk"}},
        {"samenleven: ondertrouw na begin", 2, D(5, 1, 1925), D(2, 1, 1925), 0, 0, {}},
        {"geen relatie voor geboorte", 4, 0, D(1, 1, 1890), 0, 0, {}},
        {"huwelijk voor geboorte",
         0,
         D(1, 1, 1880),
         D(1, 1, 1890),
         D(2, 1, 1890),
         D(3, 1, 1890),
         {"Datum ondertrouw voor datum geboorte", "Datum burgerlijk huwelijk voor datum geboorte",
          "Datum kerkelijk huwelijk voor datum geboorte", "Datum scheiding voor datum geboorte"}},
        {"partnerschap na overlijden",
         1,
         D(1, 1, 1970),
         D(2, 1, 1970),
         0,
         D(3, 1, 1970),
         {"Datum aangifte registratie partnerschap na datum overlijden",
          "Datum registratie partnerschap na datum overlijden",
          "Datum ontbinding geregistreerd partnerschap na datum overlijden"}},
        {"samenleven omgekeerd",
         2,
         0,
         D(1, 1, 1940),
         D(1, 1, 1941),
         D(1, 1, 1930),
         {"Datum begin samenleven na datum einde samenleven",
          "Datum samenlevingscontract na datum einde samenleven"}},
        {"overig voor geboorte", 3, 0, D(1, 1, 1890), 0, 0, {"Datum begin relatie voor datum geboorte"}},
        {"onbekende vorm omgekeerd",
         5,
         0,
         D(1, 1, 1940),
         0,
         D(1, 1, 1930),
         {"Datum begin onbekende relatie na datum einde onbekende relatie"}},
        {"huwelijk: alles na kerk en scheiding",
         0,
         D(1, 1, 1945),
         D(1, 1, 1944),
         D(1, 1, 1935),
         D(1, 1, 1930),
         {"Datum ondertrouw na datum burgerlijk huwelijk", "Datum ondertrouw na datum kerkelijk huwelijk",
          "Datum ondertrouw na datum scheiding", "Datum huwelijk na datum kerkelijk huwelijk",
          "Datum huwelijk na datum scheiding", "Datum kerkelijk huwelijk na datum scheiding"}},
    };
    for (const VormGeval& g : gevallen) {
        // The texts differ in small ways between comparisons (the start of form 0 is "burgerlijk
        // huwelijk" in one line and "huwelijk" in another), so the row name helps to place a
        // mismatch.
        SCOPED_TRACE(g.naam);
        Open();
        Echtpaar(1);
        Partner(1, 2, 500, g.vorm, g.ondertrouw, g.begin, g.kerk, g.einde);
        EXPECT_EQ(Bevindingen(1), g.verwacht);
    }
}

// With one partner the relation finding carries no number; with two it ends in "(partner 2)". That
// number is the position by relation date: 1920 makes person 2 the first and 1970 makes person 3
// the second.
TEST_F(RelatieRegels, EenPartnerZonderEnTweePartnersMetNummer)
{
    DatumOpties();
    Echtpaar(1);
    Partner(1, 2, 500, 0, 0, D(1, 1, 1890));
    EXPECT_EQ(Bevindingen(1), QStringList{"Datum burgerlijk huwelijk voor datum geboorte"});

    Open();
    Echtpaar(2);
    Partner(1, 2, 500, 0, 0, D(1, 1, 1920));
    Partner(1, 3, 501, 0, 0, D(1, 1, 1970));
    {
        // The second partner (by relation date) gets the number in the long suffix.
        PERSOON_REC drie = Rec(3);
        // One year after person 1 died, which adds a finding on the partner's own birth to the one
        // on the relation date. The change is made in a local copy and reaches the tree only
        // through the write below.
        drie.Persoon.GeboorteDatum = D(1, 1, 1961);
        ASSERT_TRUE(boom->PersoonSchrijven(Rec(3), drie, false));
    }
    EXPECT_EQ(Bevindingen(1), (QStringList{"Datum overlijden voor datum geboorte van partner 2",
                                           "Datum burgerlijk huwelijk na datum overlijden (partner 2)"}));
}

// The number in a finding is the place in the list of partners, not the person number. "Partner 3"
// is therefore person 9, third by its relation date of 1940, while person 3 is second and gives
// nothing because an unknown sex is not compared.
TEST_F(RelatieRegels, PartnerVanHetzelfdeGeslachtEnOntbrekendePartner)
{
    O().Gender = true;
    Persoon(1, GeslachtMan);
    Persoon(2, GeslachtMan);
    Persoon(3, GeslachtOnbekend);
    Laad();
    Partner(1, 2, 500, 0, 0, D(1, 1, 1920));
    Partner(1, 3, 501, 0, 0, D(1, 1, 1930));
    Partner(1, 9, 502, 0, 0, D(1, 1, 1940)); // person 9 does not exist
    EXPECT_EQ(Bevindingen(1),
              (QStringList{"Van hetzelfde geslacht als partner 1",
                           "Controle personen: partner 3 niet gevonden: voer bestandscontrole en "
                           "-reparatie uit"}));
}

// One wrong pair of birth dates shows on both sides: the parent born in 1900 names child 1, and
// the child born in 1899 names parent 1. Unlike a single partner, a single child does get a
// number.
TEST_F(RelatieRegels, Kinderen)
{
    DatumOpties();
    Persoon(1, GeslachtMan, [](PERSOON& p) { p.GeboorteDatum = D(1, 1, 1900); });
    Persoon(2, GeslachtMan, [](PERSOON& p) { p.GeboorteDatum = D(1, 6, 1899); });
    Laad();
    Kind(1, 2);
    EXPECT_EQ(Bevindingen(1), QStringList{"Datum geboorte na datum geboorte van kind 1"});
    EXPECT_EQ(Bevindingen(2), QStringList{"Datum geboorte voor datum geboorte van ouder 1"});

    // A missing child, then a present one with an order error: two lines, each
    // ended once.
    Open();
    Persoon(1, GeslachtMan, [](PERSOON& p) {
        p.GeboorteDatum = D(1, 1, 1900);
        p.OverlijdensDatum = D(1, 1, 1930);
    });
    Persoon(3, GeslachtMan, [](PERSOON& p) { p.GeboorteDatum = D(1, 1, 1940); });
    Laad();
    Kind(1, 2); // person 2 does not exist
    Kind(1, 3);
    // Two findings but three line ends, because the text holds one more line besides the findings.
    // Ending the line for the missing child twice would make it four.
    EXPECT_EQ(Uitkomst(1).count(QStringLiteral("\r\n")), 3);
    // The missing child keeps its place in the numbering, so person 3 is reported as child 2. Born
    // in 1940, it comes ten years after the death of person 1.
    EXPECT_EQ(Bevindingen(1),
              (QStringList{"Controle personen: kind 1 niet gevonden: voer bestandscontrole en "
                           "-reparatie uit",
                           "Datum overlijden voor datum geboorte van kind 2"}));
}

// Each existing parent has just one date and so causes one finding: the father died in 1890,
// before the birth in 1900, and the mother was born in 1950, after it.
TEST_F(RelatieRegels, Ouders)
{
    DatumOpties();
    Persoon(1, GeslachtMan, [](PERSOON& p) { p.GeboorteDatum = D(1, 1, 1900); });
    Persoon(2, GeslachtMan, [](PERSOON& p) { p.OverlijdensDatum = D(1, 1, 1890); });
    Persoon(3, GeslachtVrouw, [](PERSOON& p) { p.GeboorteDatum = D(1, 1, 1950); });
    Laad();
    // Kind takes the parent first and the child second, the reverse of the Link calls for parents
    // further down.
    Kind(2, 1);
    Kind(3, 1);
    Kind(4, 1); // a parent that does not exist
    // Parents by sex: the missing one (unknown sex) first, then the father, then the mother.
    EXPECT_EQ(
        Bevindingen(1),
        (QStringList{"Controle personen: ouder 1 niet gevonden: voer bestandscontrole en -reparatie uit",
                     "Datum geboorte na datum overlijden van ouder 2",
                     "Datum geboorte voor datum geboorte van ouder 3"}));
}

// Facts are numbered per person, starting again at 1. Person 1 has no dates, so only the order
// inside the fact can be wrong.
TEST_F(RelatieRegels, Feiten)
{
    DatumOpties();
    Persoon(1, GeslachtMan);
    Persoon(2, GeslachtMan, [](PERSOON& p) {
        p.GeboorteDatum = D(1, 1, 1900);
        p.OverlijdensDatum = D(1, 1, 1950);
    });
    Laad();
    Feit(1, D(1, 1, 1930), D(1, 1, 1920));
    EXPECT_EQ(Bevindingen(1), QStringList{"Datum begin feit 1 na datum eind feit"});
    // Person 2 lived from 1900 to 1950. This fact runs from 1890 to 1960, so it starts too early
    // and ends too late but is in order itself.
    Feit(2, D(1, 1, 1890), D(1, 1, 1960));
    // Running from 1955 back to 1899, this one fails three times: it ends before birth, begins
    // after death and begins after its own end.
    Feit(2, D(1, 1, 1955), D(1, 1, 1899));
    EXPECT_EQ(Bevindingen(2),
              (QStringList{"Datum geboorte na datum begin feit 1", "Datum overlijden voor datum einde feit 1",
                           "Datum geboorte na datum einde feit 2", "Datum overlijden voor datum begin feit 2",
                           "Datum begin feit 2 na datum eind feit"}));
}

// A link counts for the persons at both ends: 2 and 3 share a single one and neither is reported.
TEST_F(RelatieRegels, GeenRelatie)
{
    O().NoRelation = true;
    for (std::uint32_t n : {1u, 2u, 3u})
        Persoon(n, GeslachtMan);
    Laad();
    Link(2, 3, RelatieGetuigeGeboorte); // a witness link counts as a relation
    EXPECT_EQ(Bevindingen(1), QStringList{"Geen relatie met een ander persoon"});
    EXPECT_EQ(Bevindingen(2), QStringList());
    EXPECT_EQ(Bevindingen(3), QStringList());
}

// Only parent links with sub-kind 0 count as biological. Three of them are too many, but with the
// third as sub-kind 1 two remain and nothing is reported. Two links to the same person are a
// different finding from having too many.
TEST_F(RelatieRegels, BiologischeOuders)
{
    O().Database = true;
    struct OuderGeval
    {
        const char* naam;
        std::vector<std::pair<std::uint32_t, std::int32_t>> ouders; // parent, sub-kind
        QStringList verwacht;
    };
    const OuderGeval gevallen[] = {
        {"A en B", {{2, 0}, {3, 0}}, {}},
        {"A en A", {{2, 0}, {2, 0}}, {"Beide biologische ouders zijn dezelfde persoon"}},
        {"A, B en C", {{2, 0}, {3, 0}, {4, 0}}, {"Meer dan 2 biologische ouders"}},
        {"adoptie telt niet", {{2, 0}, {3, 0}, {4, 1}}, {}},
    };
    for (const OuderGeval& g : gevallen) {
        SCOPED_TRACE(g.naam);
        Open();
        for (std::uint32_t n : {1u, 2u, 3u, 4u})
            Persoon(n, GeslachtMan);
        Laad();
        // Raised for each link, so that the two links to person 2 in the "A en A" row remain two
        // separate ones.
        std::uint32_t code = 700;
        for (const auto& [ouder, subsoort] : g.ouders)
            Link(1, ouder, RelatieOuder, subsoort, code++);
        EXPECT_EQ(Bevindingen(1), g.verwacht);
    }
}
