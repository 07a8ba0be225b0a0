// The individual records of the import: names, flags, stamps, births,
// baptisms, deaths, disposals and registrations, each through a whole import
// run with the program's handler table, checked in the stored records.

#include "gedcom/Gedcom.h"
#include "gedcom/GedcomHandlers.h"
#include "gedcom/GedcomImport.h"

#include "GedcomImportFixture.h"
#include "dates/objTime.h"
#include "support/TempDir.h"
#include "tree/BoomFixture.h"
#include "tree/nsStamboomSettings.h"
#include "tree/StamboomOpslag.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

const QString kKop = QStringLiteral("0 HEAD\n1 CHAR UTF-8\n1 GEDC\n2 VERS 5.5.1\n");

// Turns a GEDCOM date into the stored form with the importer's own parser, so that a test can name
// a date without knowing how it is encoded. A comparison therefore shows that the right date
// reached the right field, not that the parser reads it well.
std::uint32_t Datum(const char* tekst)
{
    std::uint32_t d = 0;
    Gedcom::ParseDate(QString::fromLatin1(tekst), d);
    return d;
}

// Runs a text or a file through the whole import into a new tree, opens that tree again and copies
// its records into maps, so the checks see what was stored and not what the run had in memory. The
// order of the members counts: run holds the reader, omgeving holds the run and log refers into
// omgeving, so each must come after the one it needs. The folder is declared first and so goes
// last, after the tree in it is closed.
class GedcomPersonenTest : public ::testing::Test
{
protected:
    // The settings are one program-wide set that outlives a test. A reference person left by an
    // earlier test would otherwise be taken for one of this test, so it goes back to 0, which
    // means none.
    void SetUp() override
    {
        InstalleerGedcomHandlers(reader);
        nsStamboomSettings::Settings().Reference = 0;
    }

    // Imports the records behind the header into a new tree, opens it and
    // reads every stored person, birth and death.
    bool Importeer(const QString& records)
    {
        // The counter goes up here and once more for the tree, so the first import reads in1.ged
        // and makes Boom2.stwf, and the next uses 3 and 4. Several imports in one test thus never
        // meet each other's files.
        return ImporteerBestand(dir.WriteText(QStringLiteral("in%1.ged").arg(++m_nummer),
                                              kKop + records + QStringLiteral("0 TRLR\n")));
    }
    // Returns false when the run or the opening fails, and the maps are then empty. The log is
    // emptied first, so Log and the checks on it are about this import only. Options other than
    // the two paths stay as the test set them.
    bool ImporteerBestand(const QString& pad)
    {
        log.clear();
        opties.gedcomPad = pad;
        opties.boomPad = dir.FilePath(QStringLiteral("doel/Boom%1.stwf").arg(++m_nummer));
        // The tree of the previous import is closed before the next run starts.
        boom.reset();
        personen.clear();
        geboortes.clear();
        overlijdens.clear();
        if (!run.Run(opties)) return false;
        // A second Stamboom object opens the packed file. Opening also loads the tree's settings
        // into the program-wide set, which is how a test can read the stored reference person.
        boom = std::make_unique<Stamboom>(nullptr, true);
        if (!boom->BoomOpenen(opties.boomPad, false)) return false;
        Lees();
        return true;
    }
    // Reads the three record files from end to end, without their indexes. Persons are keyed by
    // their own number, births and deaths by the number of the person they belong to, so all three
    // maps are asked with the same number. Slots that are not in use are passed over.
    void Lees()
    {
        personen.clear();
        geboortes.clear();
        overlijdens.clear();
        boom->Personen.ReadAll([this](const PERSOON& r, std::uint32_t, bool inUse) {
            if (inUse) personen.emplace(r.Nummer, r);
        });
        boom->Geboortes.ReadAll([this](const GEBOORTE& r, std::uint32_t, bool inUse) {
            if (inUse) geboortes.emplace(std::uint32_t(r.Persoon), r);
        });
        boom->Overlijdens.ReadAll([this](const OVERLIJDEN& r, std::uint32_t, bool inUse) {
            if (inUse) overlijdens.emplace(std::uint32_t(r.Persoon), r);
        });
    }
    // Id 0 means no text and gives a null string, which compares equal to an empty one; the tests
    // can therefore expect "" for a field that was left out. With alias set, the other spelling
    // kept with the text is given instead.
    QString T(stwf store, std::uint32_t id, bool alias = false)
    {
        return id ? boom->Tekstbestand(store)->Tekst(id, alias) : QString();
    }
    // Some text fields of the records are signed. A negative id is read here as no text. This form
    // has no choice of alias, so the tests cast such a field themselves when they want the alias.
    QString T(stwf store, std::int32_t id) { return T(store, std::uint32_t(std::max(id, 0))); }
    QStringList Overslag() const { return OverslagRegels(opties); }
    std::string Log() const { return log.join(u'\n').toStdString(); }

    TempDir dir;
    Gedcom reader;
    GedcomImport run{reader};
    GedcomImportOpties opties;
    std::unique_ptr<Stamboom> boom;
    ImportTestOmgeving omgeving{run};
    QStringList& log = omgeving.log;
    std::map<std::uint32_t, PERSOON> personen;
    std::map<std::uint32_t, GEBOORTE> geboortes;
    std::map<std::uint32_t, OVERLIJDEN> overlijdens;

private:
    int m_nummer = 0;
};

// ---------------------------------------------------------------- names

