/*
 * Exercises how a tree stores media records apart from the links that tie them to persons. Records
 * and links are built in memory, handed to the tree in boom, and read back per person through
 * GetMateriaal or straight from the stored records and list. Two things are checked besides return
 * values: the messages collected in fouten, and the persons that Herzien reports as touched by a
 * change. Overeenstemming compares the record file, the list in memory and the link index, so a
 * half-finished add or change shows up as a difference between them.
 */
#include "RecordBoom.h"
#include "tree/StamboomOpslag.h"

#include <QFile>

#include <functional>
#include <map>

namespace {

// Sets the consent flag on the person. The privacy test builds its own person without it and with
// NietPubliceren instead.
PERSOON Persoon(std::uint32_t nummer)
{
    PERSOON p(nummer);
    p.ZetVlag(PersoonVlag::ToestemmingPublicatie, true);
    return p;
}

// Volgorde sets the place in one person's list, and titel is a text number, passed as 0 where a
// test does not look at the title. The publish choice goes into bit 0 of the link's flags, apart
// from the record's own publish bit.
ARCHIVE_KOPPELING Koppeling(std::int32_t volgorde, std::uint32_t titel, bool publiceren)
{
    ARCHIVE_KOPPELING k;
    k.Volgorde = volgorde;
    k.Omschrijving = titel;
    k.Vlaggen = publiceren ? 1 : 0;
    return k;
}

// A file that cannot be opened gives the same empty bytes as an empty file.
QByteArray Bytes(const QString& pad)
{
    QFile f(pad);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class StamboomMateriaal : public RecordBoom
{
protected:
    void SetUp() override
    {
        RecordBoom::SetUp();
        Personen({Persoon(1), Persoon(2)});
    }

    // Path and title go into the MateriaalTekst file first, and the record keeps the numbers that
    // come back. The title text is the same for all records made here, so a test that needs a
    // different one puts it on the link. The publiceren argument sets the record's own bit, which
    // may differ from the link's.
    ARCHIVE Record(std::int32_t nummer, const char* pad, std::int32_t soort, bool publiceren)
    {
        ARCHIVE a(nummer);
        a.Pad = Tekst(stwf::MateriaalTekst, pad);
        a.Titel = Tekst(stwf::MateriaalTekst, "titel");
        a.Mediasoort = soort;
        a.ZetPubliceren(publiceren);
        return a;
    }

    // Keeps the order in which GetMateriaal fills the list, so comparing the result checks order
    // as well as content.
    std::vector<std::int32_t> NummersVan(std::uint32_t persoon)
    {
        std::vector<ARCHIVE> lijst;
        boom->GetMateriaal(persoon, LinkSoortPersoon, lijst);
        std::vector<std::int32_t> uit;
        for (const ARCHIVE& a : lijst) uit.push_back(a.Nummer);
        return uit;
    }

    // File and list hold the same records (each at its slot), and every
    // listed record has a link.
    void Overeenstemming()
    {
        // Keyed by record number; emplace keeps the first of two records with the same number, so
        // a duplicate in the file does not raise the count.
        std::map<std::int32_t, ARCHIVE> bestand;
        ASSERT_EQ(boom->MateriaalRecords.ReadAll([&](const ARCHIVE& r, std::uint32_t n, bool inUse) {
            // Slots no longer in use are still passed to the callback and must not count as stored
            // records.
            if (!inUse) return;
            EXPECT_EQ(r.Slot, static_cast<std::int32_t>(n));
            bestand.emplace(r.Nummer, r);
        }),
                  objDataFile::LeesOk);
        ASSERT_EQ(bestand.size(), boom->Materiaal.Count());
        for (std::uint32_t i = 0; i < boom->Materiaal.Count(); ++i) {
            const ARCHIVE& a = *boom->Materiaal[i];
            // Must stop here when the number is absent, because at() below would throw. A failed
            // ASSERT leaves this helper but not the test that called it.
            ASSERT_TRUE(bestand.count(a.Nummer)) << a.Nummer;
            EXPECT_TRUE(bestand.at(a.Nummer) == a) << a.Nummer;
            // One link from whichever person is enough. This helper therefore does not suit a tree
            // in which a record's last link was removed on purpose, since the record itself stays.
            EXPECT_GT(boom->MateriaalKoppelingen.AantalMetSleutel(a.Nummer, LinkSoortMateriaal), 0u) << a.Nummer;
        }
    }
};

TEST_F(StamboomMateriaal, TheSameFileForASecondPersonIsOnlyANewLink)
{
    const ARCHIVE foto = Record(40, "foto.jpg", MediaAfbeelding, true);
    ASSERT_TRUE(boom->MateriaalToevoegen(1, LinkSoortPersoon, foto, Koppeling(1, foto.Titel, true)));
    ASSERT_TRUE(boom->MateriaalToevoegen(2, LinkSoortPersoon, foto, Koppeling(1, foto.Titel, true)));
    EXPECT_EQ(boom->MateriaalRecords.Count(), 1u);
    EXPECT_EQ(boom->Materiaal.Count(), 1u);
    EXPECT_EQ(NummersVan(2), (std::vector<std::int32_t>{40}));
    // Both persons are reported, although the second add stored no new record.
    EXPECT_EQ(Herzien(), (std::vector<std::uint32_t>{1, 2}));
    // A link that is there already adds nothing.
    EXPECT_FALSE(boom->MateriaalToevoegen(2, LinkSoortPersoon, foto, Koppeling(2, 0, false)));
    Overeenstemming();
}

// Number 0 counts as having no ID: the add answers false, gives one message and stores nothing.
TEST_F(StamboomMateriaal, ARecordWithoutNumberIsRefusedWithAMessage)
{
    EXPECT_FALSE(boom->MateriaalToevoegen(1, LinkSoortPersoon, Record(0, "a.png", MediaAfbeelding, true),
                                          Koppeling(1, 0, true)));
    EXPECT_EQ(fouten, QStringList{QStringLiteral("Materiaalbestand heeft geen ID")});
    EXPECT_EQ(boom->MateriaalRecords.Count(), 0u);
}

// The links are added for 10, 11, 12 with orders 3, 1, 2, so the list must read 11, 12, 10. Record
// 11 is unpublished but its link is published, and 12 is the reverse, which shows that the listed
// bit comes from the link.
TEST_F(StamboomMateriaal, APersonsListCarriesTheLinksOrderTitleAndPublishBit)
{
    const ARCHIVE a = Record(10, "a.png", MediaAfbeelding, true);
    const ARCHIVE b = Record(11, "b.wav", MediaGeluid, false);
    const ARCHIVE c = Record(12, "c.avi", MediaFilm, true);
    const std::uint32_t eigenTitel = Tekst(stwf::MateriaalTekst, "eigen titel");
    ASSERT_TRUE(boom->MateriaalToevoegen(1, LinkSoortPersoon, a, Koppeling(3, a.Titel, true)));
    ASSERT_TRUE(boom->MateriaalToevoegen(1, LinkSoortPersoon, b, Koppeling(1, eigenTitel, true)));
    ASSERT_TRUE(boom->MateriaalToevoegen(1, LinkSoortPersoon, c, Koppeling(2, c.Titel, false)));
    std::vector<ARCHIVE> lijst;
    boom->GetMateriaal(1, LinkSoortPersoon, lijst);
    ASSERT_EQ(lijst.size(), 3u);
    EXPECT_EQ(lijst[0].Nummer, 11);
    EXPECT_EQ(lijst[0].Titel, eigenTitel);
    EXPECT_TRUE(lijst[0].Publiceren());
    EXPECT_EQ(lijst[0].Mediasoort, MediaGeluid);
    EXPECT_EQ(lijst[1].Nummer, 12);
    EXPECT_FALSE(lijst[1].Publiceren());
    EXPECT_EQ(lijst[2].Nummer, 10);
    EXPECT_EQ(lijst[2].Volgorde, 3);
    // The stored records keep their own title and bit.
    EXPECT_EQ(boom->Materiaal.Get(11).Titel, b.Titel);
    EXPECT_FALSE(boom->Materiaal.Get(11).Publiceren());
}

// In link order, 20 is published but is a gif, 21 has its link bit off, and 23 ends in .jpg but is
// a film. That leaves 22 as the first match, even though its own record bit is off.
TEST_F(StamboomMateriaal, FirstPublishedJpegAndTheCountsReadTheirOwnBits)
{
    const ARCHIVE gif = Record(20, "eerst.gif", MediaAfbeelding, true);
    const ARCHIVE verborgen = Record(21, "verborgen.JPG", MediaAfbeelding, true);
    const ARCHIVE jpeg = Record(22, "Map/Portret.jpeg", MediaAfbeelding, false);
    const ARCHIVE film = Record(23, "film.jpg", MediaFilm, true);
    ASSERT_TRUE(boom->MateriaalToevoegen(1, LinkSoortPersoon, gif, Koppeling(1, 0, true)));
    ASSERT_TRUE(boom->MateriaalToevoegen(1, LinkSoortPersoon, verborgen, Koppeling(2, 0, false)));
    ASSERT_TRUE(boom->MateriaalToevoegen(1, LinkSoortPersoon, film, Koppeling(3, 0, true)));
    ASSERT_TRUE(boom->MateriaalToevoegen(1, LinkSoortPersoon, jpeg, Koppeling(4, 0, true)));
    ARCHIVE uit;
    ASSERT_TRUE(boom->EersteJpegMateriaal(1, uit));
    EXPECT_EQ(uit.Nummer, 22); // lower-case extension, published on the link
    EXPECT_EQ(boom->TelMateriaal(1), 3);
    // The record's own bit counts: the hidden link still counts, the jpeg whose
    // record is not published does not.
    EXPECT_EQ(boom->TelMateriaalMetVlag(1, LinkSoortPersoon), 2);
    EXPECT_TRUE(boom->HeeftMateriaal(1));
    EXPECT_FALSE(boom->HeeftMateriaal(2));
    EXPECT_FALSE(boom->EersteJpegMateriaal(2, uit));
}

TEST_F(StamboomMateriaal, AHiddenPersonHasNoMaterial)
{
    PERSOON p(3);
    p.ZetVlag(PersoonVlag::NietPubliceren, true);
    Personen({p});
    const ARCHIVE foto = Record(30, "x.jpg", MediaAfbeelding, true);
    // Added while privacy is still off; the hiding tested here happens when material is read.
    ASSERT_TRUE(boom->MateriaalToevoegen(3, LinkSoortPersoon, foto, Koppeling(1, 0, true)));
    nsStirwenSettings::PreferencesPrivacy.Active = true;
    // From here to the reset the checks are EXPECT, which carry on after a failure. An ASSERT
    // could return early and leave privacy switched on for this thread.
    nsStirwen::ZetPrivacyForCurrentThread(true);
    ARCHIVE uit;
    EXPECT_TRUE(NummersVan(3).empty());
    EXPECT_FALSE(boom->HeeftMateriaal(3));
    EXPECT_EQ(boom->TelMateriaal(3), 0);
    EXPECT_EQ(boom->TelMateriaalMetVlag(3, LinkSoortPersoon), 0);
    EXPECT_FALSE(boom->EersteJpegMateriaal(3, uit));
    nsStirwen::ZetPrivacyForCurrentThread(false);
    // Switching off this thread's privacy is enough to bring record 30 back, so the link was
    // hidden and not removed.
    EXPECT_EQ(NummersVan(3), (std::vector<std::int32_t>{30}));
}

// The answer is 0 for a number that is not stored, 1 when the record exists but nothing was
// written, and 2 when it was written.
TEST_F(StamboomMateriaal, ChangingARecordAnswersWhatWasWritten)
{
    ARCHIVE foto = Record(50, "f.png", MediaAfbeelding, true);
    ASSERT_TRUE(boom->MateriaalToevoegen(1, LinkSoortPersoon, foto, Koppeling(1, 0, true)));
    ASSERT_TRUE(boom->MateriaalToevoegen(2, LinkSoortPersoon, foto, Koppeling(1, 0, true)));
    // Takes away the persons reported for the two adds, so that later calls show just what
    // MateriaalWijzigen touched.
    Herzien();
    const QString pad = boom->BestandsNaam(stwf::Materiaal);
    const QByteArray voor = Bytes(pad);

    ARCHIVE alleenGereserveerd = boom->Materiaal.Get(50);
    // 0xFE sets bits 1 to 7 and leaves bit 0 as it was. A difference in those bits alone is not
    // written: the answer is 1 and the file's bytes stay equal.
    alleenGereserveerd.Vlaggen |= 0xFE;
    EXPECT_EQ(boom->MateriaalWijzigen(alleenGereserveerd), 1);
    EXPECT_EQ(Bytes(pad), voor);
    EXPECT_EQ(boom->MateriaalWijzigen(Record(51, "g.png", MediaAfbeelding, true)), 0);

    ARCHIVE gewijzigd = boom->Materiaal.Get(50);
    gewijzigd.Mediasoort = MediaAnder;
    boom->MateriaalRecords.ZetTestFaults(MemberFaults::Writes(6));
    // A failed write gives the same 1 as an unchanged record; the message in fouten is what tells
    // them apart.
    EXPECT_EQ(boom->MateriaalWijzigen(gewijzigd), 1);
    boom->MateriaalRecords.ZetTestFaults({});
    EXPECT_EQ(fouten, QStringList{QStringLiteral("Stirwen kan het record niet schrijven.")});
    EXPECT_EQ(boom->Materiaal.Get(50).Mediasoort, MediaAfbeelding); // list and file keep the old record
    EXPECT_TRUE(Herzien().empty());
    Overeenstemming();

    // The same changed record is offered again with the fault lifted, so the list must still hold
    // the old one for this to count as a change.
    EXPECT_EQ(boom->MateriaalWijzigen(gewijzigd), 2);
    EXPECT_EQ(boom->Materiaal.Get(50).Mediasoort, MediaAnder);
    // Both persons link to record 50, so one written change reports both.
    EXPECT_EQ(Herzien(), (std::vector<std::uint32_t>{1, 2}));
    Overeenstemming();
}

// Each row breaks a different file during the add, and both must end with no record, no link and
// matching file and list. Number 60 is used in both rows, so the second starts properly only if
// the first left nothing behind.
TEST_F(StamboomMateriaal, AFailedAddLeavesNoRecordWithoutLink)
{
    struct Geval
    {
        const char* naam;
        // Called inside the loop, because both rows are built beforehand and their faults must not
        // be active together.
        std::function<void()> zet;
        QStringList meldingen;
    };
    const Geval gevallen[] = {
        {"koppeling niet geschreven",
         [&] {
             // The condition picks opens for writing, so opens in other modes are not failed by
             // it.
             boom->MateriaalKoppelingen.ZetTestFaults(
                 MemberFaults::Opens([](StwOpenMode m) { return m == StwOpenMode::Write; }),
                 {.failJournal = true});
         },
         {}},
        {"materiaalbestand niet te openen",
         [&] {
             boom->MateriaalRecords.ZetTestFaults(
                 MemberFaults::Opens([](StwOpenMode m) { return m == StwOpenMode::Write; }));
         },
         {QStringLiteral("Stirwen kan record niet schrijven")}},
    };
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.naam);
        fouten.clear();
        g.zet();
        EXPECT_FALSE(boom->MateriaalToevoegen(1, LinkSoortPersoon, Record(60, "n.png", MediaAfbeelding, true),
                                              Koppeling(1, 0, true)));
        // Both files are freed of faults before the checks, which read them again, and before the
        // next row sets its own.
        boom->MateriaalRecords.ZetTestFaults({});
        boom->MateriaalKoppelingen.ZetTestFaults({});
        EXPECT_EQ(fouten, g.meldingen);
        EXPECT_EQ(boom->Materiaal.Find(60), nullptr);
        EXPECT_TRUE(NummersVan(1).empty());
        Overeenstemming();
    }
    // A person number 0 is refused before anything is stored.
    EXPECT_FALSE(boom->MateriaalToevoegen(0, LinkSoortPersoon, Record(61, "m.png", MediaAfbeelding, true),
                                          Koppeling(1, 0, true)));
    EXPECT_EQ(boom->Materiaal.Find(61), nullptr);
    Overeenstemming();
}

// The record outlives its last link, and a second removal answers false because the link is
// already gone.
TEST_F(StamboomMateriaal, UnlinkingRemovesOnlyTheLink)
{
    const ARCHIVE foto = Record(70, "u.png", MediaAfbeelding, true);
    ASSERT_TRUE(boom->MateriaalToevoegen(1, LinkSoortPersoon, foto, Koppeling(1, 0, true)));
    EXPECT_TRUE(boom->MateriaalKoppelingVerwijderen(1, LinkSoortPersoon, 70));
    EXPECT_TRUE(NummersVan(1).empty());
    EXPECT_NE(boom->Materiaal.Find(70), nullptr);
    EXPECT_FALSE(boom->MateriaalKoppelingVerwijderen(1, LinkSoortPersoon, 70));
}

} // namespace
