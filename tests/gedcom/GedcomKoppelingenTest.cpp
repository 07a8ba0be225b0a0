// The links of an individual record: witnesses (ASSO) of a family's or a
// person's events, and materials (OBJE) shared by their file name; each
// through a whole import run with the program's handler table.

#include "GedcomBoomImport.h"
#include "tree/StamboomOpslag.h"

#include <algorithm>

namespace {

using GedcomKoppelingenTest = GedcomBoomImportTest;

// ---------------------------------------------------------------- witnesses

struct AssoGeval
{
    // These lines follow the witness's own INDI line, so their level 1 hangs under that record.
    const char* regels;    // the ASSO line and the lines below it
    std::uint32_t persoon; // the person the entry is of; 0: nothing stored
    std::int16_t type;
    std::int32_t subsoort;
    // The relation code of the couple for a family event (F1 is the only couple, so 1), and 0 for
    // an event of a single person.
    std::uint32_t code;
    std::uint32_t zekerheid;
    // The tag path and the reason with a tab between them; the test adds the file line in front
    // and an empty last field behind.
    const char* overslag; // the ASSO's line in the skip report; null: none
};

// All cases go through one import, each in the record of its own witness, so entries are told
// apart by person number and report lines by file line. RELA chooses the type and subtype, and
// TYPE says whether the pointer must lead to a family or to a person. The two may come in either
// order and in another letter case. When one is absent, unknown or at odds with the other, nothing
// is stored and the ASSO line is reported.
TEST_F(GedcomKoppelingenTest, AWitnessEntryByTheRelaWordAndTypeOrNothingWithAReport)
{
    // The place of a case in this table gives its witness's person number and file line, so the
    // order counts. A _QUAY that is no number leaves the certainty at 0, and the witness is stored
    // all the same.
    const AssoGeval gevallen[] = {
        {"1 ASSO @F1@\n2 RELA civil\n2 TYPE FAM\n", 1, RelatieGetuigeHuwelijk, SubsoortBurgerlijk, 1, 0,
         nullptr},
        {"1 ASSO @F1@\n2 TYPE fam\n2 RELA Religious\n", 1, RelatieGetuigeHuwelijk, SubsoortKerkelijk, 1, 0,
         nullptr},
        {"1 ASSO @F1@\n2 RELA licence\n2 TYPE FAM\n", 1, RelatieGetuigeHuwelijk, SubsoortOndertrouw, 1, 0,
         nullptr},
        {"1 ASSO @F1@\n2 RELA registered\n2 TYPE FAM\n2 _QUAY 1\n", 1, RelatieGetuigeRegistratie, 0, 1, 1,
         nullptr},
        {"1 ASSO @I2@\n2 RELA birth registration\n2 TYPE INDI\n", 2, RelatieGetuigeGeboorte, 0, 0, 0,
         nullptr},
        {"1 ASSO @I2@\n2 RELA Baptize\n2 TYPE INDI\n", 2, RelatieGetuigeGeboorte, 1, 0, 0, nullptr},
        {"1 ASSO @I2@\n2 RELA death registration\n2 TYPE INDI\n", 2, RelatieGetuigeOverlijden, 0, 0, 0,
         nullptr},
        {"1 ASSO @I2@\n2 RELA burial\n2 TYPE INDI\n2 _QUAY 2\n", 2, RelatieGetuigeOverlijden, 1, 0, 2,
         nullptr},
        {"1 ASSO @I2@\n2 RELA burial\n2 TYPE INDI\n2 _QUAY x\n", 2, RelatieGetuigeOverlijden, 1, 0, 0,
         nullptr},
        {"1 ASSO @I2@\n2 RELA baptize\n", 0, 0, 0, 0, 0, "INDI.ASSO\tniet ondersteund"},
        {"1 ASSO @I2@\n2 TYPE INDI\n", 0, 0, 0, 0, 0, "INDI.ASSO\tniet ondersteund"},
        {"1 ASSO @I2@\n2 RELA godfather\n2 TYPE INDI\n", 0, 0, 0, 0, 0, "INDI.ASSO\tniet ondersteund"},
        {"1 ASSO @F1@\n2 RELA baptize\n2 TYPE FAM\n", 0, 0, 0, 0, 0, "INDI.ASSO\tniet ondersteund"},
        {"1 ASSO @I2@\n2 RELA civil\n2 TYPE INDI\n", 0, 0, 0, 0, 0, "INDI.ASSO\tniet ondersteund"},
        {"1 ASSO @F2@\n2 RELA civil\n2 TYPE FAM\n", 0, 0, 0, 0, 0, "INDI.ASSO\tniet ondersteund"},
        {"1 ASSO @I1@\n2 RELA civil\n2 TYPE FAM\n", 0, 0, 0, 0, 0,
         "INDI.ASSO\tverwijzing naar ontbrekend record"},
        {"1 ASSO @I99@\n2 RELA burial\n2 TYPE INDI\n", 0, 0, 0, 0, 0,
         "INDI.ASSO\tverwijzing naar ontbrekend record"},
    };
    // I1 and I2 a couple (F1), I3 alone in F2 with a child; then one witness per case.
    QString records = QStringLiteral("0 @I1@ INDI\n0 @I2@ INDI\n0 @I3@ INDI\n0 @I4@ INDI\n");
    for (std::size_t i = 0; i < std::size(gevallen); ++i)
        records += QStringLiteral("0 @W%1@ INDI\n").arg(i) + QString::fromLatin1(gevallen[i].regels);
    // The families stand behind the witnesses, so an ASSO to F1 or F2 names a record that comes
    // later in the file.
    records += QStringLiteral("0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n0 @F2@ FAM\n1 WIFE @I3@\n1 CHIL @I4@\n");
    ASSERT_TRUE(Importeer(records)) << Log();
    const QStringList overslag = Overslag();
    for (std::size_t i = 0; i < std::size(gevallen); ++i) {
        const AssoGeval& g = gevallen[i];
        SCOPED_TRACE(g.regels);
        // Four persons come first, so W0 is person 5 and W9 is person 14.
        const std::uint32_t getuige = std::uint32_t(5 + i);
        std::vector<RELATIE_IDX> entries = boom->RelatiesVan(getuige);
        if (g.persoon == 0) {
            EXPECT_TRUE(entries.empty());
        } else {
            ASSERT_EQ(entries.size(), 1u);
            // RelatiesVan gives the entry from the witness's side. Its mirror has the person of
            // the event in Persoon, which for a family event is the HUSB of F1, person 1.
            const RELATIE_IDX eigen = entries.front().Spiegel();
            EXPECT_EQ(eigen.Persoon, g.persoon);
            EXPECT_EQ(eigen.AnderePersoon, getuige);
            EXPECT_EQ(eigen.Type, g.type);
            EXPECT_EQ(eigen.Subsoort, g.subsoort);
            EXPECT_EQ(eigen.RelatieCode, g.code);
            EXPECT_EQ(eigen.Zekerheid, g.zekerheid);
        }
        if (g.overslag) {
            // The ASSO line itself is listed, with its file line: after the
            // header, four persons, and the witnesses before it with their lines.
            std::int64_t regel = 4 + 4 + std::int64_t(i) + 2;
            // For the first refused case (index 9) the nine cases before it have 30 lines, so its
            // ASSO is at 4 + 4 + 9 + 2 + 30 = 49.
            for (std::size_t j = 0; j < i; ++j)
                regel += QString::fromLatin1(gevallen[j].regels).count(u'\n');
            // The list is searched for a whole line, so the closing tab must be there, before the
            // empty last field.
            const QString verwacht = QString::number(regel) + u'\t' + QString::fromLatin1(g.overslag) + u'\t';
            EXPECT_TRUE(overslag.contains(verwacht)) << verwacht.toStdString() << "\n"
                                                     << overslag.join(u'\n').toStdString();
        }
    }
    EXPECT_TRUE(Gelogd(QStringLiteral("past niet bij TYPE"))) << Log();
    // F2 has a WIFE and no HUSB, so a witness of it has no first partner to be entered with.
    EXPECT_TRUE(Gelogd(QStringLiteral("gezin zonder eerste partner"))) << Log();
}

// ---------------------------------------------------------------- media

std::vector<ARCHIVE> Materiaal(Stamboom& boom, std::uint32_t persoon)
{
    // The ARCHIVE records in this list are the person's links: Nummer names the shared material,
    // while Titel, Volgorde and the publish flag are the link's own. Materiaal.Find also gives an
    // ARCHIVE, but that one is the material itself.
    std::vector<ARCHIVE> lijst;
    boom.GetMateriaal(persoon, LinkSoortPersoon, lijst);
    return lijst;
}

// The five OBJE blocks give four materials, because portret.jpg occurs under both persons and the
// file name decides whether a material is new.
TEST_F(GedcomKoppelingenTest, MaterialsAreSharedByFileNameAndEachPersonGetsALinkWithItsOrder)
{
    ASSERT_TRUE(Importeer(QStringLiteral("0 @I1@ INDI\n"
                                         "1 OBJE\n2 FILE fotos/oud/portret.jpg\n2 FORM JPG\n2 TITL Portret\n"
                                         "2 NOTE Op zijn\n3 CONC  tiende\n"
                                         "1 OBJE\n2 FORM mpe\n2 FILE film.mpe\n2 _PRIVATE\n"
                                         "1 OBJE\n2 FILE brief.pdf\n2 FORM pdf\n"
                                         "1 OBJE\n2 FILE geluid.wav\n2 FORM WAV\n2 _ORDER 9\n"
                                         "0 @I2@ INDI\n1 OBJE\n2 FORM JPG\n2 FILE fotos/oud/portret.jpg\n"
                                         "2 TITL Anders\n")))
        << Log();
    EXPECT_EQ(boom->MateriaalRecords.Count(), 4u);
    std::vector<ARCHIVE> een = Materiaal(*boom, 1);
    ASSERT_EQ(een.size(), 4u);
    struct Verwacht
    {
        const char* pad;
        std::int32_t soort;
        // The place of the OBJE among those of the person, from 0, unless _ORDER gives another:
        // geluid.wav is the fourth and would have 3, but gets 9.
        std::int32_t volgorde;
        bool publiek;
    };
    // The slashes of the file are stored as backslashes. _PRIVATE under film.mpe takes away the
    // publish flag of the material and of the link.
    const Verwacht verwacht[] = {{"fotos\\oud\\portret.jpg", MediaAfbeelding, 0, true},
                                 {"film.mpe", MediaFilm, 1, false},
                                 {"brief.pdf", MediaNietBepaald, 2, true},
                                 {"geluid.wav", MediaGeluid, 9, true}};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(verwacht[i].pad);
        const ARCHIVE* opgeslagen = boom->Materiaal.Find(std::uint32_t(een[i].Nummer));
        ASSERT_NE(opgeslagen, nullptr);
        EXPECT_EQ(T(stwf::MateriaalTekst, opgeslagen->Pad), QString::fromLatin1(verwacht[i].pad));
        EXPECT_EQ(opgeslagen->Nummer, std::int32_t(opgeslagen->Pad)) << "the file text is the key";
        EXPECT_EQ(opgeslagen->Mediasoort, verwacht[i].soort);
        EXPECT_EQ(opgeslagen->Publiceren(), verwacht[i].publiek);
        EXPECT_EQ(een[i].Volgorde, verwacht[i].volgorde);
        EXPECT_EQ(een[i].Publiceren(), verwacht[i].publiek);
    }
    const ARCHIVE* portret = boom->Materiaal.Find(std::uint32_t(een[0].Nummer));
    EXPECT_EQ(T(stwf::MateriaalTekst, portret->Titel), QStringLiteral("Portret"));
    // The link's title is the TITL with the NOTE on the next line; the material keeps the TITL
    // alone. CONC joins without adding a space, so the space before "tiende" is the second one
    // behind the tag.
    EXPECT_EQ(T(stwf::MateriaalTekst, een[0].Titel), QStringLiteral("Portret\r\nOp zijn tiende"));
    // The second person shares the material, with a link of its own.
    const std::vector<ARCHIVE> twee = Materiaal(*boom, 2);
    ASSERT_EQ(twee.size(), 1u);
    EXPECT_EQ(twee[0].Nummer, een[0].Nummer);
    EXPECT_EQ(T(stwf::MateriaalTekst, twee[0].Titel), QStringLiteral("Anders"));
    EXPECT_EQ(T(stwf::MateriaalTekst, portret->Titel), QStringLiteral("Portret"))
        << "the first material stays";
    EXPECT_EQ(Overslag(), QStringList());
}