TEST_F(GedcomPersonenTest, NameFormsWithPrefixSplitAndNameCase)
{
    // Each case is an import of its own with one person, so the surname store holds only what that
    // case put there.
    struct Geval
    {
        const char* naam;
        // The NAME value gives the first reading of the name, and sub-lines such as GIVN, SURN and
        // SPFX then correct it.
        const char* regels; // the NAME line and its sub-lines
        bool convertPrefix;
        bool nameCase;
        const char* voornamen;
        const char* tussenvoegsel;
        const char* achternaam;
        const char* roepnaam;
    };
    // The surname stands between two slashes. Without a slash the whole value is the surname, and
    // with a single slash it is so only when the slash comes first: "Jan /Jansen" keeps just the
    // given name. A prefix that is split off keeps its spelling under the name case, so "DE VRIES"
    // becomes "DE" and "Vries", but "De Vries" when it is not split. SPFX takes its prefix off
    // even when splitting is turned off.
    const Geval gevallen[] = {
        {"prefix split", "1 NAME Jan /de Vries/\n", true, false, "Jan", "de", "Vries", ""},
        {"no split", "1 NAME Jan /de Vries/\n", false, false, "Jan", "", "de Vries", ""},
        {"tilde and underscore", "1 NAME Jan_Piet~Klaas /Jansen/\n", true, false, "Jan Piet Klaas", "",
         "Jansen", ""},
        {"no slash is a surname", "1 NAME van Dam\n", true, false, "", "van", "Dam", ""},
        {"no slash, no split", "1 NAME van Dam\n", false, false, "", "", "van Dam", ""},
        {"leading slash", "1 NAME /Jansen\n", true, false, "", "", "Jansen", ""},
        {"one slash further on", "1 NAME Jan /Jansen\n", true, false, "Jan", "", "", ""},
        {"text after the second slash", "1 NAME Jan /Bos/ jr\n", true, false, "Jan", "", "Bos", ""},
        {"name case with split", "1 NAME jan /DE VRIES/\n", true, true, "Jan", "DE", "Vries", ""},
        {"name case without split", "1 NAME jan /DE VRIES/\n", false, true, "Jan", "", "De Vries", ""},
        {"name case off keeps the spelling", "1 NAME jan /DE VRIES/\n", false, false, "jan", "", "DE VRIES",
         ""},
        {"SPFX takes the prefix off the surname", "1 NAME Jan /van Dam/\n2 SPFX van\n", false, false, "Jan",
         "van", "Dam", ""},
        {"name parts", "1 NAME /X/\n2 GIVN piet\n2 NICK pietje\n2 SURN bos\n", true, true, "Piet", "", "Bos",
         "Pietje"},
        {"FORE is the call name", "1 NAME Jan /Bos/\n2 FORE Jantje\n", true, false, "Jan", "", "Bos",
         "Jantje"},
    };
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.naam);
        // The options live as long as the fixture, so both are set for each case, also when they
        // are false.
        opties.convertPrefix = g.convertPrefix;
        opties.nameCase = g.nameCase;
        ASSERT_TRUE(Importeer(QStringLiteral("0 @I1@ INDI\n") + QString::fromUtf8(g.regels))) << Log();
        const PERSOON& p = personen.at(1);
        EXPECT_EQ(T(stwf::Voornaam, p.Voornamen), QString::fromUtf8(g.voornamen));
        EXPECT_EQ(T(stwf::Tussenvoegsel, p.Tussenvoegsel), QString::fromUtf8(g.tussenvoegsel));
        EXPECT_EQ(T(stwf::Achternaam, p.Achternaam), QString::fromUtf8(g.achternaam));
        EXPECT_EQ(T(stwf::Voornaam, p.Roepnaam), QString::fromUtf8(g.roepnaam));
        // No unconverted surname of a step in between is left in the store.
        TxtFile<char16_t>* achternamen = boom->Tekstbestand(stwf::Achternaam);
        QStringList teksten;
        // An id without a text gives a null string. The search goes four ids past the count, so
        // that texts are still reached when some lower ids are empty.
        for (std::uint32_t id = 1; id <= achternamen->Count() + 4; ++id)
            if (const QString t = achternamen->Tekst(id); !t.isNull()) teksten.append(t);
        // Without the name case "DE VRIES" is the right text to find, so the check is only made
        // when names are converted.
        if (g.nameCase) {
            EXPECT_FALSE(teksten.contains(QStringLiteral("VRIES")) ||
                         teksten.contains(QStringLiteral("DE VRIES")))
                << teksten.join(u'|').toStdString();
        }
    }
}

// A person keeps the first NAME. The second is skipped with everything below it, and each skipped
// line is reported under its full path: 7 for the NAME, 8 for its GIVN, 9 for the tag below that.
// The SEX lines behind it show that reading goes on at the right level, and the second person
// shows that the next record starts afresh.
TEST_F(GedcomPersonenTest, SecondNameIsPassedOverWholeAndReportedUnderIndi)
{
    ASSERT_TRUE(Importeer(QStringLiteral("0 @I1@ INDI\n1 NAME Jan /Aa/\n1 NAME Piet /Bee/\n2 GIVN Kees\n"
                                         "3 _FOO x\n1 SEX M\n"
                                         "0 @I2@ INDI\n1 NAME Anna /Cee/\n1 NAME Els /Dee/\n1 SEX F\n")))
        << Log();
    EXPECT_EQ(T(stwf::Voornaam, personen.at(1).Voornamen), QStringLiteral("Jan"));
    EXPECT_EQ(T(stwf::Achternaam, personen.at(1).Achternaam), QStringLiteral("Aa"));
    EXPECT_EQ(personen.at(1).Geslacht, GeslachtMan);
    EXPECT_EQ(T(stwf::Achternaam, personen.at(2).Achternaam), QStringLiteral("Cee"));
    EXPECT_EQ(personen.at(2).Geslacht, GeslachtVrouw);
    // FindText gives 0 for a text that is not in the store, so the skipped name did not leave a
    // text behind either.
    EXPECT_EQ(boom->Tekstbestand(stwf::Voornaam)->FindText(QStringLiteral("Kees")), 0u);
    const QStringList overslag = Overslag();
    EXPECT_TRUE(overslag.contains(QStringLiteral("7\tINDI.NAME\tniet ondersteund\t")))
        << overslag.join(u'\n').toStdString();
    EXPECT_TRUE(overslag.contains(QStringLiteral("8\tINDI.NAME.GIVN\tniet ondersteund\t")));
    // A tag that is not known at all has another reason in the report than a known tag in a place
    // where it is not used.
    EXPECT_TRUE(overslag.contains(QStringLiteral("9\tINDI.NAME.GIVN._FOO\tonbekende tag\t")));
    EXPECT_TRUE(overslag.contains(QStringLiteral("13\tINDI.NAME\tniet ondersteund\t")));
    EXPECT_TRUE(log.contains(QStringLiteral("E: 7 GEDCOM-tag INDI::NAME wordt niet ondersteund"))) << Log();
}

