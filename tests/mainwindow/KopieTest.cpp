// The backup command of the main window: the SHIFT settings, the save
// question, the target chosen and remembered, the check before the backup,
// the archive it makes, and the tree's log around it: started afresh after a
// backup that succeeded, opened again unchanged after a stopped or failed one.
// And the backup offered when a saved tree closes, with the pruning.

#include "BoomVensterFixture.h"

#include "base/Log.h"
#include "base/nsStirwen.h"
#include "filemaint/Backup.h"
#include "filemaint/BackupBoom.h"
#include "filemaint/Bestandherstel.h"
#include "mainwindow/HoofdvensterDelen.h"
#include "settings/nsStirwenFolder.h"
#include "settings/nsStirwenSettings.h"
#include "support/LogCapture.h"
#include "tree/nsStamboomSettings.h"
#include "ui/TVoorkeuren.h"
#include "ui/filemaint/TDlgBackup.h"
#include "tree/StamboomOpslag.h"

#include <chrono>
#include <functional>
#include <thread>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Runs the backup command and the backup at closing against a small stored tree and compares
// archives, tree file and log byte for byte. SetUp opens the tree, writes a marker line to its log
// and replaces the target chooser by one that records its arguments and returns doel. A backup on
// request goes on after the command returns, so a test either calls Commando(), which waits, or
// starts and waits separately to act in between. Questions are answered from m_antwoorden and land
// in m_meldingen, which makes the number of messages part of what is checked.
constexpr QuestionAnswer kJa{6, false};
constexpr QuestionAnswer kNee{7, false};
constexpr QuestionAnswer kAnnuleer{2, false};

// A log's text (UTF-16 little-endian after its byte-order mark).
QString Utf16Tekst(const QByteArray& b)
{
    // Anything shorter than the byte-order mark gives an empty text. Otherwise two bytes are
    // skipped and the rest is counted in UTF-16 units: 10 bytes give (10 - 2) / 2 = 4.
    if (b.size() < 2) return {};
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(b.constData() + 2), (b.size() - 2) / 2);
}

QString LogTekst(const QString& pad)
{
    return Utf16Tekst(ReadFileBytes(pad));
}

class KopieTest : public BoomVensterFixture
{
protected:
    void SetUp() override
    {
        BoomVensterFixture::SetUp();
        // The preferences are global, so the whole record is kept here and put back in TearDown;
        // tests may change its fields freely.
        backup = nsStirwenSettings::PreferencesBackup;
        // With both off, the command goes straight to a backup without a check or media, and the
        // archive has just two entries. Tests that need either one switch it on themselves.
        nsStirwenSettings::PreferencesBackup.Reindex = false;
        nsStirwenSettings::PreferencesBackup.Files = false;
        // Reads doel at the time of the call, so a test can still change the target after SetUp.
        // An empty doel stands for a cancelled dialog.
        m_hoofdvensterDiensten->KiesKopieDoel = [this](QWidget*, const QString& map, const QString& naam) {
            gevraagd << map + QLatin1Char('|') + naam;
            return doel;
        };
        pad = BewaardeBoom(QStringLiteral("Kopie.stwf"), 4);
        ASSERT_FALSE(pad.isEmpty());
        Venster().show();
        ASSERT_TRUE(Venster().Opstarten(pad));
        ASSERT_NE(Venster().Boom(), nullptr);
        // Built from the open tree's own folder and name, so this is the log that the tree opened
        // at start-up.
        log = Venster().Boom()->Map() + Venster().Boom()->Naam() + QStringLiteral(".log");
        // Marks the time before the backup: a fresh log must lack this line, and the archived log
        // must hold it.
        StwLog::Log(QStringLiteral("regel van voor de kopie"));
        doel = m_dir.FilePath(QStringLiteral("Kopie-doel.qix"));
        // Drops whatever start-up reported, so that tests can expect an empty list or an exact
        // count.
        m_meldingen.clear();
    }

    void TearDown() override
    {
        nsStirwenSettings::PreferencesBackup = backup;
        BoomVensterFixture::TearDown();
    }

    // Runs the command and waits for its backup.
    void Commando(bool shift = false)
    {
        // The command can return while the backup still runs. Without the wait that follows, a
        // test could read an archive that is not finished.
        Venster().Veiligheidskopiemaken1Click(shift);
        Venster().WachtOpVeiligheidskopie();
    }