// One person points at a good record, a record that does not exist, a ring of two records and a
// record that leads on to the good one, and has two blocks of its own, one without a FILE. The run
// must succeed and store what can be stored.
TEST_F(GedcomKoppelingenTest, MediaRecordsArePointedAtRingsDanglingPointersAndMissingFilesGiveNoMaterial)
{
    ASSERT_TRUE(
        Importeer(QStringLiteral("0 @I1@ INDI\n1 OBJE @O1@\n1 OBJE @O9@\n1 OBJE @O2@\n1 OBJE @O4@\n"
                                 "1 OBJE\n2 TITL Zonder bestand\n1 OBJE\n2 FILE a.png\n2 _ORDER veel\n"
                                 "0 @I2@ INDI\n1 OBJE @O1@\n"
                                 "0 @O1@ OBJE\n1 FILE kaart.bmp\n1 FORM bmp\n1 TITL Kaart\n"
                                 "0 @O2@ OBJE @O3@\n0 @O3@ OBJE @O2@\n"
                                 "0 @O4@ OBJE @O1@\n")))
        << Log();
    // O1 directly and through O4 (one link), and a.png with its default order.
    const std::vector<ARCHIVE> een = Materiaal(*boom, 1);
    ASSERT_EQ(een.size(), 2u);
    EXPECT_EQ(T(stwf::MateriaalTekst, een[0].Titel), QStringLiteral("Kaart"));
    EXPECT_EQ(een[0].Volgorde, 0);
    // The number of a material is also the id of its path text, so it can be looked up as a text.
    EXPECT_EQ(T(stwf::MateriaalTekst, std::uint32_t(een[1].Nummer)), QStringLiteral("a.png"));
    // Blocks that give no link still take a place: O1 is 0, O9 1, O2 2, O4 3 and the block without
    // a FILE 4, so a.png has 5.
    EXPECT_EQ(een[1].Volgorde, 5) << "an order that is no number is not applied";
    const std::vector<ARCHIVE> twee = Materiaal(*boom, 2);
    ASSERT_EQ(twee.size(), 1u);
    EXPECT_EQ(twee[0].Nummer, een[0].Nummer);
    EXPECT_EQ(boom->MateriaalRecords.Count(), 2u);
    EXPECT_TRUE(Gelogd(QStringLiteral("leidt terug naar een record dat al gelezen wordt"))) << Log();
    EXPECT_TRUE(Gelogd(QStringLiteral("OBJE zonder FILE"))) << Log();
    EXPECT_TRUE(omgeving.meldingen.isEmpty()) << omgeving.meldingen.join(u'\n').toStdString();
    const QStringList overslag = Overslag();
    for (const char* regel :
         {"7\tINDI.OBJE\tverwijzing naar ontbrekend record\t", "10\tINDI.OBJE\tniet ondersteund\t",
          "14\tINDI.OBJE._ORDER\tgeen geheel getal\t"})
        EXPECT_TRUE(overslag.contains(QString::fromLatin1(regel))) << regel << "\n"
                                                                   << overslag.join(u'\n').toStdString();
    // O2 and O3 point at each other. Only the reason is looked for; the file line and the tag of
    // the report line are left open.
    EXPECT_TRUE(std::any_of(overslag.begin(), overslag.end(), [](const QString& r) {
        return r.contains(QStringLiteral("kring van verwijzingen"));
    })) << overslag.join(u'\n').toStdString();
}

} // namespace