// An alias is kept with the text and not in the person's record, which holds only the text's id.
// Aliases get the same treatment as names: " BOSCH " loses its outer spaces and becomes "Bosch".
// _NICKAS stands one level deeper, under the NICK it belongs to.
TEST_F(GedcomPersonenTest, NameAliasesAreConvertedAndSetOnTheirTexts)
{
    opties.nameCase = true;
    ASSERT_TRUE(Importeer(QStringLiteral("0 @I1@ INDI\n1 NAME jan /bos/\n2 _SURNAS  BOSCH \n"
                                         "2 _NAMEFIRSAS johannes\n2 NICK jantje\n3 _NICKAS hans\n")))
        << Log();
    const PERSOON& p = personen.at(1);
    EXPECT_EQ(T(stwf::Achternaam, std::uint32_t(p.Achternaam), true), QStringLiteral("Bosch"));
    EXPECT_EQ(T(stwf::Voornaam, p.Voornamen, true), QStringLiteral("Johannes"));
    EXPECT_EQ(T(stwf::Voornaam, p.Roepnaam, true), QStringLiteral("Hans"));
}

// ---------------------------------------------------------------- the person's own lines

TEST_F(GedcomPersonenTest, FlagTagsSetTheirBits)
{
    // Each tag gets a person of its own, so a wrong bit cannot hide behind that of another tag.
    struct Geval
    {
        const char* tag;
        int byte; // 1 to 4: person record bytes 33 to 36
        std::uint8_t bit;
    };
    // _PRIVATE and _OBJECTION share one bit. _COLOR must stay the last entry, because its value is
    // checked on the last person after the loop.
    const Geval gevallen[] = {
        {"_BOLD", 1, 0x01},     {"_ITALIC", 1, 0x02},    {"_UNDERLINE", 1, 0x04},   {"_INQUBIRT", 1, 0x10},
        {"_INQURELA", 1, 0x20}, {"_INQUCHIL", 1, 0x40},  {"_INQUDEAT", 1, 0x80},    {"_INQUVAR1", 2, 0x01},
        {"_INQUVAR2", 2, 0x02}, {"_INQUVAR3", 2, 0x04},  {"_PRIVATE", 2, 0x10},     {"_OBJECTION", 2, 0x10},
        {"_NOCHILD", 2, 0x80},  {"_NOPARTNER", 3, 0x01}, {"_SORTPARTNER", 3, 0x02}, {"_SORTCHILD", 3, 0x04},
        {"_NOCHECK", 3, 0x20},  {"_PUBLISH", 3, 0x80},   {"_COLOR 7", 4, 0x01},
    };
    QString records;
    int n = 0;
    for (const Geval& g : gevallen)
        records += QStringLiteral("0 @I%1@ INDI\n1 %2\n").arg(++n).arg(QLatin1String(g.tag));
    ASSERT_TRUE(Importeer(records)) << Log();
    n = 0;
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.tag);
        const PERSOON& p = personen.at(std::uint32_t(++n));
        // All four bytes are compared whole: the byte of the tag must hold just its bit and the
        // others 0. For _NOPARTNER that is 0, 0, 0x01, 0.
        for (int b = 1; b <= 4; ++b)
            EXPECT_EQ(p.Vlaggen[b - 1], b == g.byte ? g.bit : 0) << "byte " << b;
    }
    EXPECT_EQ(personen.at(std::uint32_t(n)).Kleur, 7);
}

