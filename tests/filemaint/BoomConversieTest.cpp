// The conversion run of a tree of the older layout: from an old tree file
// written from the byte tables (OudeContainerFixture) to a tree of the current
// layout under the same path, through the opening of the tree; the backup
// archive, the conversion log, and what every failure leaves behind.

#include "OudeContainerFixture.h"

#include "dates/objDate.h"
#include "person/RelatieIdx.h"
#include "filemaint/BoomConversie.h"
#include "base/PathTools.h"
#include "base/nsStirwen.h"
#include "platform/FileLock.h"
#include "platform/ZipArchief.h"
#include "support/QtPrinters.h"
#include "support/TempDir.h"
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"
#include "tree/StamboomDiensten.h"
#include "tree/StamboomEigenschappen.h"
#include "tree/StamboomPaden.h"
#include "tree/nsStamboomSettings.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

using namespace OudeBoom;
using namespace oude_fixture;

namespace {

// What the run tells a window: the steps announced and the messages shown.
struct Opname : ConversieVoortgang
{
    void Bestand(const QString&, std::uint64_t) override {}
    void Positie(std::uint64_t) override {}
    void Totaal() override { ++totaal; }
    void Log(const QString&, bool) override {}
    void Stap(int stap, const QString& tekst) override { stappen.append(QString::number(stap) + u' ' + tekst); }
    void ToonFout(const QString& tekst) override { fouten.append(tekst); }
    int totaal = 0;
    QStringList stappen;
    QStringList fouten;
};

// Installs the conversion as the program does, around one test.
class MetConversie
{
public:
    explicit MetConversie(ConversieVoortgang* voortgang)
    {
        StamboomDiensten d = HuidigeStamboomDiensten();
        m_vorige = d;
        d.Conversie = [voortgang](const QString& pad) { return BoomConversie(voortgang).Voer(pad); };
        ZetStamboomDiensten(std::move(d));
    }
    ~MetConversie() { ZetStamboomDiensten(m_vorige); }

private:
    StamboomDiensten m_vorige;
};

// Restores the fault hook after a test.
struct StoringWeg
{
    ~StoringWeg() { BoomConversie::ZetStoring({}); }
};

QStringList Inhoud(const QString& map)
{
    QStringList namen =
        QDir(map).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    return namen;
}

QString LeesUtf16(const QString& pad)
{
    const QByteArray bytes = ReadFileBytes(pad);
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
}

class BoomConversieTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_leden = new std::map<QByteArray, QByteArray>();
        s_inhoud = new OudeBoomInhoud();
        ASSERT_TRUE(OudeLeden(60, 3, *s_leden, s_inhoud));
    }
    static void TearDownTestSuite()
    {
        delete s_leden;
        delete s_inhoud;
        s_leden = nullptr;
        s_inhoud = nullptr;
    }
    void SetUp() override
    {
        nsStamboomSettings::Reset();
        record.huidigePersoon = 7;
        record.maxGraad = 5;
        record.maxGeneraties = 4;
        record.alias1 = "C:\\Foto's";
        record.alias2 = "D:\\Akten \xEB";
        record.referentie = 12;
        record.materiaalMap = "C:\\Materiaal";
        record.aantalPersonen = 60;
        pad = dir.FilePath(QStringLiteral("Familie.stwf"));
        ASSERT_TRUE(MaakOudeContainer(pad, record, *s_leden));
        oudeBytes = ReadFileBytes(pad);
    }
    void TearDown() override { nsStamboomSettings::Reset(); }

    static std::map<QByteArray, QByteArray>* s_leden;
    static OudeBoomInhoud* s_inhoud;
    TempDir dir;
    OudRecord record;
    QString pad;
    QByteArray oudeBytes;
    Opname opname;
};

std::map<QByteArray, QByteArray>* BoomConversieTest::s_leden = nullptr;
OudeBoomInhoud* BoomConversieTest::s_inhoud = nullptr;

