#pragma once
// Small trees for the relatives and life-course tests: persons with names and
// dates, parent links of every kind, couples with a relation-event record, and
// the relatives list collected by the relatives worker or made by hand.

#include "PersonModelFixture.h"

#include "dates/objDate.h"
#include "kinship/DescriptionList.h"
#include "kinship/Verwanten.h"
#include "settings/nsStirwenSettings.h"

#include <QString>

class VerwantenBoom : public PersonModelBoom
{
protected:
    void SetUp() override
    {
        PersonModelBoom::SetUp();
        kinship::InstalleerKinshipWording();
        m_scherm = nsStirwenSettings::PreferencesScreenMain;
        nsStirwenSettings::PreferencesScreenMain.ShowReliability = true;
        nsStirwenSettings::PreferencesScreenMain.ShowRelationshipWithoutDescription = false;
    }
    void TearDown() override
    {
        nsStirwenSettings::PreferencesScreenMain = m_scherm;
        PersonModelBoom::TearDown();
    }

    static std::uint32_t D(int jaar, int maand = 1, int dag = 1) { return objDate::Pack(jaar, maand, dag, 0, false); }

    // A person with first names and birth and death dates (0: none).
    void Mens(std::uint32_t nummer, std::uint8_t geslacht, const QString& voornaam, std::uint32_t geboren = 0,
              std::uint32_t overleden = 0)
    {
        const std::uint32_t naam = Tekst(stwf::Voornaam, voornaam);
        Persoon(nummer, geslacht, [&](PERSOON& p) {
            p.Voornamen = naam;
            p.GeboorteDatum = geboren;
            p.OverlijdensDatum = overleden;
            if (overleden != 0) p.ZetVlag(PersoonVlag::Overleden, true);
        });
    }
    // A couple with its relation-event record.
    void Paar(std::uint32_t a, std::uint32_t b, std::uint32_t code, std::uint16_t vorm, std::uint32_t begin,
              std::uint32_t einde = 0)
    {
        Link(a, b, RelatiePartner, 0, code);
        HUWELIJK h{std::int32_t(code)};
        h.Persoon1 = std::int32_t(a);
        h.Persoon2 = std::int32_t(b);
        h.Relatievorm = vorm;
        h.RelatieDatum = begin;
        h.ScheidingDatum = einde;
        ASSERT_TRUE(boom->HuwelijkSchrijven(h));
    }
    // The blood relatives of the person as the relatives worker places them.
    objVerwantenLijst Verzameld(std::uint32_t persoon, int generaties)
    {
        objVerwantenLijst lijst(boom.get());
        ThreadVerwanten controller;
        controller.Start(*boom, boom->GeefPersoon(persoon), lijst, generaties);
        controller.WaitAndStop();
        return lijst;
    }

    nsStirwenSettings::TPreferencesScreenMain m_scherm;
};