// The first person has lines that need a special rule, the second the stamps of _NEW and the third
// the consent given with _PRIVACY. The expected values below also show what happens to a line
// without a usable value.
TEST_F(GedcomPersonenTest, PersonLinesFillTheirFields)
{
    ASSERT_TRUE(Importeer(QStringLiteral(
        "0 @I1@ INDI\n1 NAME Jan /Bos/\n1 _PATR pieterszoon\n1 REFN K-1\n2 _REFNAS K1\n1 SEX m\n"
        "1 _INQUVAR2CAT Kerkboeken\n1 _COLOR\n1 NOTE Eerste\n1 SOUR Bron als notitie\n1 FAMS @F9@\n2 _FOO y\n"
        "1 RIN 12\n1 CHAN\n2 DATE 2 FEB 2002\n3 TIME 11:22:33\n"
        "0 @I2@ INDI\n1 SEX F\n1 _NEW\n2 TYPE 1\n2 DATE 1 JAN 2001\n2 _DATE 3 JAN 2001\n3 TIME 10:20\n"
        "0 @I3@ INDI\n1 SEX X\n1 _PRIVACY\n2 NOTE Mag\n2 _PUBLISH\n")))
        << Log();
    const PERSOON& a = personen.at(1);
    // A patronym is put behind the given names and has no field of its own.
    EXPECT_EQ(T(stwf::Voornaam, a.Voornamen), QStringLiteral("Jan pieterszoon"));
    EXPECT_EQ(T(stwf::Code, a.Code), QStringLiteral("K-1"));
    EXPECT_EQ(T(stwf::Code, a.Code, true), QStringLiteral("K1"));
    // Only the capital letters count: "m" gives an unknown sex, just as "X" does.
    EXPECT_EQ(a.Geslacht, GeslachtOnbekend);
    EXPECT_EQ(a.Onderzoek[0], 0u);
    // The number in the tag chooses the place, so _INQUVAR2CAT fills index 1 and leaves index 0 at
    // 0.
    EXPECT_EQ(T(stwf::Uitzoeken, a.Onderzoek[1]), QStringLiteral("Kerkboeken"));
    // A _COLOR without a value does not turn the colour on.
    EXPECT_FALSE(a.Vlag(PersoonVlag::KleurGebruiken));
    // A SOUR directly under the person is added to the general note as a new line.
    EXPECT_EQ(T(stwf::Notitie, a.Notitie), QStringLiteral("Eerste\r\nBron als notitie"));
    EXPECT_EQ(a.WijzigDatum, Datum("2 FEB 2002"));
    EXPECT_EQ(a.WijzigTijd, objTime::Parse(QStringLiteral("11:22:33")));
    // A person without a _NEW block gets 2; with one, its TYPE is stored, as for the second
    // person.
    EXPECT_EQ(a.Herkomst, 2);
    const PERSOON& b = personen.at(2);
    EXPECT_EQ(b.Geslacht, GeslachtVrouw);
    EXPECT_EQ(b.Herkomst, 1);
    // Both a DATE and a _DATE stand under _NEW, and the _DATE wins, with the TIME below it.
    EXPECT_EQ(b.AanmaakDatum, Datum("3 JAN 2001"));
    EXPECT_EQ(b.AanmaakTijd, objTime::Parse(QStringLiteral("10:20")));
    const PERSOON& c = personen.at(3);
    EXPECT_EQ(c.Geslacht, GeslachtOnbekend);
    EXPECT_EQ(T(stwf::Notitie, c.ToestemmingNotitie), QStringLiteral("Mag"));
    EXPECT_TRUE(c.Vlag(PersoonVlag::ToestemmingPublicatie));
    const QStringList overslag = Overslag();
    EXPECT_TRUE(overslag.contains(QStringLiteral("17\tINDI.RIN\tniet ondersteund\t")))
        << overslag.join(u'\n').toStdString();
    EXPECT_TRUE(overslag.contains(QStringLiteral("16\tINDI.FAMS._FOO\tonbekende tag\t")));
}

// A number must be whole and must fit its field, or the field keeps the value it had. "rood" and
// "3,5" are not whole numbers, while 300 and 9999999999 are too large for their fields; the report
// gives the same reason for both kinds. A negative colour is a valid one.
TEST_F(GedcomPersonenTest, NumberValuesThatAreNoWholeNumberAreReportedAndLeftOut)
{
    ASSERT_TRUE(Importeer(QStringLiteral("0 @I1@ INDI\n1 _COLOR rood\n1 _NEW\n2 TYPE 300\n"
                                         "1 BIRT\n2 _WEIGHT 3,5\n2 _LENGTH 51\n"
                                         "0 @I2@ INDI\n1 _COLOR -16777208\n1 _NEW\n2 TYPE 3\n"
                                         "1 BIRT\n2 _WEIGHT 3500\n2 _LENGTH 9999999999\n")))
        << Log();
    const PERSOON& a = personen.at(1);
    EXPECT_FALSE(a.Vlag(PersoonVlag::KleurGebruiken));
    EXPECT_EQ(a.Kleur, 0);
    // The refused TYPE leaves the value that a person without a _NEW block gets.
    EXPECT_EQ(a.Herkomst, 2);
    EXPECT_EQ(geboortes.at(1).Gewicht, 0);
    EXPECT_EQ(geboortes.at(1).Lengte, 51);
    const PERSOON& b = personen.at(2);
    EXPECT_TRUE(b.Vlag(PersoonVlag::KleurGebruiken));
    EXPECT_EQ(b.Kleur, -16777208);
    EXPECT_EQ(b.Herkomst, 3);
    EXPECT_EQ(geboortes.at(2).Gewicht, 3500);
    EXPECT_EQ(geboortes.at(2).Lengte, 0);
    const QStringList overslag = Overslag();
    for (const char* regel :
         {"6\tINDI._COLOR\tgeen geheel getal\t", "8\tINDI._NEW.TYPE\tgeen geheel getal\t",
          "10\tINDI.BIRT._WEIGHT\tgeen geheel getal\t", "18\tINDI.BIRT._LENGTH\tgeen geheel getal\t"})
        EXPECT_TRUE(overslag.contains(QString::fromLatin1(regel))) << regel << "\n"
                                                                   << overslag.join(u'\n').toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("E: 6 GEDCOM-tag _COLOR: \"rood\" is geen geheel getal dat past; "
                                            "niet overgenomen")))
        << Log();
}

// MARR and DIV belong to a family. Inside a person they are skipped with the lines below them, and
// SEX at the end must still be read.
TEST_F(GedcomPersonenTest, FamilyEventsInsideAPersonAreReportedUnderIndi)
{
    ASSERT_TRUE(Importeer(QStringLiteral("0 @I1@ INDI\n1 NAME Jan /Bos/\n1 MARR\n2 DATE 1875\n"
                                         "1 BIRT\n2 DIV\n1 SEX M\n")))
        << Log();
    EXPECT_EQ(personen.at(1).Geslacht, GeslachtMan);
    // The DATE under MARR must not end up as a birth date.
    EXPECT_EQ(personen.at(1).GeboorteDatum, 0u);
    const QStringList overslag = Overslag();
    EXPECT_TRUE(overslag.contains(QStringLiteral("7\tINDI.MARR\tniet ondersteund\t")))
        << overslag.join(u'\n').toStdString();
    EXPECT_TRUE(overslag.contains(QStringLiteral("8\tINDI.MARR.DATE\tniet ondersteund\t")));
    EXPECT_TRUE(overslag.contains(QStringLiteral("10\tINDI.BIRT.DIV\tniet ondersteund\t")));
    EXPECT_TRUE(log.contains(QStringLiteral("E: 7 GEDCOM-tag INDI::MARR wordt niet ondersteund"))) << Log();
}

