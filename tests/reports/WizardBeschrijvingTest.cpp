// The report description of the wizard: the default description byte for byte
// with the shipped page parts (tests/reports/golden/wizard-standaard.qsj), the
// range expressions, colours and the word rule as tables, the file name, names
// and folders it refuses, a missing part, and every index choice with every
// range run through the report worker on a small family: no message, and
// nothing written outside the chosen folder.
// STW_GOLDEN_WRITE=1 writes the golden file anew (then read it again).

#include "reports/WizardBeschrijving.h"

#include "SjabExpSupport.h"
#include "StamboomGeneratorFixture.h"

#include "base/nsStirwen.h"
#include "dates/objDate.h"
#include "reports/SjabExp.h"
#include "settings/nsStirwenSettings.h"
#include "support/BronMap.h"
#include "support/TempDir.h"
#include "tree/StamboomOpslag.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Bereik = WizardKeuzes::Bereik;
using Lijn = WizardKeuzes::Lijn;

namespace {

QString SourceRoot()
{
    return BronMap();
}

// Ends in a slash because WizardParts() and the worker's templatesFolder append to it or use it as
// a folder prefix.
QString Shipped()
{
    return SourceRoot() + u"/resources/Stirwen-sjablonen/"_s;
}

QString WizardParts()
{
    return Shipped() + u"Wizard/"_s;
}

// The window layer resolves system colours; here a fixed colour stands in.
constexpr TColor kVensterTekst = 0x403020; // #203040

// Swaps the source of the system colours for as long as the object lives and puts the previous one
// back afterwards, so a test must hold it in a named local that is made before the first colour is
// asked for. Only clWindowText is mapped; other colours pass through unchanged. The red byte is
// the lowest one, so 0x403020 reads as red 20, green 30, blue 40.
class VasteSysteemkleur
{
public:
    VasteSysteemkleur()
    {
        // ZetSystemColorSource hands back the source it replaces, which the destructor needs to
        // undo the change.
        m_vorige = ZetSystemColorSource([](TColor c) { return c == clWindowText ? kVensterTekst : c; });
    }
    ~VasteSysteemkleur() { ZetSystemColorSource(m_vorige); }

private:
    SystemColorSource m_vorige;
};

TEST(WizardBeschrijving, TheDefaultDescriptionMatchesItsGoldenFile)
{
    VasteSysteemkleur kleur;
    WizardKeuzes keuzes;
    // A fixed folder, since the path ends up in the text and a temporary one would differ from the
    // golden file on each run. It need not exist: making the description only puts the path into
    // the text, with its slashes turned to backslashes and one added at the end.
    keuzes.map = u"C:/Gebruikers/Anna/Documenten/Stirwen/Rapportuitvoer/Wizard"_s;
    const WizardBeschrijving::Uitkomst u = WizardBeschrijving::Maak(keuzes, WizardParts());
    ASSERT_TRUE(u.gelukt) << u.fouten.join(u'\n').toStdString();
    EXPECT_TRUE(u.fouten.isEmpty());
    // The parts in the order in which they are read, which is also the choice for a wizard without
    // the extra name index; ThePartsTableFollowsTheIndexChoices covers the other choices.
    EXPECT_EQ(u.gelezen, (QStringList{u"sj7.dat"_s, u"sj5.dat"_s, u"sj1.dat"_s, u"sj4.dat"_s, u"sj6.dat"_s}));
    const QString golden = SourceRoot() + u"/tests/reports/golden/wizard-standaard.qsj"_s;
    const QByteArray bytes = u.tekst.toUtf8();
    // In this mode the comparison below reads back what was just written, so it says something
    // about the text only in a later run without the variable. The inner scope matters: f closes
    // at its end, which flushes the bytes before the file is opened again for reading.
    if (qEnvironmentVariableIsSet("STW_GOLDEN_WRITE")) {
        QFile f(golden);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Opened without the text flag, just as for writing, so line ends are not translated and the
    // comparison holds byte for byte.
    QFile expected(golden);
    ASSERT_TRUE(expected.open(QIODevice::ReadOnly)) << golden.toStdString();
    EXPECT_EQ(bytes, expected.readAll());
    // What the defaults put in: the whole tree, 10pt, no letters, no wizard word left.
    EXPECT_TRUE(u.tekst.startsWith(u"[?\n_METAINFO\n_METAPATH( \"C:\\Gebruikers\\Anna\\Documenten\\Stirwen\\"
                                   u"Rapportuitvoer\\Wizard\\\", \"g\", \"letterlijk\" )\n\n?]"_s));
    EXPECT_TRUE(u.tekst.contains(u"_SETFILL( MOEDERSET, _FAMIFILE )"_s));
    EXPECT_TRUE(u.tekst.contains(u"font-size: 10pt;"_s));
    EXPECT_TRUE(u.tekst.contains(u"color: #203040;"_s));
    EXPECT_FALSE(u.tekst.contains(u"_WIZ"_s));
    EXPECT_TRUE(u.tekst.contains(u"[?\n_FILEMODE( \".html\", \"ifNewer\" )\n_FILENAME( \"naam.html\" )\n"
                                 u"?]_FILENAME\n[?"_s));
    EXPECT_TRUE(u.tekst.contains(u"[?\n_FILEMODE( \".html\", \"ifNewer\" )\n?]_SETBEGI( MOEDERSET ).[?\n"
                                 u"_FILENAME( _METALINK )\n_WRITBEGI"_s));
    EXPECT_TRUE(u.tekst.contains(u"_WRITEND\n?]_SETEND[?\n?]"_s));
    EXPECT_TRUE(u.tekst.contains(u"[?\n_FILEMODE( \".html\", \"ifNotExist\" )\n_FILENAME( \"index.html\" )\n"_s));
    EXPECT_TRUE(u.tekst.endsWith(u"?]_METAEND\n"_s));
}

// Volledig, Persoon and Geen settle the expression alone and ignore the direction and line flags.
// Deel takes its base from the two directions: up gives _ASCE, down _DESC, both _FAMITREE, neither
// _PERS. The line is then added after a comma, unless it is Beide. So down with Mannen gives
// "_DESC,_MALE".
TEST(WizardBeschrijving, RangeExpressions)
{
    struct Geval
    {
        Bereik bereik;
        bool voor, na;
        Lijn lijn;
        const char* verwacht;
    };
    // The first three rows carry flags that would change a Deel range, to show that they have no
    // effect here.
    const Geval gevallen[] = {
        {Bereik::Volledig, true, true, Lijn::Mannen, "_FAMIFILE"},
        {Bereik::Persoon, true, false, Lijn::Vrouwen, "_PERS"},
        {Bereik::Geen, false, true, Lijn::Beide, ""},
        {Bereik::Deel, true, false, Lijn::Beide, "_ASCE"},
        {Bereik::Deel, false, true, Lijn::Beide, "_DESC"},
        {Bereik::Deel, true, true, Lijn::Beide, "_FAMITREE"},
        {Bereik::Deel, false, false, Lijn::Beide, "_PERS"},
        {Bereik::Deel, false, true, Lijn::Mannen, "_DESC,_MALE"},
        {Bereik::Deel, true, false, Lijn::Vrouwen, "_ASCE,_FEMA"},
        {Bereik::Deel, true, true, Lijn::Vrouwen, "_FAMITREE,_FEMA"},
        {Bereik::Deel, false, false, Lijn::Mannen, "_PERS,_MALE"},
    };
    for (const Geval& g : gevallen) {
        WizardKeuzes k;
        k.bereik = g.bereik;
        k.voorgeslacht = g.voor;
        k.nageslacht = g.na;
        k.lijn = g.lijn;
        EXPECT_EQ(WizardBeschrijving::BereikExpressie(k), QString::fromLatin1(g.verwacht)) << g.verwacht;
        // Word 0 is the range word, so Waarde has to give the same text as BereikExpressie.
        EXPECT_EQ(WizardBeschrijving::Waarde(0, k), QString::fromLatin1(g.verwacht));
    }
}

TEST(WizardBeschrijving, ColoursAndValues)
{
    // Word 4 takes its colour from the window text, so without this the first row would depend on
    // the machine.
    VasteSysteemkleur kleur;
    const WizardKeuzes k;
    struct Geval
    {
        int woord;
        const char* verwacht;
    };
    // Pairs of word number and the text that the default choices give. The numbers index the same
    // list that Woord() reads, so a word inserted in the middle shifts the rows after it. Words 1
    // to 3 are empty by default, which makes them vanish from the text.
    const Geval gevallen[] = {
        {4, "#203040"},  {5, "#0000FF"}, {6, "#000099"}, {7, "#FF0000"}, {8, "#000099"},
        {9, "#FFFFCC"},  {10, "#FFFF99"}, {11, "Tahoma"}, {12, "10pt"},   {13, "0"},
        {1, ""},         {2, ""},         {3, ""},
    };
    for (const Geval& g : gevallen)
        EXPECT_EQ(WizardBeschrijving::Waarde(g.woord, k), QString::fromLatin1(g.verwacht))
            << QString::fromUtf16(WizardBeschrijving::Woord(g.woord)).toStdString();
    // Two upper case hex digits per channel, red first, whatever the byte order inside TColor.
    EXPECT_EQ(WizardBeschrijving::Kleur(RgbColor(0x12, 0xAB, 0xEF)), u"#12ABEF"_s);
    // The top byte of a plain colour does not reach the text.
    EXPECT_EQ(WizardBeschrijving::Kleur(0x00FFFFFF), u"#FFFFFF"_s);
    // With extraHoofd set, word 13 passes the letters on as given, where the defaults yield "0".
    // The font size gets its unit from Waarde, so 7 becomes "7pt".
    WizardKeuzes letters;
    letters.extraHoofd = true;
    letters.letters = u"3"_s;
    letters.lettergrootte = 7;
    EXPECT_EQ(WizardBeschrijving::Waarde(13, letters), u"3"_s);
    EXPECT_EQ(WizardBeschrijving::Waarde(12, letters), u"7pt"_s);
}

// A word runs from an underscore over the letters, digits and underscores that follow, and it is
// replaced only when that whole run is a known word in exact case. That is why _WIZKLEUR9 stays,
// while the comma in "_WIZBEREIK,_WIZ_ACTIVE_KLEUR" ends the first word and both are filled in.
TEST(WizardBeschrijving, OnlyWholeWizardWordsAreReplaced)
{
    const WizardKeuzes k;
    // Long enough to show that a very long word is passed over without losing the place: the
    // _WIZPAR1 after the space is still replaced. Failure messages cut the input at 60 characters
    // because of these rows.
    const QString lang = QString(5000, u'A');
    struct Geval
    {
        QString deel, verwacht;
    };
    // What stands before the underscore counts too. A plain letter blocks the word, so x_WIZPAR1
    // stays, but a digit or an accented letter does not: 9_WIZPAR1 becomes 90 and é_WIZPAR1
    // becomes é0. Text outside the words, including tags, line ends and non-ASCII characters,
    // comes through unchanged.
    const Geval gevallen[] = {
        {u"a _WIZFONTSIZE;"_s, u"a 10pt;"_s},
        {u"_WIZKLEURx _WIZKLEUR_ _WIZKLEUR9"_s, u"_WIZKLEURx _WIZKLEUR_ _WIZKLEUR9"_s},
        {u"_wizkleur _Wizkleur WIZKLEUR"_s, u"_wizkleur _Wizkleur WIZKLEUR"_s},
        {u"[_WIZSORT2]"_s, u"[]"_s},
        {u"x_WIZPAR1 9_WIZPAR1 é_WIZPAR1"_s, u"x_WIZPAR1 90 é0"_s},
        {u"_WIZBEREIK,_WIZ_ACTIVE_KLEUR"_s, u"_FAMIFILE,#000099"_s},
        {u"Ünïcode — 42 € ?] [? :. \r\n\t_SURN"_s, u"Ünïcode — 42 € ?] [? :. \r\n\t_SURN"_s},
        {u"_"_s + lang + u" _WIZPAR1"_s, u"_"_s + lang + u" 0"_s},
        {lang + u"_WIZPAR1"_s, lang + u"_WIZPAR1"_s},
        {QString(), QString()},
    };
    for (const Geval& g : gevallen)
        EXPECT_EQ(WizardBeschrijving::Vervang(g.deel, k), g.verwacht) << g.deel.left(60).toStdString();
}

TEST(WizardBeschrijving, FileNamesAndRefusedNamesAndFolders)
{
    // Surrounding blanks go, then whatever follows the last dot is replaced by qsj. So "a.b.c"
    // loses only its "c", and a name without a dot gets the extension added.
    EXPECT_EQ(WizardBeschrijving::Bestandsnaam(u"Mijn site.oud"_s), u"Mijn site.qsj"_s);
    EXPECT_EQ(WizardBeschrijving::Bestandsnaam(u"  Mijn site  "_s), u"Mijn site.qsj"_s);
    EXPECT_EQ(WizardBeschrijving::Bestandsnaam(u"a.b.c"_s), u"a.b.qsj"_s);
    EXPECT_EQ(WizardBeschrijving::Bestandsnaam(u"Site."_s), u"Site.qsj"_s);
    struct Geval
    {
        QString tekst;
        bool goed;
    };
    // An empty objection means the name is accepted. The limit lies at 196 characters, which with
    // the four of ".qsj" makes 200. Path separators, quotes, control characters and names made
    // only of dots or of the extension are refused, while tag words and brackets pass. The empty
    // name raises no objection here either.
    const Geval namen[] = {
        {u"Mijn site"_s, true},        {u"Ünïcode site"_s, true},   {u"_SURN [?x?] :."_s, true},
        {QString(196, u'x'), true},    {QString(197, u'x'), false}, {u"../weg"_s, false},
        {u".."_s, false},              {u"a/b"_s, false},           {u"a\\b"_s, false},
        {u"a\"b"_s, false},            {u"a\nb"_s, false},          {u"a\x7f"_s, false},
        {u"."_s, false},               {u".qsj"_s, false},          {u""_s, true},
    };
    for (const Geval& g : namen)
        EXPECT_EQ(WizardBeschrijving::NaamBezwaar(g.tekst).isEmpty(), g.goed) << g.tekst.toStdString();
    // Separators and spaces are normal in a folder, but a double quote is refused, as the folder
    // stands between double quotes in _METAPATH, and so is a control character such as a tab.
    const Geval mappen[] = {
        {u"C:/Rapporten/Site"_s, true},   {u"/home/anna/site met spatie/"_s, true},
        {u"/tmp/a\"b"_s, false},          {u"/tmp/a\tb"_s, false},
    };
    for (const Geval& g : mappen)
        EXPECT_EQ(WizardBeschrijving::MapBezwaar(g.tekst).isEmpty(), g.goed) << g.tekst.toStdString();
    // The folder is written with backslashes and exactly one at the end: it is added when absent
    // and not doubled when already there.
    EXPECT_EQ(WizardBeschrijving::MapInBeschrijving(u"/home/anna/site"_s), u"\\home\\anna\\site\\"_s);
    EXPECT_EQ(WizardBeschrijving::MapInBeschrijving(u"C:\\site\\"_s), u"C:\\site\\"_s);
}

// A copy of the shipped parts, which a test may change.
class WizardDelen : public ::testing::Test
{
protected:
    // A failed copy is a fatal failure, which keeps the test body from running on an incomplete
    // set of parts.
    void SetUp() override
    {
        QDirIterator it(WizardParts(), QDir::Files);
        while (it.hasNext()) {
            const QString bron = it.next();
            ASSERT_TRUE(QFile::copy(bron, delen.FilePath(QFileInfo(bron).fileName())));
        }
    }
    // With the closing slash, like WizardParts(), so that Maak can be given either folder in the
    // same form.
    QString Map() const { return delen.Path() + u'/'; }
    TempDir delen;
};

// The default order is sj7, sj5, sj1, sj4, sj6. With sj4 gone, gelezen stops at the three before
// it and sj6 is not tried. The text stays empty although three parts were read, so a caller does
// not get half a description. The errors name the part first and end with the general line.
TEST_F(WizardDelen, AMissingPartStopsBeforeTheNextIsRead)
{
    ASSERT_TRUE(QFile::remove(delen.FilePath(u"sj4.dat"_s)));
    const WizardBeschrijving::Uitkomst u = WizardBeschrijving::Maak(WizardKeuzes(), Map());
    EXPECT_FALSE(u.gelukt);
    EXPECT_TRUE(u.tekst.isEmpty());
    EXPECT_EQ(u.gelezen, (QStringList{u"sj7.dat"_s, u"sj5.dat"_s, u"sj1.dat"_s}));
    EXPECT_EQ(u.fouten, (QStringList{u"Rapportagewizard-bestand sj4.dat ontbreekt"_s,
                                     u"Fouten tijdens genereren rapportbeschrijving"_s}));
}

TEST_F(WizardDelen, AnUnreadablePartGivesTheReadersReason)
{
    // Not UTF-8 and marked as UTF-32: the text reader refuses it.
    delen.Write(u"sj5.dat"_s, QByteArray("\xFF\xFE\x00\x00", 4) + QByteArray(8, '\0'));
    const WizardBeschrijving::Uitkomst u = WizardBeschrijving::Maak(WizardKeuzes(), Map());
    EXPECT_FALSE(u.gelukt);
    // Fatal, because the next check indexes into the list.
    ASSERT_EQ(u.fouten.size(), 2);
    EXPECT_TRUE(u.fouten[0].startsWith(u"Rapportagewizard-bestand sj5.dat kan niet gelezen worden: "_s))
        << u.fouten[0].toStdString();
    // Unlike a missing part, one that exists but cannot be decoded is still listed in gelezen; the
    // parts after it are not.
    EXPECT_EQ(u.gelezen, (QStringList{u"sj7.dat"_s, u"sj5.dat"_s}));
    // A folder in a part's place.
    ASSERT_TRUE(QFile::remove(delen.FilePath(u"sj7.dat"_s)));
    delen.MakeDir(u"sj7.dat"_s);
    EXPECT_FALSE(WizardBeschrijving::Maak(WizardKeuzes(), Map()).gelukt);
}

// sj7, sj1 and sj4 are used for every choice. extraNaam decides the second part, sj2 or sj5. With
// it, extraHoofd decides the last one, sj3 or sj8; without it the last is sj6 and extraHoofd makes
// no difference, so the two last rows are equal.
TEST_F(WizardDelen, ThePartsTableFollowsTheIndexChoices)
{
    struct Geval
    {
        bool naam, hoofd;
        QStringList delen;
    };
    const Geval gevallen[] = {
        {true, true, {u"sj7.dat"_s, u"sj2.dat"_s, u"sj1.dat"_s, u"sj4.dat"_s, u"sj3.dat"_s}},
        {true, false, {u"sj7.dat"_s, u"sj2.dat"_s, u"sj1.dat"_s, u"sj4.dat"_s, u"sj8.dat"_s}},
        {false, true, {u"sj7.dat"_s, u"sj5.dat"_s, u"sj1.dat"_s, u"sj4.dat"_s, u"sj6.dat"_s}},
        {false, false, {u"sj7.dat"_s, u"sj5.dat"_s, u"sj1.dat"_s, u"sj4.dat"_s, u"sj6.dat"_s}},
    };
    for (const Geval& g : gevallen) {
        WizardKeuzes k;
        k.extraNaam = g.naam;
        k.extraHoofd = g.hoofd;
        const WizardBeschrijving::Uitkomst u = WizardBeschrijving::Maak(k, Map());
        ASSERT_TRUE(u.gelukt);
        EXPECT_EQ(u.gelezen, g.delen);
        // The index choice also swaps the file modes of two pages. With the name index, index.html
        // is written as "ifNewer" and start.html as "ifNotExist"; without it, the other way round.
        // start.html is named in both cases.
        const bool metNaam = g.naam;
        EXPECT_EQ(u.tekst.contains(u"\"start.html\" )"_s), true);
        EXPECT_TRUE(u.tekst.contains(metNaam ? u"( \".html\", \"ifNotExist\" )\n_FILENAME( \"start.html\" )"_s
                                             : u"( \".html\", \"ifNewer\" )\n_FILENAME( \"start.html\" )"_s));
        EXPECT_TRUE(u.tekst.contains(metNaam ? u"( \".html\", \"ifNewer\" )\n_FILENAME( \"index.html\" )"_s
                                             : u"( \".html\", \"ifNotExist\" )\n_FILENAME( \"index.html\" )"_s));
    }
}

TEST_F(WizardDelen, PartsAreCopiedWithTheirLineEnds)
{
    // Only this part gets CRLF. The text that the wizard puts around the parts keeps its bare LF,
    // so the expected result below mixes both, and the range word is still replaced inside a CRLF
    // line.
    delen.Write(u"sj7.dat"_s, "[?\r\n_SETDEF( MOEDERSET )\r\n_SETFILL( MOEDERSET, _WIZBEREIK )\r\n?]");
    const WizardBeschrijving::Uitkomst u = WizardBeschrijving::Maak(WizardKeuzes(), Map());
    ASSERT_TRUE(u.gelukt);
    EXPECT_TRUE(u.tekst.contains(u"\n\n?][?\r\n_SETDEF( MOEDERSET )\r\n_SETFILL( MOEDERSET, _FAMIFILE )\r\n?][?\n"_s));
}

// A small family with names that test the escaping: every index choice with
// every range is run through the report worker.
enum : std::uint32_t
{
    // These are the numbers that the tree gives the persons, counted from 1 in the order in which
    // SetUp adds them. The rows in rijen must therefore keep this order, or the relations and
    // start persons below point at someone else.
    Gerrit = 1,
    Grietje,
    Jan,
    Anna,
    Kees,
    Lies,
    Mien,
    Piet,
};

class WizardRapport : public ::testing::Test
{
protected:
    // The privacy and path settings are global, so they are saved before they are changed and put
    // back in TearDown. Privacy is switched off because the tests look for names in the pages.
    void SetUp() override
    {
        privacy = nsStirwenSettings::PreferencesPrivacy;
        paths = nsStirwenSettings::PreferencesReportPath;
        nsStirwenSettings::PreferencesPrivacy.Active = false;
        nsStirwenSettings::PreferencesReportPath.Report = out.Path() + u'/';
        boom = NieuweLegeBoom(tmp.filePath(u"Familie.stwf"_s));
        ASSERT_TRUE(boom);
        // Puts a text in one of the tree's text stores and returns the reference that goes into
        // the person record.
        const auto tekst = [&](stwf store, const char* t) {
            return boom->Tekstbestand(store)->SetText(QString::fromUtf8(t), true);
        };
        BoomInhoud inhoud;
        struct Rij
        {
            std::uint8_t geslacht;
            const char* voornaam;
            const char* achternaam;
            std::uint32_t geboren;
        };
        // The awkward names each test something: Grietje's surname has an ampersand and quotes,
        // Jan's first name a script element, Anna's surname a non-ASCII letter, and Mien's surname
        // a tag word with template brackets that must come out as plain text.
        const Rij rijen[] = {
            {GeslachtMan, "Gerrit", "Visser", 1840},
            {GeslachtVrouw, "Grietje", "de Boer & \"Zn\"", 1845},
            {GeslachtMan, "Jan <script>kwaad()</script>", "Visser", 1870},
            {GeslachtVrouw, "Anna", "Ödeker", 1872},
            {GeslachtMan, "Kees", "Visser", 1900},
            {GeslachtVrouw, "Lies", "Visser", 1902},
            {GeslachtVrouw, "Mien", "_SURN [?x?]", 1903},
            {GeslachtMan, "Piet", "Visser", 1930},
        };
        for (const Rij& r : rijen) {
            inhoud.NieuwePersoon(r.geslacht);
            // The record just added; the reference is used only within this turn of the loop,
            // before another person is appended.
            PERSOON& p = inhoud.personen.back();
            p.Voornamen = tekst(stwf::Voornaam, r.voornaam);
            p.Achternaam = std::int32_t(tekst(stwf::Achternaam, r.achternaam));
            p.GeboorteDatum = objDate::Pack(r.geboren, 3, 5, 0, false);
        }
        // Four generations in one line: Gerrit and Grietje have Jan, Jan and Anna have Kees and
        // Lies, Kees and Mien have Piet. Relations come first because Kind needs the number that
        // Relatie returns. The last argument of Kind counts the children of a pair, so Lies is 2.
        const std::uint32_t ouders = inhoud.Relatie(Gerrit, Grietje, 0, 0);
        const std::uint32_t eerste = inhoud.Relatie(Jan, Anna, 0, 0);
        const std::uint32_t tweede = inhoud.Relatie(Kees, Mien, 0, 0);
        inhoud.Kind(Jan, Gerrit, Grietje, ouders, 1);
        inhoud.Kind(Kees, Jan, Anna, eerste, 1);
        inhoud.Kind(Lies, Jan, Anna, eerste, 2);
        inhoud.Kind(Piet, Kees, Mien, tweede, 1);
        ASSERT_TRUE(VulBoom(*boom, inhoud));
    }
    // Runs even when SetUp stopped halfway, so the settings are restored in that case too. The
    // tree is released first, while its temporary folder still exists.
    void TearDown() override
    {
        boom.reset();
        nsStirwenSettings::PreferencesPrivacy = privacy;
        nsStirwenSettings::PreferencesReportPath = paths;
    }

    // Runs one template from the given start person and waits for the end, so the result, the
    // messages in venster and the files can be read straight after it returns. The value is the
    // final job status, to be compared with ExportResultaten::Klaar.
    std::int32_t Run(const QString& sjabloon, std::uint32_t start)
    {
        // Clears the messages of the previous run. The object itself stays in place, so pointers
        // to it remain valid.
        venster = HeadlessRapport();
        job.Prepare(sjabloon, out.Path() + u'/', boom.get(), boom->GeefPersoon(start), QString(), false, &venster);
        // Set after Prepare so that the job ends up with the shipped templates and the test's own
        // plugin folder.
        job.templatesFolder = Shipped();
        job.pluginFolder = plugins.Path() + u'/';
        SjabExp worker(job, &venster);
        // Privacy is also kept per thread, so it is set for the worker's thread, and before Start
        // so that the thread does not begin without it.
        nsStirwen::ZetPrivacyPerThread(worker.ThreadID(), false);
        // Must come before Start: set later, it could overwrite the final status that the worker
        // leaves.
        job.status = ExportResultaten::Gestart;
        worker.Start();
        // The worker is a local and uses job and venster, so nothing may be read or destroyed
        // before its thread has finished.
        worker.WaitFor();
        return job.status.load();
    }
    // A file that cannot be opened gives an empty string, which makes the checks for expected
    // content fail instead of stopping the test.
    QString Lees(const QString& pad) const
    {
        QFile f(pad);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // Declared before boom, so that on destruction the tree goes before the folder that holds its
    // file.
    QTemporaryDir tmp;
    std::unique_ptr<Stamboom> boom;
    TempDir out;
    // Holds the generated templates. They are kept apart from out because the tests treat every
    // file under out as output of a run.
    TempDir plugins;
    ExportResultaten job;
    HeadlessRapport venster;
    nsStirwenSettings::TPreferencesPrivacy privacy;
    nsStirwenSettings::TPreferencesReportPath paths;
};

// Three index choices times seven ranges make 21 runs, each in its own folder site1 to site21. All
// of them share out, so files of earlier runs are still there when a later one is checked.
TEST_F(WizardRapport, EveryIndexChoiceAndRangeRunsCleanInsideItsFolder)
{
    struct Index
    {
        bool naam, hoofd;
        const char* index; // what only this index page holds
    };
    // The choice with only hoofd set is left out, as it uses the same parts as the one with
    // neither.
    const Index indexen[] = {{true, true, "<h3 id=\"l-"}, {true, false, "naam.html#a-"}, {false, false, "<h1>Genealogie</h1>"}};
    struct Reeks
    {
        Bereik bereik;
        bool voor, na;
        Lijn lijn;
        std::uint32_t start;
        QStringList personen; // first names of the person pages
    };
    // Deel follows blood lines, so partners stay out: down from Jan gives Kees, Lies and Piet but
    // not Anna or Mien. Both ways from Kees leaves out his sister Lies. The start person is kept
    // even when the line excludes his sex: Vrouwen up from Kees gives Kees and Anna, and not
    // Grietje, who is reached only through Jan.
    const Reeks reeksen[] = {
        {Bereik::Volledig, false, true, Lijn::Beide, Jan,
         {u"Gerrit"_s, u"Grietje"_s, u"Jan"_s, u"Anna"_s, u"Kees"_s, u"Lies"_s, u"Mien"_s, u"Piet"_s}},
        {Bereik::Persoon, false, true, Lijn::Beide, Kees, {u"Kees"_s}},
        {Bereik::Deel, false, true, Lijn::Beide, Jan, {u"Jan"_s, u"Kees"_s, u"Lies"_s, u"Piet"_s}},
        {Bereik::Deel, true, false, Lijn::Beide, Kees, {u"Kees"_s, u"Jan"_s, u"Anna"_s, u"Gerrit"_s, u"Grietje"_s}},
        {Bereik::Deel, true, true, Lijn::Beide, Kees,
         {u"Kees"_s, u"Piet"_s, u"Jan"_s, u"Anna"_s, u"Gerrit"_s, u"Grietje"_s}},
        {Bereik::Deel, false, true, Lijn::Mannen, Jan, {u"Jan"_s, u"Kees"_s, u"Piet"_s}},
        {Bereik::Deel, true, false, Lijn::Vrouwen, Kees, {u"Kees"_s, u"Anna"_s}},
    };
    int n = 0;
    for (const Index& ix : indexen) {
        for (const Reeks& r : reeksen) {
            // A new folder for each run also keeps the "ifNewer" and "ifNotExist" modes from
            // meeting pages of an earlier run.
            const QString naam = u"site%1"_s.arg(++n);
            SCOPED_TRACE(naam.toStdString());
            WizardKeuzes k;
            k.map = out.Path() + u"/Wizard/"_s + naam;
            k.bereik = r.bereik;
            k.voorgeslacht = r.voor;
            k.nageslacht = r.na;
            k.lijn = r.lijn;
            k.extraNaam = ix.naam;
            k.extraHoofd = ix.hoofd;
            k.letters = u"1"_s;
            const WizardBeschrijving::Uitkomst u = WizardBeschrijving::Maak(k, WizardParts());
            ASSERT_TRUE(u.gelukt);
            const QString sjabloon = plugins.WriteText(naam + u".qsj"_s, u.tekst);
            ASSERT_EQ(Run(sjabloon, r.start), ExportResultaten::Klaar) << venster.lines.join(u'\n').toStdString();
            const QString log = venster.lines.join(u'\n');
            // A message with this text points at a line of the template, so its absence shows that
            // the generated description was processed without one.
            EXPECT_FALSE(log.contains(u" op regel "_s)) << log.toStdString();
            EXPECT_FALSE(log.contains(u"NogNietKlaar"_s)) << log.toStdString();
            EXPECT_TRUE(venster.errors.isEmpty()) << venster.errors.join(u'\n').toStdString();
            EXPECT_TRUE(venster.questions.isEmpty()) << venster.questions.join(u'\n').toStdString();
            // Every file of the run lies in the chosen folder, directly.
            const QString map = k.map + u'/';
            QStringList bestanden;
            // Walks all of out, not just the chosen folder, since a stray file would lie
            // elsewhere. Earlier runs are still present, so the check accepts any site folder and
            // only the files of this run are collected.
            QDirIterator alles(out.Path(), QDir::Files, QDirIterator::Subdirectories);
            while (alles.hasNext()) {
                const QString f = alles.next();
                if (!f.startsWith(out.Path() + u"/Wizard/site"_s)) ADD_FAILURE() << f.toStdString();
                if (f.startsWith(map)) bestanden << f.mid(map.size());
            }
            for (const QString& f : bestanden) EXPECT_FALSE(f.contains(u'/')) << f.toStdString();
            EXPECT_TRUE(bestanden.contains(u"index.html"_s));
            EXPECT_TRUE(bestanden.contains(u"naam.html"_s));
            EXPECT_TRUE(bestanden.contains(u"start.html"_s));
            // One page per person of the range.
            EXPECT_EQ(bestanden.size(), r.personen.size() + 3) << bestanden.join(u' ').toStdString();
            // The person pages are joined into one text, so the check below needs no knowledge of
            // how their files are named.
            QString paginas;
            for (const QString& f : bestanden)
                if (f != u"index.html"_s && f != u"naam.html"_s && f != u"start.html"_s)
                    paginas += Lees(map + f);
            // Compares only the start of the heading, so "Jan" matches although his full first
            // name goes on with the escaped script element.
            for (const QString& voornaam : r.personen)
                EXPECT_TRUE(paginas.contains(u"<h1>"_s + voornaam)) << voornaam.toStdString();
            const QString index = Lees(map + u"index.html"_s);
            const QString namen = Lees(map + u"naam.html"_s);
            EXPECT_TRUE(index.contains(QString::fromUtf8(ix.index))) << index.toStdString();
            // These two headings depend on extraNaam alone; whether extraHoofd is set makes no
            // difference to them.
            EXPECT_EQ(namen.contains(u"<h2 id=\"a-1\">"_s), ix.naam) << namen.toStdString();
            EXPECT_EQ(index.contains(u"<h2>Achternamen</h2>"_s), ix.naam) << index.toStdString();
            // Every page: the wizard's colours, escaped names, no script, no tag left.
            for (const QString& f : bestanden) {
                const QString pagina = Lees(map + f);
                EXPECT_TRUE(pagina.startsWith(u"<!DOCTYPE html>"_s)) << f.toStdString();
                EXPECT_TRUE(pagina.contains(u"a:link { color: #0000FF; }"_s)) << f.toStdString();
                EXPECT_FALSE(pagina.contains(u"<script"_s)) << f.toStdString();
                // _SURN is not in this list on purpose: Mien's surname holds that word as plain
                // text, and it has to survive in the pages.
                static const QRegularExpression tag(u"_(?:WRIT|SET|LINK|FILE|VAR|NAME|BIRT|DEAT|FATH|MOTH|RELA|CHIL|WIZ)"_s);
                EXPECT_FALSE(pagina.contains(tag)) << f.toStdString();
            }
            // Links between the pages stay inside the folder.
            static const QRegularExpression href(uR"x(href="([^"#]*))x"_s);
            for (const QString& f : bestanden)
                for (auto it = href.globalMatch(Lees(map + f)); it.hasNext();) {
                    QString doel = it.next().captured(1);
                    doel.replace(u"&quot;"_s, u"\""_s).replace(u"&lt;"_s, u"<"_s).replace(u"&gt;"_s, u">"_s);
                    // The ampersand comes last. Done first, an escaped "&amp;lt;" would turn into
                    // "&lt;" and then wrongly into "<".
                    doel.replace(u"&#39;"_s, u"'"_s).replace(u"&amp;"_s, u"&"_s);
                    // A link to an anchor on the same page, such as "#a-1", has no file part left
                    // to check.
                    if (doel.isEmpty()) continue;
                    EXPECT_TRUE(bestanden.contains(doel)) << f.toStdString() << " -> " << doel.toStdString();
                }
        }
    }
}

// The folder is the user's name, never template text: tag words, brackets,
// parentheses and question marks in it stay as typed, and every file of the
// run lies directly in exactly that folder.
TEST_F(WizardRapport, AFolderNameIsTakenAsWritten)
{
    // Each name holds something that means something in a template: tag words, with or without
    // text before them, single or paired brackets, parentheses, a question mark, and a separator
    // before a tag.
    const char* const mappen[] = {"site_NAME", "_NAME", "a[b", "c]d", "e(f)", "g?h", "[?_SURN?]", "[:x:]y",
                                  "_SETBEGI(S)_VAR", "k|_BIRTDATE"};
    for (const char* m : mappen) {
        const QString naam = QString::fromUtf8(m);
        SCOPED_TRACE(m);
        WizardKeuzes k;
        k.map = out.Path() + u"/Wizard/"_s + naam;
        // One person keeps the runs short and the count fixed: the page of Kees plus index.html,
        // naam.html and start.html make the four files expected below.
        k.bereik = Bereik::Persoon;
        k.letters = u"1"_s;
        const WizardBeschrijving::Uitkomst u = WizardBeschrijving::Maak(k, WizardParts());
        ASSERT_TRUE(u.gelukt) << u.fouten.join(u'\n').toStdString();
        const QString sjabloon = plugins.WriteText(u"wizard.qsj"_s, u.tekst);
        ASSERT_EQ(Run(sjabloon, Kees), ExportResultaten::Klaar) << venster.lines.join(u'\n').toStdString();
        const QString log = venster.lines.join(u'\n');
        EXPECT_FALSE(log.contains(u" op regel "_s)) << log.toStdString();
        const QString map = k.map + u'/';
        QStringList bestanden;
        QDirIterator alles(out.Path(), QDir::Files, QDirIterator::Subdirectories);
        while (alles.hasNext()) {
            const QString f = alles.next();
            // Stricter than in the test above: out holds only this run, so any file that does not
            // lie in exactly the typed folder is an error.
            if (!f.startsWith(map)) ADD_FAILURE() << "outside the folder: " << f.toStdString();
            else bestanden << f.mid(map.size());
        }
        for (const QString& f : bestanden) EXPECT_FALSE(f.contains(u'/')) << f.toStdString();
        EXPECT_TRUE(bestanden.contains(u"index.html"_s)) << bestanden.join(u' ').toStdString();
        EXPECT_TRUE(bestanden.contains(u"start.html"_s));
        EXPECT_EQ(bestanden.size(), 4) << bestanden.join(u' ').toStdString();
        // Empties out for the next name. Without this, its files would be reported as lying
        // outside the next folder.
        QDir(out.Path() + u"/Wizard"_s).removeRecursively();
    }
}

} // namespace
