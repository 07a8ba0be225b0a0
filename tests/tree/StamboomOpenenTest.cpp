#include "BoomMakerSupport.h"
#include "TreeTestSupport.h"

#include "base/FileOperations.h"
#include "base/nsStirwen.h"
#include "platform/FileAttributes.h"
#include "platform/IniFile.h"
#include "platform/StwThread.h"
#include "platform/TijdelijkeNamen.h"
#include "settings/Nsprogrammasettings.h"
#include "support/TempDir.h"
#include "tree/AlleenLezenKopie.h"
#include "tree/Stamboom.h"
#include "tree/StamboomOpslag.h"
#include "tree/StamboomContainer.h"
#include "tree/StamboomDiensten.h"
#include "tree/StamboomPaden.h"
#include "tree/StamboomResten.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

struct Melding
{
    QString soort;
    QString tekst;
};

const QString kGeenLock =
    QStringLiteral("Het bestand kan niet exclusief geopend worden. Start daarom geen tweede Stirwen-sessie");

const std::vector<TestPersoon> kVier = {
    {1, "Zwart", "Jan"}, {2, "Bakker", "Piet", true}, {3, "Aalders", "Kees"}, {4, "Meijer", "Anna"}};

class StamboomOpenen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        map = tmp.path();
        StamboomDiensten d;
        d.Fout = [this](const QString& t) { meldingen.push_back({"fout", t}); };
        d.Informatie = [this](const QString& t) { meldingen.push_back({"info", t}); };
        d.Vraag = [this](const QString& t) {
            meldingen.push_back({"vraag", t});
            return antwoord;
        };
        vorige = ZetStamboomDiensten(d);
        Zuiver();
        // The main thread is the store's thread, as in the program.
        nsStirwen::StoreThreadId = CurrentThreadId();
    }
    void TearDown() override
    {
        ZetStamboomDiensten(vorige);
        Zuiver();
    }
    static void Zuiver()
    {
        nsStirwen::ReadOnlyMode = false;
        nsStirwen::ReadOnlyChoice = false;
        nsStirwen::IsTestBuild = false;
        nsStirwen::IsReleaseCandidate = false;
    }
    bool Gemeld(const QString& soort, const QString& deel) const
    {
        for (const Melding& m : meldingen)
            if (m.soort == soort && m.tekst.contains(deel)) return true;
        return false;
    }
    QString Werkmap(const QString& naam) const { return map + QStringLiteral("/_0x5C3E1350_") + naam; }
    static std::vector<std::uint32_t> Volgorde(Stamboom& boom)
    {
        std::vector<std::uint32_t> uit;
        for (std::uint32_t i = 0; i < boom.Personenlijst().SortedCount(); ++i)
            uit.push_back(boom.Personenlijst().SortedAt(i));
        return uit;
    }
    void SchrijfBestand(const QString& pad, const QByteArray& bytes)
    {
        QFile::remove(pad);
        QFile f(pad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // A child process opens the tree, adds a person (number 9, "Nieuw") without
    // saving, reports, and waits until it is killed with SIGKILL. With
    // herschrijving, the relation index is then left as an earlier version's
    // killed rewrite leaves it: only its "old" companion.
    void KilledEditor(const QString& container, bool herschrijving = false, bool blijfLeven = false)
    {
        int klaar[2];
        ASSERT_EQ(::pipe(klaar), 0);
        const pid_t kind = ::fork();
        ASSERT_GE(kind, 0);
        if (kind == 0) {
            ::close(klaar[0]);
            ZetStamboomDiensten({});
            Stamboom boom(nullptr, true);
            char antwoordKind = 'F';
            if (boom.BoomOpenen(container, false)) {
                PERSOON nieuw(9);
                nieuw.Achternaam = static_cast<std::int32_t>(
                    boom.Tekstbestand(stwf::Achternaam)->ZetTexts({QStringLiteral("Nieuw")}, true)[0]);
                const bool ok = boom.Personen.Append(nieuw, true);
                if (ok && herschrijving) {
                    const QString kp = boom.BestandsNaam(stwf::RelatieIdx);
                    ::rename(kp.toLocal8Bit().constData(), (kp + "old").toLocal8Bit().constData());
                }
                antwoordKind = ok ? 'K' : 'F';
            }
            if (::write(klaar[1], &antwoordKind, 1) != 1) ::_exit(2);
            for (;;) ::pause();
        }
        ::close(klaar[1]);
        char a = 0;
        ASSERT_EQ(::read(klaar[0], &a, 1), 1);
        ::close(klaar[0]);
        ASSERT_EQ(a, 'K');
        if (blijfLeven) {
            levend = kind;
            return;
        }
        ASSERT_EQ(::kill(kind, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(kind, &status, 0), kind);
        ASSERT_TRUE(WIFSIGNALED(status));
    }
    void DoodLevend()
    {
        if (levend <= 0) return;
        ::kill(levend, SIGKILL);
        int status = 0;
        ::waitpid(levend, &status, 0);
        levend = -1;
    }

    QTemporaryDir tmp;
    QString map;
    std::vector<Melding> meldingen;
    bool antwoord = true;
    StamboomDiensten vorige;
    pid_t levend = -1;
};

} // namespace

TEST_F(StamboomOpenen, LoadsThePersonsSortedWithTheirSlotsAndSkipsDeletedOnes)
{
    const QString container = MaakContainer(map, "Fam", kVier);
    Nsprogrammasettings::ProgramSettings.PersonsList.Sort = 7;
    Stamboom boom(nullptr, true);
    ASSERT_TRUE(boom.BoomOpenen(container, true));
    EXPECT_TRUE(meldingen.empty());
    EXPECT_TRUE(boom.IsOpen());
    EXPECT_TRUE(boom.HeeftLock());
    EXPECT_EQ(boom.Personenlijst().Count(), 3u);
    EXPECT_EQ(Volgorde(boom), (std::vector<std::uint32_t>{3, 4, 1})); // Aalders, Meijer, Zwart
    EXPECT_EQ(boom.GeefPersoon(4).Persoon.Slot, 3);
    EXPECT_EQ(boom.GeefPersoon(1).Persoon.Slot, 0);
    EXPECT_EQ(boom.GeefPersoon(2).Persoon.Nummer, 0u);
    EXPECT_EQ(boom.Tekst(TekstBestand::Achternaam, std::uint32_t(boom.GeefPersoon(3).Persoon.Achternaam)),
              QStringLiteral("Aalders"));
    std::vector<RELATIE_IDX> rel;
    boom.Relaties(3, rel);
    ASSERT_EQ(rel.size(), 2u); // to 2 (deleted, still linked) and to 4
    EXPECT_EQ(rel[0].AnderePersoon, 2u);
    EXPECT_EQ(rel[1].AnderePersoon, 4u);
    // The record's sort word 2 gives the setting 1.
    EXPECT_EQ(Nsprogrammasettings::ProgramSettings.PersonsList.Sort, 1);
    EXPECT_TRUE(boom.ControleerBestandsgroottes());
    EXPECT_TRUE(boom.Tekstbestand(stwf::Achternaam)->IsAutoComplete());
    EXPECT_FALSE(boom.Tekstbestand(stwf::Notitie)->IsAutoComplete());
    EXPECT_FALSE(boom.IsGewijzigd());
    EXPECT_TRUE(boom.Eigenschappen.HeeftBoomId());
    boom.BoomSluiten();
    EXPECT_EQ(boom.Personenlijst().Count(), 0u);
    EXPECT_EQ(boom.Eigenschappen.Sortering, 2u);
    EXPECT_FALSE(QFileInfo::exists(Werkmap("Fam")));
}

TEST_F(StamboomOpenen, ClassifiesTheContainerBeforeAnythingIsMade)
{
    struct Geval
    {
        std::uint32_t magic;
        qsizetype grootte;
        const char* soort;
        const char* tekst;
    };
    const Geval gevallen[] = {
        {0x5C3E1701, 1956, "fout", "gemaakt door een nieuwere versie van Stirwen"},
        {0x5C3EFFFF, 1956, "fout", "gemaakt door een nieuwere versie van Stirwen"},
        {377824, 1956, "info", "Dit is geen Stirwen-stamboom: "},
        {0x5C3E1700, 1000, "info", "Dit is geen Stirwen-stamboom: "},
        // A higher first word without our mark: random bytes or text, not a newer tree.
        {0xFFFFFFFF, 1956, "info", "Dit is geen Stirwen-stamboom: "},
        {0x6C6C6568, 1956, "info", "Dit is geen Stirwen-stamboom: "},
        {377825, 1956, "info", "niet automatisch worden geconverteerd"},
        {0x5C3E1350, 1956, "info", "niet automatisch worden geconverteerd"},
    };
    const QString container = map + "/Oud.stwf";
    for (const Geval& g : gevallen) {
        meldingen.clear();
        QByteArray bytes = RecordWithMagic(g.magic);
        bytes.resize(g.grootte);
        SchrijfBestand(container, bytes);
        Stamboom boom(nullptr, true);
        EXPECT_FALSE(boom.BoomOpenen(container, true)) << g.magic;
        ASSERT_EQ(meldingen.size(), 1u) << g.magic;
        EXPECT_EQ(meldingen[0].soort, g.soort);
        EXPECT_TRUE(meldingen[0].tekst.contains(g.tekst)) << meldingen[0].tekst.toStdString();
        EXPECT_FALSE(QFileInfo::exists(Werkmap("Oud")));
    }
    // One above the too-old bound goes to the conversion; it fails here.
    meldingen.clear();
    SchrijfBestand(container, RecordWithMagic(0x5C3E1351));
    QString gevraagd;
    StamboomDiensten d = HuidigeStamboomDiensten();
    d.Conversie = [&](const QString& pad) {
        gevraagd = pad;
        return false;
    };
    ZetStamboomDiensten(d);
    Stamboom boom(nullptr, true);
    EXPECT_FALSE(boom.BoomOpenen(container, true));
    EXPECT_EQ(gevraagd, container);
    EXPECT_EQ(boom.HeaderKlasse(), std::uint32_t(OudFormaat));
    EXPECT_FALSE(QFileInfo::exists(Werkmap("Oud")));
}

// A container of the older layout while no conversion is installed: the user is
// told which file cannot be converted, the opening answers false and nothing is
// unpacked.
TEST_F(StamboomOpenen, AnOlderLayoutWithoutTheConversionIsRefusedWithAMessage)
{
    const QString container = map + "/Oud.stwf";
    SchrijfBestand(container, RecordWithMagic(0x5C3E1351));
    ASSERT_FALSE(HuidigeStamboomDiensten().Conversie);
    Stamboom boom(nullptr, true);
    EXPECT_FALSE(boom.BoomOpenen(container, true));
    ASSERT_EQ(meldingen.size(), 1u);
    EXPECT_EQ(meldingen[0].soort, "info");
    EXPECT_EQ(meldingen[0].tekst, "Conversie van " + container + ": deze functie is niet beschikbaar.");
    EXPECT_FALSE(QFileInfo::exists(Werkmap("Oud")));
    EXPECT_EQ(QDir(map).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"Oud.stwf"});
}