// ---------------------------------------------------------------- the reference person

TEST_F(GedcomPersonenTest, FirstReferenceOfANewTreeIsStoredAndTheOpenTreesSettingsStay)
{
    // 77 and 9 are values that this import cannot produce, so a change by the run would show.
    nsStamboomSettings::Settings().Reference = 77;
    nsStamboomSettings::Settings().MaxMainScreen = 9;
    // The options are also copied into the fixture, because the tree is opened from them further
    // on and the run itself does not go through Importeer.
    ASSERT_TRUE(run.Run([&] {
        GedcomImportOpties o;
        o.gedcomPad = dir.WriteText(QStringLiteral("ref.ged"),
                                    kKop + QStringLiteral("0 @I1@ INDI\n0 @I2@ INDI\n1 _REFERENCE\n"
                                                          "0 @I3@ INDI\n1 _REFERENCE\n0 TRLR\n"));
        o.boomPad = dir.FilePath(QStringLiteral("doel/Ref.stwf"));
        opties = o;
        return o;
    }()))
        << Log();
    // The program-wide set of the open tree is as it was.
    EXPECT_EQ(nsStamboomSettings::Settings().Reference, 77);
    EXPECT_EQ(nsStamboomSettings::Settings().MaxMainScreen, 9);
    boom = std::make_unique<Stamboom>(nullptr, true);
    ASSERT_TRUE(boom->BoomOpenen(opties.boomPad, false));
    EXPECT_EQ(nsStamboomSettings::Settings().Reference, 2);
}

// The same file is imported three times into a tree of ten persons: stopped, completed, and
// completed while there is already a reference. The reference lives in the program-wide settings
// and not in a file of the run, so it may change only when everything is stored.
TEST_F(GedcomPersonenTest, OpenTreeGetsAReferenceOnlyWhenItHasNoneAndOnlyAfterStoring)
{
    const QString pad = dir.MakeDir(QStringLiteral("open")) + QStringLiteral("/Open.stwf");
    auto open = MaakGevuldeBoom(pad, 10, 3);
    ASSERT_TRUE(open);
    const QString gedcom = dir.WriteText(
        QStringLiteral("ref.ged"), kKop + QStringLiteral("0 @I1@ INDI\n1 _REFERENCE\n1 BIRT\n2 DATE 1850\n"
                                                         "0 @I2@ INDI\n1 _REFERENCE\n0 TRLR\n"));
    GedcomImportOpties o;
    o.gedcomPad = gedcom;
    // With boom set the records go into this open tree; no path for a new one is given.
    o.boom = open.get();
    opties = o;

    // Stopped while storing: the reference and the files stay.
    nsStamboomSettings::Settings().Reference = 0;
    // The count of births tells whether the BIRT of the stopped run was undone. In this test the
    // name hides the map of the fixture, which is not filled here.
    const std::uint32_t geboortes = open->Geboortes.Count();
    // The stop comes when storing begins, after all records have been read, so the reference had
    // already been seen in the file.
    run.onFase = [this](GedcomImport::Fase fase) {
        if (fase == GedcomImport::Fase::Bewaren) run.Stop();
    };
    EXPECT_FALSE(run.Run(o));
    EXPECT_EQ(nsStamboomSettings::Settings().Reference, 0);
    EXPECT_EQ(open->Geboortes.Count(), geboortes);
    EXPECT_EQ(open->Personenlijst().Count(), 10u);

    // Whole: the first of the two.
    run.onFase = nullptr;
    ASSERT_TRUE(run.Run(o)) << Log();
    // The tree ends at person 10, so I1 becomes 11 and I2 becomes 12.
    EXPECT_EQ(nsStamboomSettings::Settings().Reference, 11);
    GEBOORTE g;
    // The birth is read through the index of the open tree, so the index has to know the new
    // record too.
    open->LeesGeboorte(11, g);
    EXPECT_EQ(g.Persoon, 11);

    // A tree with a reference keeps it.
    nsStamboomSettings::Settings().Reference = 4;
    ASSERT_TRUE(run.Run(o)) << Log();
    EXPECT_EQ(nsStamboomSettings::Settings().Reference, 4);
}

// ---------------------------------------------------------------- the open tree's texts

TEST_F(GedcomPersonenTest, CaseBlindSurnameOfTheOpenTreeKeepsItsSpelling)
{
    const QString pad = dir.MakeDir(QStringLiteral("open")) + QStringLiteral("/Open.stwf");
    auto open = MaakGevuldeBoom(pad, 5, 2);
    ASSERT_TRUE(open);
    TxtFile<char16_t>* achternamen = open->Tekstbestand(stwf::Achternaam);
    const std::uint32_t vries = achternamen->SetText(QStringLiteral("VRIES"), true);
    ASSERT_NE(vries, 0u);
    // The text is put in before the store is made blind to case, and the id it got is the one that
    // every check below compares with.
    achternamen->SetCaseSensitive(false);
    ASSERT_FALSE(achternamen->IsCaseSensitive());
    // Person 1 is made a user of the text by writing a copy of the record back to its own slot, so
    // the record is replaced and not added.
    PERSOON eigen = open->Personenlijst().Find(1)->Persoon;
    eigen.Achternaam = std::int32_t(vries);
    ASSERT_TRUE(open->Personen.Write(eigen, std::uint32_t(eigen.Slot), true));

    GedcomImportOpties o;
    o.gedcomPad = dir.WriteText(QStringLiteral("vries.ged"),
                                kKop + QStringLiteral("0 @I1@ INDI\n1 NAME Jan /de VRIES/\n"
                                                      "0 @I2@ INDI\n1 NAME /vries/\n0 TRLR\n"));
    o.boom = open.get();
    o.nameCase = true;
    ASSERT_TRUE(run.Run(o)) << Log();
    EXPECT_EQ(achternamen->Tekst(vries), QStringLiteral("VRIES"));
    // Persons 6 and 7 are the two of the file, behind the five of the tree. "de VRIES" ends on the
    // same text because its prefix is split off first.
    for (const std::uint32_t nummer : {6u, 7u}) {
        const auto p = open->Personenlijst().Find(nummer);
        ASSERT_TRUE(p.has_value());
        EXPECT_EQ(std::uint32_t(p->Persoon.Achternaam), vries);
    }
    // The record is read from the person file and not from the list in memory, to see that the
    // import left the surname of an existing person alone.
    PERSOON opgeslagen;
    open->Personen.ReadAll([&](const PERSOON& r, std::uint32_t, bool inUse) {
        if (inUse && r.Nummer == 1) opgeslagen = r;
    });
    EXPECT_EQ(std::uint32_t(opgeslagen.Achternaam), vries);
}