// The opening converts the tree: afterwards P holds a tree of the current
// layout with the old tree's content, beside the archive and the log only.
TEST_F(BoomConversieTest, OpeningConvertsTheTreeInItsPlace)
{
    // The tree's own log, as the program writes it (UTF-16LE with its mark).
    const QString regels = QStringLiteral("regels van de boom\r\n");
    const QByteArray logBytes = QByteArray("\xFF\xFE", 2) +
                                QByteArray(reinterpret_cast<const char*>(regels.utf16()), regels.size() * 2);
    WriteFileBytes(dir.FilePath(QStringLiteral("Familie.log")), logBytes);
    MetConversie met(&opname);
    {
        Stamboom boom(nullptr, true);
        ASSERT_TRUE(boom.BoomOpenen(pad, false));
        EXPECT_EQ(boom.Personenlijst().Count(), s_inhoud->personen.size());
        EXPECT_EQ(boom.Eigenschappen.HuidigePersoon, 7u);
        EXPECT_EQ(boom.Eigenschappen.AantalPersonen, s_inhoud->personen.size());
        // The per-tree settings from the old record.
        const nsStamboomSettings::TStamboomSettings& s = nsStamboomSettings::Settings();
        EXPECT_EQ(s.MaxMainScreen, 5);
        EXPECT_EQ(s.MaxRelationScreen, 4);
        // Folders as the settings keep them, with '/' between their names.
        EXPECT_EQ(s.Path, QStringLiteral("C:/Materiaal"));
        EXPECT_EQ(s.Alias[0], QStringLiteral("C:/Foto's"));
        EXPECT_EQ(s.Alias[1], QStringLiteral("D:/Akten \u00EB"));
        EXPECT_EQ(s.Alias[2], QString());
        EXPECT_EQ(s.Reference, 12);
        // Bookmarks of persons that exist, in their order.
        std::size_t bestaand = 0;
        for (std::uint32_t n : s_inhoud->bladwijzers)
            if (n >= 1 && n <= 60) ++bestaand;
        EXPECT_EQ(s.Bladwijzers.size(), bestaand);
        // The groups copied from the old tree, their members from its lists.
        for (std::uint32_t g = 1; g <= 3; ++g)
            EXPECT_EQ(boom.LeesGroep(g).Nummer(), g);
        std::size_t leden = 0;
        for (const OudGroepBlok& blok : s_inhoud->groeplijsten)
            for (std::uint32_t p : blok.personen)
                if (blok.groep >= 1 && blok.groep <= 3 && p >= 1 && p <= 60 && boom.IsGroepslid(p, blok.groep))
                    ++leden;
        EXPECT_GT(leden, 0u);
        // Dates of named persons read as the dates the old tree held (the
        // fixture's rules: born on day 1 + n % 28 of month 1 + n % 12 of the
        // year 1800 + n % 100; person 9 died 13-10-1879).
        for (const std::uint32_t n : {7u, 9u, 13u}) {
            SCOPED_TRACE(n);
            const PERSOON_REC p = boom.GeefPersoon(n);
            ASSERT_EQ(p.Persoon.Nummer, n);
            const objDate geboren(p.Persoon.GeboorteDatum);
            EXPECT_EQ(geboren.YearField(), 1800 + n % 100);
            EXPECT_EQ(geboren.MonthField(), 1 + n % 12);
            EXPECT_EQ(geboren.DayField(), 1 + n % 28);
            EXPECT_EQ(p.Persoon.GeboorteDatum, objDate(std::uint8_t(1 + n % 28), std::uint8_t(1 + n % 12),
                                                       std::uint16_t(1800 + n % 100))
                                                   .Value());
            GEBOORTE g;
            boom.LeesGeboorte(n, g);
            EXPECT_EQ(g.AangifteDatum, objDate(std::uint8_t(1 + n % 28), std::uint8_t(1 + (n + 1) % 12),
                                               std::uint16_t(1800 + n % 100))
                                           .Value());
        }
        OVERLIJDEN dood;
        boom.LeesOverlijden(9, dood);
        EXPECT_EQ(dood.AangifteDatum, objDate(13, 10, 1879).Value());
        // The couples: 7 and 13 each married the next person, through relation
        // code 7 and 13, linked both ways, with the relation's date.
        for (const std::uint32_t n : {7u, 13u}) {
            SCOPED_TRACE(n);
            const std::vector<RELATIE_IDX> van = boom.RelatiesVan(n);
            const auto partner = std::find_if(van.begin(), van.end(), [&](const RELATIE_IDX& r) {
                return r.Type == RelatiePartner && r.AnderePersoon == n + 1;
            });
            ASSERT_NE(partner, van.end());
            EXPECT_EQ(partner->RelatieCode, n);
            const std::vector<RELATIE_IDX> terug = boom.RelatiesVan(n + 1);
            EXPECT_TRUE(std::any_of(terug.begin(), terug.end(), [&](const RELATIE_IDX& r) {
                return r.Type == RelatiePartner && r.AnderePersoon == n && r.RelatieCode == n;
            }));
            HUWELIJK h;
            boom.LeesHuwelijk(n, n, n + 1, h, false);
            EXPECT_EQ(h.RelatieDatum, objDate(std::uint8_t(1 + n % 28), std::uint8_t(1 + n % 12),
                                              std::uint16_t(1825 + n % 100))
                                          .Value());
        }
        // The files both layouts share, unchanged.
        for (const char* suffix : {"_kp.qdt", "_mm.qdt", "_mmi.qdt"})
            EXPECT_EQ(ReadFileBytes(boom.BasisNaam() + QLatin1String(suffix)),
                      s_leden->at(QByteArray("file") + suffix))
                << suffix;
        boom.WijzigingenVerworpen();
    }
    StamboomEigenschappen nieuw{};
    ASSERT_EQ(LeesStamboomRecord(pad, nieuw), std::optional<qint64>(1956));
    EXPECT_EQ(nieuw.Magic, StamboomMagic);
    EXPECT_EQ(opname.fouten, QStringList());
    EXPECT_EQ(opname.totaal, kConversieTotaal);
    EXPECT_EQ(opname.stappen.last(), QStringLiteral("11 Gereed"));

    // Beside P: the archive, the conversion log and the tree's own log.
    EXPECT_EQ(Inhoud(dir.Path()), QStringList({"Familie - voor conversie vs 7.qix", "Familie conversie.log",
                                               "Familie.log", "Familie.stwf"}));
    ZipLezer zip(dir.FilePath(QStringLiteral("Familie - voor conversie vs 7.qix")));
    ASSERT_EQ(zip.Aantal(), 2);
    EXPECT_EQ(zip.Naam(0), QStringLiteral("Familie - voor conversie vs 7.stwf"));
    EXPECT_EQ(zip.Naam(1), QStringLiteral("Familie - voor conversie vs 7.log"));
    EXPECT_EQ(zip.LeesBegin(0, oudeBytes.size() + 1), oudeBytes);
    EXPECT_EQ(zip.LeesBegin(1, logBytes.size()), logBytes);
}