TEST_F(StamboomOpenen, AsksAboutBuildMarksOnlyWithTheAskFlagAndStopsOnlyAtNo)
{
    const QString container = MaakContainer(map, "Fam", kVier); // written without marks
    nsStirwen::IsTestBuild = true;
    {
        antwoord = false;
        Stamboom boom(nullptr, true);
        EXPECT_FALSE(boom.BoomOpenen(container, true));
        ASSERT_EQ(meldingen.size(), 1u);
        EXPECT_EQ(meldingen[0].soort, "vraag");
        EXPECT_EQ(meldingen[0].tekst, "LET OP!\r\n\r\nHet bestand " + container +
                                          " is niet gemarkeerd als testbestand. Als u dit bestand in de testversie "
                                          "opent kan dit tot gegevensverlies leiden.\r\n\r\nWilt u het bestand toch "
                                          "openen?");
        EXPECT_FALSE(QFileInfo::exists(Werkmap("Fam")));
    }
    meldingen.clear();
    {
        Stamboom boom(nullptr, true);
        EXPECT_TRUE(boom.BoomOpenen(container, false));
        EXPECT_TRUE(meldingen.empty());
    }
    antwoord = true;
    Stamboom boom(nullptr, true);
    EXPECT_TRUE(boom.BoomOpenen(container, true));
    EXPECT_EQ(meldingen.size(), 1u);
}

