// The rules on the person's own data (groups 1 to 4): sex, age, stillbirth,
// the own dates and registrations, and same-named siblings.

#include "ControleBoom.h"

#include "support/LogCapture.h"
#include "tree/StamboomOpslag.h"

namespace {

using Vul = std::function<void(PERSOON&)>;

// One row of a table test. A row with an empty expected list matters as much as the others: it
// fixes where a rule must stay silent.
struct Geval
{
    const char* naam;
    Vul vul;
    // Compared as a whole list, so a missing, extra, reordered or reworded finding each fails the
    // row.
    QStringList verwacht;
};

// Adds a table runner to the tree fixture. The options reached through O() outlive a tree: a test
// sets them once, and they still hold after each later Open().
class PersoonRegels : public ControleBoom
{
protected:
    // Each case is person 1 of a fresh tree.
    void Tabel(const std::vector<Geval>& gevallen)
    {
        for (const Geval& g : gevallen) {
            SCOPED_TRACE(g.naam);
            // Replaces the tree, so nothing of the previous row's person 1 is left. The order is
            // the one used throughout: Open, then the persons, then Laad, and only after that
            // links and separate records.
            Open();
            // The sex is known in every row, so a table never triggers the finding for an unknown
            // sex.
            Persoon(1, GeslachtMan, g.vul);
            Laad();
            EXPECT_EQ(Bevindingen(1), g.verwacht);
        }
    }
};

} // namespace

// Person 1 breaks two rules (unknown sex, birth in 1900 after death in 1850) yet yields nothing
// while no option is set. Person 2 carries the exclusion flag, which wins over the Gender option
// until Excluded is set as well. Options changed after Laad count from the next check on.
TEST_F(PersoonRegels, ZonderOptiesOfUitgeslotenGeenBevindingen)
{
    Persoon(1, GeslachtOnbekend, [](PERSOON& p) {
        p.GeboorteDatum = D(1, 1, 1900);
        p.OverlijdensDatum = D(1, 1, 1850);
    });
    Persoon(2, GeslachtOnbekend, [](PERSOON& p) { p.ZetVlag(PersoonVlag::UitsluitenControle, true); });
    Laad();
    EXPECT_EQ(Uitkomst(1), QString());
    O().Gender = true;
    EXPECT_EQ(Uitkomst(2), QString());
    O().Excluded = true;
    EXPECT_EQ(Bevindingen(2), QStringList{"Geslacht niet bekend"});
}

TEST_F(PersoonRegels, OnbekendNummerGeeftLogregelEnLeegResultaat)
{
    Laad();
    O().Gender = true;
    LogCapture log;
    // One call has to log the line twice, because Uitkomst puts the question to both sources; an
    // unknown number ends in an empty text, not in a failure.
    EXPECT_EQ(Uitkomst(77), QString());
    EXPECT_EQ(log.Count(QStringLiteral("Controle personen: persoon 77 niet gevonden")), 2); // once per source
}

TEST_F(PersoonRegels, Geslacht)
{
    O().Gender = true;
    // The pairs form one initializer list, so all three must deduce to the same type. That is why
    // the empty expectation is written as QStringList() and not as {}.
    for (const auto& [sekse, verwacht] :
         {std::pair{GeslachtVrouw, QStringList()}, std::pair{GeslachtMan, QStringList()},
          std::pair{GeslachtOnbekend, QStringList{"Geslacht niet bekend"}}}) {
        Open();
        Persoon(1, sekse);
        Laad();
        EXPECT_EQ(Bevindingen(1), verwacht);
    }
}

// Age is measured against a fixed day, not the clock: a baptism on 1-1-1900 giving 126 puts that
// day in 2026. The limit itself is still allowed, so 100 is silent and 101 is reported. Baptism
// stands in for a missing birth date, while a burial date or the deceased flag ends the ageing. A
// birth in 2200 or in an unknown year gives no age at all.
TEST_F(PersoonRegels, LeeftijdTegenDeGrensOpEenVasteDag)
{
    O().Age = true;
    Tabel({
        {"precies 100", [](PERSOON& p) { p.GeboorteDatum = D(15, 12, 1926); }, {}},
        {"101",
         [](PERSOON& p) { p.GeboorteDatum = D(14, 12, 1925); },
         {"Leeftijd 101 (niet gemarkeerd als overleden)"}},
        {"doop zonder geboorte",
         [](PERSOON& p) { p.DoopDatum = D(1, 1, 1900); },
         {"Leeftijd 126 (niet gemarkeerd als overleden)"}},
        {"begraven zonder overlijdensdatum",
         [](PERSOON& p) {
             p.GeboorteDatum = D(1, 1, 1900);
             p.BegraafDatum = Jaar(1950);
         },
         {}},
        {"gemarkeerd overleden",
         [](PERSOON& p) {
             p.GeboorteDatum = D(1, 1, 1900);
             p.ZetVlag(PersoonVlag::Overleden, true);
         },
         {}},
        {"geboren na vandaag", [](PERSOON& p) { p.GeboorteDatum = D(1, 1, 2200); }, {}},
        {"jaar onbekend", [](PERSOON& p) { p.GeboorteDatum = JaarOnbekend(1, 1); }, {}},
    });
    O().AgeLimit = -1; // compared unsigned: never exceeded
    // Born in 1800 the person would be 226 in 2026, but -1 turns into the largest unsigned value,
    // so a negative limit in effect switches the rule off.
    Tabel({{"negatieve grens", [](PERSOON& p) { p.GeboorteDatum = D(1, 1, 1800); }, {}}});
}