TEST_F(BoomConversieTest, ATreeWithoutALogGivesAnArchiveOfOneEntry)
{
    ASSERT_TRUE(BoomConversie(&opname).Voer(pad));
    EXPECT_EQ(Inhoud(dir.Path()),
              QStringList({"Familie - voor conversie vs 7.qix", "Familie conversie.log", "Familie.stwf"}));
    ZipLezer zip(BoomConversie::ArchiefPad(pad));
    ASSERT_EQ(zip.Aantal(), 1);
    EXPECT_EQ(zip.Naam(0), QStringLiteral("Familie - voor conversie vs 7.stwf"));
}

// UTF-16LE without a mark; a stamped entry is a line of the date and the time
// before its text; the steps in order; an older, longer log is cut.
TEST_F(BoomConversieTest, TheLogIsCutAndStampsItsEntries)
{
    const QString logPad = BoomConversie::LogPad(pad);
    EXPECT_EQ(logPad, dir.FilePath(QStringLiteral("Familie conversie.log")));
    QByteArray oud;
    for (int i = 0; i < 20000; ++i)
        oud += QByteArray("S\0T\0A\0A\0R\0T\0", 12);
    WriteFileBytes(logPad, oud);
    ASSERT_TRUE(BoomConversie(&opname).Voer(pad));
    const QByteArray bytes = ReadFileBytes(logPad);
    ASSERT_GE(bytes.size(), 2);
    EXPECT_NE(bytes.left(2), QByteArray("\xFF\xFE", 2));
    const QString log = LeesUtf16(logPad);
    EXPECT_FALSE(log.contains(QStringLiteral("STAART")));
    EXPECT_TRUE(log.endsWith(QStringLiteral("Gereed\r\n")));
    const QStringList regels = log.split(QStringLiteral("\r\n"));
    const QRegularExpression stempel(QStringLiteral("^") + QRegularExpression::escape(objDate().Text()) +
                                     QStringLiteral(" \\d\\d:\\d\\d:\\d\\d:\\d\\d$"));
    ASSERT_GE(regels.size(), 3);
    EXPECT_TRUE(stempel.match(regels[0]).hasMatch()) << regels[0].toStdString();
    EXPECT_EQ(regels[1], QStringLiteral("Start conversie ") + pad);
    EXPECT_EQ(regels[2], QString());
    qsizetype vanaf = 0;
    for (const char* stap : {"Open huidige bestand", "Lees eigenschappen van stamboom", "Maak veiligheidskopie",
                             "Maak nieuw stamboombestand", "Bewaar eigenschappen in nieuwe stamboom",
                             "Converteer tekstbestanden", "Converteer databestanden", "Kopieer databestanden",
                             "Afsluiten", "Gereed"}) {
        const qsizetype i = regels.indexOf(QString::fromUtf8(stap), vanaf);
        ASSERT_GT(i, 1) << stap;
        EXPECT_TRUE(regels[i - 1].isEmpty() == false && stempel.match(regels[i - 1]).hasMatch()) << stap;
        EXPECT_TRUE(regels[i - 2].isEmpty()) << stap;
        vanaf = i;
    }
    EXPECT_TRUE(regels.contains(QStringLiteral("Personen: einde conversie")));
}

