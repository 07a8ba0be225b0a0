// The duplicate test: the twelve criteria in their order, the symmetry of the
// relation test, and the logged failures.

#include "ControleBoom.h"

#include "support/LogCapture.h"

namespace {

using Wijzig = std::function<void(PERSOON&)>;

// Fixture for comparing two persons directly, without a whole run. It stores persons 1 and 2 with
// the same data, applies an optional change to person 2 and adds persons 3 to 6 as relatives. A
// test may then add links and ask whether the pair is reported, in either direction.
class DubbelePersonen : public ControleBoom
{
protected:
    // Persons 1 and 2 alike: same names, sex and birth date; 3 to 6 for
    // parents and relations.
    void Tweeling(const Wijzig& wijzigTwee = {})
    {
        // Each name is stored once and both persons get the same number; a case makes a name
        // differ by changing that number.
        const std::uint32_t achternaam = Tekst(stwf::Achternaam, QStringLiteral("Jansen"));
        const std::uint32_t voornaam = Tekst(stwf::Voornaam, QStringLiteral("Jan"));
        const auto gelijk = [=](PERSOON& p) {
            p.Achternaam = static_cast<std::int32_t>(achternaam);
            p.Voornamen = voornaam;
            p.GeboorteDatum = D(1, 1, 1900);
        };
        Persoon(1, GeslachtMan, gelijk);
        Persoon(2, GeslachtMan, [&](PERSOON& p) {
            gelijk(p);
            // Applied after the shared data, so a case can overwrite any of it.
            if (wijzigTwee) wijzigTwee(p);
        });
        // Odd numbers are men and even ones women, so 3 and 5 can serve as fathers, 4 and 6 as
        // mothers or partners.
        for (std::uint32_t n : {3u, 4u, 5u, 6u})
            Persoon(n, n % 2 ? GeslachtMan : GeslachtVrouw);
        Laad();
    }
    // An empty text means not reported, which is also the answer when the comparison itself fails.
    bool Gemeld(std::uint32_t a, std::uint32_t b) { return !Dubbel(a, b).isEmpty(); }
};

struct Criterium
{
    const char* naam;
    Wijzig persoon;                 // change of person 2
    std::function<void()> relaties; // links added afterwards
    bool gemeld;
};

} // namespace

TEST_F(DubbelePersonen, GemeldeTekstHeeftBeideLabelsEnDeMelding)
{
    Tweeling();
    const QString tekst = Dubbel(1, 2);
    // The labels follow the order of the arguments.
    EXPECT_EQ(tekst, boom->PersoonLabel(Rec(1), false) + QStringLiteral("\r\n") +
                         boom->PersoonLabel(Rec(2), false) + QStringLiteral("\r\nPersonen mogelijk gelijk."));
}