// Follows a marking from proposal to stored flag. Checking only returns a Voorstel;
// MarkeerOverleden writes it, and the caller tells Tekst whether that worked. The test applies the
// same proposal twice, first with writing refused and then for real.
TEST_F(PersoonRegels, MarkerenIsEenVoorstelDatDeAanroeperToepast)
{
    O().Age = true;
    O().Mark = true;
    Persoon(1, GeslachtMan, [](PERSOON& p) { p.GeboorteDatum = D(14, 12, 1925); });
    Laad();
    // The checker itself writes nothing and so claims no marking.
    EXPECT_EQ(Bevindingen(1), QStringList{"Leeftijd 101 (niet gemarkeerd als overleden)"});
    // Declared before controle, so it is destroyed after it and the pointer handed to SetDataFile
    // stays valid for as long as controle exists.
    BoomControleBron bron(*boom);
    afControle controle(opties);
    controle.SetDataFile(&bron);
    const ControleUitkomst u = controle.Controleer(1);
    // Must be an ASSERT: the lines below dereference Voorstel, which is empty when there is
    // nothing to mark.
    ASSERT_TRUE(u.Voorstel);
    EXPECT_EQ(u.Voorstel->Persoon, 1u);
    EXPECT_EQ(u.Voorstel->Jaren, 101u);
    // The check has run with Mark on and a proposal exists, yet the stored record is unchanged.
    EXPECT_FALSE(Rec(1).Persoon.Vlag(PersoonVlag::Overleden));

    // A refused write leaves the person living and the text honest.
    boom->Personen.ZetTestFaults(MemberFaults::Opens([](StwOpenMode m) { return m == StwOpenMode::Write; }));
    EXPECT_FALSE(afControle::MarkeerOverleden(*boom, *u.Voorstel));
    // Lifts the write fault again; otherwise the second MarkeerOverleden below would be refused
    // too.
    boom->Personen.ZetTestFaults({});
    EXPECT_FALSE(Rec(1).Persoon.Vlag(PersoonVlag::Overleden));

    LogCapture log;
    ASSERT_TRUE(afControle::MarkeerOverleden(*boom, *u.Voorstel));
    EXPECT_TRUE(Rec(1).Persoon.Vlag(PersoonVlag::Overleden));
    EXPECT_TRUE(log.Contains(
        QStringLiteral("Controle personen: leeftijd 101 jaar (automatisch gemarkeerd als overleden)")));
    // The outcome dates from before the marking. Passing true is what changes the wording from
    // "niet gemarkeerd" to "automatisch gemarkeerd", so a caller may pass it only after a
    // successful write.
    EXPECT_TRUE(u.Tekst(true).endsWith(
        QStringLiteral("\r\nLeeftijd 101 (automatisch gemarkeerd als overleden)\r\n")));
    // Once marked, the person is no longer aged.
    EXPECT_EQ(Uitkomst(1), QString());
}