    std::vector<ArchiefEntry> HoofdBestanden(const QByteArray& logBytes) const
    {
        // The order counts, because the tests compare whole vectors: the tree file comes first,
        // then the log. The log's bytes are passed in because the log on disk has changed by the
        // time of the comparison.
        return {{QStringLiteral("Kopie.stwf"), ReadFileBytes(pad)}, {QStringLiteral("Kopie.log"), logBytes}};
    }

    nsStirwenSettings::TPreferencesBackup backup;
    QStringList gevraagd;
    QString pad;
    QString log;
    QString doel;
};

TEST_F(KopieTest, TheCommandBacksUpTheTreeToTheChosenPathAndStartsTheLogAfresh)
{
    // The log as the archive must hold it: everything up to the close before
    // the backup (the two lines of the start are its last).
    Venster().Veiligheidskopiemaken1Click(false);
    // The backup window exists between the command and the end of the wait, and is gone again
    // afterwards.
    ASSERT_NE(Venster().BackupVenster(), nullptr);
    // Must be read before the wait: a backup that succeeds starts the log afresh, and these bytes
    // would then be lost.
    const QByteArray logBijKopie = ReadFileBytes(log);
    Venster().WachtOpVeiligheidskopie();

    // Folder and name are joined by a bar in the recorder. The list has one element, so this also
    // proves that the target was asked once.
    EXPECT_EQ(gevraagd, QStringList{nsStirwenFolder::BackupFolder() + QStringLiteral("|Kopie")});
    EXPECT_EQ(nsStirwen::LastBackupPath(), doel);
    const std::vector<ArchiefEntry> entries = LeesArchief(doel);
    EXPECT_EQ(entries, HoofdBestanden(logBijKopie));
    const QString oud = LogTekst(log);
    // Guards the index below; an archive that could not be read would otherwise be accessed past
    // its end.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_TRUE(Utf16Tekst(entries[1].bytes).contains(QStringLiteral("regel van voor de kopie")));
    // The log holds only what came after the backup.
    EXPECT_FALSE(oud.contains(QStringLiteral("regel van voor de kopie")));
    EXPECT_TRUE(oud.contains(QStringLiteral("Handmatige veiligheidskopie maken gereed")));
    EXPECT_TRUE(oud.contains(QStringLiteral("=== START LOG STAMBOOM Kopie ===")));
    EXPECT_TRUE(StwLog::IsStamboomLogOpen());
    EXPECT_EQ(Venster().BackupVenster(), nullptr);
    EXPECT_TRUE(Venster().isEnabled());
    EXPECT_TRUE(m_meldingen.isEmpty());
}

// "Opslaan" while a backup on request runs waits for it, as closing does: the
// archive holds the tree as it was when the backup started, and the save
// follows once the backup has ended.
TEST_F(KopieTest, SavingDuringABackupWaitsForItAndTheArchiveHoldsTheTreeAsItWas)
{
    // The tree file before the change and the save; the archive must hold exactly these bytes.
    const QByteArray voor = ReadFileBytes(pad);
    // A slow backup: the worker waits a moment before it reads anything.
    const Veiligheidskopie::BeginHaak vorige =
        Veiligheidskopie::ZetBeginHaak([] { std::this_thread::sleep_for(std::chrono::milliseconds(300)); });
    Venster().Veiligheidskopiemaken1Click(false);
    ASSERT_NE(Venster().BackupVenster(), nullptr);
    // A new material record makes the tree differ from its file while the worker is still asleep.
    ARCHIVE a(1);
    a.Pad = Venster().Boom()->Tekstbestand(stwf::MateriaalTekst)->SetText(QStringLiteral("a.jpg"), true);
    ASSERT_TRUE(Venster().Boom()->MateriaalRecords.Append(a, true));
    // If the save did not wait, it would write the file within the 300 ms pause and the archive
    // would get the new record.
    Venster().MitOpslaanClick();
    // The hook is global, so the former one goes back before the assertions, which could leave the
    // test early.
    Veiligheidskopie::ZetBeginHaak(vorige);
    Venster().WachtOpVeiligheidskopie();

    const std::vector<ArchiefEntry> entries = LeesArchief(doel);
    ASSERT_EQ(entries.size(), 2u) << m_meldingen.join(u'|').toStdString();
    // Together with the next line this fixes the order: the archive has the old bytes, the file on
    // disk has the new ones.
    EXPECT_EQ(entries[0].bytes, voor);
    EXPECT_NE(ReadFileBytes(pad), voor);
    EXPECT_FALSE(Venster().Boom()->HeeftWijzigingen());
    EXPECT_TRUE(m_meldingen.isEmpty()) << m_meldingen.join(u'|').toStdString();
}