// Every failure leaves P byte for byte as it was, shows one message, keeps it in
// the log, leaves no folder of the run and no intermediate tree; from the backup
// step on, the archive of the old tree stays. P converts afterwards.
TEST_F(BoomConversieTest, EveryFailureLeavesTheTreeAsItWas)
{
    StoringWeg weg;
    struct Geval
    {
        ConversieStap stap;
        bool log;
        bool archief;
        const char* melding;
    };
    const Geval gevallen[] = {
        {ConversieStap::Log, false, false, "niet converteren naar versie 7"},
        {ConversieStap::Openen, true, false, "niet converteren naar versie 7"},
        {ConversieStap::Eigenschappen, true, false, "niet converteren naar versie 7"},
        {ConversieStap::Veiligheidskopie, true, false, "Kan geen veiligheidskopie maken van bestand"},
        {ConversieStap::NieuweBoom, true, true, "niet converteren naar versie 7"},
        {ConversieStap::EigenschappenBewaren, true, true, "niet converteren naar versie 7"},
        {ConversieStap::Teksten, true, true, "niet converteren naar versie 7"},
        {ConversieStap::Databestanden, true, true, "niet converteren naar versie 7"},
        {ConversieStap::Wegschrijven, true, true, "niet converteren naar versie 7"},
        {ConversieStap::Kopieren, true, true, "niet converteren naar versie 7"},
        {ConversieStap::Afsluiten, true, true, "niet converteren naar versie 7"},
    };
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(static_cast<int>(g.stap));
        const QString map = dir.MakeDir(QStringLiteral("stap%1").arg(static_cast<int>(g.stap)));
        const QString p = map + QStringLiteral("/Familie.stwf");
        WriteFileBytes(p, oudeBytes);
        BoomConversie::ZetStoring([&](ConversieStap stap) { return stap == g.stap; });
        Opname o;
        BoomConversie run(&o);
        EXPECT_FALSE(run.Voer(p));
        ASSERT_EQ(o.fouten.size(), 1);
        EXPECT_TRUE(o.fouten[0].contains(QString::fromUtf8(g.melding))) << o.fouten[0].toStdString();
        EXPECT_TRUE(o.fouten[0].contains(p));
        EXPECT_EQ(ReadFileBytes(p), oudeBytes);
        QStringList verwacht{QStringLiteral("Familie.stwf")};
        if (g.log) verwacht << QStringLiteral("Familie conversie.log");
        if (g.archief) verwacht << QStringLiteral("Familie - voor conversie vs 7.qix");
        verwacht.sort();
        EXPECT_EQ(Inhoud(map), verwacht);
        if (g.log) {
            EXPECT_TRUE(LeesUtf16(BoomConversie::LogPad(p)).contains(o.fouten[0]));
        }
        BoomConversie::ZetStoring({});
        if (g.stap == ConversieStap::Afsluiten) {
            ASSERT_TRUE(BoomConversie(&o).Voer(p));
            StamboomEigenschappen nieuw{};
            ASSERT_TRUE(LeesStamboomRecord(p, nieuw));
            EXPECT_EQ(nieuw.Magic, StamboomMagic);
        }
    }
}

