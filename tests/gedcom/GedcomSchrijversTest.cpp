// The program's record writers of the GEDCOM export: INDI records with every
// block, media items and their copies, SOUR and NOTE records. Fixture trees are
// made by importing GEDCOM text (and changed through the tree where the import
// cannot make a case); the expected files are written out by hand.

#include "gedcom/GedcomSchrijvers.h"

#include "GedcomBoomImport.h"
#include "base/nsStirwen.h"
#include "settings/nsStirwenSettings.h"
#include "support/QtPrinters.h"
#include "tree/nsStamboomSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <functional>

namespace {

using Voorkeuren = nsStirwenSettings::TPreferencesGedcom;

const QDateTime kKlok(QDate(2024, 3, 5), QTime(7, 8, 9));

QString DataPad(const char* naam)
{
    return GedcomTestBestand(QLatin1String(naam));
}

QByteArray LeesBestand(const QString& pad)
{
    QFile f(pad);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The export options as a new settings profile has them.
Voorkeuren Standaard()
{
    const nsStirwenSettings::TUserSettings bewaard = nsStirwenSettings::UserSettings;
    nsStirwenSettings::ReadUserSettings(QString());
    const Voorkeuren v = nsStirwenSettings::PreferencesGedcom;
    nsStirwenSettings::UserSettings = bewaard;
    return v;
}

class SchrijverTest : public GedcomBoomImportTest
{
protected:
    void TearDown() override { nsStamboomSettings::Settings() = {}; }

    // Exports the open tree with the defaults changed by aanpassen; the file's bytes.
    QByteArray Exporteer(const std::function<void(Voorkeuren&)>& aanpassen = {}, const QString& naam = {})
    {
        GedcomExport uit(boom.get());
        uit.voorkeuren = Standaard();
        if (aanpassen) aanpassen(uit.voorkeuren);
        uit.ZetBeschermdeTekstModus();
        uit.klok = [] { return kKlok; };
        uit.versie = QStringLiteral("1.0");
        uit.gebruiker = {};
        GedcomSchrijven::ZetProgrammaSchrijvers(uit.schrijvers);
        uit.onFout = [this](const QString& m) { fouten.append(m); };
        uit.onLog = [this](const QString& r) { exportLog.append(r); };
        uit.onVraag = [](const QString&, int) { return true; };
        pad = dir.FilePath(naam.isEmpty() ? QStringLiteral("uit/export%1.ged").arg(++m_export) : naam);
        mediaMap = GedcomExport::MediaMapVan(pad);
        EXPECT_EQ(uit.SchrijfBestand(pad), GedcomExport::Uitkomst::Gereed)
            << fouten.join(u'\n').toStdString();
        EXPECT_TRUE(uit.bronnen.empty() && uit.notities.empty());
        return LeesBestand(pad);
    }
    // The records after HEAD, as text with "\n" for each CR LF (UTF-8 sets).
    static QString Records(const QByteArray& bytes)
    {
        QString tekst = QString::fromUtf8(bytes);
        tekst.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        const qsizetype begin = tekst.indexOf(QStringLiteral("\n0 "));
        return begin < 0 ? QString() : tekst.mid(begin + 1);
    }
    // The record of a person, up to the next record.
    static QString Indi(const QByteArray& bytes, std::uint32_t nummer)
    {
        const QString records = Records(bytes);
        const QString kop = QStringLiteral("0 @I%1@ INDI\n").arg(nummer);
        const qsizetype begin = records.indexOf(kop);
        if (begin < 0) return {};
        const qsizetype eind = records.indexOf(QStringLiteral("\n0 "), begin);
        return records.mid(begin, eind - begin + 1);
    }
    // Changes the person's stored record.
    void Wijzig(std::uint32_t nummer, const std::function<void(PERSOON&)>& wijziging)
    {
        const PERSOON_REC oud = boom->Personenlijst().Find(nummer).value();
        PERSOON_REC nieuw = oud;
        wijziging(nieuw.Persoon);
        ASSERT_TRUE(boom->PersoonSchrijven(oud, nieuw, false));
    }

    QStringList fouten;
    QStringList exportLog;
    QString pad;
    QString mediaMap;

private:
    int m_export = 0;
};

// ---------------------------------------------------------------- golden files

struct GoudGeval
{
    int set;
    const char* bestand;
};

class GoudTest : public SchrijverTest, public ::testing::WithParamInterface<GoudGeval>
{
};

// The fixture persons over the blocks of the INDI record: the export is the
// file written out by hand, byte for byte. Imported, the file numbers persons,
// notes and sources in its own order; from then on import and export give the
// same bytes.
TEST_P(GoudTest, FixtureExportsToTheGoldenBytesAndBackAgain)
{
    const GoudGeval& g = GetParam();
    ASSERT_TRUE(ImporteerBestand(DataPad("schrijver-bron.ged"))) << Log();
    const auto set = [&g](Voorkeuren& v) { v.CharacterSet = g.set; };
    const QByteArray nul = Exporteer(set);
    EXPECT_EQ(nul.toStdString(), LeesBestand(DataPad(g.bestand)).toStdString());
    EXPECT_TRUE(exportLog.isEmpty()) << exportLog.join(u'\n').toStdString();

    ASSERT_TRUE(ImporteerBestand(pad)) << Log();
    const QByteArray eerste = Exporteer(set);
    EXPECT_EQ(eerste.size(), nul.size());
    ASSERT_TRUE(ImporteerBestand(pad)) << Log();
    EXPECT_EQ(Exporteer(set).toStdString(), eerste.toStdString());
}

INSTANTIATE_TEST_SUITE_P(Sets, GoudTest,
                         ::testing::Values(GoudGeval{3, "schrijver-utf8.ged"},
                                           GoudGeval{1, "schrijver-ansel.ged"}),
                         [](const auto& info) { return "Set" + std::to_string(info.param.set); });

// The INDI fixtures of the import: once the file's order has numbered them,
// exported, imported and exported again, the same bytes.
TEST_F(SchrijverTest, ImportFixturesExportToStableBytes)
{
    for (const char* naam : {"persoon-volledig.ged", "gezin-volledig.ged", "klein.ged"}) {
        SCOPED_TRACE(naam);
        ASSERT_TRUE(ImporteerBestand(DataPad(naam))) << Log();
        EXPECT_TRUE(Exporteer().contains("0 @I1@ INDI\r\n"));
        ASSERT_TRUE(ImporteerBestand(pad)) << Log();
        const QByteArray eerste = Exporteer();
        ASSERT_TRUE(ImporteerBestand(pad)) << Log();
        EXPECT_EQ(Exporteer().toStdString(), eerste.toStdString());
    }
}

// ---------------------------------------------------------------- blocks of a person

struct PersoonGeval
{
    const char* naam;
    const char* records;                     // imported after a header
    std::function<void(PERSOON&)> wijziging; // of person 1, or none
    std::function<void(Voorkeuren&)> opties; // or none: the defaults
    const char* indi;                        // the expected record of person 1
};

void PrintTo(const PersoonGeval& g, std::ostream* os)
{
    *os << g.naam;
}

const PersoonGeval kPersonen[] = {
    {"OverledenZonderGegevens",
     "0 @I1@ INDI\n1 NAME Jan/Bos/\n1 DEAT\n",
     {},
     {},
     "0 @I1@ INDI\n1 RIN 1\n1 NAME Jan/Bos/\n1 DEAT \n1 _NEW\n2 TYPE 3\n"},
    // Death data without the deceased flag is written all the same.
    {"OverlijdenZonderVlag",
     "0 @I1@ INDI\n1 NAME Jan/Bos/\n1 DEAT\n2 DATE 1 MAY 1900\n2 PLAC Ede\n2 CAUS koorts\n",
     [](PERSOON& p) { p.ZetVlag(PersoonVlag::Overleden, false); },
     {},
     "0 @I1@ INDI\n1 RIN 1\n1 NAME Jan/Bos/\n1 DEAT \n2 DATE 1 MAY 1900\n2 PLAC Ede\n2 CAUS koorts\n"
     "1 _NEW\n2 TYPE 3\n"},
    // A burial alone, without the flag: the burial block and no DEAT line;
    // the death note goes under the burial.
    {"AlleenBegrafenis",
     "0 @I1@ INDI\n1 NAME Jan/Bos/\n1 BURI\n2 DATE 3 MAY 1900\n2 NOTE Rust zacht\n",
     [](PERSOON& p) { p.ZetVlag(PersoonVlag::Overleden, false); },
     {},
     "0 @I1@ INDI\n1 RIN 1\n1 NAME Jan/Bos/\n1 BURI \n2 DATE 3 MAY 1900\n2 NOTE @N1@\n1 _NEW\n2 TYPE 3\n"},
    {"AlleenGeboorteNotitie",
     "0 @I1@ INDI\n1 NAME Jan/Bos/\n1 BIRT\n2 NOTE Thuis\n",
     {},
     {},
     "0 @I1@ INDI\n1 RIN 1\n1 NAME Jan/Bos/\n1 BIRT \n2 NOTE @N1@\n1 _NEW\n2 TYPE 3\n"},
    {"GeboorteNotitieUit",
     "0 @I1@ INDI\n1 NAME Jan/Bos/\n1 BIRT\n2 NOTE Thuis\n",
     {},
     [](Voorkeuren& v) { v.ExportNoteBirth = false; },
     "0 @I1@ INDI\n1 RIN 1\n1 NAME Jan/Bos/\n1 _NEW\n2 TYPE 3\n"},
    {"Levenloos",
     "0 @I1@ INDI\n1 NAME Jan/Bos/\n1 BIRT\n2 TYPE stillborn\n",
     {},
     {},
     "0 @I1@ INDI\n1 RIN 1\n1 NAME Jan/Bos/\n1 BIRT \n2 TYPE stillborn\n1 _NEW\n2 TYPE 3\n"},
    // Kinds 2 to 4 without extension tags: an event with the kind's word.
    {"WetenschapZonderExtensies",
     "0 @I1@ INDI\n1 NAME Jan/Bos/\n1 _STIRWEN_TBS\n2 DATE 1950\n2 PLAC Utrecht\n",
     {},
     [](Voorkeuren& v) { v.ExportNonStandardTags = false; },
     "0 @I1@ INDI\n1 RIN 1\n1 NAME Jan/Bos/\n1 DEAT \n1 EVEN\n2 TYPE ter beschikking aan de wetenschap "
     "gesteld\n"
     "2 DATE 1950\n2 PLAC Utrecht\n"},
    {"VermistZonderExtensies",
     "0 @I1@ INDI\n1 NAME Jan/Bos/\n1 _STIRWEN_VRM\n2 DATE ABT 1944\n",
     {},
     [](Voorkeuren& v) { v.ExportNonStandardTags = false; },
     "0 @I1@ INDI\n1 RIN 1\n1 NAME Jan/Bos/\n1 DEAT \n1 EVEN\n2 TYPE vermist\n2 DATE ABT 1944\n"},
    {"OnbekendMetExtensies",
     "0 @I1@ INDI\n1 NAME Jan/Bos/\n1 _STIRWEN_ONB\n2 PLAC Zee\n",
     {},
     {},
     "0 @I1@ INDI\n1 RIN 1\n1 NAME Jan/Bos/\n1 DEAT \n1 _STIRWEN_ONB \n2 PLAC Zee\n1 _NEW\n2 TYPE 3\n"},
    {"Crematie",
     "0 @I1@ INDI\n1 NAME Jan/Bos/\n1 CREM\n2 DATE 1990\n",
     {},
     {},
     "0 @I1@ INDI\n1 RIN 1\n1 NAME Jan/Bos/\n1 DEAT \n1 CREM \n2 DATE 1990\n1 _NEW\n2 TYPE 3\n"},
    // A research mark without its category text writes nothing.
    {"MarkeringZonderCategorie",
     "0 @I1@ INDI\n1 NAME Jan/Bos/\n1 _INQUVAR2\n1 _INQUVAR3\n1 _INQUVAR3CAT Kerk\n",
     {},
     {},
     "0 @I1@ INDI\n1 RIN 1\n1 NAME Jan/Bos/\n1 _INQUVAR3\n1 _INQUVAR3CAT Kerk\n1 _NEW\n2 TYPE 3\n"},
    // Without extension tags: no aliases, marks, _DATE, _NEW; the standard lines stay.
    {"ZonderExtensies",
     "0 @I1@ INDI\n1 NAME Jan/Bos/\n2 _SURNAS Bosch\n1 SEX M\n1 BIRT\n2 DATE 1850\n2 _DATE 5 UNKNOWN 1850\n"
     "2 _WEIGHT 3000\n1 _BOLD\n1 _COLOR 12\n1 _PRIVACY\n2 _PUBLISH\n1 _NEW\n2 TYPE 1\n2 DATE 1 JAN 2001\n"
     "3 TIME 10:20:30\n1 CHAN\n2 DATE 2 JAN 2001\n3 TIME 11:00:00\n",
     {},
     [](Voorkeuren& v) { v.ExportNonStandardTags = false; },
     "0 @I1@ INDI\n1 RIN 1\n1 NAME Jan/Bos/\n1 SEX M\n1 BIRT \n2 DATE 1850\n1 CHAN\n2 DATE 2 JAN 2001\n"
     "3 TIME 11:00:00\n"},
    // UseSpfx off: the prefix stays between the slashes, its alias is _NAMEPREFAS.
    {"ZonderSpfx",
     "0 @I1@ INDI\n1 NAME Jan/van Dam/\n2 SPFX van\n3 _SPFXAS v.\n",
     {},
     [](Voorkeuren& v) { v.UseSpfx = false; },
     "0 @I1@ INDI\n1 RIN 1\n1 NAME Jan/van Dam/\n2 _NAMEPREFAS v.\n1 _NEW\n2 TYPE 3\n"},
    {"CodeUit",
     "0 @I1@ INDI\n1 NAME Jan/Bos/\n1 REFN 17\n",
     {},
     [](Voorkeuren& v) { v.ExportCode = false; },
     "0 @I1@ INDI\n1 RIN 1\n1 NAME Jan/Bos/\n1 _NEW\n2 TYPE 3\n"},
    {"PersoonsNotitieUit",
     "0 @I1@ INDI\n1 NAME Jan/Bos/\n1 NOTE Smid\n",
     {},
     [](Voorkeuren& v) { v.ExportNotePerson = false; },
     "0 @I1@ INDI\n1 RIN 1\n1 NAME Jan/Bos/\n1 _NEW\n2 TYPE 3\n"},
    {"BronnenUit",
     "0 @I1@ INDI\n1 NAME Jan/Bos/\n1 BIRT\n2 DATE 1850\n2 SOUR Akte 3\n",
     {},
     [](Voorkeuren& v) { v.ExportSource = false; },
     "0 @I1@ INDI\n1 RIN 1\n1 NAME Jan/Bos/\n1 BIRT \n2 DATE 1850\n1 _NEW\n2 TYPE 3\n"},
    // Protected passages are left out by default; a note of nothing else has no pointer.
    {"BeschermdeNotitie",
     "0 @I1@ INDI\n1 NAME Jan/Bos/\n1 NOTE [*geheim*]\n",
     {},
     {},
     "0 @I1@ INDI\n1 RIN 1\n1 NAME Jan/Bos/\n1 _NEW\n2 TYPE 3\n"},
    {"BeschermdeNotitieMee",
     "0 @I1@ INDI\n1 NAME Jan/Bos/\n1 NOTE [*geheim*]\n",
     {},
     [](Voorkeuren& v) { v.ExportSecretText = true; },
     "0 @I1@ INDI\n1 RIN 1\n1 NAME Jan/Bos/\n1 NOTE @N1@\n1 _NEW\n2 TYPE 3\n"},
};

class PersoonTest : public SchrijverTest, public ::testing::WithParamInterface<PersoonGeval>
{
};

TEST_P(PersoonTest, RecordHoldsTheBlocksItsDataAndOptionsCallFor)
{
    const PersoonGeval& g = GetParam();
    ASSERT_TRUE(Importeer(QString::fromUtf8(g.records))) << Log();
    if (g.wijziging) Wijzig(1, g.wijziging);
    EXPECT_EQ(Indi(Exporteer(g.opties), 1), QString::fromUtf8(g.indi));
}

INSTANTIATE_TEST_SUITE_P(Alle, PersoonTest, ::testing::ValuesIn(kPersonen),
                         [](const auto& info) { return std::string(info.param.naam); });

// ---------------------------------------------------------------- facts

struct FeitGeval
{
    const char* naam;
    bool Voorkeuren::*optie;
    const char* regels; // the fact as imported and as written, with note, period and source
};

void PrintTo(const FeitGeval& g, std::ostream* os)
{
    *os << g.naam;
}

const FeitGeval kFeiten[] = {
    {"Adres", &Voorkeuren::ExportFactAddress,
     "1 RESI \n2 ADDR Weg 2\n3 CONT 1234 AB Dorp\n4 _ADDRAS Weg twee\n3 POST 1234 AB\n3 CITY Dorp\n"
     "4 _PLACAS Dorpje\n3 CTRY Nederland\n"},
    {"Beroep", &Voorkeuren::ExportFactOccupation, "1 OCCU smid\n2 _OCCUAS hoefsmid\n"},
    {"Religie", &Voorkeuren::ExportFactReligion, "1 RELI RK\n"},
    {"Eigen", &Voorkeuren::ExportFactAdditional, "1 EVEN\n2 TYPE Verhuizing\n"},
    {"Functie", &Voorkeuren::ExportFactFunction, "1 EVEN wethouder\n2 TYPE functie\n3 _EVENAS Raadslid\n"},
    {"Heerlijkheid", &Voorkeuren::ExportFactLordship, "1 PROP Ter Horst\n2 TYPE heerlijkheid\n"},
    {"Onderscheiding", &Voorkeuren::ExportFactDecoration, "1 EVEN lintje\n2 TYPE onderscheiding\n"},
    {"Opleiding", &Voorkeuren::ExportFactEducation, "1 EDUC MULO\n"},
    {"Predikaat", &Voorkeuren::ExportFactPredicate, "1 EVEN jonkheer\n2 TYPE predikaat\n"},
    {"Titel", &Voorkeuren::ExportFactTitle, "1 TITL dr.\n2 _TITLAS doctor\n"},
    {"Vermelding", &Voorkeuren::ExportFactMention, "1 EVEN krant @ 3\n2 TYPE vermelding\n"},
};

class FeitTest : public SchrijverTest, public ::testing::WithParamInterface<FeitGeval>
{
};

// A fact of a kind whose option is off writes neither its lines nor its note,
// dates and source, and its note and source get no record.
TEST_P(FeitTest, KindIsWrittenWithItsTailOnlyWhileItsOptionIsOn)
{
    const FeitGeval& g = GetParam();
    QString regels = QString::fromUtf8(g.regels);
    regels.replace(QStringLiteral(" @ "), QStringLiteral(" @@ "));
    const QString staart = QStringLiteral("2 NOTE @N1@\n2 DATE FROM 1900 TO 1910\n2 SOUR @S1@\n");
    ASSERT_TRUE(
        Importeer(QStringLiteral("0 @N1@ NOTE Gezien\n0 @S1@ SOUR Register\n0 @I1@ INDI\n1 NAME Jan/Bos/\n") +
                  regels + staart))
        << Log();
    const QString kop = QStringLiteral("0 @I1@ INDI\n1 RIN 1\n1 NAME Jan/Bos/\n");
    const QString eind = QStringLiteral("1 _NEW\n2 TYPE 3\n");
    const QByteArray aan = Exporteer();
    EXPECT_EQ(Indi(aan, 1), kop + regels + staart + eind);
    EXPECT_TRUE(Records(aan).endsWith(
        QStringLiteral("0 @S1@ SOUR\n1 TEXT\n2 CONC Register\n0 @N1@ NOTE\n1 CONC Gezien\n0 TRLR\n")));

    const QByteArray uit = Exporteer([&g](Voorkeuren& v) { v.*g.optie = false; });
    EXPECT_EQ(Records(uit), kop + eind + QStringLiteral("0 TRLR\n"));
}

INSTANTIATE_TEST_SUITE_P(Alle, FeitTest, ::testing::ValuesIn(kFeiten),
                         [](const auto& info) { return std::string(info.param.naam); });

// ---------------------------------------------------------------- media

const char kMedia[] = "0 @I1@ INDI\n1 NAME Jan/Bos/\n"
                      "1 OBJE\n2 FORM txt\n2 FILE \\brieven\\brief.txt\n2 _ORDER 0\n"
                      "1 OBJE\n2 FORM jpg\n2 FILE geheim.jpg\n2 _ORDER 1\n2 _PRIVATE\n"
                      "1 OBJE\n2 FORM jpg\n2 FILE \\foto's\\jan.jpg\n2 TITL Portret\n2 _ORDER 2\n"
                      "1 OBJE\n2 FORM png\n2 FILE tweede.png\n2 _ORDER 3\n";

QString Obje(const char* bestand, const char* vorm, int volgorde, bool prive = false)
{
    return QStringLiteral("1 OBJE\n2 FORM %1\n2 FILE %2\n%3")
               .arg(QLatin1String(vorm), QString::fromUtf8(bestand),
                    QStringLiteral("2 _ORDER %1\n").arg(volgorde)) +
           (prive ? QStringLiteral("2 _PRIVATE\n") : QString());
}

TEST_F(SchrijverTest, MediaItemsFollowImagePublicAndImageOne)
{
    ASSERT_TRUE(Importeer(QString::fromUtf8(kMedia))) << Log();
    const QString kop = QStringLiteral("0 @I1@ INDI\n1 RIN 1\n1 NAME Jan/Bos/\n");
    const QString eind = QStringLiteral("1 _NEW\n2 TYPE 3\n");
    const QString brief = Obje("\\brieven\\brief.txt", "txt", 0);
    const QString geheim = Obje("geheim.jpg", "jpg", 1, true);
    const QString jan =
        QStringLiteral("1 OBJE\n2 FORM jpg\n2 FILE \\foto's\\jan.jpg\n2 TITL Portret\n2 _ORDER 2\n");
    const QString tweede = Obje("tweede.png", "png", 3);

    EXPECT_EQ(Indi(Exporteer(), 1), kop + brief + jan + tweede + eind);
    EXPECT_EQ(Indi(Exporteer([](Voorkeuren& v) { v.ImagePublic = false; }), 1),
              kop + brief + geheim + jan + tweede + eind);
    // The first public item is a text: the first public photo is written.
    EXPECT_EQ(Indi(Exporteer([](Voorkeuren& v) { v.ImageOne = true; }), 1), kop + jan + eind);
    EXPECT_EQ(Indi(Exporteer([](Voorkeuren& v) {
                       v.ImageOne = true;
                       v.ImagePublic = false;
                   }),
                   1),
              kop + geheim + eind);
    EXPECT_EQ(Indi(Exporteer([](Voorkeuren& v) { v.ExportImage = false; }), 1), kop + eind);
}

class MateriaalKopieTest : public SchrijverTest
{
protected:
    void SetUp() override
    {
        SchrijverTest::SetUp();
        ASSERT_TRUE(
            Importeer(QStringLiteral("0 @I1@ INDI\n1 NAME Jan/Bos/\n"
                                     "1 OBJE\n2 FILE \\foto's\\jan.jpg\n"
                                     "1 OBJE\n2 FILE LEESMIJ\n"
                                     "1 OBJE\n2 FILE weg.png\n"
                                     "1 OBJE\n2 FILE ..\\..\\buiten.jpg\n"
                                     "1 OBJE\n2 FILE \\link\\buiten.jpg\n"
                                     "1 OBJE\n2 FILE C:\\Windows\\win.ini\n"
                                     "0 @I2@ INDI\n1 NAME Piet/Bos/\n1 OBJE\n2 FILE \\foto's\\jan.jpg\n")))
            << Log();
        materiaal = dir.MakeDir(QStringLiteral("materiaal"));
        buiten = dir.MakeDir(QStringLiteral("buiten"));
        dir.Write(QStringLiteral("buiten/buiten.jpg"), "van buiten");
        dir.Write(QStringLiteral("materiaal/foto's/jan.jpg"), "jan");
        dir.Write(QStringLiteral("materiaal/LEESMIJ"), "lees");
        ASSERT_TRUE(QFile::link(buiten, materiaal + QStringLiteral("/link")));
        nsStamboomSettings::Settings().Path = materiaal;
    }
    static auto Kopieer()
    {
        return [](Voorkeuren& v) { v.ImageCopy = true; };
    }
    // Every file below the folder, relative, sorted.
    static QStringList Bestanden(const QString& map)
    {
        QStringList uit;
        QDir basis(map);
        std::function<void(const QString&)> loop = [&](const QString& sub) {
            for (const QFileInfo& i :
                 QDir(sub).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
                if (i.isDir() && !i.isSymLink())
                    loop(i.filePath());
                else
                    uit.append(basis.relativeFilePath(i.filePath()));
            }
        };
        loop(map);
        uit.sort();
        return uit;
    }

    QString materiaal;
    QString buiten;
};

// A name with a leading "\" and a sub-folder lands in that sub-folder of the
// media folder; a name without extension gives an empty FORM; names leading
// out of either folder are not copied, and each name not copied is logged once.
TEST_F(MateriaalKopieTest, FilesAreCopiedIntoTheMediaFolderAndNowhereElse)
{
    const QByteArray bytes = Exporteer(Kopieer(), QStringLiteral("uit/boom.ged"));
    EXPECT_TRUE(Indi(bytes, 1).contains(QStringLiteral("1 OBJE\n2 FORM \n2 FILE LEESMIJ\n")));
    EXPECT_TRUE(Indi(bytes, 1).contains(QStringLiteral("2 FORM jpg\n2 FILE ..\\..\\buiten.jpg\n")));
    EXPECT_EQ(mediaMap, dir.FilePath(QStringLiteral("uit/boom.ged (Materiaal)")));
    EXPECT_EQ(Bestanden(mediaMap),
              (QStringList{QStringLiteral("LEESMIJ"), QStringLiteral("foto's/jan.jpg")}));
    EXPECT_EQ(dir.Read(QStringLiteral("uit/boom.ged (Materiaal)/foto's/jan.jpg")), "jan");
    EXPECT_EQ(Bestanden(buiten), QStringList{QStringLiteral("buiten.jpg")});
    EXPECT_EQ(Bestanden(dir.FilePath(QStringLiteral("uit"))),
              (QStringList{QStringLiteral("boom.ged"), QStringLiteral("boom.ged (Materiaal)/LEESMIJ"),
                           QStringLiteral("boom.ged (Materiaal)/foto's/jan.jpg")}));
    EXPECT_EQ(
        exportLog,
        (QStringList{
            QStringLiteral("Materiaalbestand niet gekopieerd: weg.png (bestand ontbreekt)"),
            QStringLiteral("Materiaalbestand niet gekopieerd: ..\\..\\buiten.jpg (naam buiten de map)"),
            QStringLiteral("Materiaalbestand niet gekopieerd: \\link\\buiten.jpg (naam buiten de map)"),
            QStringLiteral("Materiaalbestand niet gekopieerd: C:\\Windows\\win.ini (naam buiten de map)"),
            QStringLiteral("Materiaalbestanden niet gekopieerd: 4")}));
}

TEST_F(MateriaalKopieTest, ASecondExportLeavesTheFirstCopiesAlone)
{
    Exporteer(Kopieer(), QStringLiteral("uit/boom.ged"));
    const QString kopie = dir.FilePath(QStringLiteral("uit/boom.ged (Materiaal)/foto's/jan.jpg"));
    dir.Write(QStringLiteral("uit/boom.ged (Materiaal)/foto's/jan.jpg"), "eigen versie");
    const QDateTime tijd = QFileInfo(kopie).lastModified();
    dir.Write(QStringLiteral("materiaal/foto's/jan.jpg"), "nieuwe jan");
    Exporteer(Kopieer(), QStringLiteral("uit/boom.ged"));
    EXPECT_EQ(dir.Read(QStringLiteral("uit/boom.ged (Materiaal)/foto's/jan.jpg")), "eigen versie");
    EXPECT_EQ(QFileInfo(kopie).lastModified(), tijd);
}

TEST_F(MateriaalKopieTest, WithoutImageCopyNothingIsCopied)
{
    Exporteer({}, QStringLiteral("uit/boom.ged"));
    EXPECT_FALSE(QFileInfo::exists(mediaMap));
    EXPECT_TRUE(exportLog.isEmpty());
}

// ---------------------------------------------------------------- sources, notes, witnesses

// A source many persons cite is one SOUR record; records come in ascending
// number. A source's text is a line of level 1 ("2 CONC", continued at level
// 2), a note's of level 0 ("1 CONC", continued at level 1); the limit of 250
// counts the prefix of a continuation line.
TEST_F(SchrijverTest, SourcesAndNotesAreWrittenOnceInAscendingNumber)
{
    const QString lang = QString(300, u'x');
    ASSERT_TRUE(Importeer(QStringLiteral("0 @S1@ SOUR\n1 TITL Akte\n1 TEXT regel een\n2 CONT regel twee\n"
                                         "0 @N1@ NOTE eerste\n1 CONT tweede %1\n"
                                         "0 @I1@ INDI\n1 NAME Jan/Bos/\n1 BIRT\n2 SOUR @S1@\n1 NOTE @N1@\n"
                                         "0 @I2@ INDI\n1 NAME Piet/Bos/\n1 CHR\n2 SOUR @S1@\n1 NOTE @N1@\n")
                              .arg(lang)))
        << Log();
    const QString records = Records(Exporteer());
    EXPECT_EQ(records.count(QStringLiteral("2 SOUR @S1@\n")), 2);
    EXPECT_EQ(records.count(QStringLiteral("1 NOTE @N1@\n")), 2);
    const QString tweede = QStringLiteral("tweede ") + lang;
    EXPECT_TRUE(
        records.endsWith(QStringLiteral("0 @S1@ SOUR\n1 TEXT\n2 CONC Akte regel een\n2 CONT regel twee\n"
                                        "0 @N1@ NOTE\n1 CONC eerste\n1 CONT %1\n1 CONC %2\n0 TRLR\n")
                             .arg(tweede.left(243), tweede.mid(243))))
        << records.toStdString();
}

// A stored text comes out as the tree prepares it for output, in each mode of
// protected passages: texts with marks or folder macros, and texts that merely
// hold one of their characters, which the run writes without preparing them.
TEST_F(SchrijverTest, TextsArePreparedForOutputAsTheTreePreparesThem)
{
    ASSERT_TRUE(Importeer(QStringLiteral("0 @I1@ INDI\n1 NAME Jan/Bos/\n"))) << Log();
    nsStamboomSettings::Settings().Path = QStringLiteral("/media/map");
    nsStamboomSettings::Settings().Alias[0] = QStringLiteral("C:\\oud");
    const QString teksten[] = {
        QString(),
        QStringLiteral("gewoon"),
        QStringLiteral("a [*geheim*] b"),
        QStringLiteral("[* open"),
        QStringLiteral("dicht *]"),
        QStringLiteral("los * en [ en ] en *x] en [x*"),
        QStringLiteral("]*[ omgekeerd"),
        QStringLiteral("$MATERIAAL\\foto.jpg"),
        QStringLiteral("$STIRWEN1\\akte.pdf en $STIRWEN2"),
        QStringLiteral("prijs $5"),
        QStringLiteral("[*"),
        QStringLiteral("*]"),
        QStringLiteral("[[**]]"),
    };
    GedcomExport uit(boom.get());
    for (int modus = 0; modus <= 2; ++modus) {
        uit.beschermdeTekstModus = modus;
        for (const QString& tekst : teksten)
            EXPECT_EQ(uit.VoorUitvoer(tekst), boom->TekstVoorUitvoer(tekst, modus, false))
                << "mode " << modus << ": " << tekst.toStdString();
    }
}

// Witness links: of a relation (kinds 13 and 14) to the family, of a birth or
// death (15 and 16) to the person, each only when ExportWitness is on and its
// principal is exported.
TEST_F(SchrijverTest, WitnessLinksOfEveryKind)
{
    ASSERT_TRUE(Importeer(QStringLiteral("0 @I1@ INDI\n1 NAME Jan/Bos/\n1 SEX M\n"
                                         "0 @I2@ INDI\n1 NAME Mien/Dam/\n1 SEX F\n"
                                         "0 @I3@ INDI\n1 NAME Kees/Dam/\n1 SEX M\n"
                                         "0 @I4@ INDI\n1 NAME Ria/Bos/\n1 SEX F\n"
                                         "0 @I9@ INDI\n1 NAME Getuige/Wit/\n"
                                         "1 ASSO @F1@\n2 TYPE FAM\n2 RELA civil\n2 _QUAY 3\n"
                                         "1 ASSO @F1@\n2 TYPE FAM\n2 RELA religious\n"
                                         "1 ASSO @F1@\n2 TYPE FAM\n2 RELA licence\n"
                                         "1 ASSO @F2@\n2 TYPE FAM\n2 RELA registered\n"
                                         "1 ASSO @I1@\n2 TYPE INDI\n2 RELA birth registration\n"
                                         "1 ASSO @I1@\n2 TYPE INDI\n2 RELA baptize\n"
                                         "1 ASSO @I2@\n2 TYPE INDI\n2 RELA death registration\n2 _QUAY 1\n"
                                         "1 ASSO @I2@\n2 TYPE INDI\n2 RELA burial\n"
                                         "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n"
                                         "0 @F2@ FAM\n1 HUSB @I3@\n1 WIFE @I4@\n")))
        << Log();
    const std::uint32_t f1 = Relaties(1, RelatiePartner).at(0).RelatieCode;
    const std::uint32_t f2 = Relaties(3, RelatiePartner).at(0).RelatieCode;
    const QString record = Indi(Exporteer(), 5);
    const QStringList verwacht = {
        QStringLiteral("1 ASSO @F%1@\n2 _QUAY 3\n2 TYPE FAM\n2 RELA civil\n").arg(f1),
        QStringLiteral("1 ASSO @F%1@\n2 TYPE FAM\n2 RELA religious\n").arg(f1),
        QStringLiteral("1 ASSO @F%1@\n2 TYPE FAM\n2 RELA licence\n").arg(f1),
        QStringLiteral("1 ASSO @F%1@\n2 TYPE FAM\n2 RELA registered\n").arg(f2),
        QStringLiteral("1 ASSO @I1@\n2 TYPE INDI\n2 RELA birth registration\n"),
        QStringLiteral("1 ASSO @I1@\n2 TYPE INDI\n2 RELA baptize\n"),
        QStringLiteral("1 ASSO @I2@\n2 _QUAY 1\n2 TYPE INDI\n2 RELA death registration\n"),
        QStringLiteral("1 ASSO @I2@\n2 TYPE INDI\n2 RELA burial\n"),
    };
    for (const QString& asso : verwacht)
        EXPECT_EQ(record.count(asso), 1) << asso.toStdString() << record.toStdString();
    EXPECT_EQ(record.count(QStringLiteral("1 ASSO")), 8) << record.toStdString();

    const QString zonder = Indi(Exporteer([](Voorkeuren& v) { v.ExportWitness = false; }), 5);
    EXPECT_FALSE(zonder.contains(QStringLiteral("ASSO"))) << zonder.toStdString();

    // Only the exported persons: with person 1 and person 4 out of the list, no
    // link to person 1, to the family of 1, or to the family of 4.
    for (const std::uint32_t weg : {1u, 4u})
        boom->Personenlijst().Remove(boom->Personenlijst().Find(weg).value());
    const QString deel = Indi(Exporteer(), 5);
    EXPECT_EQ(deel.count(QStringLiteral("1 ASSO")), 2) << deel.toStdString();
    EXPECT_FALSE(deel.contains(QStringLiteral("@I1@"))) << deel.toStdString();
}

// A person the privacy decision reduces to the replacement text keeps its
// sex; a person it refuses gets no record.
TEST_F(SchrijverTest, PrivacyReducesOrLeavesOutPersons)
{
    ASSERT_TRUE(
        Importeer(QStringLiteral("0 @I1@ INDI\n1 NAME Jan/Bos/\n1 SEX M\n1 BIRT\n2 DATE 2001\n2 PLAC Ede\n"
                                 "1 NOTE geheim\n1 OCCU smid\n"
                                 "0 @I2@ INDI\n1 NAME Oud/Bos/\n1 BIRT\n2 DATE 1800\n1 DEAT\n"
                                 "0 @I3@ INDI\n1 NAME Nee/Bos/\n1 _PRIVACY\n2 _OBJECTION\n")))
        << Log();
    const nsStirwenSettings::TPreferencesPrivacy bewaard = nsStirwenSettings::PreferencesPrivacy;
    auto& privacy = nsStirwenSettings::PreferencesPrivacy;
    privacy = {};
    privacy.Active = true;
    privacy.YearsAfterBirth = 100;
    privacy.PublishText = true;
    privacy.TextToPublish = QStringLiteral("Niet publiceren");
    QByteArray bytes;
    {
        nsStirwen::PrivacyScope filter(true);
        bytes = Exporteer();
    }
    nsStirwenSettings::PreferencesPrivacy = bewaard;
    EXPECT_EQ(Indi(bytes, 1),
              QStringLiteral("0 @I1@ INDI\n1 RIN 1\n1 NAME /Niet publiceren/\n1 SEX M\n1 _NEW\n2 TYPE 3\n"));
    EXPECT_TRUE(
        Indi(bytes, 2).startsWith(QStringLiteral("0 @I2@ INDI\n1 RIN 2\n1 NAME Oud/Bos/\n1 BIRT \n")));
    EXPECT_TRUE(Indi(bytes, 3).isEmpty());
    EXPECT_FALSE(bytes.contains("NOTE")) << bytes.toStdString();
}

} // namespace
