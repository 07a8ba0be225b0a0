/*
 * Builds a small family tree in a temporary directory for each test and takes it down again
 * afterwards. SetUp first changes the process-wide settings, then creates the container, reopens
 * it and fills it through the helpers, which store texts, persons and links. Later records refer
 * to earlier ones by number, so the order and the fixed numbers matter. TearDown closes the tree
 * before it puts the saved settings back.
 */
#pragma once
// A small open tree for the tests of the selection engine: persons written
// through the tree's own operations, with birth and death records, a partner
// relation with its event record, children over three generations, a witness,
// facts and a media item. The engine reads it through the tree's reads.

#include "base/SystemTools.h"
#include "base/nsStirwen.h"
#include "dates/objDate.h"
#include "platform/StwThread.h"
#include "settings/nsStirwenSettings.h"
#include "store/StoreFileSupport.h"
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"
#include "tree/StamboomDiensten.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

// Packs a date into the number that the records store. SetUp passes 0 for day and month when just
// the year is given, as for person 2.
inline std::uint32_t Datum(int dag, int maand, int jaar)
{
    return objDate(static_cast<std::uint8_t>(dag), static_cast<std::uint8_t>(maand),
                   static_cast<std::uint16_t>(jaar))
        .Value();
}

// Builds a rule that compares with a text. Case matching and whole words are off unless a test
// asks for them.
inline ConditieRegel TekstRegel(std::int32_t rubriek, std::int32_t veld, std::int16_t op,
                                const QString& waarde, bool hoofdletters = false, bool heleWoorden = false)
{
    return ConditieRegel(rubriek, veld, op, waarde, hoofdletters, heleWoorden);
}

// Builds a rule that compares with a number; the switches for case and whole words have no use
// here and stay off.
inline ConditieRegel GetalRegel(std::int32_t rubriek, std::int32_t veld, std::int16_t op, std::int32_t getal)
{
    return ConditieRegel::MetGetal(rubriek, veld, op, getal, false, false);
}

// Tests derive from this fixture and rely on the numbers below. A derived SetUp must call this one
// first, because the tree does not exist before it.
class SelectieBoom : public ::testing::Test
{
protected:
    // Persons: 1 Jansen with birth and death records, facts, a media item and a
    // partner 2 (relation 1); 3 their child, 4 the child of 3, 5 the child of 4;
    // 6 witness at the birth of 3; 7 without any record.
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        nsStirwen::ReadOnlyMode = false;
        // The thread that runs the test is named as the store thread before a store is created or
        // opened.
        nsStirwen::StoreThreadId = CurrentThreadId();
        // Store errors go to an empty sink during the test; the former sink is kept for TearDown.
        vorigeSink = StoreSupport::ZetErrorSink([](const QString&) {});
        auto& p = nsStirwenSettings::PreferencesPrivacy;
        // p refers to the shared settings, so the copy has to be taken before the first assignment
        // below.
        vorigePrivacy = p;
        p.Active = true;
        p.YearsAfterBirth = 100;
        p.YearsAfterRelation = 75;
        p.YearsAfterDeath = 10;
        p.PublishNothing = true;
        p.PublishName = false;
        p.PublishText = false;
        const QString container = tmp.path() + QStringLiteral("/Selectie.stwf");
        {
            // The inner block destroys the creating object before the container is opened again,
            // so the tests work on a tree that was read back from disk.
            Stamboom nieuw(nullptr, true);
            ASSERT_TRUE(nieuw.BoomNieuw(container, QString()));
        }
        boom = std::make_unique<Stamboom>(nullptr, true);
        ASSERT_TRUE(boom->BoomOpenen(container, false));

        Persoon(1, [&](PERSOON& r) {
            r.Geslacht = 1;
            // Text fields hold the number that SetText returned, not the text itself.
            r.Achternaam = static_cast<std::int32_t>(Tekst(stwf::Achternaam, "Jansen"));
            r.Voornamen = Tekst(stwf::Voornaam, "Pieter Jan");
            r.Roepnaam = Tekst(stwf::Voornaam, "Piet");
            r.GeboorteDatum = Datum(5, 3, 1850);
            r.OverlijdensDatum = Datum(1, 2, 1920);
            r.GeboortePlaats = Tekst(stwf::Plaats, "Amsterdam");
            r.OverlijdensPlaats = Tekst(stwf::Plaats, "Amsterdam");
            r.Notitie = Tekst(stwf::Notitie, "Bakker aan de Dam");
            r.Onderzoek[2] = Tekst(stwf::Uitzoeken, "Archief Leiden");
            r.ZetVlag(PersoonVlag::Overleden, true);
            r.ZetVlag(PersoonVlag::OnderzoekKinderen, true);
        });
        Persoon(2, [&](PERSOON& r) {
            r.Geslacht = 0;
            r.Achternaam = static_cast<std::int32_t>(Tekst(stwf::Achternaam, "de Vries"));
            r.GeboorteDatum = Datum(0, 0, 1852);
        });
        // Gives persons 3 to 7 the birth years 1873 to 1877. Capturing n by reference is fine,
        // since Persoon calls the lambda before it returns.
        for (std::uint32_t n = 3; n <= 7; ++n)
            Persoon(n, [&](PERSOON& r) { r.GeboorteDatum = Datum(1, 1, 1870 + int(n)); });