// ---------------------------------------------------------------- life events

TEST_F(GedcomPersonenTest, LifeEventEdgeCases)
{
    ASSERT_TRUE(Importeer(QStringLiteral(
        // 1: DEAT alone
        "0 @I1@ INDI\n1 DEAT\n"
        // 2: BURI without DEAT
        "0 @I2@ INDI\n1 BURI\n2 DATE 1900\n"
        // 3: CREM then BURI
        "0 @I3@ INDI\n1 CREM\n1 BURI\n"
        // 4: stillborn, two births
        "0 @I4@ INDI\n1 BIRT\n2 TYPE Stillborn\n2 DATE 1 JAN 1850\n1 BIRT\n2 DATE 2 JAN 1850\n"
        // 5: a _DATE in the second birth replaces the first date
        "0 @I5@ INDI\n1 BIRT\n2 DATE 1 JAN 1850\n1 BIRT\n2 _DATE 3 JAN 1850\n"
        // 6: two sources under a birth; two under a registration
        "0 @I6@ INDI\n1 BIRT\n2 SOUR Akte 1\n2 SOUR Akte 2\n"
        "1 EVEN\n2 TYPE birth registration\n2 SOUR Register 1\n2 SOUR Register 2\n"
        // 7: DATE before TYPE in a registration
        "0 @I7@ INDI\n1 EVEN\n2 DATE 5 MAY 1900\n2 TYPE death registration\n"
        // 8: witnesses and times
        "0 @I8@ INDI\n1 BIRT\n2 WITN Niet\n2 _STIRWEN_TIME 04:30\n1 BAPM\n2 WITN Piet\n2 NOTE Doop\n"
        "1 CHR\n2 _STIRWEN_TIME 05:00\n1 DEAT\n2 _STIRWEN_TIME 23:15\n2 CAUS pest\n1 BURI\n2 WITN Klaas\n"
        "2 CAUS niet\n")))
        << Log();

    EXPECT_TRUE(personen.at(1).Vlag(PersoonVlag::Overleden));
    ASSERT_TRUE(overlijdens.count(1));
    // A death without any disposal is stored as a burial.
    EXPECT_EQ(overlijdens.at(1).Begraafwijze, BegraafwijzeBegraven);
    EXPECT_FALSE(geboortes.count(1));

    // A burial alone makes the person dead and also makes a death record.
    EXPECT_TRUE(personen.at(2).Vlag(PersoonVlag::Overleden));
    EXPECT_EQ(personen.at(2).BegraafDatum, Datum("1900"));
    EXPECT_EQ(overlijdens.at(2).BegraafDatum, Datum("1900"));

    // Of two disposals the last one decides.
    EXPECT_EQ(personen.at(3).Begraafwijze, BegraafwijzeBegraven);
    EXPECT_EQ(overlijdens.at(3).Begraafwijze, BegraafwijzeBegraven);

    EXPECT_TRUE(personen.at(4).Vlag(PersoonVlag::Levenloos));
    // With a second birth the DATE of the first one stays, but a _DATE replaces it, as person 5
    // shows.
    EXPECT_EQ(personen.at(4).GeboorteDatum, Datum("1 JAN 1850"));
    EXPECT_EQ(personen.at(5).GeboorteDatum, Datum("3 JAN 1850"));

    // Under a birth the last source replaces the one before it; under a registration the sources
    // are joined, each on its own line.
    EXPECT_EQ(T(stwf::Bron, geboortes.at(6).GeboorteBron), QStringLiteral("Akte 2"));
    EXPECT_EQ(T(stwf::Bron, geboortes.at(6).AangifteBron), QStringLiteral("Register 1\r\nRegister 2"));

    // The date comes before the TYPE that tells which registration it is, and must still reach the
    // death record. A registration of death does not by itself mark the person as dead.
    EXPECT_EQ(overlijdens.at(7).AangifteDatum, Datum("5 MAY 1900"));
    EXPECT_FALSE(personen.at(7).Vlag(PersoonVlag::Overleden));

    const PERSOON& p8 = personen.at(8);
    // A witness under the baptism becomes a line of the birth note, which birth and baptism share.
    // The witness under the birth itself is not taken over, so "Niet" is absent.
    EXPECT_EQ(T(stwf::Notitie, p8.GeboorteNotitie), QStringLiteral("Getuige: Piet\r\nDoop"));
    EXPECT_EQ(T(stwf::Notitie, p8.OverlijdensNotitie), QStringLiteral("Getuige: Klaas"));
    // The time under CHR does not replace that of the birth.
    EXPECT_EQ(p8.GeboorteTijd, objTime::Parse(QStringLiteral("04:30")));
    EXPECT_EQ(geboortes.at(8).GeboorteTijd, objTime::Parse(QStringLiteral("04:30")));
    EXPECT_EQ(overlijdens.at(8).OverlijdensTijd, objTime::Parse(QStringLiteral("23:15")));
    EXPECT_EQ(T(stwf::OorzaakOverlijden, overlijdens.at(8).Doodsoorzaak), QStringLiteral("pest"));
    // A cause under the burial is not used, and its text does not even reach the store.
    EXPECT_EQ(boom->Tekstbestand(stwf::OorzaakOverlijden)->FindText(QStringLiteral("niet")), 0u);
}

