// The reports shipped with the program (resources/Stirwen-sjablonen): each runs
// through the report worker on a small family without a message and writes the
// page checked once (tests/reports/golden/standaard-*.html, byte for byte; a
// name holding a script element is escaped, the youngest person is hidden under
// the indicator setting); the report settings change the pages as they say; and
// the shipped folder holds what the reports window and the menus look for.
// STW_GOLDEN_WRITE=1 writes the golden files anew (then read them again).

#include "reports/SjabExecutor.h"
#include "reports/SjabExp.h"

#include "SjabExpSupport.h"
#include "StamboomGeneratorFixture.h"

#include "base/nsStirwen.h"
#include "dates/objDate.h"
#include "media/Beelden.h"
#include "platform/FileStream.h"
#include "settings/nsStirwenSettings.h"
#include "support/BronMap.h"
#include "support/TempDir.h"
#include "tree/nsStamboomSettings.h"
#include "tree/StamboomOpslag.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QString SourceRoot()
{
    return BronMap();
}

// The trailing slash is part of the contract: the tests and Run append relative names to it
// directly.
QString Shipped()
{
    return SourceRoot() + u"/resources/Stirwen-sjablonen/"_s;
}

QString GoldenFolder()
{
    return SourceRoot() + u"/tests/reports/golden/"_s;
}

// Takes a full date, year first. A missing date is not passed here as year 0: MaakFamilie skips
// the call for a person who has no year of death.
std::uint32_t Datum(std::uint32_t jaar, std::uint32_t maand, std::uint32_t dag)
{
    return objDate::Pack(jaar, maand, dag, 0, false);
}

// The values are person numbers in the family. BoomInhoud numbers persons by place + 1, so this
// list and the rows in MaakFamilie must keep the same order: Jan is the third row and therefore
// person 3. Inserting a person means changing both.
enum : std::uint32_t
{
    Gerrit = 1, // Jan's parents
    Grietje,
    Jan, // the founder of the descendant reports
    Anna,
    Kees,
    Lies,
    Mien,
    Piet, // the start of the ancestor report
    Joost // born 2005: hidden
};

// Gives each test a fresh family tree, known settings and temporary folders. The settings are
// globals of the process, so SetUp first copies them into members and TearDown puts them back; a
// test may therefore change any of the saved groups. Run is the step between the two: it leaves
// its results in job, venster, folder and html for the test to look at.
class StandaardRapportenTest : public ::testing::Test
{
protected:
    // The order counts: the copies are taken before the first setting is overwritten, and the tree
    // is made before the media folder is set.
    void SetUp() override
    {
        privacy = nsStirwenSettings::PreferencesPrivacy;
        report = nsStirwenSettings::PreferencesReport;
        reportText = nsStirwenSettings::PreferencesReportText;
        graphic = nsStirwenSettings::PreferencesReportGraphic;
        paths = nsStirwenSettings::PreferencesReportPath;
        folders = nsStamboomSettings::Settings();

        // With a limit of 100 years after birth, Joost (2005, no death) is the person the tests
        // expect hidden, while Lies (1902, no death either) is past it and stays visible.
        // PublishName off and PublishText on make the text below stand in for his name.
        auto& p = nsStirwenSettings::PreferencesPrivacy;
        p.Active = true;
        p.YearsAfterDeath = 0;
        p.YearsAfterRelation = 75;
        p.YearsAfterBirth = 100;
        p.PublishNothing = false;
        p.PublishName = false;
        p.PublishText = true;
        p.TextToPublish = u"Niet publiceren"_s;

        auto& r = nsStirwenSettings::PreferencesReport;
        // Emptied before the chosen values are set, so that neither the user's own settings nor
        // those of an earlier test reach the page. The text and graphic settings below are treated
        // the same way.
        r = {};
        r.NumberingSub = true;
        r.PresentToPast = true;
        r.PublishCode = true;
        auto& t = nsStirwenSettings::PreferencesReportText;
        t = {};
        t.PublishSource = t.PublishWitness = t.PublishChildren = true;
        t.PublishImage = true;
        t.PublishNoteBirth = t.PublishNoteDeath = t.PublishNotePerson = t.PublishNoteMarriage = true;
        t.PublishAddress = t.PublishOccupation = t.PublishFunction = t.PublishLordship = t.PublishDecoration =
            t.PublishEducation = t.PublishPredicate = t.PublishReligion = t.PublishTitle = t.PublishMention =
                t.PublishAdditional = true;
        t.ImageWidth = 200;
        t.ImageHeight = 150;
        // Lies is the one this is for: born in 1902 and without a death, she is over 100, so the
        // descendant report prints the text for her once. Joost has no death either but is far
        // below the age.
        t.CheckDeath = true;
        t.CheckDeathAge = 100;
        t.CheckDeathText = u"Vermoedelijk overleden"_s;
        auto& g = nsStirwenSettings::PreferencesReportGraphic;
        g = {};
        // Blue is the high byte here and red the low one, the reverse of a style sheet: 0xFFCCCC
        // has blue FF, green CC and red CC and comes out as #CCCCFF, which the row "sex colours"
        // below expects.
        g.ColorMale = 0xFFCCCC;   // BGR: light blue
        g.ColorFemale = 0xCCCCFF; // light red
        g.ColorUnknown = 0xFFFFFF;
        g.ImageWidth = 18;
        g.AncestorsGenerations = 5;
        g.DescendantGenerations = 5;
        g.PublishPedigreeNumber = true;
        nsStirwenSettings::PreferencesReportPath.Report = out.Path() + u'/';
        // After the tree: opening it reads its own settings.
        MaakFamilie();
        // The photos are stored in the tree under their bare file names, so this folder is what
        // leads a report to the files that Foto wrote.
        nsStamboomSettings::Settings().Path = media.Path();
        for (QString& alias : nsStamboomSettings::Settings().Alias) alias.clear();
    }
    // Runs after a failed ASSERT as well, so changed settings do not leak into the next test. The
    // tree is closed first, while the settings it was used with still stand.
    void TearDown() override
    {
        boom.reset();
        nsStirwenSettings::PreferencesPrivacy = privacy;
        nsStirwenSettings::PreferencesReport = report;
        nsStirwenSettings::PreferencesReportText = reportText;
        nsStirwenSettings::PreferencesReportGraphic = graphic;
        nsStirwenSettings::PreferencesReportPath = paths;
        nsStamboomSettings::Settings() = folders;
    }