// Faults of the files themselves, each one message naming what failed.
TEST_F(BoomConversieTest, DamagedOrMissingFilesFailWithTheirOwnMessage)
{
    // A container cut short.
    const QString kort = dir.MakeDir(QStringLiteral("kort")) + QStringLiteral("/Familie.stwf");
    WriteFileBytes(kort, oudeBytes.left(oudeBytes.size() - 10));
    Opname a;
    EXPECT_FALSE(BoomConversie(&a).Voer(kort));
    ASSERT_EQ(a.fouten.size(), 1);
    EXPECT_TRUE(a.fouten[0].contains(QStringLiteral("loopt voorbij het einde"))) << a.fouten[0].toStdString();
    EXPECT_EQ(Inhoud(FolderPart(kort)), QStringList({"Familie conversie.log", "Familie.stwf"}));

    // Another extension: there is no ".stwf" to put into the archive.
    const QString stw = dir.MakeDir(QStringLiteral("stw")) + QStringLiteral("/Familie.stw");
    WriteFileBytes(stw, oudeBytes);
    Opname b;
    EXPECT_FALSE(BoomConversie(&b).Voer(stw));
    ASSERT_EQ(b.fouten.size(), 1);
    EXPECT_TRUE(b.fouten[0].startsWith(QStringLiteral("Kan geen veiligheidskopie maken van bestand ") + stw));
    EXPECT_EQ(ReadFileBytes(stw), oudeBytes);

    // An old tree without its persons file: the record store's message names it.
    std::map<QByteArray, QByteArray> zonder = *s_leden;
    zonder.erase("file_sp.qdt");
    const QString leeg = dir.MakeDir(QStringLiteral("leeg")) + QStringLiteral("/Familie.stwf");
    ASSERT_TRUE(MaakOudeContainer(leeg, record, zonder));
    const QByteArray leegBytes = ReadFileBytes(leeg);
    Opname c;
    EXPECT_FALSE(BoomConversie(&c).Voer(leeg));
    ASSERT_EQ(c.fouten.size(), 1);
    EXPECT_TRUE(c.fouten[0].contains(QStringLiteral("_sp.qdt is niet aanwezig"))) << c.fouten[0].toStdString();
    EXPECT_EQ(ReadFileBytes(leeg), leegBytes);
    EXPECT_EQ(Inhoud(FolderPart(leeg)),
              QStringList({"Familie - voor conversie vs 7.qix", "Familie conversie.log", "Familie.stwf"}));

    // Opening such a tree answers false: nothing is opened half.
    MetConversie met(&c);
    Stamboom boom(nullptr, true);
    EXPECT_FALSE(boom.BoomOpenen(leeg, false));
    EXPECT_FALSE(boom.IsOpen());
    EXPECT_FALSE(QFileInfo::exists(WerkmapVan(leeg)));
}

// A failed backup never takes an earlier archive of the same name with it; a
// finished one replaces it whole.
TEST_F(BoomConversieTest, AnEarlierArchiveStaysUntilTheNewOneIsWhole)
{
    StoringWeg weg;
    const QString archief = BoomConversie::ArchiefPad(pad);
    WriteFileBytes(archief, "een eerder archief");
    BoomConversie::ZetStoring([](ConversieStap stap) { return stap == ConversieStap::Veiligheidskopie; });
    EXPECT_FALSE(BoomConversie(&opname).Voer(pad));
    EXPECT_EQ(ReadFileBytes(archief), QByteArray("een eerder archief"));
    BoomConversie::ZetStoring({});
    ASSERT_TRUE(BoomConversie(&opname).Voer(pad));
    ZipLezer zip(archief);
    EXPECT_EQ(zip.Aantal(), 1);
}