TEST_F(KopieTest, UnsavedChangesAreSavedFirstOnlyWhenTheUserSaysSo)
{
    struct Geval
    {
        const char* naam;
        QuestionAnswer antwoord;
        bool kopie;
        bool bewaard;
    };
    const QString vraag = QStringLiteral("Wijzigingen eerst opslaan?");
    // The cases share one tree. The "no" case leaves its changes unsaved, so the cancel case
    // starts with a tree that was already changed.
    for (const Geval& g : {Geval{"yes: saved, then backed up", kJa, true, true},
                           Geval{"no: the tree as last saved", kNee, true, false},
                           Geval{"cancel: nothing", kAnnuleer, false, false}}) {
        SCOPED_TRACE(g.naam);
        // Removes the archive of the case before, so that its existence below says something about
        // this case.
        QFile::remove(doel);
        gevraagd.clear();
        m_meldingen.clear();
        const QByteArray opgeslagen = ReadFileBytes(pad);
        // Changes a stored value, so that a save gives different bytes. Marking the files dirty
        // alone might write the same content again.
        Venster().Boom()->Eigenschappen.HuidigePersoon += 1;
        Venster().Boom()->SetAllFilesDirty(true);
        ASSERT_TRUE(Venster().Boom()->HeeftWijzigingen());
        m_antwoorden = {{vraag, g.antwoord}};
        Commando();
        // An exact comparison: one question and no other message, whichever answer is given.
        EXPECT_EQ(m_meldingen, QStringList{vraag});
        // Cancelling stops the command before the target is asked, so the chooser is not called at
        // all.
        EXPECT_EQ(gevraagd.size(), g.kopie ? 1 : 0);
        EXPECT_EQ(QFileInfo::exists(doel), g.kopie);
        EXPECT_EQ(Venster().Boom()->HeeftWijzigingen(), !g.bewaard);
        // Compares the file with its bytes from before the command, which shows a save that really
        // happened, apart from the tree's own flag.
        EXPECT_EQ(ReadFileBytes(pad) != opgeslagen, g.bewaard);
        if (g.kopie) {
            // Holds for both answers that make a backup: after "yes" the file has the changes,
            // after "no" it is still the older one, and the archive follows the file rather than
            // the tree in memory.
            EXPECT_EQ(LeesArchief(doel).at(0).bytes, ReadFileBytes(pad));
        }
    }
}

TEST_F(KopieTest, ACancelledTargetMakesNoBackupAndLeavesTheLogAlone)
{
    doel.clear();
    const QByteArray logVoor = ReadFileBytes(log);
    Commando();
    EXPECT_EQ(gevraagd.size(), 1);
    // Equal bytes mean that the log was neither closed with extra lines nor started afresh: a
    // cancelled target ends the command before it touches the log.
    EXPECT_EQ(ReadFileBytes(log), logVoor);
    EXPECT_EQ(Venster().BackupVenster(), nullptr);
    EXPECT_TRUE(StwLog::IsStamboomLogOpen());
}

TEST_F(KopieTest, WithShiftTheBackupSettingsComeFirstAndCancellingThemMakesNoBackup)
{
    // Cancel must come first. After the OK round an archive exists, and the check that there is
    // none would fail.
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        gevraagd.clear();
        // Stays -1 when no settings dialog appeared, which then fails the page check.
        int pagina = -1;
        // The command blocks inside the modal dialog, so the click has to be planned beforehand.
        // The timer fires in the dialog's own event loop.
        QTimer::singleShot(50, [&] {
            auto* open = qobject_cast<TVoorkeuren*>(QApplication::activeModalWidget());
            if (!open) return;
            pagina = open->ActivePage();
            (ok ? open->ButOK : open->ButCancel)->click();
        });
        Commando(true);
        EXPECT_EQ(pagina, 10);
        // The target is asked after the settings are accepted; cancelling them ends the command
        // before that.
        EXPECT_EQ(gevraagd.size(), ok ? 1 : 0);
        EXPECT_EQ(QFileInfo::exists(doel), ok);
    }
}