// The way of disposal and its place are held twice, in the person and in the death record, and the
// two must agree. The places are compared by text id, so both records must refer to the same text.
TEST_F(GedcomPersonenTest, DisposalKinds)
{
    const std::pair<const char*, std::uint8_t> gevallen[] = {
        {"CREM", BegraafwijzeGecremeerd},         {"BURI", BegraafwijzeBegraven},
        {"_STIRWEN_TBS", BegraafwijzeWetenschap}, {"_STIRWEN_VRM", BegraafwijzeVermist},
        {"_STIRWEN_ONB", BegraafwijzeOnbekend},
    };
    QString records;
    int n = 0;
    for (const auto& [tag, soort] : gevallen)
        records += QStringLiteral("0 @I%1@ INDI\n1 %2\n2 PLAC Hier\n").arg(++n).arg(QLatin1String(tag));
    ASSERT_TRUE(Importeer(records)) << Log();
    n = 0;
    for (const auto& [tag, soort] : gevallen) {
        SCOPED_TRACE(tag);
        const PERSOON& p = personen.at(std::uint32_t(++n));
        EXPECT_EQ(p.Begraafwijze, soort);
        EXPECT_TRUE(p.Vlag(PersoonVlag::Overleden));
        EXPECT_EQ(overlijdens.at(p.Nummer).Begraafwijze, soort);
        EXPECT_EQ(T(stwf::Plaats, p.BegraafPlaats), QStringLiteral("Hier"));
        EXPECT_EQ(overlijdens.at(p.Nummer).BegraafPlaats, p.BegraafPlaats);
    }
}

// ---------------------------------------------------------------- a record as the program writes it