    // Builds four generations: Gerrit and Grietje have Jan; Jan and Anna have Kees and Lies; Kees
    // and Mien have Piet; Piet has Joost, whose mother is not known. SetUp calls it once; the test
    // of the relation forms calls it again after changing relatievorm. A failed ASSERT in here
    // leaves this method only, and when SetUp was the caller the test body is then not run.
    void MaakFamilie()
    {
        boom = NieuweLegeBoom(tmp.filePath(u"Familie.stwf"_s));
        ASSERT_TRUE(boom);
        // Stores a text and answers its number; the records below hold such numbers, not the texts
        // themselves.
        const auto tekst = [&](stwf store, const char* t) {
            return boom->Tekstbestand(store)->SetText(QString::fromUtf8(t), true);
        };
        const std::uint32_t visser = tekst(stwf::Achternaam, "Visser");
        const std::uint32_t delft = tekst(stwf::Plaats, "Delft");
        // The ampersand and the quotes are there on purpose, to send characters that HTML must
        // escape through a place name.
        const std::uint32_t gouda = tekst(stwf::Plaats, "Gouda & \"Oud\"");
        BoomInhoud inhoud;
        // A year of death of 0 means no death: the person then gets neither the flag nor a date or
        // place.
        struct Rij
        {
            std::uint8_t geslacht;
            const char* voornaam;
            const char* achternaam; // null: Visser
            std::uint32_t geboren, overleden;
        };
        // In the order of the enum above. Changing a year can change more than a date on a page:
        // the years decide who is hidden, who is presumed dead, and what the golden files hold.
        // The script element in Jan's name is the test of escaping.
        const Rij rijen[] = {
            {GeslachtMan, "Gerrit", nullptr, 1840, 1910},
            {GeslachtVrouw, "Grietje", "de Boer", 1845, 1920},
            {GeslachtMan, "Jan <script>kwaad()</script>", nullptr, 1870, 1940},
            {GeslachtVrouw, "Anna", "Bakker", 1872, 1950},
            {GeslachtMan, "Kees", nullptr, 1900, 1980},
            {GeslachtVrouw, "Lies", nullptr, 1902, 0},
            {GeslachtVrouw, "Mien", "Mulder", 1903, 1985},
            {GeslachtMan, "Piet", nullptr, 1930, 2000},
            {GeslachtMan, "Joost", nullptr, 2005, 0},
        };
        for (const Rij& r : rijen) {
            // The new person is the last one in the vector, so p refers to it until the next turn
            // appends another and may move the elements.
            const std::uint32_t n = inhoud.NieuwePersoon(r.geslacht);
            PERSOON& p = inhoud.personen.back();
            p.Voornamen = tekst(stwf::Voornaam, r.voornaam);
            p.Achternaam = std::int32_t(r.achternaam ? tekst(stwf::Achternaam, r.achternaam) : visser);
            p.GeboorteDatum = Datum(r.geboren, 3, 5);
            // Odd numbers are born in Delft and even ones in Gouda, so Jan (3) comes from Delft
            // and Grietje (2) from the place with the special characters.
            p.GeboortePlaats = n % 2 ? delft : gouda;
            if (r.overleden) {
                p.ZetVlag(PersoonVlag::Overleden, true);
                p.OverlijdensDatum = Datum(r.overleden, 11, 2);
                p.OverlijdensPlaats = delft;
            }
            if (n == Jan) p.Code = tekst(stwf::Code, "V-1");
        }
        // From person number to place in the vector. Taken after the loop, when no more persons
        // are appended that could move the element.
        PERSOON& jan = inhoud.personen[Jan - 1];
        jan.Notitie = tekst(stwf::Notitie, "Bakker & <b>molenaar</b> <script>x()</script>");
        jan.GeboorteNotitie = tekst(stwf::Notitie, "Thuis geboren");
        // The relations come before the children, because Kind needs the code each call answers.
        const std::uint32_t ouders = inhoud.Relatie(Gerrit, Grietje, Datum(1866, 5, 1), delft);
        const std::uint32_t eerste = inhoud.Relatie(Jan, Anna, Datum(1898, 6, 2), gouda);
        const std::uint32_t tweede = inhoud.Relatie(Kees, Mien, Datum(1927, 7, 3), delft);
        // One form for the whole family, set on the records before VulBoom writes them; changing
        // relatievorm afterwards has no effect on a tree already made.
        for (HUWELIJK& h : inhoud.relaties)
            h.Relatievorm = relatievorm;
        inhoud.Kind(Jan, Gerrit, Grietje, ouders, 1);
        inhoud.Kind(Kees, Jan, Anna, eerste, 1);
        inhoud.Kind(Lies, Jan, Anna, eerste, 2);
        inhoud.Kind(Piet, Kees, Mien, tweede, 1);
        // Mother 0 and code 0: a child with one known parent and no relation behind it.
        inhoud.Kind(Joost, Piet, 0, 0, 1);
        // The two facts are of different kinds, so the tests can switch one on and still see that
        // the other stays away.
        FEIT beroep;
        beroep.Soort = FeitBeroep;
        beroep.Beroep = tekst(stwf::Beroep, "bakker");
        beroep.BeginDatum = Datum(1895, 1, 1);
        inhoud.feiten.emplace_back(Jan, beroep);
        FEIT adres;
        adres.Soort = FeitAdres;
        adres.Tekst = tekst(stwf::Straat, "Hoofdstraat 1");
        adres.Plaats = delft;
        inhoud.feiten.emplace_back(Jan, adres);
        ASSERT_TRUE(VulBoom(*boom, inhoud));
        // The sizes matter. In a box of 200 by 150 the picture of 400 by 300 fits exactly, while
        // the upright one of 300 by 400 is held by its height and comes out narrower. So
        // "width=200 height=150" is found once on Jan's page, although he has two photos.
        Foto(Jan, 1, u"jan.jpg"_s, beelden::JpegMetMaat(400, 300));
        Foto(Jan, 2, u"jan-oud.jpg"_s, beelden::JpegMetMaat(300, 400));
        Foto(Kees, 3, u"kees.bmp"_s, beelden::Bmp(64, 48));
    }
    // Writes the file into the media folder and links it to the person in the tree itself, not
    // through BoomInhoud, so it comes after VulBoom. The material number must differ per photo; it
    // doubles as the order, which puts Jan's first photo before his second.
    void Foto(std::uint32_t persoon, std::uint32_t materiaal, const QString& naam, const QByteArray& bytes)
    {
        media.Write(naam, bytes);
        ARCHIVE a(materiaal);
        a.Pad = boom->Tekstbestand(stwf::MateriaalTekst)->SetText(naam, true);
        a.Mediasoort = MediaAfbeelding;
        a.ZetPubliceren(true);
        ARCHIVE_KOPPELING k;
        k.Volgorde = materiaal;
        k.Vlaggen = 1;
        ASSERT_TRUE(boom->MateriaalToevoegen(persoon, LinkSoortPersoon, a, k));
    }

