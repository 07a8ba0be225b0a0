#pragma once
// A small tree for the summary and search-results tests: persons with names,
// codes and events, partner relations with their event records, and parents.

#include "dates/objDate.h"
#include "tree/KleineBoom.h"

inline std::uint32_t Dag(int dag, int maand, int jaar)
{
    return objDate(static_cast<std::uint8_t>(dag), static_cast<std::uint8_t>(maand),
                   static_cast<std::uint16_t>(jaar))
        .Value();
}

// Person numbers of the fixture tree.
enum : std::uint32_t
{
    Alleen = 1,
    Vader = 2,
    Moeder = 3,
    Enig = 4,    // the only child of Vader and Moeder
    Tweede = 5,  // Vader's second partner
    Adoptie = 6, // adopted by Vader
    Vermist = 7, // a burial kind outside 0 to 4
    Vreemd = 8,  // a name with markup characters
    OuderA = 9,
    OuderB = 10,
    Solo = 11, // the only child of OuderA and OuderB, who have no other
};

class SamenvattingBoom : public KleineBoom
{
protected:
    // A person with first names and surname (and whatever vul adds).
    void Mens(std::uint32_t nummer, std::uint8_t geslacht, const QString& voornamen,
              const QString& achternaam, const std::function<void(PERSOON&)>& vul = {})
    {
        Persoon(nummer, geslacht, [&](PERSOON& p) {
            p.Voornamen = Tekst(stwf::Voornaam, voornamen);
            p.Achternaam = static_cast<std::int32_t>(Tekst(stwf::Achternaam, achternaam));
            if (vul) vul(p);
        });
    }
    // Partners a and b through relation code, with its event record.
    void Partners(std::uint32_t a, std::uint32_t b, std::uint32_t code, std::uint32_t begin = 0,
                  std::uint32_t einde = 0)
    {
        HUWELIJK h(static_cast<std::int32_t>(code));
        h.Persoon1 = static_cast<std::int32_t>(a);
        h.Persoon2 = static_cast<std::int32_t>(b);
        h.Relatievorm = RelatievormHuwelijk;
        h.RelatieDatum = begin;
        h.ScheidingDatum = einde;
        if (einde != 0) h.ZetScheiding(1);
        ASSERT_TRUE(boom->HuwelijkSchrijven(h));
        Link(a, b, RelatiePartner, 0, code);
    }
    // The persons above, loaded, with their relations.
    void Familie()
    {
        Mens(Alleen, 1, QStringLiteral("Piet"), QStringLiteral("Alleen"));
        Mens(Vader, 1, QStringLiteral("Jan"), QStringLiteral("Jansen"), [&](PERSOON& p) {
            p.GeboorteDatum = Dag(5, 3, 1850);
            p.GeboortePlaats = Tekst(stwf::Plaats, QStringLiteral("Amsterdam"));
            p.Code = Tekst(stwf::Code, QStringLiteral("A1"));
        });
        Mens(Moeder, 0, QStringLiteral("Marie"), QStringLiteral("Bakker"));
        Mens(Enig, 1, QStringLiteral("Kees"), QStringLiteral("Jansen"));
        Mens(Tweede, 0, QStringLiteral("Els"), QStringLiteral("Smit"));
        Mens(Adoptie, 0, QStringLiteral("Ada"), QStringLiteral("Jansen"));
        Mens(Vermist, 1, QStringLiteral("Tom"), QStringLiteral("Weg"), [&](PERSOON& p) {
            p.Begraafwijze = 7;
            p.BegraafDatum = Dag(3, 4, 1920);
        });
        Mens(Vreemd, 1, QStringLiteral("<b>x</b>"), QStringLiteral("A & B"));
        Mens(OuderA, 1, QStringLiteral("Gijs"), QStringLiteral("Visser"));
        Mens(OuderB, 0, QStringLiteral("Lies"), QStringLiteral("Mol"));
        Mens(Solo, 0, QStringLiteral("Roos"), QStringLiteral("Visser"));
        Laad();
        Partners(Vader, Moeder, 1, Dag(10, 5, 1875), Dag(1, 2, 1890));
        Partners(Vader, Tweede, 2);
        Link(Enig, Vader, RelatieOuder, SubsoortBiologisch, 1);
        Link(Enig, Moeder, RelatieOuder, SubsoortBiologisch, 1);
        Link(Adoptie, Vader, RelatieOuder, SubsoortAdoptie);
        Link(Solo, OuderA, RelatieOuder);
        Link(Solo, OuderB, RelatieOuder);
    }
    QString Label(std::uint32_t nummer) const { return boom->PersoonLabel(boom->GeefPersoon(nummer), false); }
};