TEST_F(GedcomPersonenTest, PersonWrittenByTheProgramImportsToItsRecords)
{
    const QString bestand = GedcomTestBestand(QStringLiteral("persoon-volledig.ged"));
    ASSERT_TRUE(ImporteerBestand(bestand)) << Log();
    ASSERT_EQ(personen.size(), 3u);
    // Opening the tree has put its stored reference in the program-wide settings, where SetUp had
    // left 0.
    EXPECT_EQ(nsStamboomSettings::Settings().Reference, 1);

    const PERSOON& p = personen.at(1);
    EXPECT_EQ(T(stwf::Code, p.Code), QStringLiteral("A-17"));
    EXPECT_EQ(T(stwf::Code, p.Code, true), QStringLiteral("A17"));
    EXPECT_EQ(T(stwf::Voornaam, p.Voornamen), QStringLiteral("Johannes Petrus"));
    EXPECT_EQ(T(stwf::Voornaam, p.Voornamen, true), QStringLiteral("Jan Piet"));
    EXPECT_EQ(T(stwf::Tussenvoegsel, p.Tussenvoegsel), QStringLiteral("de"));
    EXPECT_EQ(T(stwf::Tussenvoegsel, p.Tussenvoegsel, true), QStringLiteral("d'"));
    EXPECT_EQ(T(stwf::Achternaam, p.Achternaam), QStringLiteral("Vries"));
    EXPECT_EQ(T(stwf::Achternaam, std::uint32_t(p.Achternaam), true), QStringLiteral("Vriesch"));
    EXPECT_EQ(T(stwf::Voornaam, p.Roepnaam), QStringLiteral("Jan"));
    EXPECT_EQ(T(stwf::Voornaam, p.Roepnaam, true), QStringLiteral("Jantje"));
    EXPECT_EQ(p.Geslacht, GeslachtMan);
    EXPECT_EQ(p.GeboorteDatum, Datum("12 MAR 1850"));
    EXPECT_EQ(T(stwf::Plaats, p.GeboortePlaats), QStringLiteral("Leiden"));
    EXPECT_EQ(T(stwf::Plaats, p.GeboortePlaats, true), QStringLiteral("Leyden"));
    EXPECT_EQ(p.GeboorteTijd, objTime::Parse(QStringLiteral("04:30")));
    // The birth note and the witness line are joined into one text, in this order.
    EXPECT_EQ(T(stwf::Notitie, p.GeboorteNotitie),
              QStringLiteral("Thuis geboren\r\nGetuige: Pieter de Vries"));
    EXPECT_EQ(p.DoopDatum, Datum("17 MAR 1850"));
    EXPECT_EQ(T(stwf::Plaats, p.DoopPlaats), QStringLiteral("Hooglandse Kerk"));
    EXPECT_EQ(p.OverlijdensDatum, Datum("2 FEB 1920"));
    EXPECT_EQ(T(stwf::Plaats, p.OverlijdensPlaats), QStringLiteral("Den Haag"));
    EXPECT_EQ(T(stwf::Notitie, p.OverlijdensNotitie), QStringLiteral("Na korte ziekte"));
    EXPECT_EQ(p.Begraafwijze, BegraafwijzeWetenschap);
    EXPECT_EQ(p.BegraafDatum, Datum("5 FEB 1920"));
    EXPECT_EQ(T(stwf::Plaats, p.BegraafPlaats), QStringLiteral("Amsterdam"));
    // 0xF7 is the sum of the seven bits that FlagTagsSetTheirBits lists for byte 1, and 0xA7 below
    // that of its five for byte 3.
    EXPECT_EQ(p.Vlaggen[0], 0xF7);
    EXPECT_EQ(p.Vlaggen[1], 0xD9);
    EXPECT_EQ(p.Vlaggen[2], 0xA7);
    EXPECT_EQ(p.Vlaggen[3], 0x01);
    EXPECT_EQ(p.Kleur, 255);
    EXPECT_EQ(T(stwf::Uitzoeken, p.Onderzoek[0]), QStringLiteral("Archief Leiden"));
    // The middle place stays 0 while the ones around it are filled, so the texts do not move up.
    EXPECT_EQ(p.Onderzoek[1], 0u);
    EXPECT_EQ(T(stwf::Uitzoeken, p.Onderzoek[2]), QStringLiteral("Notaris"));
    EXPECT_EQ(T(stwf::Notitie, p.ToestemmingNotitie), QStringLiteral("Toestemming van de familie"));
    EXPECT_EQ(T(stwf::Notitie, p.Notitie), QStringLiteral("Bakker te Leiden"));
    EXPECT_EQ(p.Herkomst, 1);
    EXPECT_EQ(p.AanmaakDatum, Datum("1 JAN 2001"));
    EXPECT_EQ(p.AanmaakTijd, objTime::Parse(QStringLiteral("10:20:30")));
    EXPECT_EQ(p.WijzigDatum, Datum("2 FEB 2002"));
    EXPECT_EQ(p.WijzigTijd, objTime::Parse(QStringLiteral("11:22:33")));

    const GEBOORTE& g = geboortes.at(1);
    EXPECT_EQ(g.AangifteDatum, Datum("13 MAR 1850"));
    // Date, time and place of birth and baptism that occur in both records are compared with the
    // person's own fields, so a difference between the two copies fails here.
    EXPECT_EQ(g.DoopDatum, p.DoopDatum);
    EXPECT_EQ(g.Gewicht, 3500);
    EXPECT_EQ(g.Lengte, 51);
    EXPECT_EQ(g.GeboorteTijd, p.GeboorteTijd);
    EXPECT_EQ(g.DoopPlaats, p.DoopPlaats);
    EXPECT_EQ(T(stwf::Bron, g.AangifteBron), QStringLiteral("Register van geboorten"));
    EXPECT_EQ(T(stwf::Bron, g.GeboorteBron), QStringLiteral("Geboorteakte 12"));
    EXPECT_EQ(T(stwf::Bron, g.DoopBron), QStringLiteral("Doopboek Hooglandse Kerk"));

    const OVERLIJDEN& o = overlijdens.at(1);
    EXPECT_EQ(o.OverlijdensTijd, objTime::Parse(QStringLiteral("23:15")));
    EXPECT_EQ(o.BegraafDatum, p.BegraafDatum);
    EXPECT_EQ(o.AangifteDatum, Datum("3 FEB 1920"));
    EXPECT_EQ(o.Begraafwijze, BegraafwijzeWetenschap);
    EXPECT_EQ(T(stwf::OorzaakOverlijden, o.Doodsoorzaak), QStringLiteral("longontsteking"));
    EXPECT_EQ(T(stwf::OorzaakOverlijden, o.Doodsoorzaak, true), QStringLiteral("pneumonie"));
    EXPECT_EQ(T(stwf::Bron, o.OverlijdensBron), QStringLiteral("Overlijdensakte 31"));
    EXPECT_EQ(o.BegraafPlaats, p.BegraafPlaats);
    EXPECT_EQ(T(stwf::Bron, o.BegraafBron), QStringLiteral("Anatomisch laboratorium"));
    EXPECT_EQ(T(stwf::Bron, o.AangifteBron), QStringLiteral("Register van overlijden"));

    const PERSOON& maria = personen.at(2);
    EXPECT_EQ(T(stwf::Voornaam, maria.Voornamen), QStringLiteral("Maria"));
    // The second person has no surname, and the field then holds 0 and not the id of an empty
    // text.
    EXPECT_EQ(maria.Achternaam, 0);
    EXPECT_EQ(maria.Geslacht, GeslachtVrouw);
    EXPECT_EQ(maria.DoopDatum, Datum("1 JUN 1852"));
    EXPECT_EQ(geboortes.at(2).DoopDatum, maria.DoopDatum);
    EXPECT_EQ(T(stwf::Notitie, maria.GeboorteNotitie), QStringLiteral("Gedoopt in de kapel"));
    EXPECT_EQ(maria.Begraafwijze, BegraafwijzeVermist);
    EXPECT_EQ(maria.BegraafDatum, Datum("1944"));
    EXPECT_TRUE(maria.Vlag(PersoonVlag::Overleden));
    EXPECT_EQ(maria.Herkomst, 3);

    const PERSOON& bos = personen.at(3);
    EXPECT_EQ(T(stwf::Achternaam, bos.Achternaam), QStringLiteral("Bos"));
    EXPECT_EQ(bos.Begraafwijze, BegraafwijzeGecremeerd);
    EXPECT_EQ(overlijdens.at(3).Begraafwijze, BegraafwijzeGecremeerd);
    EXPECT_EQ(T(stwf::Plaats, bos.BegraafPlaats), QStringLiteral("Zee"));
    EXPECT_EQ(bos.BegraafDatum, Datum("1 MAY 1990"));
    // A person without birth data gets no birth record at all.
    EXPECT_FALSE(geboortes.count(3));

    // Every stored birth and death is found through its index.
    for (const auto& [nummer, record] : geboortes) {
        // The maps were filled by reading the files from end to end; this second way goes by
        // person number, and the whole record must be the same.
        GEBOORTE gelezen;
        boom->LeesGeboorte(nummer, gelezen);
        EXPECT_EQ(gelezen, record) << nummer;
    }
    for (const auto& [nummer, record] : overlijdens) {
        OVERLIJDEN gelezen;
        boom->LeesOverlijden(nummer, gelezen);
        EXPECT_EQ(gelezen, record) << nummer;
    }
}

} // namespace