    // Runs a shipped report through the worker from the given person; answers
    // the job's status and keeps the log, the page and its folder.
    std::int32_t Run(const QString& relative, std::uint32_t start)
    {
        // A new window for each run, so that log lines and errors of an earlier run in the same
        // test are not counted against this one.
        venster = HeadlessRapport();
        job.Prepare(Shipped() + relative, out.Path() + u'/', boom.get(), boom->GeefPersoon(start), QString(), false,
                    &venster);
        // The templates come from the shipped folder, while the plug-in folder is a temporary one
        // into which nothing is written, so no plug-in of the machine takes part.
        job.templatesFolder = Shipped();
        job.pluginFolder = plugins.Path() + u'/';
        SjabExp worker(job, &venster);
        // The privacy rules are switched per thread, so they are set for the worker's thread
        // before it starts; afterwards it could already have read a person.
        nsStirwen::ZetPrivacyPerThread(worker.ThreadID(), true);
        // Also before Start: set later, it could overwrite the final status of a worker that
        // finished quickly.
        job.status = ExportResultaten::Gestart;
        worker.Start();
        // The job's folder, file name and status are read after the worker has ended, so they are
        // final.
        worker.WaitFor();
        folder = job.outputFolder;
        QFile page(folder + job.resultFileName);
        // A page that cannot be opened gives an empty html. An expected count of 0 holds on that
        // too, which is why the tests assert the status before they look at the text.
        html = page.open(QIODevice::ReadOnly) ? QString::fromUtf8(page.readAll()) : QString();
        return job.status.load();
    }
    QString Log() const { return venster.lines.join(u'\n'); }
    // Counts the exact characters, case included: a change of a space or an attribute in a
    // template changes the answer.
    qsizetype Count(const QString& what) const { return html.count(what); }

