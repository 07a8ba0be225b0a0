/*
 * Checks the Dutch wording built from person and relation records: birth, death and burial
 * phrases, kinship words by sex and generation, and names for relation forms and their events. The
 * tests fill records in memory, call the wording functions and compare the returned text exactly.
 * Kinship and relation forms run through tables, one row per case. An empty string is the expected
 * answer where a value or combination has no word.
 */
#include "person/Woorden.h"

#include "dates/objDate.h"

#include <gtest/gtest.h>

namespace {

// Sets only type, sex and subsort; form and end date keep their defaults, which the partner rows
// below read as a marriage that has not ended.
PEREL Relatie(std::int16_t type, std::uint8_t geslacht, std::int32_t subsoort = 0)
{
    PEREL r;
    r.Relatie.Type = type;
    r.Relatie.Subsoort = subsoort;
    r.Persoon.Persoon.Geslacht = geslacht;
    return r;
}

} // namespace

TEST(Woorden, EventWordsOfAPerson)
{
    const std::uint32_t d = objDate(1, 1, 1900).Value();
    PERSOON levenloos;
    levenloos.ZetVlag(PersoonVlag::Levenloos, true);
    levenloos.GeboorteDatum = d;
    levenloos.OverlijdensDatum = d;
    EXPECT_EQ(GeboorteTekst(levenloos), "levenloos geboren");
    EXPECT_EQ(OverlijdenTekst(levenloos), "overleden");
    // With both dates set, the stillbirth is worded at the birth and the death stays plain;
    // without a birth date the death phrase carries it instead.
    levenloos.GeboorteDatum = 0;
    EXPECT_EQ(OverlijdenTekst(levenloos), "levenloos geboren");

    PERSOON p;
    EXPECT_EQ(GeboorteTekst(p), "");
    p.DoopDatum = d;
    EXPECT_EQ(GeboorteTekst(p), "gedoopt");
    p.Begraafwijze = BegraafwijzeWetenschap;
    EXPECT_EQ(OverlijdenTekst(p), "") << "no burial date";
    p.BegraafDatum = d;
    EXPECT_EQ(OverlijdenTekst(p), "ter beschikking aan de wetenschap gesteld");
    // The burial date is still set here, so the empty answer comes from the unknown burial code 9
    // alone.
    p.Begraafwijze = 9;
    EXPECT_EQ(BegravenTekst(p), "");
}

TEST(Woorden, KinshipWords)
{
    struct Geval
    {
        PEREL relatie;
        std::int32_t generaties;
        bool marker;
        const char* woord;
    };
    PEREL exSamen = Relatie(RelatiePartner, GeslachtVrouw);
    exSamen.Relatievorm = 2;
    exSamen.EindDatum = 5;
    PEREL exHuwelijk = Relatie(RelatiePartner, GeslachtVrouw);
    exHuwelijk.EindDatum = 5;
    // The bracketed prefix needs the marker flag: an adopted daughter gets "[adoptie] dochter", an
    // adopted son without the flag plain "zoon". At six generations the stepchild row expects no
    // prefix even with the flag on.
    const Geval gevallen[] = {
        {exSamen, 1, false, "ex-partner"},
        {exHuwelijk, 1, false, "ex-echtgenote"},
        {Relatie(RelatiePartner, GeslachtMan), 1, false, "echtgenoot"},
        {Relatie(RelatiePartner, 7), 1, false, ""},
        {Relatie(RelatieKind, GeslachtVrouw, SubsoortAdoptie), 1, true, "[adoptie] dochter"},
        {Relatie(RelatieKind, GeslachtMan, SubsoortAdoptie), 1, false, "zoon"},
        {Relatie(RelatieKind, GeslachtVrouw), 2, true, "kleindochter"},
        {Relatie(RelatieKind, GeslachtOnbekend, SubsoortStief), 6, true, "...achterachterkleinkind"},
        {Relatie(RelatieOuder, GeslachtMan, SubsoortPleeg), 1, true, "[pleeg] vader"},
        {Relatie(RelatieMoeder, GeslachtVrouw), 2, false, "grootmoeder"},
        {Relatie(RelatieVader, GeslachtOnbekend), 4, false, "betovergrootouder"},
        {Relatie(RelatieOuder, GeslachtMan), 6, false, "oudgrootvader"},
        {Relatie(RelatieGezin, GeslachtMan), 1, false, ""},
    };
    for (const Geval& g : gevallen)
        EXPECT_EQ(VerwantschapWoord(g.relatie, g.generaties, g.marker), QString::fromUtf8(g.woord)) << g.woord;
    // 65 is the highest count with a name. Two generations give no prefix here, although
    // VerwantschapWoord still answers "grootmoeder" for 2.
    EXPECT_EQ(GeneratieNaam(65), "vooredelstamoudbetovergroot");
    EXPECT_EQ(GeneratieNaam(2), "");
    EXPECT_EQ(GeneratieNaam(66), "");
}

TEST(Woorden, RelationFormAndEventNames)
{
    struct Geval
    {
        std::int32_t vorm, bron;
        bool gebeurtenis, hoofdletter;
        const char* naam;
    } gevallen[] = {
        {0, DatumBronKerkelijk, true, true, "Voor de kerk getrouwd"},
        {0, DatumBronOndertrouw, false, false, "ondertrouw"},
        {0, DatumBronBurgerlijk, true, false, "getrouwd"},
        {1, DatumBronKerkelijk, false, true, "Geregistreerd partnerschap"},
        {1, DatumBronBurgerlijk, true, true, "Partnerschap geregistreerd"},
        {2, 0, true, true, "Samen gaan leven"},
        {2, 0, false, false, "samenleven"},
        {4, 0, true, true, "Geen relatie"},
        {5, 0, false, false, "onbekende relatievorm"},
        {6, 0, true, true, ""},
    };
    for (const Geval& g : gevallen) {
        // A fresh record per row keeps one row's form or source from leaking into the next.
        PEREL r;
        r.Relatievorm = g.vorm;
        r.DatumBron = g.bron;
        EXPECT_EQ(RelatieVormNaam(r, g.gebeurtenis, g.hoofdletter), QString::fromUtf8(g.naam)) << g.naam;
    }
    // The church source selects the notification wording for form 1 here, while RelatieVormNaam
    // above ignores it for that form.
    PEREL melding;
    melding.Relatievorm = 1;
    melding.DatumBron = DatumBronKerkelijk;
    EXPECT_EQ(HuwelijkGebeurtenisNaam(melding, false, true), "Melding voorgenomen partnerschapsregistratie");
    EXPECT_EQ(HuwelijkGebeurtenisNaam(melding, true, false), "voorgenomen partnerschapsregistratie gemeld");
    melding.Relatievorm = 2;
    EXPECT_EQ(HuwelijkGebeurtenisNaam(melding, true, true), "");
}
