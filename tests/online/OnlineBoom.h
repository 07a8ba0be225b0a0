#pragma once
// The small tree of the online tests: persons with names, added as the person
// model's tests add them.

#include "personmodel/PersonModelFixture.h"

class OnlineBoom : public PersonModelBoom
{
protected:
    // A person with first names, surname and prefix (empty: none), and a fill of its own.
    void Mens(std::uint32_t nummer, std::uint8_t geslacht, const QString& voornaam, const QString& achternaam,
              const std::function<void(PERSOON&)>& vul = {}, const QString& voorvoegsel = QString())
    {
        const std::uint32_t v = voornaam.isEmpty() ? 0 : Tekst(stwf::Voornaam, voornaam);
        const std::uint32_t a = achternaam.isEmpty() ? 0 : Tekst(stwf::Achternaam, achternaam);
        const std::uint32_t t = voorvoegsel.isEmpty() ? 0 : Tekst(stwf::Tussenvoegsel, voorvoegsel);
        Persoon(nummer, geslacht, [&](PERSOON& p) {
            p.Voornamen = v;
            p.Achternaam = std::int32_t(a);
            p.Tussenvoegsel = t;
            if (vul) vul(p);
        });
    }
};