        GEBOORTE g(1);
        g.AangifteBron = Tekst(stwf::Bron, "Akte 12 Amsterdam");
        g.Gewicht = 3200;
        g.AangifteDatum = Datum(7, 3, 1850);
        ASSERT_TRUE(boom->GeboorteSchrijven(g));
        OVERLIJDEN o(1);
        o.Doodsoorzaak = Tekst(stwf::OorzaakOverlijden, "Tyfus");
        ASSERT_TRUE(boom->OverlijdenSchrijven(o));

        // Relation 1 is the number that the partner link and the parent links of person 3 carry as
        // their code.
        HUWELIJK h(1);
        h.Persoon1 = 1;
        h.Persoon2 = 2;
        h.Relatievorm = RelatievormHuwelijk;
        h.RelatieDatum = Datum(10, 5, 1875);
        h.RelatiePlaats = Tekst(stwf::Plaats, "Utrecht");
        h.KerkPlaats = Tekst(stwf::Plaats, "Den Haag");
        h.ScheidingReden = Tekst(stwf::RedenScheiding, "Overspel");
        h.ZetScheiding(1);
        ASSERT_TRUE(boom->HuwelijkSchrijven(h));
        // The first number owns the link and the second is the other person, so a parent link
        // starts at the child. The chain 5, 4, 3, 1 gives the generations, and person 3 is linked
        // to 2 by adoption.
        Link(1, 2, RelatiePartner, 1);
        Link(3, 1, RelatieOuder, 1);
        Link(3, 2, RelatieOuder, 1, SubsoortAdoptie);
        Link(4, 3, RelatieOuder);
        Link(5, 4, RelatieOuder);
        Link(3, 6, RelatieGetuigeGeboorte);

        FEIT adres;
        adres.Soort = FeitAdres;
        adres.Tekst = Tekst(stwf::Straat, "Kerkstraat");
        adres.Plaats = Tekst(stwf::Plaats, "Leiden");
        std::strcpy(adres.Postcode, "2311 AB");
        adres.BeginDatum = Datum(1, 1, 1880);
        // Adding a fact returns its number, and 0 means that it failed.
        ASSERT_NE(boom->FeitToevoegen(1, KoppelSoortPersoon, adres, false), 0u);
        FEIT beroep;
        beroep.Soort = FeitBeroep;
        beroep.Beroep = Tekst(stwf::Beroep, "bakker");
        beroep.Bron = Tekst(stwf::Bron, "Bevolkingsregister");
        ASSERT_NE(boom->FeitToevoegen(1, KoppelSoortPersoon, beroep, false), 0u);

        ARCHIVE foto(40);
        foto.Pad = Tekst(stwf::MateriaalTekst, "fotos/pieter.jpg");
        ARCHIVE_KOPPELING k;
        k.Volgorde = 1;
        k.Omschrijving = Tekst(stwf::MateriaalTekst, "Portret van Pieter");
        k.Vlaggen = 1;
        ASSERT_TRUE(boom->MateriaalToevoegen(1, KoppelSoortPersoon, foto, k));
    }

    void TearDown() override
    {
        // The tree is closed while the test settings and the silent sink are still in force, and
        // before the temporary directory goes.
        boom.reset();
        nsStirwenSettings::PreferencesPrivacy = vorigePrivacy;
        StoreSupport::ZetErrorSink(vorigeSink);
        nsStirwen::ReadOnlyMode = false;
    }

    // Fills a record through the callback and stores it. The returned number must equal the
    // requested one, because links and tests use the numbers literally. A failed ASSERT leaves
    // just this helper, not SetUp.
    void Persoon(std::uint32_t nummer, const std::function<void(PERSOON&)>& vul)
    {
        PERSOON_REC r(nummer);
        vul(r.Persoon);
        ASSERT_EQ(boom->PersoonToevoegen(r, true), nummer);
    }
    // Stores one link from persoon to ander. Code 0 means that no relation record is named, as
    // with the parent links of 4 and 5.
    void Link(std::uint32_t persoon, std::uint32_t ander, std::int16_t type, std::uint32_t code = 0,
              std::int32_t subsoort = 0)
    {
        RELATIE_IDX e(persoon);
        e.AnderePersoon = ander;
        e.Type = type;
        e.RelatieCode = code;
        e.Subsoort = subsoort;
        ASSERT_TRUE(boom->RelatieToevoegen(e, false));
    }
    // Puts a text in the given text store and returns its number for use in a record.
    std::uint32_t Tekst(stwf store, const char* tekst)
    {
        return boom->Tekstbestand(store)->SetText(QString::fromUtf8(tekst), true);
    }
    // Returns a copy of the stored person, or a default record if the number is unknown, so a
    // caller cannot tell a missing person from an empty one.
    PERSOON_REC Rec(std::uint32_t nummer) const
    {
        return boom->Personenlijst().Find(nummer).value_or(PERSOON_REC());
    }

    // Members are destroyed in reverse order, so the tree goes before its directory even if
    // TearDown did not run.
    QTemporaryDir tmp;
    std::unique_ptr<Stamboom> boom;
    StoreSupport::MessageSink vorigeSink;
    // Stripping a reference makes this a real copy; a reference would follow the changes made in
    // SetUp and restore nothing.
    std::remove_reference_t<decltype(nsStirwenSettings::PreferencesPrivacy)> vorigePrivacy;
};