// A folder that a killed run left beside the tree goes with the next run; one
// in which a file is held belongs to a run that still works and stays.
TEST_F(BoomConversieTest, FoldersOfKilledRunsAreRemovedUnlessHeld)
{
    const QString dood = dir.MakeDir(BoomConversie::MapPrefix(QStringLiteral("Familie")) + QStringLiteral("a1b2c3"));
    WriteFileBytes(dood + QStringLiteral("/oud/Familie_sp.qdt"), "rest");
    const QString bezet = dir.MakeDir(BoomConversie::MapPrefix(QStringLiteral("Familie")) + QStringLiteral("d4e5f6"));
    StwFileLock slot = StwFileLock::Acquire(bezet + QStringLiteral("/bezig"));
    ASSERT_TRUE(slot.IsHeld());
    // Another tree's folder and a name of another length are not the run's.
    const QString ander = dir.MakeDir(BoomConversie::MapPrefix(QStringLiteral("Anders")) + QStringLiteral("a1b2c3"));
    const QString langer = dir.MakeDir(BoomConversie::MapPrefix(QStringLiteral("Familie")) + QStringLiteral("a1b2c3d"));
    ASSERT_TRUE(BoomConversie(&opname).Voer(pad));
    EXPECT_FALSE(QFileInfo::exists(dood));
    EXPECT_TRUE(QFileInfo::exists(bezet));
    EXPECT_TRUE(QFileInfo::exists(ander));
    EXPECT_TRUE(QFileInfo::exists(langer));
}

} // namespace

namespace {

// Every file and folder below the map with a hash of its bytes and its mode:
// the picture that shows a folder untouched.
QStringList Afdruk(const QString& map)
{
    QStringList uit;
    QDirIterator it(map, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        QString regel = it.filePath() + QStringLiteral(" ") +
                        QString::number(static_cast<int>(info.permissions()), 16);
        if (info.isFile())
            regel += QStringLiteral(" ") + QString::fromLatin1(QCryptographicHash::hash(
                                                ReadFileBytes(it.filePath()), QCryptographicHash::Sha256)
                                                .toHex());
        uit << regel;
    }
    uit.sort();
    return uit;
}

struct AlleenLezen
{
    AlleenLezen() { nsStirwen::ReadOnlyMode = true; }
    ~AlleenLezen() { nsStirwen::ReadOnlyMode = false; }
};

} // namespace

// A read-only run never converts: no file in the folder changes, the user is
// told why, and the same tree converts once it is opened for writing.
TEST_F(BoomConversieTest, AReadOnlyOpenLeavesAnOldTreeAsItWasAndSaysWhy)
{
    WriteFileBytes(dir.FilePath(QStringLiteral("Familie.log")), QByteArray("\xFF\xFE", 2));
    MetConversie met(&opname);
    QStringList meldingen;
    StamboomDiensten d = HuidigeStamboomDiensten();
    d.Informatie = [&](const QString& tekst) { meldingen << tekst; };
    d.Fout = [&](const QString& tekst) { meldingen << tekst; };
    struct Terug
    {
        StamboomDiensten vorige;
        ~Terug() { ZetStamboomDiensten(vorige); }
    } terug{ZetStamboomDiensten(d)};
    const QStringList voor = Afdruk(dir.Path());
    {
        AlleenLezen lezen;
        Stamboom boom(nullptr, true);
        EXPECT_FALSE(boom.BoomOpenen(pad, false));
        EXPECT_FALSE(boom.IsOpen());
    }
    EXPECT_EQ(Afdruk(dir.Path()), voor);
    EXPECT_EQ(meldingen, QStringList{QStringLiteral("Deze stamboom heeft een oud formaat en kan alleen worden "
                                                    "omgezet als hij niet alleen-lezen wordt geopend")});
    EXPECT_EQ(opname.stappen, QStringList());

    // Opened for writing, it converts.
    meldingen.clear();
    {
        Stamboom boom(nullptr, true);
        ASSERT_TRUE(boom.BoomOpenen(pad, false)) << meldingen.join(u'\n').toStdString();
        EXPECT_EQ(boom.Personenlijst().Count(), s_inhoud->personen.size());
        boom.WijzigingenVerworpen();
    }
    StamboomEigenschappen nieuw{};
    ASSERT_EQ(LeesStamboomRecord(pad, nieuw), std::optional<qint64>(1956));
    EXPECT_EQ(nieuw.Magic, StamboomMagic);
}