// A stillborn person must have equal birth and death dates, with baptism compared when birth is
// missing, and may have no partner or children. Only Stillborn is set, so the row with baptism on
// 3 January and death on 2 January gives the stillbirth text and no date order finding.
TEST_F(PersoonRegels, Levenloos)
{
    O().Stillborn = true;
    const auto levenloos = [](std::uint32_t geboorte, std::uint32_t doop, std::uint32_t overlijden) {
        // Captures by value, because the returned function runs after the three parameters have
        // gone out of scope.
        return [=](PERSOON& p) {
            p.ZetVlag(PersoonVlag::Levenloos, true);
            p.GeboorteDatum = geboorte;
            p.DoopDatum = doop;
            p.OverlijdensDatum = overlijden;
        };
    };
    Tabel({
        {"zelfde dag", levenloos(D(1, 1, 1900), 0, D(1, 1, 1900)), {}},
        {"andere dag",
         levenloos(D(1, 1, 1900), 0, D(2, 1, 1900)),
         {"Levenloos geboren, maar geboorte- en overlijdensdatum verschillen"}},
        {"doop na overlijden",
         levenloos(0, D(3, 1, 1900), D(2, 1, 1900)),
         {"Levenloos geboren, maar doop- en overlijdensdatum verschillen"}},
        {"niet levenloos",
         [](PERSOON& p) {
             p.GeboorteDatum = D(1, 1, 1900);
             p.OverlijdensDatum = D(2, 1, 1900);
         },
         {}},
    });
    Open();
    // Without dates there is nothing to compare, which leaves just the partner and children
    // findings. Two children still give a single line.
    Persoon(1, GeslachtMan, levenloos(0, 0, 0));
    for (std::uint32_t n : {2u, 3u, 4u})
        Persoon(n, GeslachtVrouw);
    Laad();
    Partner(1, 2, 500);
    Kind(1, 3);
    Kind(1, 4);
    EXPECT_EQ(Bevindingen(1), (QStringList{"Levenloos geboren, maar er is wel een partner ingevoerd",
                                           "Levenloos geboren, maar er zijn wel kinderen ingevoerd"}));
}

// Covers a person's four own dates. Of several dates after today only the first is named: birth
// and baptism both in 2030 give just the birth. Order errors are not cut short like that: dates
// running back from 4 to 1 January give all six pairs, in a fixed order. An unknown year makes the
// comparison silent.
TEST_F(PersoonRegels, EigenDatums)
{
    O().DateOrder = true;
    O().Person = true;
    const auto datums = [](std::uint32_t geb, std::uint32_t doop, std::uint32_t overl, std::uint32_t begr) {
        return [=](PERSOON& p) {
            p.GeboorteDatum = geb;
            p.DoopDatum = doop;
            p.OverlijdensDatum = overl;
            p.BegraafDatum = begr;
        };
    };
    Tabel({
        {"in orde", datums(D(1, 1, 1900), D(5, 1, 1900), D(1, 1, 1980), D(5, 1, 1980)), {}},
        {"geboorte en doop na vandaag",
         datums(D(1, 1, 2030), D(2, 1, 2030), 0, 0),
         {"Datum geboorte na vandaag"}},
        {"doop na vandaag", datums(D(1, 1, 2000), D(2, 1, 2030), 0, 0), {"Datum doop na vandaag"}},
        {"begrafenis na vandaag",
         datums(D(1, 1, 2000), 0, D(1, 1, 2020), D(1, 1, 2030)),
         {"Datum begrafenis na vandaag"}},
        {"alles omgekeerd",
         datums(D(4, 1, 1900), D(3, 1, 1900), D(2, 1, 1900), D(1, 1, 1900)),
         {"Datum geboorte na datum doop", "Datum geboorte na datum overlijden",
          "Datum geboorte na datum begrafenis", "Datum doop na datum overlijden",
          "Datum doop na datum begrafenis", "Datum overlijden na datum begrafenis"}},
        {"jaar onbekend", datums(Jaar(1900), 0, JaarOnbekend(1, 1), 0), {}},
    });
}

// Giving up on the dates because of an unknown year must not throw away what an earlier rule
// found: the sex finding stays in the result.
TEST_F(PersoonRegels, OnzekerJaarHoudtEerdereBevindingen)
{
    O().Gender = true;
    O().DateOrder = true;
    O().Person = true;
    Persoon(1, GeslachtOnbekend, [](PERSOON& p) {
        p.GeboorteDatum = Jaar(1900);
        p.OverlijdensDatum = JaarOnbekend(1, 1);
    });
    Laad();
    EXPECT_EQ(Bevindingen(1), QStringList{"Geslacht niet bekend"});
}