TEST_F(KopieTest, WithReindexTheBackupWaitsForTheCheckAndGoesToTheChosenPath)
{
    nsStirwenSettings::PreferencesBackup.Reindex = true;
    QStringList volgorde;
    LogCapture regels;
    std::function<void(OnderhoudAfloop, bool)> klaar;
    HoofdvensterDelen::ControleStappen stappen;
    // This check finishes nothing by itself: it notes the call, stores the callback and returns a
    // window. The backup therefore has to wait until klaar is called.
    stappen.bestandsherstel = [&](TFrmPersoon& venster, bool opschonen, bool metKopie,
                                  std::function<void(OnderhoudAfloop, bool)> gereed) -> QWidget* {
        volgorde << QStringLiteral("controle");
        EXPECT_FALSE(opschonen);
        EXPECT_TRUE(metKopie);
        EXPECT_FALSE(QFileInfo::exists(doel));
        klaar = std::move(gereed);
        // The main window is its parent and deletes it.
        return new QWidget(&venster);
    };
    m_hoofdvensterDiensten->Controles = stappen;
    Commando();
    EXPECT_EQ(volgorde, QStringList{QStringLiteral("controle")});
    // Commando() has already waited here, yet there is no archive: the backup has not started
    // while the check is still open.
    EXPECT_FALSE(QFileInfo::exists(doel));
    EXPECT_TRUE(regels.Contains(QStringLiteral("Bestandscontrole en -reparatie uitvoeren")));
    EXPECT_TRUE(regels.Contains(QStringLiteral("Bestandscontrole en -reparatie uitvoeren gereed")));
    // The path is remembered before the check ends, which is how the later backup finds its target
    // without asking again.
    ASSERT_EQ(nsStirwen::LastBackupPath(), doel);
    // The check's end makes the backup into the remembered path.
    ASSERT_TRUE(klaar);
    klaar(OnderhoudAfloop::Gelukt, true);
    Venster().WachtOpVeiligheidskopie();
    EXPECT_EQ(LeesArchief(doel).size(), 2u);
}

TEST_F(KopieTest, WithReindexAndNoCheckInstalledTheBackupFollowsAtOnce)
{
    nsStirwenSettings::PreferencesBackup.Reindex = true;
    // Empty steps mean that no check can be started. The command logs this and goes on with the
    // backup instead of giving up.
    m_hoofdvensterDiensten->Controles = {};
    LogCapture regels;
    Commando();
    EXPECT_TRUE(regels.Contains(QStringLiteral("Bestandscontrole en -reparatie niet beschikbaar")));
    EXPECT_EQ(LeesArchief(doel).size(), 2u);
}

TEST_F(KopieTest, AStoppedOrFailedBackupKeepsTheOlderArchiveAndReopensTheLogUnchanged)
{
    struct Geval
    {
        const char* naam;
        bool stop;
    };
    for (const Geval& g : {Geval{"stopped", true}, Geval{"failed", false}}) {
        SCOPED_TRACE(g.naam);
        m_meldingen.clear();
        // Stands in for an archive from an earlier run. It is no valid archive, but that doesn't
        // matter: its bytes must come through unchanged.
        WriteFileBytes(doel, "een oudere kopie");
        StwLog::Log(QStringLiteral("regel voor ") + QString::fromLatin1(g.naam));
        // Kept so that the tree file can be written back after the failure case has removed it.
        const QByteArray container = ReadFileBytes(pad);
        // Without the tree file the backup has nothing to read and fails.
        if (!g.stop) QFile::remove(pad);
        Venster().Veiligheidskopiemaken1Click(false);
        // Read after the command and before the wait, to have the log as it stood around the start
        // of the backup.
        const QByteArray logBijKopie = ReadFileBytes(log);
        if (g.stop) {
            ASSERT_NE(Venster().BackupVenster(), nullptr);
            Venster().BackupVenster()->ButStop->click();
        }
        Venster().WachtOpVeiligheidskopie();
        EXPECT_EQ(Venster().BackupVenster(), nullptr);
        EXPECT_EQ(ReadFileBytes(doel), QByteArray("een oudere kopie"));
        // Stopping is the user's own choice and stays silent; a failure gives one message.
        EXPECT_EQ(m_meldingen.size(), g.stop ? 0 : 1);
        // Open again, with its old content and no new start.
        EXPECT_TRUE(StwLog::IsStamboomLogOpen());
        const QByteArray logNa = ReadFileBytes(log);
        // A prefix and not equality, because reopening may add lines at the end. What matters is
        // that the old content is still in front.
        EXPECT_TRUE(logNa.startsWith(logBijKopie));
        EXPECT_FALSE(LogTekst(log).contains(QStringLiteral("=== START LOG STAMBOOM")));
        // Shows that the reopened log is really written to, and that it is the same file.
        StwLog::Log(QStringLiteral("regel na ") + QString::fromLatin1(g.naam));
        EXPECT_TRUE(LogTekst(log).contains(QStringLiteral("regel na ") + QString::fromLatin1(g.naam)));
        if (!g.stop) WriteFileBytes(pad, container);
    }
}