TEST_F(StamboomOpenen, FreeSpaceRule)
{
    const qint64 MiB = 1048576;
    struct Geval
    {
        qint64 grootte, vrij;
        const char* mb; // nullptr: allowed
    };
    const Geval gevallen[] = {
        {2 * MiB, 5 * MiB - 1, "5"}, {2 * MiB, 5 * MiB, nullptr}, {3 * MiB, 6 * MiB - 1, "6"},
        {3 * MiB, 6 * MiB, nullptr}, {3 * MiB, -1, nullptr},      {0, 4 * MiB, "5"},
    };
    for (const Geval& g : gevallen) {
        const auto w = Stamboom::VrijeRuimteWeigering("/t/F.stwf", g.grootte, g.vrij);
        if (!g.mb) {
            EXPECT_FALSE(w.has_value()) << g.grootte << " " << g.vrij;
            continue;
        }
        ASSERT_TRUE(w.has_value()) << g.grootte << " " << g.vrij;
        EXPECT_EQ(*w, QString("Er is onvoldoende ruimte om stamboom /t/F.stwf te openen.\r\nMaak ruimte op de schijf "
                              "of verplaats de stamboom naar een schijf met minimaal ") +
                          g.mb + " Mb beschikbare ruimte.");
    }
}

// Openings that fail answer false after their message and let nothing escape:
// a container that cannot be read, a member file missing at the first opening
// and again at the one the repair makes, and an index that cannot be read.
// Each is opened twice: the repair's second stage sets its counter back, so
// the next failure in the same run repairs again before it gives up.
TEST_F(StamboomOpenen, AFailedOpeningAnswersFalseAfterItsMessage)
{
    const struct
    {
        const char* naam;
        std::function<QString()> maak; // the container to open
        std::vector<Melding> verwacht; // kind and a part of each message, in order
    } gevallen[] = {
        {"container not readable",
         [&] {
             const QString container = map + "/Fam.stwf";
             EXPECT_TRUE(QDir().mkpath(container)); // a folder where the file should be
             return container;
         },
         {{"fout", "Kan bestand " + map + "/Fam.stwf niet openen"}}},
        {"member file missing at both openings",
         [&] {
             // A container of the current layout without the source file.
             const QString container = MaakContainer(map, "Fam", kVier);
             QFile f(container);
             EXPECT_TRUE(f.open(QIODevice::ReadOnly));
             const QByteArray bytes = f.readAll();
             QList<QPair<QString, QByteArray>> entries;
             for (const ParsedEntry& e : ParseContainer(bytes))
                 if (e.name != "file_bn.qdt") entries.append({e.name, e.content});
             EXPECT_EQ(entries.size(), 50);
             f.close();
             WriteFileAttributes(container, 0);
             SchrijfBestand(container, BuildContainer(bytes.left(1956), entries));
             return container;
         },
         {{"info", "Bij het openen van de stamboom is de volgende fout opgetreden:\r\n\r\nBestand "},
          {"fout", "Stirwen heeft de fout helaas niet kunnen herstellen.\r\nVerwijder de verborgen map \"" +
                       Werkmap("Fam") + "\" en open de stamboom dan opnieuw"}}},
        {"container cut short inside a member",
         [&] {
             const QString container = MaakContainer(map, "Afgebroken", kVier);
             QFile f(container);
             EXPECT_TRUE(f.open(QIODevice::ReadOnly));
             const QByteArray bytes = f.readAll();
             f.close();
             WriteFileAttributes(container, 0);
             SchrijfBestand(container, bytes.left(bytes.size() / 2));
             return container;
         },
         // One message in the user's words: no member file is named.
         {{"fout", "Dit stamboombestand is beschadigd en kan niet worden geopend.\r\n\r\nZet een recente "
                   "veiligheidskopie terug."}}},
        {"index not readable",
         [&] {
             const QString folder = map + "/bouw";
             MaakBoomMap(folder, "Fam", kVier);
             SchrijfBestand(folder + "/Fam_xpi.qdt", QByteArray(7, '\1')); // shorter than its header
             const QString container = map + "/Fam.stwf";
             PakBoomIn(folder, "Fam", container);
             return container;
         },
         {{"fout",
           "Bij het openen van de stamboom is de volgende fout opgetreden:\r\nLeesfout in bestand "}}},
    };
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.naam);
        QDir(map).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(map));
        const QString container = g.maak();
        for (int keer = 1; keer <= 2; ++keer) {
            SCOPED_TRACE(keer);
            meldingen.clear();
            Stamboom boom(nullptr, true);
            bool open = true;
            EXPECT_NO_THROW(open = boom.BoomOpenen(container, true));
            EXPECT_FALSE(open);
            ASSERT_EQ(meldingen.size(), g.verwacht.size());
            for (std::size_t i = 0; i < meldingen.size(); ++i) {
                EXPECT_FALSE(meldingen[i].tekst.contains(QStringLiteral("Afgebroken_")))
                    << meldingen[i].tekst.toStdString();
                EXPECT_EQ(meldingen[i].soort, g.verwacht[i].soort) << i;
                EXPECT_TRUE(meldingen[i].tekst.contains(g.verwacht[i].tekst))
                    << meldingen[i].tekst.toStdString();
            }
            EXPECT_FALSE(boom.IsOpen());
            EXPECT_EQ(boom.Personenlijst().Count(), 0u);
            EXPECT_FALSE(QFileInfo::exists(Werkmap("Fam")));
            EXPECT_FALSE(QFileInfo::exists(Werkmap("Afgebroken")));
        }
    }
}