    // The form of every relation of the family (0 marriage .. 5 unknown form).
    std::uint16_t relatievorm = 0;
    // Stands before boom, so on destruction the tree is closed before its folder is removed.
    QTemporaryDir tmp;
    std::unique_ptr<Stamboom> boom;
    TempDir media;
    TempDir out;
    TempDir plugins;
    ExportResultaten job;
    HeadlessRapport venster;
    QString folder;
    QString html;
    // From here on the copies that SetUp takes and TearDown puts back.
    nsStirwenSettings::TPreferencesPrivacy privacy;
    nsStirwenSettings::TPreferencesReport report;
    nsStirwenSettings::TPreferencesReportText reportText;
    nsStirwenSettings::TPreferencesReportGraphic graphic;
    nsStirwenSettings::TPreferencesReportPath paths;
    nsStamboomSettings::TStamboomSettings folders;
};

// A shipped template by its path below the shipped folder, the person to start from, and the name
// of its checked page.
struct Standaard
{
    const char* sjabloon;
    std::uint32_t start;
    const char* golden;
};
// Two tests choose the text reports by the prefix "Stirwen-rapporten/"; an entry under another
// folder is passed over there without a word. Ancestor reports start from Piet, who has three
// generations above him, and the others from Jan, who has three below him.
const Standaard kStandaard[] = {
    {"Stirwen-rapporten/Kwartierstaat.qsj", Piet, "standaard-kwartierstaat.html"},
    {"Stirwen-rapporten/Persoonskaart.qsj", Jan, "standaard-persoonskaart.html"},
    {"Stirwen-rapporten/Parenteel.qsj", Jan, "standaard-parenteel.html"},
    {"Grafische rapporten/Kwartierstaat (Grafisch).qsj", Piet, "standaard-kwartierstaat-grafisch.html"},
    {"Grafische rapporten/Parenteel (Grafisch).qsj", Jan, "standaard-parenteel-grafisch.html"},
    {"Informatie.qsj", Jan, "standaard-informatie.html"},
};

} // namespace

