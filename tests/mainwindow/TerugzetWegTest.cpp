// A backup archive restored through the main window's open road with the
// program's own steps and location dialog: the tree restored under the chosen
// name and opened, the media below the chosen folder, and a hostile archive
// that writes nothing outside its folders and leaves the open tree whole.

#include "BoomVensterFixture.h"
#include "DialoogBesturing.h"

#include "filemaint/BackupBoom.h"
#include "mainwindow/TerugzetWeg.h"
#include "platform/FileAttributes.h"
#include "platform/ZipArchief.h"
#include "settings/nsStirwenSettings.h"
#include "tree/StamboomPaden.h"
#include "tree/TreeTestSupport.h"
#include "tree/nsStamboomSettings.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDirIterator>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

namespace {

class TerugzetWegTest : public BoomVensterFixture
{
protected:
    void SetUp() override
    {
        BoomVensterFixture::SetUp();
        m_dir.MakeDir(QStringLiteral("bron"));
        *m_hoofdvensterDiensten = Programma::InstalleerHooks();
        // The program's own steps, not a test's.
        ASSERT_TRUE(m_hoofdvensterDiensten->Terugzetten.Compleet());
    }

    // Every file below the folder (relative), outside the given sub-folders.
    QStringList Bestanden(const QStringList& behalve) const
    {
        QStringList lijst;
        QDirIterator it(m_dir.Path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString pad = QDir(m_dir.Path()).relativeFilePath(it.next());
            bool uit = false;
            for (const QString& b : behalve)
                uit = uit || pad.startsWith(b);
            if (!uit) lijst << pad;
        }
        lijst.sort();
        return lijst;
    }

    // The program's steps with the dialog answered by the choice itself.
    void KiesZonderDialoog(const HoofdvensterDelen::TerugzetKeuze& keuze)
    {
        HoofdvensterDelen::TerugzetStappen stappen = TerugzetWeg::Maak();
        stappen.dialoog = [keuze](TFrmPersoon&, const HoofdvensterDelen::TerugzetVoorstel&) { return keuze; };
        m_hoofdvensterDiensten->Terugzetten = stappen;
    }

    // An archive of a saved tree of n persons, its tree file stored as entry.
    QString ArchiefVan(const QString& naam, const QString& entry, std::uint32_t n)
    {
        const QString bron = BewaardeBoom(QStringLiteral("bron/") + entry, n);
        const QString archief = m_dir.FilePath(naam);
        ZipSchrijver zip(archief);
        zip.VoegToe(bron, QString());
        zip.Sluit();
        return archief;
    }