// ---- crash recovery with killed processes

TEST_F(StamboomOpenen, UnsavedWorkOfAKilledRunIsOfferedAgainAsChanged)
{
    const QString container = MaakContainer(map, "Fam", kVier);
    KilledEditor(container);
    ASSERT_TRUE(QFileInfo::exists(Werkmap("Fam")));
    Stamboom boom(nullptr, true);
    ASSERT_TRUE(boom.BoomOpenen(container, true));
    EXPECT_TRUE(meldingen.empty());
    EXPECT_EQ(boom.Personenlijst().Count(), 4u);
    EXPECT_EQ(Volgorde(boom), (std::vector<std::uint32_t>{3, 4, 9, 1}));
    EXPECT_TRUE(boom.IsGewijzigd());
}

TEST_F(StamboomOpenen, AKillDuringAnIndexRewriteIsSettledFromTheOldCompanion)
{
    const QString container = MaakContainer(map, "Fam", kVier);
    KilledEditor(container, true);
    ASSERT_FALSE(QFileInfo::exists(Werkmap("Fam") + "/Fam_kp.qdt"));
    ASSERT_TRUE(QFileInfo::exists(Werkmap("Fam") + "/Fam_kp.qdtold"));
    Stamboom boom(nullptr, true);
    ASSERT_TRUE(boom.BoomOpenen(container, true));
    EXPECT_FALSE(Gemeld("info", "niet goed afgesloten"));
    EXPECT_TRUE(QFileInfo::exists(Werkmap("Fam") + "/Fam_kp.qdt"));
    EXPECT_FALSE(QFileInfo::exists(Werkmap("Fam") + "/Fam_kp.qdtold"));
    std::vector<RELATIE_IDX> rel;
    boom.Relaties(4, rel);
    EXPECT_EQ(rel.size(), 1u);
    EXPECT_TRUE(boom.GeefPersoon(9).Persoon.Nummer == 9); // the unsaved person is kept
    EXPECT_TRUE(boom.IsGewijzigd());
}