// Registration dates live in records of their own, apart from the person. Burial is compared with
// the birth registration only when death does not already fall before it: death on the 2nd, burial
// on the 4th and registration on the 3rd name the death alone.
TEST_F(PersoonRegels, Aangiftes)
{
    O().DateOrder = true;
    O().Person = true;
    struct AangifteGeval
    {
        const char* naam;
        // Same order as the values in the rows below. Zero means no date, and for the last two
        // also that no record is written.
        std::uint32_t geb, doop, overl, begr, aangifteGeboorte, aangifteOverlijden;
        QStringList verwacht;
    };
    const AangifteGeval gevallen[] = {
        {"geboorte na aangifte",
         D(5, 1, 1900),
         0,
         0,
         0,
         D(3, 1, 1900),
         0,
         {"Datum geboorte na datum aangifte geboorte"}},
        {"overlijden voor aangifte geboorte",
         D(1, 1, 1900),
         0,
         D(2, 1, 1900),
         D(4, 1, 1900),
         D(3, 1, 1900),
         0,
         {"Datum overlijden voor datum aangifte geboorte"}},
        {"begrafenis voor aangifte geboorte",
         D(1, 1, 1900),
         0,
         D(4, 1, 1900),
         D(2, 1, 1900),
         D(3, 1, 1900),
         0,
         {"Datum overlijden na datum begrafenis", "Datum begrafenis voor datum aangifte geboorte"}},
        {"begrafenis zonder overlijden",
         D(1, 1, 1900),
         0,
         0,
         D(2, 1, 1900),
         D(3, 1, 1900),
         0,
         {"Datum begrafenis voor datum aangifte geboorte"}},
        {"geboorte na aangifte overlijden",
         D(5, 1, 1900),
         D(6, 1, 1900),
         D(1, 2, 1900),
         0,
         0,
         D(3, 1, 1900),
         {"Datum geboorte na datum aangifte overlijden", "Datum overlijden na datum aangifte overlijden"}},
        {"doop na aangifte overlijden",
         D(1, 1, 1900),
         D(6, 1, 1900),
         D(2, 1, 1900),
         0,
         0,
         D(3, 1, 1900),
         {"Datum doop na datum overlijden", "Datum doop na datum aangifte overlijden"}},
    };
    // In the row for birth after the death registration, baptism on the 6th is also later than
    // registration on the 3rd, but only the birth on the 5th is named. The last row has birth in
    // order, and there the baptism is reported.
    for (const AangifteGeval& g : gevallen) {
        SCOPED_TRACE(g.naam);
        Open();
        Persoon(1, GeslachtMan, [&](PERSOON& p) {
            p.GeboorteDatum = g.geb;
            p.DoopDatum = g.doop;
            p.OverlijdensDatum = g.overl;
            p.BegraafDatum = g.begr;
        });
        Laad();
        if (g.aangifteGeboorte) {
            GEBOORTE r(1);
            r.AangifteDatum = g.aangifteGeboorte;
            ASSERT_TRUE(boom->GeboorteSchrijven(r));
        }
        if (g.aangifteOverlijden) {
            OVERLIJDEN r(1);
            r.AangifteDatum = g.aangifteOverlijden;
            ASSERT_TRUE(boom->OverlijdenSchrijven(r));
        }
        EXPECT_EQ(Bevindingen(1), g.verwacht);
    }
}

// Same-named siblings are a finding only if their lives overlap. The first Maria dies in 1851: a
// second one born in 1852 is fine, one born in June 1850 is reported for both sisters. Kees, alive
// at the same time under another name, gets nothing.
TEST_F(PersoonRegels, ZussenMetDezelfdeNaam)
{
    O().DateOrder = true;
    O().Person = true;
    struct ZusGeval
    {
        const char* naam;
        std::uint32_t tweedeGeboren;
        bool gemeld;
    };
    for (const ZusGeval& g : {ZusGeval{"na het overlijden van de eerste", D(1, 1, 1852), false},
                              ZusGeval{"tijdens het leven van de eerste", D(1, 6, 1850), true}}) {
        SCOPED_TRACE(g.naam);
        Open();
        // Requested after Open because the text has to be in the tree of this round; both sisters
        // then refer to the same text number.
        const std::uint32_t maria = Tekst(stwf::Voornaam, QStringLiteral("Maria"));
        const std::uint32_t kees = Tekst(stwf::Voornaam, QStringLiteral("Kees"));
        Persoon(1, GeslachtMan);
        Persoon(2, GeslachtMan, [&](PERSOON& p) {
            p.Voornamen = kees;
            p.GeboorteDatum = D(1, 3, 1850);
        });
        Persoon(3, GeslachtVrouw, [&](PERSOON& p) {
            p.Voornamen = maria;
            p.GeboorteDatum = D(1, 1, 1850);
            p.OverlijdensDatum = Jaar(1851);
        });
        Persoon(4, GeslachtVrouw, [&](PERSOON& p) {
            p.Roepnaam = maria; // no first names: the nickname counts
            p.GeboorteDatum = g.tweedeGeboren;
        });
        Laad();
        for (std::uint32_t kind : {2u, 3u, 4u})
            Kind(1, kind);
        const QString melding = QStringLiteral("Broer of zus met dezelfde voornaam tegelijkertijd in leven ");
        // The sibling list in the children order: 3 (January 1850), 2 (March
        // 1850), 4; each sister names the other's position.
        EXPECT_EQ(Bevindingen(3), g.gemeld ? QStringList{melding + QStringLiteral("3")} : QStringList());
        EXPECT_EQ(Bevindingen(4), g.gemeld ? QStringList{melding + QStringLiteral("1")} : QStringList());
        EXPECT_EQ(Bevindingen(2), QStringList());
    }
}