TEST_F(DubbelePersonen, DeTwaalfCriteriaInBeideRichtingen)
{
    // A birth date, father or partner known on one side only does not tell the persons apart, but
    // two different ones do. The surname and first names are stricter: 0 against a filled value is
    // a difference. A date with the same day but marked About also counts as different.
    const Criterium gevallen[] = {
        {"gelijk", {}, {}, true},
        {"andere achternaam", [](PERSOON& p) { p.Achternaam = 0; }, {}, false},
        {"andere voornamen", [](PERSOON& p) { p.Voornamen = 0; }, {}, false},
        {"andere roepnaam", [](PERSOON& p) { p.Roepnaam = 7; }, {}, false},
        {"ander voorvoegsel", [](PERSOON& p) { p.Tussenvoegsel = 7; }, {}, false},
        {"ander geslacht", [](PERSOON& p) { p.Geslacht = GeslachtVrouw; }, {}, false},
        {"geen geboortedatum", [](PERSOON& p) { p.GeboorteDatum = 0; }, {}, true},
        {"geboortedatum ongeveer",
         [](PERSOON& p) { p.GeboorteDatum = objDate::Pack(1900, 1, 1, objDate::About, false); },
         {},
         false},
        {"ander overlijden", [](PERSOON& p) { p.OverlijdensDatum = D(1, 1, 1950); }, {}, true},
        {"andere vader",
         {},
         [this] {
             // The parent comes first: 3 is the father of 1, and 5 the father of 2.
             Kind(3, 1);
             Kind(5, 2);
         },
         false},
        {"vader aan een kant", {}, [this] { Kind(3, 1); }, true},
        {"andere moeder",
         {},
         [this] {
             Kind(4, 1);
             Kind(6, 2);
         },
         false},
        {"dezelfde partner",
         {},
         [this] {
             // The codes 800 and 801 differ but the partner is the same person, and that is what
             // counts.
             Partner(1, 4, 800);
             Partner(2, 4, 801);
         },
         true},
        {"andere partner",
         {},
         [this] {
             Partner(1, 4, 800);
             Partner(2, 6, 801);
         },
         false},
        {"partner aan een kant", {}, [this] { Partner(1, 4, 800); }, true},
        {"een tegen twee partners",
         {},
         [this] {
             // One partner against none still passes, but one against two does not, even though
             // partner 4 is shared.
             Partner(1, 4, 800);
             Partner(2, 4, 801);
             Partner(2, 6, 802);
         },
         false},
        {"zelfde kinderen andere volgorde",
         {},
         [this] {
             for (std::uint32_t ouder : {1u, 2u}) {
                 Kind(ouder, 5);
                 Kind(ouder, 3);
             }
         },
         true},
        {"andere kinderen",
         {},
         [this] {
             Kind(1, 5);
             Kind(2, 3);
         },
         false},
        {"andere getuige geboorte",
         {},
         [this] {
             // Each of the three witness kinds has its own case, so dropping one from the
             // comparison fails only that case.
             Link(1, 3, RelatieGetuigeGeboorte);
             Link(2, 5, RelatieGetuigeGeboorte);
         },
         false},
        {"andere getuige overlijden",
         {},
         [this] {
             Link(1, 3, RelatieGetuigeOverlijden);
             Link(2, 5, RelatieGetuigeOverlijden);
         },
         false},
        {"andere getuige huwelijk",
         {},
         [this] {
             Link(1, 3, RelatieGetuigeHuwelijk);
             Link(2, 5, RelatieGetuigeHuwelijk);
         },
         false},
    };
    for (const Criterium& g : gevallen) {
        SCOPED_TRACE(g.naam);
        // Every case opens anew before storing its persons, so that links from the case before
        // don't count in this one.
        Open();
        Tweeling(g.persoon);
        // Links come after Tweeling, which stores and loads the persons they refer to.
        if (g.relaties) g.relaties();
        // Asked both ways round, because which of two persons comes first depends only on the
        // sorting.
        EXPECT_EQ(Gemeld(1, 2), g.gemeld);
        EXPECT_EQ(Gemeld(2, 1), g.gemeld) << "not symmetric";
    }
}

TEST_F(DubbelePersonen, DrieGelijkenOpEenRijGevenTweeParen)
{
    Tweeling();
    const std::uint32_t achternaam = Rec(1).Persoon.Achternaam;
    // Person 7 has no birth date, which does not stand in the way of a match with person 2.
    Persoon(7, GeslachtMan, [&](PERSOON& p) {
        p.Achternaam = static_cast<std::int32_t>(achternaam);
        p.Voornamen = Rec(1).Persoon.Voornamen;
    });
    // Loaded again, as person 7 was added after the load in Tweeling.
    Laad();
    EXPECT_TRUE(Gemeld(1, 2));
    EXPECT_TRUE(Gemeld(2, 7));
}

TEST_F(DubbelePersonen, FoutenWordenGelogdEnGevenNiets)
{
    Tweeling();
    LogCapture log;
    // A person compared with itself is treated as a damaged file: the text stays empty and the log
    // asks for a file check.
    EXPECT_EQ(Dubbel(1, 1), QString());
    EXPECT_TRUE(
        log.Contains(QStringLiteral("Controle personen: [FOUT] voer bestandscontrole en -reparatie uit!")));
    // An unknown number also gives an empty text, and the log names the number that was not found.
    EXPECT_EQ(Dubbel(1, 99), QString());
    EXPECT_TRUE(log.Contains(QStringLiteral("Controle personen: [FOUT] persoon 99 niet gevonden")));
}

TEST_F(DubbelePersonen, UitgeslotenPersoonAlleenMetOptie)
{
    // The flag on one of the two is enough to keep the pair out.
    Tweeling([](PERSOON& p) { p.ZetVlag(PersoonVlag::UitsluitenControle, true); });
    EXPECT_FALSE(Gemeld(1, 2));
    // The option is changed on the same loaded tree, so the second answer differs through the
    // option alone.
    O().Excluded = true;
    EXPECT_TRUE(Gemeld(1, 2));
}