TEST_F(StamboomOpenen, AMissingMemberFile)
{
    const QString container = MaakContainer(map, "Fam", kVier);
    // Unchanged folder: removed and the saved tree unpacked again.
    {
        Stamboom boom(nullptr, true);
        ASSERT_TRUE(boom.BoomOpenen(container, true));
        // Leave the folder as a killed run would: nothing changed, a file missing.
        QDir(Werkmap("Fam")).rename("Fam.ini", "weg");
    }
    QDir().mkpath(Werkmap("Fam"));
    SchrijfBestand(Werkmap("Fam") + "/Fam_sp.qdt", QByteArray());
    WriteFileAttributes(Werkmap("Fam") + "/Fam_sp.qdt", FILE_ATTRIBUTE_READONLY);
    {
        Stamboom boom(nullptr, true);
        ASSERT_TRUE(boom.BoomOpenen(container, true));
        EXPECT_TRUE(Gemeld("info", "Stirwen is de vorige keer niet goed afgesloten. De gegevens die u de laatste keer "
                                   "in stamboom " + map + " hebt aangebracht"));
        EXPECT_EQ(boom.Personenlijst().Count(), 3u);
    }
    // A folder with unsaved work that is incomplete is set aside, not deleted.
    meldingen.clear();
    KilledEditor(container);
    ASSERT_TRUE(QFile::remove(Werkmap("Fam") + "/Fam_vv.qdt"));
    Stamboom boom(nullptr, true);
    ASSERT_TRUE(boom.BoomOpenen(container, true));
    EXPECT_EQ(boom.Personenlijst().Count(), 3u); // the saved tree
    const QStringList opzij = QDir(map).entryList({"Stirwen-onvolledig-Fam-*"}, QDir::Dirs | QDir::Hidden);
    ASSERT_EQ(opzij.size(), 1);
    EXPECT_TRUE(Gemeld("info", map + "/" + opzij[0]));
    EXPECT_TRUE(QFileInfo::exists(map + "/" + opzij[0] + "/Fam_sp.qdt"));
}

// A tree that another run holds opens read-only for as long as it is open: the
// mode is forced on, the user's own choice stays as it was, the settings
// written meanwhile store that choice, and closing puts the choice back in force.
TEST_F(StamboomOpenen, ATreeOpenInAnotherRunIsReadOnlyUntilItCloses)
{
    const QString container = MaakContainer(map, "Fam", kVier);
    KilledEditor(container, false, true); // stays alive, holding the lock
    const QString programma = map + "/programma";
    ASSERT_TRUE(QDir().mkpath(programma));
    nsStirwen::ZetProgramFolder(programma);
    for (const bool keuze : {false, true}) {
        SCOPED_TRACE(keuze);
        meldingen.clear();
        nsStirwen::ReadOnlyChoice = keuze;
        nsStirwen::ReadOnlyMode = keuze;
        {
            Stamboom boom(nullptr, true);
            ASSERT_TRUE(boom.BoomOpenen(container, true));
            EXPECT_TRUE(Gemeld("info", kGeenLock));
            EXPECT_TRUE(nsStirwen::ReadOnlyMode.load());
            EXPECT_EQ(nsStirwen::ReadOnlyChoice.load(), keuze);
            EXPECT_TRUE(boom.ZonderLock());
            EXPECT_FALSE(boom.HeeftLock());
            EXPECT_EQ(boom.Personenlijst().Count(), 4u);
            Nsprogrammasettings::WriteProgramSettings();
            EXPECT_EQ(IniFile(nsStirwen::ProgramSettingsPath()).ReadBool("MainScreen", "ReadOnly", !keuze),
                      keuze);
        }
        EXPECT_EQ(nsStirwen::ReadOnlyMode.load(), keuze);
    }
    nsStirwen::ZetProgramFolder(QString());
    EXPECT_TRUE(QFileInfo::exists(Werkmap("Fam") + "/Fam_sp.qdt")); // the other run's folder stays
    DoodLevend();
}

// What a reader could change in a working folder: the names, each file's mode
// and stored attributes, and the bytes of the attribute sidecars.
static std::map<QString, QByteArray> Staat(const QString& werkmap)
{
    std::map<QString, QByteArray> staat;
    const QDir map(werkmap);
    for (const QString& naam :
         map.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QByteArray pad = QFile::encodeName(map.filePath(naam));
        struct stat st;
        QByteArray beeld = ::lstat(pad.constData(), &st) == 0 ? QByteArray::number(st.st_mode, 8) : "weg";
        char attribuut[64];
        const ssize_t n = ::lgetxattr(pad.constData(), "user.stirwen.attrib", attribuut, sizeof attribuut);
        beeld += " x:" + (n >= 0 ? QByteArray(attribuut, n).toHex() : QByteArray("geen"));
        if (naam.startsWith(QStringLiteral(".stirwen-attrib."))) {
            QFile zijbestand(map.filePath(naam));
            if (zijbestand.open(QIODevice::ReadOnly)) beeld += " z:" + zijbestand.readAll().toHex();
        }
        staat[naam] = beeld;
    }
    return staat;
}

// A second run opens the tree another run holds: it reads and changes nothing in
// that run's folder, not even what the other run left writable or unmarked, and
// takes a link file the other run has not made as empty.
TEST_F(StamboomOpenen, AReaderOfAnotherRunsTreeTouchesNothing)
{
    const QString container = MaakContainer(map, "Fam", kVier);
    KilledEditor(container, false, true); // stays alive, holding the lock
    const QString werkmap = Werkmap("Fam");
    const QString koppeling = werkmap + "/Fam_sfkp.qdt";
    ASSERT_TRUE(QFile::remove(koppeling));
    // Left writable and without stored attributes, as a run's write may leave them.
    ASSERT_EQ(::chmod(QFile::encodeName(werkmap + "/Fam_sp.qdt").constData(), 0644), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(werkmap + "/Fam_kp.qdt").constData(), 0644), 0);
    ::lremovexattr(QFile::encodeName(werkmap + "/Fam_an.qdt").constData(), "user.stirwen.attrib");
    ::lremovexattr(QFile::encodeName(werkmap + "/Fam_cd.qdt").constData(), "user.stirwen.attrib");
    const std::map<QString, QByteArray> voor = Staat(werkmap);
    {
        Stamboom boom(nullptr, true);
        ASSERT_TRUE(boom.BoomOpenen(container, true));
        EXPECT_FALSE(boom.HeeftLock());
        EXPECT_EQ(boom.Personenlijst().Count(), 4u);
        EXPECT_EQ(boom.FeitKoppelingen.Count(), 0u);
        EXPECT_EQ(Staat(werkmap), voor) << "after opening";
    }
    EXPECT_EQ(Staat(werkmap), voor) << "after closing";
    EXPECT_FALSE(QFileInfo::exists(koppeling));
    DoodLevend();
}