TEST_F(KopieTest, TheBackupAtClosingHoldsNoMediaAndThePruningLeavesTheMaximum)
{
    auto& b = nsStirwenSettings::PreferencesBackup;
    b.BackupOnExit = true;
    // Counts the new archive too: five older ones and one new make six, so the three oldest must
    // go.
    b.BackupMaximum = 3;
    // Media would be taken by a backup on request.
    b.Files = true;
    const QString media = m_dir.MakeDir(QStringLiteral("Media"));
    WriteFileBytes(media + QStringLiteral("/a.jpg"), "beeld");
    // Together with Files this gives a backup something to collect, so that its absence from the
    // archive means something.
    nsStamboomSettings::Settings().Path = media;
    ARCHIVE a(1);
    a.Pad = Venster().Boom()->Tekstbestand(stwf::MateriaalTekst)->SetText(QStringLiteral("a.jpg"), true);
    ASSERT_TRUE(Venster().Boom()->MateriaalRecords.Append(a, true));
    // Saved before closing, so that closing meets a tree without open changes and asks only about
    // the backup.
    ASSERT_TRUE(Venster().WijzigingenBewaren());

    // Five older archives of this tree, one of another tree.
    const QString map = nsStirwenFolder::BackupFolder();
    ASSERT_TRUE(QDir().mkpath(map));
    QStringList oud;
    for (int i = 0; i < 5; ++i) {
        // Gives Kopie_202001011000.qix up to Kopie_202001011004.qix, so the order of the names is
        // the order of age.
        oud << QStringLiteral("Kopie_20200101%1.qix").arg(1000 + i);
        WriteFileBytes(map + oud.last(), "oud");
        QFile f(map + oud.last());
        // Setting a file time needs an open file, and ReadWrite keeps the content. The times run
        // from 1 to 5 January, in step with the names.
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2020, 1, 1 + i), QTime(10, 0)), QFileDevice::FileModificationTime));
    }
    // This name also begins with "Kopie_", so a pruning that looked at that prefix alone would
    // count it and delete it as the oldest.
    WriteFileBytes(map + QStringLiteral("Kopie_Oud_202001010900.qix"), "ander");
    m_antwoorden = {{QStringLiteral("Veiligheidskopie maken?"), kJa}};
    ASSERT_TRUE(Venster().WijzigingenOpslaan(true));

    QStringList over = QDir(map).entryList(QDir::Files, QDir::Name);
    // The new archive's name isn't known beforehand, so it is found by taking away the names that
    // are.
    QStringList nieuw = over;
    for (const QString& n : oud + QStringList{QStringLiteral("Kopie_Oud_202001010900.qix")}) nieuw.removeAll(n);
    ASSERT_EQ(nieuw.size(), 1) << over.join(QLatin1Char(' ')).toStdString();
    // Of the older ones the last two stay, which with the new one makes three; the other tree's
    // archive does not count. The list is sorted because the folder was read by name.
    QStringList verwacht = {oud[3], oud[4], QStringLiteral("Kopie_Oud_202001010900.qix"), nieuw[0]};
    verwacht.sort();
    EXPECT_EQ(over, verwacht);
    const std::vector<ArchiefEntry> entries = LeesArchief(map + nieuw[0]);
    // Two entries although Files is on: the picture from the media folder is not among them.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].naam, QStringLiteral("Kopie.stwf"));
    EXPECT_EQ(entries[0].bytes, ReadFileBytes(pad));
    EXPECT_EQ(entries[1].naam, QStringLiteral("Kopie.log"));
    for (const QString& n : QDir(map).entryList(QDir::Files)) QFile::remove(map + n);
}