    // The dialog's choice: the tree file, the media folder (none: the box off).
    static std::function<void(TDlgRestore&)> Kies(const QString& boom, const QString& media)
    {
        return [boom, media](TDlgRestore& d) {
            d.edtStamboom->setText(boom);
            if (!media.isEmpty()) {
                d.chkMateriaal->click();
                d.edtMateriaal->setText(media);
            }
            d.Button1->click();
        };
    }
};

TEST_F(TerugzetWegTest, BackupRestoresUnderTheChosenNameAndOpens)
{
    const QString bron = BewaardeBoom(QStringLiteral("bron/Familie.stwf"), 9);
    ASSERT_FALSE(bron.isEmpty());
    const QString log = m_dir.Write(QStringLiteral("bron/Familie.log"), "regels van de log");
    const QString foto = m_dir.Write(QStringLiteral("bron/Materiaal/Fotos/opa.jpg"), "opa");
    const QString archief = m_dir.FilePath(QStringLiteral("Familie_201912241530.qix"));
    {
        // The layout of a backup: media under their stored paths, then the tree and its log.
        ZipSchrijver zip(archief);
        zip.VoegToe(foto, QStringLiteral("Fotos\\opa.jpg"));
        zip.VoegToe(bron, QString());
        zip.VoegToe(log, QString());
        zip.Sluit();
    }
    const QString nieuw = m_dir.FilePath(QStringLiteral("herstel/Nieuw.stwf"));
    const QString media = m_dir.FilePath(QStringLiteral("herstel/media"));
    QString voorgesteld;
    bool boomVakje = false;
    BijLocatieDialoog([&](TDlgRestore& d) {
        voorgesteld = d.edtStamboom->text();
        boomVakje = d.chkStamboom->isVisible();
        Kies(nieuw, media)(d);
    });
    TFrmPersoon& w = Venster();
    ASSERT_TRUE(BestandOpenen::OpenBestand(w, archief, true)) << m_meldingen.join(u'|').toStdString();
    EXPECT_EQ(voorgesteld, nsStirwenFolder::TreesFolder() + QStringLiteral("Familie_201912241530.stwf"));
    EXPECT_TRUE(boomVakje);
    ASSERT_NE(w.Boom(), nullptr);
    EXPECT_EQ(w.Boom()->Paden().Container(), nieuw);
    EXPECT_EQ(w.Boom()->Personenlijst().Count(), 9u);
    EXPECT_NE(ReadFileAttributes(nieuw) & FILE_ATTRIBUTE_READONLY, 0u);
    EXPECT_TRUE(QFileInfo::exists(m_dir.FilePath(QStringLiteral("herstel/Nieuw.log"))));
    EXPECT_FALSE(QFileInfo::exists(m_dir.FilePath(QStringLiteral("herstel/Familie.stwf"))));
    EXPECT_EQ(m_dir.Read(QStringLiteral("herstel/media/Fotos/opa.jpg")), QByteArray("opa"));
    EXPECT_EQ(nsStamboomSettings::Settings().Path, media + QLatin1Char('/'));
    EXPECT_EQ(Nsprogrammasettings::ProgramSettings.Path.FileHistory[0], nieuw);
    EXPECT_TRUE(w.isEnabled());
}

TEST_F(TerugzetWegTest, MediaOnlyLeavesTheOpenTreeAsItWas)
{
    const QString huidig = BewaardeBoom(QStringLiteral("Huidig.stwf"), 4);
    const QString foto = m_dir.Write(QStringLiteral("bron/opa.jpg"), "opa");
    const QString archief = m_dir.FilePath(QStringLiteral("Kopie.qix"));
    {
        ZipSchrijver zip(archief);
        zip.VoegToe(foto, QStringLiteral("Fotos/opa.jpg"));
        zip.VoegToe(huidig, QStringLiteral("Kopie.stwf"));
        zip.Sluit();
    }
    TFrmPersoon& w = Venster();
    ASSERT_TRUE(BestandOpenen::OpenBestand(w, huidig, true));
    Stamboom* open = w.Boom();
    const QString media = m_dir.FilePath(QStringLiteral("media"));
    BijLocatieDialoog([&](TDlgRestore& d) {
        d.chkStamboom->click();
        Kies(m_dir.FilePath(QStringLiteral("herstel/Kopie.stwf")), media)(d);
    });
    EXPECT_TRUE(BestandOpenen::OpenBestand(w, archief, true));
    EXPECT_EQ(w.Boom(), open);
    EXPECT_EQ(w.Boom()->Paden().Container(), huidig);
    EXPECT_EQ(m_dir.Read(QStringLiteral("media/Fotos/opa.jpg")), QByteArray("opa"));
    EXPECT_FALSE(QFileInfo::exists(m_dir.FilePath(QStringLiteral("media/Kopie.stwf"))));
    EXPECT_FALSE(QFileInfo::exists(m_dir.FilePath(QStringLiteral("herstel/Kopie.stwf"))));
}

TEST_F(TerugzetWegTest, HostileArchiveWritesNothingOutsideAndLosesNothingOfTheOpenTree)
{
    const QString huidig = BewaardeBoom(QStringLiteral("Huidig.stwf"), 5);
    const QByteArray huidigeBytes = m_dir.Read(QStringLiteral("Huidig.stwf"));
    const QString goed = BewaardeBoom(QStringLiteral("bron/Goed.stwf"), 3);
    const QByteArray goedeBytes = m_dir.Read(QStringLiteral("bron/Goed.stwf"));
    const QString archief = m_dir.FilePath(QStringLiteral("Vijandig.qix"));
    {
        int fout = 0;
        zip_t* za = zip_open(QFile::encodeName(archief).constData(), ZIP_CREATE | ZIP_TRUNCATE, &fout);
        ASSERT_NE(za, nullptr);
        static const char vijand[] = "VIJANDIGE INHOUD";
        const auto voegToe = [za](const QString& naam, const char* data, std::size_t n, bool link) {
            zip_source_t* b = zip_source_buffer(za, data, n, 0);
            const zip_int64_t i = zip_file_add(za, naam.toUtf8().constData(), b, ZIP_FL_ENC_UTF_8);
            ASSERT_GE(i, 0);
            if (link)
                zip_file_set_external_attributes(za, static_cast<zip_uint64_t>(i), 0, ZIP_OPSYS_UNIX,
                                                 static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16);
        };
        for (const QString& naam : {QStringLiteral("../Huidig.stwf"), QStringLiteral("../../Huidig.stwf"),
                                    huidig, QStringLiteral("../buiten.jpg"), QStringLiteral("Fotos/../../../x.jpg")})
            voegToe(naam, vijand, sizeof vijand - 1, false);
        voegToe(QStringLiteral("link.jpg"), vijand, sizeof vijand - 1, true);
        voegToe(QStringLiteral("Goed.stwf"), goedeBytes.constData(), static_cast<std::size_t>(goedeBytes.size()),
                false);
        ASSERT_EQ(zip_close(za), 0);
    }
    TFrmPersoon& w = Venster();
    ASSERT_TRUE(BestandOpenen::OpenBestand(w, huidig, true));
    // The window's event loop runs once, as after every opening: the settings
    // file it writes then is no file of the restore.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    const QStringList voor = Bestanden({QStringLiteral("herstel/")});

    BijLocatieDialoog(Kies(m_dir.FilePath(QStringLiteral("herstel/boom/Goed.stwf")),
                           m_dir.FilePath(QStringLiteral("herstel/media"))));
    m_meldingen.clear();
    EXPECT_TRUE(BestandOpenen::OpenBestand(w, archief, true));
    // The good tree entry opens; the others are named to the user.
    ASSERT_NE(w.Boom(), nullptr);
    EXPECT_EQ(w.Boom()->Paden().Container(), m_dir.FilePath(QStringLiteral("herstel/boom/Goed.stwf")));
    ASSERT_EQ(m_meldingen.size(), 1) << m_meldingen.join(u'|').toStdString();
    for (const QString& naam : {QStringLiteral("../Huidig.stwf"), QStringLiteral("link.jpg"),
                               QStringLiteral("../buiten.jpg")})
        EXPECT_TRUE(m_meldingen.first().contains(naam)) << naam.toStdString();
    EXPECT_EQ(m_dir.Read(QStringLiteral("Huidig.stwf")), huidigeBytes);
    // Nothing appeared outside the restore's folders; the closed tree's working folder went.
    for (const QString& pad : Bestanden({QStringLiteral("herstel/")}))
        EXPECT_TRUE(voor.contains(pad)) << pad.toStdString();
    QDirIterator it(m_dir.Path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString pad = it.next();
        if (pad.endsWith(QStringLiteral(".qix"))) continue;
        EXPECT_FALSE(ReadFileBytes(pad).contains("VIJANDIGE INHOUD")) << pad.toStdString();
    }
    EXPECT_TRUE(Bestanden({}).filter(QStringLiteral("herstel/media")).isEmpty());
}

} // namespace