// Switching read-only off while the tree runs without its lock: while the other
// run lives the mode stays on, the user is told and nothing of the other run's
// working folder changes; once it has ended the lock is taken and an edit is
// written.
TEST_F(StamboomOpenen, SwitchingReadOnlyOffTakesTheLockOnlyOnceTheOtherRunHasEnded)
{
    const QString container = MaakContainer(map, "Fam", kVier);
    KilledEditor(container, false, true);
    // The program's store guard: no thread may write while read-only.
    nsStirwen::StoreThreadId = 0;
    Stamboom boom(nullptr, true);
    ASSERT_TRUE(boom.BoomOpenen(container, true));
    ASSERT_TRUE(boom.ZonderLock());
    const QMap<QString, QByteArray> voor = MapInhoud(Werkmap("Fam"));
    meldingen.clear();

    EXPECT_TRUE(SchakelAlleenLezen(&boom, false));
    EXPECT_TRUE(nsStirwen::ReadOnlyMode.load());
    EXPECT_FALSE(nsStirwen::ReadOnlyChoice.load());
    EXPECT_TRUE(boom.ZonderLock());
    ASSERT_EQ(meldingen.size(), 1u);
    EXPECT_EQ(meldingen[0].tekst, kGeenLock);
    PERSOON poging(10);
    EXPECT_FALSE(boom.Personen.Append(poging, true));
    EXPECT_EQ(MapInhoud(Werkmap("Fam")), voor);

    DoodLevend();
    EXPECT_FALSE(SchakelAlleenLezen(&boom, false));
    EXPECT_FALSE(nsStirwen::ReadOnlyMode.load());
    EXPECT_TRUE(boom.HeeftLock());
    EXPECT_FALSE(boom.ZonderLock());
    const QString personen = boom.BestandsNaam(stwf::Persoon);
    const qint64 voorEdit = QFileInfo(personen).size();
    PERSOON nieuw(10);
    ASSERT_TRUE(boom.Personen.Append(nieuw, true));
    EXPECT_GT(QFileInfo(personen).size(), voorEdit);
    // Taken once, the lock stays with the tree: switching on and off again asks nothing.
    meldingen.clear();
    EXPECT_TRUE(SchakelAlleenLezen(&boom, true));
    EXPECT_TRUE(nsStirwen::ReadOnlyChoice.load());
    EXPECT_FALSE(SchakelAlleenLezen(&boom, false));
    EXPECT_TRUE(meldingen.empty());
}

TEST_F(StamboomOpenen, AReadOnlyRunOverACrashedFolderKeepsTheWork)
{
    const QString container = MaakContainer(map, "Fam", kVier);
    KilledEditor(container);
    nsStirwen::ReadOnlyMode = true;
    {
        Stamboom boom(nullptr, true);
        ASSERT_TRUE(boom.BoomOpenen(container, true));
        EXPECT_EQ(boom.Personenlijst().Count(), 4u);
    }
    ASSERT_TRUE(QFileInfo::exists(Werkmap("Fam") + "/Fam_sp.qdt"));
    nsStirwen::ReadOnlyMode = false;
    Stamboom boom(nullptr, true);
    ASSERT_TRUE(boom.BoomOpenen(container, true));
    EXPECT_EQ(boom.Personenlijst().Count(), 4u);
    EXPECT_TRUE(boom.IsGewijzigd());
}

