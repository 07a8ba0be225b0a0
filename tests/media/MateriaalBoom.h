#pragma once
// A small open tree (RecordBoom) with persons 1 to 3 who may be published, a
// material folder of its own and helpers to add material linked to persons.

#include "support/TempDir.h"
#include "tree/RecordBoom.h"
#include "tree/nsStamboomSettings.h"
#include "tree/StamboomOpslag.h"

#include <initializer_list>

class MateriaalBoom : public RecordBoom
{
protected:
    void SetUp() override
    {
        RecordBoom::SetUp();
        mappen = nsStamboomSettings::Settings();
        nsStamboomSettings::Settings().Path = materiaal.Path() + u'/';
        std::vector<PERSOON> personen;
        for (std::uint32_t n = 1; n <= 3; ++n) {
            PERSOON p(n);
            p.ZetVlag(PersoonVlag::ToestemmingPublicatie, true);
            personen.push_back(p);
        }
        Personen(personen);
    }
    void TearDown() override
    {
        nsStamboomSettings::Settings() = mappen;
        RecordBoom::TearDown();
    }

    struct Link
    {
        std::uint32_t persoon;
        bool publiceren;
    };

    // Adds the material record with a link to each person (in the order given,
    // each link last in its person's order).
    ARCHIVE Materiaal(std::int32_t nummer, const char* naam, std::int32_t soort, bool publiceren,
                      const char* omschrijving, std::initializer_list<Link> links)
    {
        ARCHIVE a(nummer);
        a.Pad = Tekst(stwf::MateriaalTekst, naam);
        a.Titel = *omschrijving ? Tekst(stwf::MateriaalTekst, omschrijving) : 0;
        a.Mediasoort = soort;
        a.ZetPubliceren(publiceren);
        for (const Link& l : links) {
            ARCHIVE_KOPPELING k;
            k.Volgorde = ++volgorde;
            k.Omschrijving = a.Titel;
            k.Vlaggen = l.publiceren ? 1 : 0;
            EXPECT_TRUE(boom->MateriaalToevoegen(l.persoon, LinkSoortPersoon, a, k)) << naam;
        }
        return a;
    }

    TempDir materiaal;
    nsStamboomSettings::TStamboomSettings mappen;
    std::int32_t volgorde = 0;
};