namespace {

// What the backup command writes is what the open road restores: the tree
// file byte for byte, and the tree opens with the same persons.
TEST_F(TerugzetWegTest, ABackupOfTheOpenTreeRestoresEqual)
{
    nsStirwenSettings::PreferencesBackup.Files = false;
    nsStirwenSettings::PreferencesBackup.Reindex = false;
    const QString bron = BewaardeBoom(QStringLiteral("bron/Familie.stwf"), 9);
    ASSERT_FALSE(bron.isEmpty());
    TFrmPersoon& w = Venster();
    ASSERT_TRUE(w.Opstarten(bron));
    ASSERT_NE(w.Boom(), nullptr);
    QStringList namen;
    const objPersonenLijst& lijst = w.Boom()->Personenlijst();
    for (std::uint32_t i = 0; i < lijst.SortedCount(); ++i)
        namen << w.Boom()->PersoonLabel(w.Boom()->GeefPersoon(lijst.SortedAt(i)), false);
    const QByteArray container = ReadFileBytes(bron);

    const QString archief = m_dir.FilePath(QStringLiteral("Familie_202612142300.qix"));
    ASSERT_TRUE(w.VeiligheidskopieMaken(archief));
    w.WachtOpVeiligheidskopie();
    ASSERT_TRUE(QFileInfo::exists(archief)) << m_meldingen.join(u'|').toStdString();
    // The archive holds the tree file as it was, then its log.
    const std::vector<ArchiefEntry> inhoud = LeesArchief(archief);
    ASSERT_EQ(inhoud.size(), 2u);
    EXPECT_EQ(inhoud[0].naam, QStringLiteral("Familie.stwf"));
    EXPECT_EQ(inhoud[0].bytes, container);

    const QString nieuw = m_dir.FilePath(QStringLiteral("herstel/Terug.stwf"));
    BijLocatieDialoog(Kies(nieuw, QString()));
    ASSERT_TRUE(BestandOpenen::OpenBestand(w, archief, true)) << m_meldingen.join(u'|').toStdString();
    ASSERT_NE(w.Boom(), nullptr);
    EXPECT_EQ(w.Boom()->Paden().Container(), nieuw);
    QStringList terug;
    const objPersonenLijst& hersteld = w.Boom()->Personenlijst();
    for (std::uint32_t i = 0; i < hersteld.SortedCount(); ++i)
        terug << w.Boom()->PersoonLabel(w.Boom()->GeefPersoon(hersteld.SortedAt(i)), false);
    EXPECT_EQ(terug, namen);
    EXPECT_EQ(terug.size(), 9);
}

// A restore onto a tree that another run has open is refused before anything
// is written: the open tree stays open, and the other run's container and
// working folder stay byte for byte. The same-named tree of another run beside
// the chosen file is no obstacle: the restore never touches it.
TEST_F(TerugzetWegTest, ARestoreOntoATreeAnotherRunHoldsIsRefused)
{
    const QString archief = ArchiefVan(QStringLiteral("Familie.qix"), QStringLiteral("Familie.stwf"), 3);
    const QString huidig = BewaardeBoom(QStringLiteral("Huidig.stwf"), 4);
    TFrmPersoon& w = Venster();
    ASSERT_TRUE(BestandOpenen::OpenBestand(w, huidig, true));
    Stamboom* open = w.Boom();
    m_dir.MakeDir(QStringLiteral("herstel"));
    const QString ander = BewaardeBoom(QStringLiteral("herstel/Familie.stwf"), 5);
    const AndereRun run(ander);
    ASSERT_TRUE(run.Houdt());
    const QByteArray container = ReadFileBytes(ander);
    const QMap<QString, QByteArray> werkmap = MapInhoud(WerkmapVan(ander));

    m_meldingen.clear();
    HoofdvensterDelen::TerugzetKeuze keuze;
    keuze.stamboom = ander;
    keuze.stamboomGekozen = true;
    KiesZonderDialoog(keuze);
    (void)BestandOpenen::OpenBestand(w, archief, true);
    EXPECT_EQ(m_meldingen,
              QStringList{ander + QStringLiteral(" is momenteel geopend en kan niet overschreven worden.")});
    EXPECT_EQ(w.Boom(), open);
    EXPECT_TRUE(w.isEnabled());

    const QString nieuw = m_dir.FilePath(QStringLiteral("herstel/Nieuw.stwf"));
    keuze.stamboom = nieuw;
    KiesZonderDialoog(keuze);
    m_meldingen.clear();
    ASSERT_TRUE(BestandOpenen::OpenBestand(w, archief, true)) << m_meldingen.join(u'|').toStdString();
    ASSERT_NE(w.Boom(), nullptr);
    EXPECT_EQ(w.Boom()->Paden().Container(), nieuw);
    EXPECT_EQ(w.Boom()->Personenlijst().Count(), 3u);
    EXPECT_EQ(ReadFileBytes(ander), container);
    EXPECT_EQ(MapInhoud(WerkmapVan(ander)), werkmap);
}

// Restoring a backup of "Familie" as "Anders" beside the tree "Familie": every
// file of the restored tree gets the chosen name; the tree "Familie", its log
// and its working folder stay byte for byte, and no helper folder is left.
TEST_F(TerugzetWegTest, ARestoreUnderAnotherNameLeavesTheSameNamedTreeAsItWas)
{
    const QString bron = BewaardeBoom(QStringLiteral("bron/Familie.stwf"), 3);
    // A tree log as the program writes it: UTF-16LE with its byte-order mark.
    const auto utf16 = [](const QString& tekst) {
        return QByteArray(reinterpret_cast<const char*>(tekst.utf16()), tekst.size() * 2);
    };
    const QByteArray regel = utf16(QStringLiteral("log van de veiligheidskopie\r\n"));
    const QString log = m_dir.Write(QStringLiteral("bron/Familie.log"), QByteArray("\xFF\xFE") + regel);
    const QString archief = m_dir.FilePath(QStringLiteral("Familie.qix"));
    {
        ZipSchrijver zip(archief);
        zip.VoegToe(bron, QString());
        zip.VoegToe(log, QString());
        zip.Sluit();
    }
    m_dir.MakeDir(QStringLiteral("herstel"));
    const QString familie = BewaardeBoom(QStringLiteral("herstel/Familie.stwf"), 5);
    m_dir.Write(QStringLiteral("herstel/Familie.log"), "log van de eigen boom");
    // A working folder of "Familie" that a killed run left with its work.
    m_dir.Write(QStringLiteral("herstel/_0x5C3E1350_Familie/Familie_sp.qdt"), "werk");
    // An older tree at one chosen name, which the restore replaces.
    ASSERT_FALSE(BewaardeBoom(QStringLiteral("herstel/Ouder.stwf"), 7).isEmpty());
    m_dir.Write(QStringLiteral("herstel/Ouder.log"), "oude log");
    const QMap<QString, QByteArray> voor = MapInhoud(m_dir.FilePath(QStringLiteral("herstel")));
    const auto vanGekozen = [](const QString& pad) {
        return pad.contains(QStringLiteral("Anders")) || pad.contains(QStringLiteral("Ouder"));
    };

    for (const QString naam : {QStringLiteral("Anders"), QStringLiteral("Ouder")}) {
        SCOPED_TRACE(naam.toStdString());
        const QString gekozen = m_dir.FilePath(QStringLiteral("herstel/") + naam + QStringLiteral(".stwf"));
        HoofdvensterDelen::TerugzetKeuze keuze;
        keuze.stamboom = gekozen;
        keuze.stamboomGekozen = true;
        KiesZonderDialoog(keuze);
        m_meldingen.clear();
        TFrmPersoon& w = Venster();
        ASSERT_TRUE(BestandOpenen::OpenBestand(w, archief, true)) << m_meldingen.join(u'|').toStdString();
        ASSERT_NE(w.Boom(), nullptr);
        EXPECT_EQ(w.Boom()->Paden().Container(), gekozen);
        EXPECT_EQ(w.Boom()->Personenlijst().Count(), 3u);
        // The restored log, which the opened tree goes on writing.
        const QByteArray log = m_dir.Read(QStringLiteral("herstel/") + naam + QStringLiteral(".log"));
        EXPECT_TRUE(log.contains(regel));
        EXPECT_FALSE(log.contains("oude log"));
        const QMap<QString, QByteArray> na = MapInhoud(m_dir.FilePath(QStringLiteral("herstel")));
        for (auto it = voor.begin(); it != voor.end(); ++it)
            if (!vanGekozen(it.key())) {
                EXPECT_EQ(na.value(it.key()), it.value()) << it.key().toStdString();
            }
        for (auto it = na.begin(); it != na.end(); ++it)
            EXPECT_TRUE(voor.contains(it.key()) || vanGekozen(it.key())) << it.key().toStdString();
        EXPECT_EQ(ReadFileBytes(familie), voor.value(QStringLiteral("Familie.stwf")));
        EXPECT_TRUE(QDir(m_dir.FilePath(QStringLiteral("herstel")))
                        .entryList({QStringLiteral(".stirwen-tmp*")}, QDir::AllEntries | QDir::Hidden)
                        .isEmpty());
    }
}

// The tree's material folder follows the restore only when the material box was
// ticked; with the box off the restored tree keeps its own.
TEST_F(TerugzetWegTest, TheMaterialFolderChangesOnlyWithTheMaterialBox)
{
    const QString archief = ArchiefVan(QStringLiteral("Familie.qix"), QStringLiteral("Familie.stwf"), 3);
    const QString media = m_dir.MakeDir(QStringLiteral("media")) + QLatin1Char('/');
    for (const bool materiaal : {false, true}) {
        SCOPED_TRACE(materiaal);
        HoofdvensterDelen::TerugzetKeuze keuze;
        keuze.stamboom = m_dir.FilePath(materiaal ? QStringLiteral("herstel/Met.stwf")
                                                  : QStringLiteral("herstel/Zonder.stwf"));
        keuze.stamboomGekozen = true;
        keuze.materiaalMap = media;
        keuze.materiaalGekozen = materiaal;
        KiesZonderDialoog(keuze);
        TFrmPersoon& w = Venster();
        ASSERT_TRUE(BestandOpenen::OpenBestand(w, archief, true)) << m_meldingen.join(u'|').toStdString();
        ASSERT_NE(w.Boom(), nullptr);
        EXPECT_EQ(w.Boom()->Paden().Container(), keuze.stamboom);
        EXPECT_EQ(nsStamboomSettings::Settings().Path, materiaal ? media : QString());
    }
}

} // namespace