// A tree that another run holds, opened for reading only: it is read from a
// private copy of the container in a folder of the temporaries' list, with a
// lock of its own. Nothing of the holding run's files changes, not its
// container, log, working folder or lock, no change is written, the read-only
// mode cannot be switched off, and closing removes the private folder and puts
// the user's own choice back in force.
TEST_F(StamboomOpenen, ATreeAnotherRunHoldsIsReadFromAPrivateCopyAndLeftAsItWas)
{
    const QString container = MaakContainer(map, "Fam", kVier);
    KilledEditor(container, false, true); // stays alive, holding the lock
    ASSERT_TRUE(IsTreeLocked(container));
    QTemporaryDir bomen;
    const QString ouder = bomen.path() + "/Stambomen"; // made by the opening
    const QMap<QString, QByteArray> voor = MapInhoud(map);
    const std::map<QString, QByteArray> voorStaat = Staat(Werkmap("Fam"));
    nsStirwen::StoreThreadId = 0;
    for (const bool keuze : {false, true}) {
        SCOPED_TRACE(keuze);
        nsStirwen::ReadOnlyChoice = keuze;
        nsStirwen::ReadOnlyMode = keuze;
        meldingen.clear();
        {
            Stamboom boom(nullptr, true);
            ASSERT_TRUE(AlleenLezenKopie::Open(boom, container, ouder, true));
            EXPECT_TRUE(AlleenLezenKopie::Is(boom));
            EXPECT_TRUE(meldingen.empty()) << meldingen.front().tekst.toStdString();
            EXPECT_TRUE(nsStirwen::ReadOnlyMode.load());
            EXPECT_EQ(nsStirwen::ReadOnlyChoice.load(), keuze);
            EXPECT_TRUE(boom.HeeftLock());
            EXPECT_EQ(boom.Paden().Container(), container);
            const QString prive = AlleenLezenKopie::Map(boom);
            EXPECT_EQ(QFileInfo(prive).absolutePath(), QFileInfo(ouder).absoluteFilePath());
            EXPECT_TRUE(TijdelijkeNamen::IsTijdelijk(QFileInfo(prive).fileName())) << prive.toStdString();
            EXPECT_TRUE(boom.Paden().Werkmap.startsWith(prive + "/")) << boom.Paden().Werkmap.toStdString();
            EXPECT_TRUE(QFileInfo::exists(boom.BestandsNaam(stwf::Persoon)));
            // The tree as last saved: without the person deleted before the
            // save, and without the holding run's unsaved person 9.
            EXPECT_EQ(boom.Personenlijst().Count(), 3u);
            for (const std::uint32_t nummer : {1u, 3u, 4u})
                EXPECT_TRUE(boom.Personenlijst().Bevat(nummer)) << nummer;
            EXPECT_FALSE(boom.Personenlijst().Bevat(9));
            EXPECT_EQ(boom.GeefPersoon(1).Persoon.Nummer, 1u); // its record reads

            // No change is written, the container's head and a save included.
            const QMap<QString, QByteArray> kopie = MapInhoud(prive);
            PERSOON poging(10);
            EXPECT_FALSE(boom.Personen.Append(poging, true));
            boom.Eigenschappen.HuidigePersoon = 3;
            EXPECT_TRUE(boom.SchrijfHeader());
            EXPECT_FALSE(boom.BoomBewaren());
            EXPECT_EQ(MapInhoud(prive), kopie);

            // The mode stays on, and the user is told why.
            meldingen.clear();
            EXPECT_TRUE(SchakelAlleenLezen(&boom, false));
            EXPECT_TRUE(nsStirwen::ReadOnlyMode.load());
            EXPECT_EQ(nsStirwen::ReadOnlyChoice.load(), keuze);
            ASSERT_EQ(meldingen.size(), 1u);
            EXPECT_EQ(meldingen[0].tekst, AlleenLezenKopie::Melding());

            // Another run's clean-up leaves the open copy alone: its lock is held.
            EXPECT_TRUE(StamboomResten::RuimMapOp(ouder, QDateTime::currentDateTimeUtc().addSecs(60)).isEmpty());
            EXPECT_TRUE(QFileInfo::exists(boom.BestandsNaam(stwf::Persoon)));
            EXPECT_EQ(MapInhoud(map), voor) << "while open";
        }
        EXPECT_TRUE(QDir(ouder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                        .isEmpty());
        EXPECT_EQ(nsStirwen::ReadOnlyMode.load(), keuze);
        EXPECT_EQ(MapInhoud(map), voor) << "after closing";
        EXPECT_EQ(Staat(Werkmap("Fam")), voorStaat);
    }
    EXPECT_TRUE(IsTreeLocked(container));
    DoodLevend();
}

// A copy that does not open leaves no private folder behind and the user's own
// choice in force; a tree of the older layout is not converted by a reader.
TEST_F(StamboomOpenen, AReadOnlyCopyThatDoesNotOpenLeavesNothing)
{
    QTemporaryDir bomen;
    const QString ouder = bomen.path();
    QByteArray ruis(4096, '\0');
    for (int i = 0; i < ruis.size(); ++i)
        ruis[i] = char((i * 7919 + 13) % 251 + 3);
    const QString geenBoom = map + "/Ruis.stwf";
    SchrijfBestand(geenBoom, ruis);
    Stamboom boom(nullptr, true);
    EXPECT_FALSE(AlleenLezenKopie::Open(boom, geenBoom, ouder, true));
    EXPECT_TRUE(Gemeld("info", "Dit is geen Stirwen-stamboom"));
    EXPECT_FALSE(AlleenLezenKopie::Is(boom));
    EXPECT_FALSE(nsStirwen::ReadOnlyMode.load());
    EXPECT_TRUE(QDir(ouder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_EQ(ReadFileBytes(geenBoom), ruis);
}

namespace {

// A child opens the copy of the held tree and is killed at the unpack step
// (lid, binnen), or once the copy is open when lid is negative.
void DoodBijAlleenLezen(const QString& container, const QString& ouder, int lid, bool binnen)
{
    const pid_t kind = ::fork();
    ASSERT_GE(kind, 0);
    if (kind == 0) {
        ZetStamboomDiensten({});
        StamboomContainer::ZetUitpakHaak([lid, binnen](int l, bool b) {
            if (l == lid && b == binnen) ::kill(::getpid(), SIGKILL);
        });
        Stamboom boom(nullptr, true);
        if (AlleenLezenKopie::Open(boom, container, ouder, false) && lid < 0) ::kill(::getpid(), SIGKILL);
        ::_exit(3); // the step was never reached
    }
    int status = 0;
    ASSERT_EQ(::waitpid(kind, &status, 0), kind);
    ASSERT_TRUE(WIFSIGNALED(status)) << "member " << lid << (binnen ? " inside" : " before");
}

} // namespace

// A run killed while it opens (or holds) a read-only copy leaves only names of
// the temporaries' list, which the clean-up of the next start removes; the tree
// the other run holds is as it was.
TEST_F(StamboomOpenen, AKillDuringAReadOnlyOpeningLeavesOnlyWhatTheCleanUpRemoves)
{
    const QString container = MaakContainer(map, "Fam", kVier);
    KilledEditor(container, false, true);
    QTemporaryDir bomen;
    const QString ouder = bomen.path();
    const QMap<QString, QByteArray> voor = MapInhoud(map);
    int leden = 0;
    StamboomContainer::ZetUitpakHaak([&leden](int lid, bool) { leden = std::max(leden, lid + 1); });
    {
        Stamboom boom(nullptr, true);
        ASSERT_TRUE(AlleenLezenKopie::Open(boom, container, ouder, false));
    }
    StamboomContainer::ZetUitpakHaak({});
    nsStirwen::ReadOnlyMode = false;
    ASSERT_GE(leden, 40);
    for (const auto& [lid, binnen] :
         std::vector<std::pair<int, bool>>{{0, false}, {0, true}, {leden / 2, true}, {leden - 1, true}, {-1, false}}) {
        SCOPED_TRACE(testing::Message() << "member " << lid << (binnen ? " inside its copy" : " before it"));
        DoodBijAlleenLezen(container, ouder, lid, binnen);
        const QStringList over =
            QDir(ouder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        ASSERT_FALSE(over.isEmpty());
        for (const QString& naam : over)
            EXPECT_TRUE(TijdelijkeNamen::IsTijdelijk(naam)) << naam.toStdString();
        // The next start.
        StamboomResten::RuimBijStart({}, {ouder}, QDateTime::currentDateTimeUtc().addSecs(1));
        EXPECT_TRUE(
            QDir(ouder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty());
        EXPECT_EQ(MapInhoud(map), voor);
    }
    DoodLevend();
}

// The holding run saves while the copy is open: its save goes through (the copy
// holds nothing of the container once it is read), the open copy stays the tree
// it read, and a copy opened afterwards reads the new save.
TEST_F(StamboomOpenen, TheHoldingRunSavesWhileACopyIsOpenAndTheCopyStaysTheTreeItRead)
{
    const QString container = MaakContainer(map, "Fam", kVier);
    // In this one process the holder writes as the store's registered thread
    // (the fixture's), which the read-only mode the copy forces lets through.
    Stamboom houder(nullptr, true);
    ASSERT_TRUE(houder.BoomOpenen(container, false));
    QTemporaryDir bomen;
    Stamboom kopie(nullptr, true);
    ASSERT_TRUE(AlleenLezenKopie::Open(kopie, container, bomen.path(), false));
    ASSERT_EQ(kopie.Personenlijst().Count(), 3u);

    PERSOON nieuw(9);
    nieuw.Achternaam = static_cast<std::int32_t>(
        houder.Tekstbestand(stwf::Achternaam)->ZetTexts({QStringLiteral("Nieuw")}, true)[0]);
    ASSERT_TRUE(houder.Personen.Append(nieuw, true));
    ASSERT_TRUE(houder.BoomBewaren());

    EXPECT_EQ(kopie.Personenlijst().Count(), 3u);
    EXPECT_EQ(kopie.GeefPersoon(9).Persoon.Nummer, 0u);
    EXPECT_EQ(kopie.GeefPersoon(3).Persoon.Nummer, 3u);
    {
        Stamboom later(nullptr, true);
        ASSERT_TRUE(AlleenLezenKopie::Open(later, container, bomen.path(), false));
        EXPECT_EQ(later.Personenlijst().Count(), 4u);
        EXPECT_EQ(later.GeefPersoon(9).Persoon.Nummer, 9u);
    }
}

// A copy closed and destroyed later, while another copy is open, leaves the
// read-only mode of the open one in force.
TEST_F(StamboomOpenen, ACopyClosedEarlierAndDestroyedLaterLeavesTheOpenCopyReadOnly)
{
    const QString container = MaakContainer(map, "Fam", kVier);
    KilledEditor(container, false, true);
    QTemporaryDir bomen;
    auto eerste = std::make_unique<Stamboom>(nullptr, true);
    ASSERT_TRUE(AlleenLezenKopie::Open(*eerste, container, bomen.path(), false));
    ASSERT_TRUE(eerste->BoomSluiten());
    EXPECT_FALSE(nsStirwen::ReadOnlyMode.load());
    Stamboom tweede(nullptr, true);
    ASSERT_TRUE(AlleenLezenKopie::Open(tweede, container, bomen.path(), false));
    eerste.reset();
    EXPECT_TRUE(nsStirwen::ReadOnlyMode.load());
    EXPECT_EQ(tweede.Personenlijst().Count(), 3u);
    DoodLevend();
}