// Each shipped report passes the check, runs to its end without a message
// (the log holds nothing but blank lines), writes index.html beside its style
// sheet and the pictures it shows, and matches its checked page byte for byte.
TEST_F(StandaardRapportenTest, EachReportRunsCleanAndMatchesItsCheckedPage)
{
    for (const Standaard& s : kStandaard) {
        SCOPED_TRACE(s.sjabloon);
        ASSERT_EQ(Run(QString::fromUtf8(s.sjabloon), s.start), ExportResultaten::Klaar) << Log().toStdString();
        EXPECT_TRUE(Log().trimmed().isEmpty()) << Log().toStdString();
        EXPECT_TRUE(venster.errors.isEmpty());
        EXPECT_EQ(job.resultFileName, u"index.html"_s);
        EXPECT_TRUE(QFileInfo(folder + u"stirwen.css"_s).isFile());
        // Every picture the page names lies beside it; nothing is loaded from elsewhere.
        static const QRegularExpression source(uR"x(src="([^"]*)")x"_s);
        for (auto it = source.globalMatch(html); it.hasNext();) {
            const QString name = it.next().captured(1);
            // A slash would mean another folder, a colon a drive or a scheme such as "data:"; a
            // bare file name has neither.
            EXPECT_FALSE(name.contains(u'/') || name.contains(u':')) << name.toStdString();
            EXPECT_TRUE(QFileInfo(folder + name).isFile()) << name.toStdString();
        }
        // Jan's name and his note both carry a script element, so an unescaped one shows up here.
        // Escaped it reads "&lt;script" and does not match.
        EXPECT_FALSE(html.contains(u"<script"_s, Qt::CaseInsensitive));
        EXPECT_FALSE(html.contains(u"http"_s));
        const QString golden = GoldenFolder() + QString::fromUtf8(s.golden);
        const QByteArray bytes = html.toUtf8();
        // The file is closed at the end of this block, so the read below finds all of it. With the
        // variable set the page is compared with itself; the new golden files have to be read
        // through by hand.
        if (qEnvironmentVariableIsSet("STW_GOLDEN_WRITE")) {
            QFile f(golden);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        // Opened without text mode, so line endings count in the comparison as well.
        QFile expected(golden);
        ASSERT_TRUE(expected.open(QIODevice::ReadOnly)) << golden.toStdString();
        EXPECT_EQ(bytes, expected.readAll());
    }
}

// Every relation form reads as words in the three standard reports, the form
// given on its own to the two parents of a child included: no bare number
// stands where the form's word belongs.
TEST_F(StandaardRapportenTest, EveryRelationFormIsNamedInWords)
{
    const struct
    {
        std::uint16_t vorm;
        QString woord;
    } vormen[] = {
        {0, u"Gehuwd met "_s},       {1, u"Geregistreerd partnerschap met "_s},
        {2, u"Samenwonend met "_s},  {3, u"Relatie met "_s},
        {4, u"Geen relatie met "_s}, {5, u"Relatie (vorm onbekend) met "_s},
    };
    // Finds a number standing where the word should be, as in ">3 met " or " 0 met ". The
    // character in front keeps it from matching digits at the end of a longer word.
    static const QRegularExpression kaal(uR"((^|[>\s])\d+ met )"_s);
    for (const auto& v : vormen) {
        SCOPED_TRACE(v.vorm);
        relatievorm = v.vorm;
        // The old tree is closed before MaakFamilie makes a new one at the same path. relatievorm
        // has to be set before that, since the form is written during the fill.
        boom.reset();
        MaakFamilie();
        for (const Standaard& s : kStandaard) {
            if (!QString::fromUtf8(s.sjabloon).startsWith(u"Stirwen-rapporten/"_s)) continue;
            SCOPED_TRACE(s.sjabloon);
            ASSERT_EQ(Run(QString::fromUtf8(s.sjabloon), s.start), ExportResultaten::Klaar)
                << Log().toStdString();
            // How often the form is named differs per report, so any number above 0 will do.
            EXPECT_GT(Count(v.woord), 0) << html.toStdString();
            const QRegularExpressionMatch m = kaal.match(html);
            EXPECT_FALSE(m.hasMatch()) << m.captured(0).toStdString();
        }
    }
}

// Under the default settings (no sources, notes or facts) the report says on
// its first page what it leaves out, and prints no heading without content;
// with them on it says nothing of the kind.
TEST_F(StandaardRapportenTest, TheDefaultSettingsAreNamedAndLeaveNoEmptyHeading)
{
    const QString bronnen =
        u"<p class=\"instellingen\">Bronnen zijn niet opgenomen: zie Voorkeuren, Rapporten.</p>"_s;
    const QString notities =
        u"<p class=\"instellingen\">Notities zijn niet opgenomen: zie Voorkeuren, Rapporten.</p>"_s;
    const QString feiten =
        u"<p class=\"instellingen\">Feiten zijn niet opgenomen: zie Voorkeuren, Rapporten.</p>"_s;
    // A copy, not a reference: the loop overwrites the setting itself.
    const auto alles = nsStirwenSettings::PreferencesReportText;
    for (const Standaard& s : kStandaard) {
        if (!QString::fromUtf8(s.sjabloon).startsWith(u"Stirwen-rapporten/"_s)) continue;
        SCOPED_TRACE(s.sjabloon);
        // Needed on each turn, because the previous one ends with little more than the occupation
        // switched on.
        nsStirwenSettings::PreferencesReportText = alles;
        ASSERT_EQ(Run(QString::fromUtf8(s.sjabloon), s.start), ExportResultaten::Klaar)
            << Log().toStdString();
        EXPECT_EQ(Count(u"class=\"instellingen\""_s), 0);
        // A default-made struct has sources, notes and all kinds of facts off, which is the state
        // the three notices belong to.
        nsStirwenSettings::PreferencesReportText = {};
        ASSERT_EQ(Run(QString::fromUtf8(s.sjabloon), s.start), ExportResultaten::Klaar)
            << Log().toStdString();
        EXPECT_TRUE(Log().trimmed().isEmpty()) << Log().toStdString();
        EXPECT_EQ(Count(bronnen), 1) << html.toStdString();
        EXPECT_EQ(Count(notities), 1);
        EXPECT_EQ(Count(feiten), 1);
        // Jan's occupation and address are facts of kinds switched off.
        EXPECT_EQ(Count(u"<h2>Feiten</h2>"_s), 0);
        EXPECT_EQ(Count(u"<ul class=\"feiten\">"_s), 0);
        // One kind on: its fact and the heading are back, the facts notice goes.
        nsStirwenSettings::PreferencesReportText.PublishOccupation = true;
        ASSERT_EQ(Run(QString::fromUtf8(s.sjabloon), s.start), ExportResultaten::Klaar)
            << Log().toStdString();
        EXPECT_EQ(Count(feiten), 0);
        // Jan stands on all three pages, on the ancestor report as Piet's grandfather, so his
        // occupation is found once on each. His address stays away, as its kind is still off.
        EXPECT_EQ(Count(u"Beroep: bakker"_s), 1);
        EXPECT_EQ(Count(u"Adres:"_s), 0);
    }
    nsStirwenSettings::PreferencesReportText = alles;
}

// The page of a hidden person: under the indicator setting only the replacement
// text stands where the youngest person would be, no date, no photo.
TEST_F(StandaardRapportenTest, AHiddenPersonShowsOnlyWhatTheHidingSettingKeeps)
{
    // Joost is three generations below Jan, so this report reaches him and has to decide what to
    // show.
    ASSERT_EQ(Run(u"Stirwen-rapporten/Parenteel.qsj"_s, Jan), ExportResultaten::Klaar);
    EXPECT_FALSE(html.contains(u"Joost"_s));
    EXPECT_FALSE(html.contains(u"2005"_s));
    EXPECT_TRUE(html.contains(u"Niet publiceren"_s));
    EXPECT_TRUE(html.contains(u"Jan &lt;script&gt;kwaad()&lt;/script&gt;"_s));
    // With the name and the replacement text both off, nothing may be left that tells of him by
    // name or by text.
    nsStirwenSettings::PreferencesPrivacy.PublishText = false;
    ASSERT_EQ(Run(u"Stirwen-rapporten/Parenteel.qsj"_s, Jan), ExportResultaten::Klaar);
    EXPECT_FALSE(html.contains(u"Joost"_s));
    EXPECT_FALSE(html.contains(u"Niet publiceren"_s));
}

// Another run reading the template and its library at the same moment (a second
// program, the wizard's preview) neither stops the run nor leaves the library out.
TEST_F(StandaardRapportenTest, AReportRunsWhileOthersReadItsTemplateAndLibrary)
{
    const QString sjabloon = u"Stirwen-rapporten/Persoonskaart.qsj"_s;
    ASSERT_EQ(Run(sjabloon, Jan), ExportResultaten::Klaar) << Log().toStdString();
    const QString alleen = html;
    // Without this, two empty pages would pass as equal at the end.
    ASSERT_FALSE(alleen.isEmpty());
    // Both streams live to the end of the test and so stay open during the second run. A run that
    // asked for sole access to the template or the library would fail here.
    StwFileStream sjabloonLezer(Shipped() + sjabloon, StwOpenMode::Read);
    StwFileStream bibliotheekLezer(Shipped() + u"lib Stirwen/stirwen.qsjl"_s, StwOpenMode::Read);
    ASSERT_EQ(Run(sjabloon, Jan), ExportResultaten::Klaar) << Log().toStdString();
    EXPECT_EQ(html, alleen);
}

// The report settings change the pages as they say.
TEST_F(StandaardRapportenTest, TheReportSettingsChangeThePages)
{
    // References to the global settings, so what a row changes through them is what the worker
    // reads.
    auto& r = nsStirwenSettings::PreferencesReport;
    auto& t = nsStirwenSettings::PreferencesReportText;
    // One setting and its trace on a page: zet changes the settings from those of SetUp, and tekst
    // must then occur exactly aantal times. An empty zet checks SetUp's own settings, often as the
    // counterpart of a row that switches something off.
    struct Geval
    {
        const char* naam;
        std::function<void()> zet;
        const char* sjabloon;
        std::uint32_t start;
        QString tekst;
        qsizetype aantal;
    };
    const QString parenteel = u"Stirwen-rapporten/Parenteel.qsj"_s;
    const Geval gevallen[] = {
        {"notes on", [] {}, "Stirwen-rapporten/Persoonskaart.qsj", Jan, u"Bakker &amp; &lt;b&gt;molenaar"_s, 1},
        {"notes off", [&] { t.PublishNotePerson = false; }, "Stirwen-rapporten/Persoonskaart.qsj", Jan,
         u"molenaar"_s, 0},
        {"birth note off", [&] { t.PublishNoteBirth = false; }, "Stirwen-rapporten/Persoonskaart.qsj", Jan,
         u"Thuis geboren"_s, 0},
        {"photos off", [&] { t.PublishImage = false; }, "Stirwen-rapporten/Persoonskaart.qsj", Jan, u"<img"_s, 0},
        {"one photo", [&] { t.PublishSingleImage = true; }, "Stirwen-rapporten/Persoonskaart.qsj", Jan, u"<img"_s,
         1},
        {"all photos", [] {}, "Stirwen-rapporten/Persoonskaart.qsj", Jan, u"<img"_s, 2},
        {"fitted photo", [] {}, "Stirwen-rapporten/Persoonskaart.qsj", Jan, u"width=\"200\" height=\"150\""_s, 1},
        {"numbered", [] {}, "Stirwen-rapporten/Parenteel.qsj", Jan, u"<span class=\"nummer\">1.1.1</span>"_s, 1},
        {"consecutive",
         [&] {
             // Each numbering style has its own flag, so the one SetUp switched on must go off
             // first.
             r.NumberingSub = false;
             r.NumberingConsecutive = true;
         },
         "Stirwen-rapporten/Parenteel.qsj", Jan, u"<span class=\"nummer\">3</span>"_s, 1},
        {"generation letters",
         [&] {
             r.NumberingSub = false;
             r.NumberingRomain = true;
         },
         "Stirwen-rapporten/Parenteel.qsj", Jan, u"<span class=\"nummer\">II-a</span>"_s, 1},
        {"generation limit",
         [&] {
             // Two generations from Jan are Jan himself, Kees and Lies: three persons.
             r.GenerationLimit = true;
             r.GenerationAmount = 2;
         },
         "Stirwen-rapporten/Parenteel.qsj", Jan, u"<div class=\"persoon\">"_s, 3},
        {"occupation on", [] {}, "Stirwen-rapporten/Persoonskaart.qsj", Jan, u"Beroep: bakker"_s, 1},
        {"occupation off", [&] { t.PublishOccupation = false; }, "Stirwen-rapporten/Persoonskaart.qsj", Jan,
         u"Beroep:"_s, 0},
        {"address off", [&] { t.PublishAddress = false; }, "Stirwen-rapporten/Persoonskaart.qsj", Jan,
         u"Adres:"_s, 0},
        {"sources off", [&] { t.PublishSource = false; }, "Stirwen-rapporten/Persoonskaart.qsj", Jan, u"bron"_s, 0},
        {"codes off", [&] { r.PublishCode = false; }, "Stirwen-rapporten/Persoonskaart.qsj", Jan,
         u"class=\"code\""_s, 0},
        {"children off", [&] { t.PublishChildren = false; }, "Stirwen-rapporten/Persoonskaart.qsj", Jan,
         u"class=\"kinderen\""_s, 0},
        {"death check", [] {}, "Stirwen-rapporten/Parenteel.qsj", Jan, u"Vermoedelijk overleden"_s, 1},
        {"death check off", [&] { t.CheckDeath = false; }, "Stirwen-rapporten/Parenteel.qsj", Jan,
         u"Vermoedelijk overleden"_s, 0},
        {"month names", [&] { t.NameOfMonth = true; }, "Stirwen-rapporten/Persoonskaart.qsj", Jan,
         u"Geboren op 5 maart 1870"_s, 1},
        {"month numbers", [] {}, "Stirwen-rapporten/Persoonskaart.qsj", Jan, u"Geboren 05 03 1870"_s, 1},
        {"past to present",
         [&] {
             // Piet is 1, his father Kees 2, Jan 4, and Jan's parents 8 and 9. Turned round, the
             // page opens with generation IV and there with the highest number, 9.
             r.PresentToPast = false;
             r.PastToPresent = true;
         },
         "Stirwen-rapporten/Kwartierstaat.qsj", Piet,
         u"<h1>Kwartierstaat van Piet Visser</h1>\n<h2>Generatie IV</h2>\n<div class=\"persoon\">\n\n"
         "<p><span class=\"nummer\">9</span>"_s,
         1},
        {"present to past", [] {}, "Stirwen-rapporten/Kwartierstaat.qsj", Piet,
         u"<h1>Kwartierstaat van Piet Visser</h1>\n<h2>Generatie I</h2>\n<div class=\"persoon\">\n\n"
         "<p><span class=\"nummer\">1</span>"_s,
         1},
        {"graphic generations",
         [] { nsStirwenSettings::PreferencesReportGraphic.AncestorsGenerations = 2; },
         "Grafische rapporten/Kwartierstaat (Grafisch).qsj", Piet, u"<div class=\"vak "_s, 3},
        {"sex colours", [] {}, "Grafische rapporten/Parenteel (Grafisch).qsj", Jan,
         u"div.man { background: #CCCCFF; }"_s, 1},
    };
    // make_tuple copies the values although r and t are references. Only these two groups are put
    // back per row; what a row does to the graphic settings lasts until TearDown.
    const auto saved = std::make_tuple(r, t);
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.naam);
        // tie assigns through the references, so this writes into the global settings and each row
        // starts from the same state.
        std::tie(r, t) = saved;
        g.zet();
        ASSERT_EQ(Run(QString::fromUtf8(g.sjabloon), g.start), ExportResultaten::Klaar) << Log().toStdString();
        EXPECT_EQ(Count(g.tekst), g.aantal) << html.toStdString();
    }
    (void)parenteel;
}

// The shipped folder: the five reports the settings name, the information pages
// the reports window opens, a style sheet and library in "lib Stirwen"; every
// file UTF-8, no script, nothing remote, only relative links that stay inside.
TEST(StandaardRapportenMap, HoldsWhatTheProgramLooksFor)
{
    // Runs without the fixture: it reads the shipped files and needs neither a tree nor settings.
    const QString root = Shipped();
    for (const char* name :
         {"Informatie.html", "Informatie.qlnk", "Informatie.qsj", "noreportinfo.html", "Standaard rapporten.html",
          "Grafische rapporten.html", "Stirwen-rapporten/Stirwen-rapporten.html", "Stirwen-rapporten/Kwartierstaat.qsj",
          "Stirwen-rapporten/Kwartierstaat.html", "Stirwen-rapporten/Persoonskaart.qsj",
          "Stirwen-rapporten/Persoonskaart.html", "Stirwen-rapporten/Parenteel.qsj", "Stirwen-rapporten/Parenteel.html",
          "Grafische rapporten/Kwartierstaat (Grafisch).qsj", "Grafische rapporten/Kwartierstaat (Grafisch).html",
          "Grafische rapporten/Parenteel (Grafisch).qsj", "Grafische rapporten/Parenteel (Grafisch).html",
          "lib Stirwen/stirwen.css", "lib Stirwen/stirwen.qsjl"})
        EXPECT_TRUE(QFileInfo(root + QString::fromUtf8(name)).isFile()) << name;
    // The first line of this file is a path below the shipped folder; trimmed takes off the line
    // end.
    QFile link(root + u"Informatie.qlnk"_s);
    ASSERT_TRUE(link.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QFileInfo(root + QString::fromUtf8(link.readLine()).trimmed()).isFile());

    static const QRegularExpression reference(uR"x((?:href|src)="([^"]*)")x"_s);
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        SCOPED_TRACE(path.toStdString());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QStringDecoder utf8(QStringDecoder::Utf8);
        // The assignment does the decoding, and hasError tells of it afterwards, so the two cannot
        // change places.
        const QString text = utf8(bytes);
        EXPECT_FALSE(utf8.hasError());
        // Looked for in the raw bytes, because the decoder leaves a byte order mark out of the
        // text.
        EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
        EXPECT_FALSE(text.contains(u"<script"_s, Qt::CaseInsensitive));
        EXPECT_FALSE(text.contains(u"javascript:"_s, Qt::CaseInsensitive));
        // The bare "//" also catches links without a scheme. It holds for every file in the
        // folder, so a template with such a pair of slashes in a remark fails here too.
        EXPECT_FALSE(text.contains(u"http:"_s) || text.contains(u"https:"_s) || text.contains(u"//"_s));
        EXPECT_FALSE(text.contains(u"@import"_s) || text.contains(u"url("_s));
        if (!path.endsWith(u".html"_s)) continue;
        const QString here = QFileInfo(path).absolutePath() + u'/';
        for (auto m = reference.globalMatch(text); m.hasNext();) {
            QString target = m.next().captured(1);
            // Links may carry this marker in front of the file name; the rest is looked up from
            // the page's own folder.
            target.remove(u"[REPORT]"_s, Qt::CaseInsensitive);
            // The one escape that is decoded. A link with another escape, or with a "#" part
            // behind the name, finds no file and fails.
            target.replace(u"%20"_s, u" "_s);
            // Works out the "..": from Stirwen-rapporten, "../Informatie.html" becomes
            // Informatie.html in the root. Without it, a link climbing out of the folder would
            // still begin with the root's path.
            const QString resolved = QDir::cleanPath(here + target);
            EXPECT_TRUE(resolved.startsWith(QDir::cleanPath(root))) << target.toStdString();
            EXPECT_TRUE(QFileInfo(resolved).isFile()) << target.toStdString();
        }
    }
}

// An ancestor reached along two lines (cousins married) stands once, under its
// lowest number; the other line points to it.
TEST_F(StandaardRapportenTest, TheAncestorReportPointsToAnAncestorOfTwoLines)
{
    std::uint32_t voorouders = 0;
    // The new tree is made before the assignment closes the family's tree, so it needs a file name
    // of its own.
    boom = MaakNeefNichtBoom(tmp.filePath(u"NeefNicht.stwf"_s), 3, &voorouders);
    ASSERT_TRUE(boom);
    // The count below takes in all persons, so none may be hidden.
    nsStirwenSettings::PreferencesPrivacy.Active = false;
    ASSERT_EQ(Run(u"Stirwen-rapporten/Kwartierstaat.qsj"_s, 1), ExportResultaten::Klaar) << Log().toStdString();
    // The generator counts person 1 too, as the report does; a person printed once per line would
    // make this number too high.
    EXPECT_EQ(Count(u"<div class=\"persoon\">"_s), qsizetype(voorouders));
    static const QRegularExpression zie(u"(Vader|Moeder): zie nummer (\\d+)\\."_s);
    qsizetype verwijzingen = 0;
    for (auto m = zie.globalMatch(html); m.hasNext();) {
        const QString nummer = m.next().captured(2);
        ++verwijzingen;
        // The number referred to must stand on the page exactly once, so the pointer leads to one
        // person.
        EXPECT_EQ(Count(u"<span class=\"nummer\">"_s + nummer + u"</span>"_s), 1) << nummer.toStdString();
    }
    // Without a single reference the loop above would have checked nothing.
    EXPECT_GT(verwijzingen, 0);
}