// A fresh installation has no backup folder yet: the backup offered at closing
// makes it, parents included, and writes its archive there. A file standing in
// the folder's place gives the message that names the folder, and no archive.
TEST_F(KopieTest, TheBackupAtClosingMakesAMissingBackupFolder)
{
    auto& b = nsStirwenSettings::PreferencesBackup;
    b.BackupOnExit = true;
    b.BackupMaximum = 3;
    const QString map = nsStirwenFolder::BackupFolder();
    // Start-up made the folder; the user has removed it since.
    ASSERT_TRUE(QDir(map).removeRecursively());
    ASSERT_FALSE(QFileInfo::exists(map)) << map.toStdString();
    // Gives the save below a real change to write.
    ARCHIVE a(1);
    a.Pad = Venster().Boom()->Tekstbestand(stwf::MateriaalTekst)->SetText(QStringLiteral("a.jpg"), true);
    ASSERT_TRUE(Venster().Boom()->MateriaalRecords.Append(a, true));
    ASSERT_TRUE(Venster().WijzigingenBewaren());
    m_antwoorden = {{QStringLiteral("Veiligheidskopie maken?"), kJa}};
    ASSERT_TRUE(Venster().WijzigingenOpslaan(true));
    const QStringList archieven = QDir(map).entryList({QStringLiteral("*.qix")}, QDir::Files);
    // The listing of a folder that does not exist is empty, so this also shows that the folder was
    // made.
    ASSERT_EQ(archieven.size(), 1) << m_meldingen.join(QLatin1Char('|')).toStdString();
    const std::vector<ArchiefEntry> entries = LeesArchief(map + archieven[0]);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].naam, QStringLiteral("Kopie.stwf"));
    EXPECT_EQ(entries[0].bytes, ReadFileBytes(pad));
}

TEST_F(KopieTest, TheBackupAtClosingNamesTheBackupFolderItCannotMake)
{
    auto& b = nsStirwenSettings::PreferencesBackup;
    b.BackupOnExit = true;
    QString map = nsStirwenFolder::BackupFolder();
    // Needed because a file is to be written under this name, and because QFileInfo::fileName() is
    // empty for a path that ends in a separator.
    map.chop(1); // the folder's name without its separator
    // Start-up made the folder; a file has taken its place since.
    ASSERT_TRUE(QDir(map).removeRecursively());
    // The file can be written only when its parent folder exists.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(map).absolutePath()));
    WriteFileBytes(map, "geen map");
    ARCHIVE a(1);
    a.Pad = Venster().Boom()->Tekstbestand(stwf::MateriaalTekst)->SetText(QStringLiteral("a.jpg"), true);
    ASSERT_TRUE(Venster().Boom()->MateriaalRecords.Append(a, true));
    ASSERT_TRUE(Venster().WijzigingenBewaren());
    m_antwoorden = {{QStringLiteral("Veiligheidskopie maken?"), kJa}};
    // What came before closing must not count in the search for the message below.
    m_meldingen.clear();
    // Returns true although no archive could be made: a failed backup does not hold back closing.
    ASSERT_TRUE(Venster().WijzigingenOpslaan(true));
    // A search and not an exact list, since the question about the backup is recorded here as
    // well.
    bool genoemd = false;
    for (const QString& m : m_meldingen)
        genoemd = genoemd || (m.contains(QStringLiteral("Kan map")) && m.contains(QFileInfo(map).fileName()));
    EXPECT_TRUE(genoemd) << m_meldingen.join(QLatin1Char('|')).toStdString();
    // The file in the folder's place is left as it was, neither replaced nor emptied.
    EXPECT_EQ(ReadFileBytes(map), QByteArray("geen map"));
    EXPECT_TRUE(QFileInfo(map).isFile());
}

} // namespace
