/*
 * Drives the main window's close, and its WijzigingenOpslaan step, on real saved trees with
 * prepared answers, then checks the container on disk, the log, the settings and the window. A
 * test opens a tree with Start(), puts its answers in m_antwoorden, closes, and compares
 * m_meldingen with the questions and messages it expects. Boom() is null after a successful close,
 * so paths needed afterwards are kept in the fixture. ProgramEnding is global and set by a
 * successful close, so tests that open another window first drop the old one and put the flag back
 * to false.
 */
#include "BoomVensterFixture.h"

#include "base/Log.h"
#include "dates/objDate.h"
#include "dates/objTime.h"
#include "mainwindow/Zijvensters.h"
#include "platform/StwThread.h"
#include "settings/nsStirwenFolder.h"
#include "settings/nsStirwenSettings.h"
#include "support/LogCapture.h"
#include "ui/StirwenForm.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QtEndian>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using Nsprogrammasettings::ProgramSettings;

namespace {

// A file that cannot be opened gives an empty array, the same result as an empty file.
QByteArray Lees(const QString& pad)
{
    QFile f(pad);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The second member tells whether the answer is remembered:
// RememberedYesEndsTheProgramWithoutAsking passes true, and its next close no longer asks. With
// false here, no case leaves an answer behind for the next one.
constexpr QuestionAnswer kJa{6, false};
constexpr QuestionAnswer kNee{7, false};
constexpr QuestionAnswer kAnnuleer{2, false};

} // namespace

class SluitenTest : public BoomVensterFixture
{
protected:
    // Starts the window with a saved tree of 3 persons from the command line
    // (a tree of its own name for each start).
    void Start()
    {
        // The counter goes up before use, so the first container is Sluit1.stwf. The backup test
        // relies on this form when it matches the archive name with Sluit and digits.
        m_pad = BewaardeBoom(QStringLiteral("Sluit%1.stwf").arg(++m_starts), 3);
        // ASSERT macros return from the function they stand in, so Start() has to return void.
        ASSERT_FALSE(m_pad.isEmpty());
        Venster().show();
        ASSERT_TRUE(Venster().Opstarten(m_pad));
        ASSERT_NE(Venster().Boom(), nullptr);
        ASSERT_FALSE(Venster().Boom()->HeeftWijzigingen());
        // Read while the tree is open: after the close there is no Boom() left to ask for its
        // folder.
        m_werkmap = Venster().Boom()->Werkmap();
        // Drops what opening the tree may have added, so tests compare only what their own close
        // shows.
        m_meldingen.clear();
        // A layout value the close handler overwrites only when it stores.
        ProgramSettings.MainScreen.ScreenWidth = -5;
    }

    QString m_pad;
    QString m_werkmap;
    int m_starts = 0;
};

TEST_F(SluitenTest, CloseQuestionMatrix)
{
    struct Geval
    {
        // Shown by SCOPED_TRACE, so a failure inside the loop names its case.
        const char* naam;
        bool gewijzigd;
        QHash<QString, QuestionAnswer> antwoorden;
        QStringList vragen;
        // Also the value expected of ProgramEnding: a refused close must leave it false.
        bool gesloten;
        const char* logregel; // expected in the log, or nullptr
    };
    const QString afsluiten = QStringLiteral("Stirwen afsluiten?");
    const QString opslaan = QStringLiteral("Wijzigingen opslaan?");
    // Each case expects exactly one question. An unchanged tree asks whether to end the program, a
    // changed one asks only about saving, and "no" means stay in the first but close without
    // saving in the second.
    const Geval gevallen[] = {
        {"unchanged, yes", false, {{afsluiten, kJa}}, {afsluiten}, true, nullptr},
        {"unchanged, no", false, {{afsluiten, kNee}}, {afsluiten}, false, nullptr},
        {"changed, save", true, {{opslaan, kJa}}, {opslaan}, true, "***** Wijzigingen zijn bewaard *****"},
        {"changed, do not save", true, {{opslaan, kNee}}, {opslaan}, true, "***** Wijzigingen zijn NIET bewaard *****"},
        {"changed, cancel", true, {{opslaan, kAnnuleer}}, {opslaan}, false, nullptr},
    };
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.naam);
        Start();
        const QByteArray voor = Lees(m_pad);
        // Marks the tree as changed without editing a person, which is enough to bring the save
        // question.
        if (g.gewijzigd) Venster().Boom()->SetAllFilesDirty(true);
        m_antwoorden = g.antwoorden;
        LogCapture log;
        // QWidget::close() returns false when the close event is ignored, so a refused close shows
        // up here.
        EXPECT_EQ(Venster().close(), g.gesloten);
        EXPECT_EQ(m_meldingen, g.vragen);
        if (g.logregel) {
            EXPECT_TRUE(log.Contains(QString::fromLatin1(g.logregel)));
        }
        EXPECT_EQ(nsStirwen::ProgramEnding.load(), g.gesloten);
        if (g.gesloten) {
            EXPECT_EQ(Venster().Boom(), nullptr);
            EXPECT_FALSE(QFileInfo::exists(m_werkmap));
            EXPECT_EQ(ProgramSettings.MainScreen.ScreenWidth, Venster().width()) << "layout stored";
            EXPECT_EQ(Venster().windowTitle(), QStringLiteral("[Proef] Geen stamboom open"));
        } else {
            // ASSERT, because the next lines use the pointer.
            ASSERT_NE(Venster().Boom(), nullptr);
            EXPECT_TRUE(Venster().Boom()->IsOpen());
            // Refusing must not touch the changed mark: it stays false after "unchanged, no" and
            // true after "changed, cancel".
            EXPECT_EQ(Venster().Boom()->HeeftWijzigingen(), g.gewijzigd);
            EXPECT_EQ(ProgramSettings.MainScreen.ScreenWidth, -5) << "a refused close stores nothing";
        }
        // Changes not saved: the container keeps its bytes.
        if (g.gewijzigd && g.logregel && QString::fromLatin1(g.logregel).contains(QStringLiteral("NIET"))) {
            // Only "changed, do not save" gets here: cancel has no log line, and the line of a
            // real save lacks NIET.
            EXPECT_EQ(Lees(m_pad), voor);
        }
        // The next call of Venster() has to work with a new window, so the old one goes before the
        // following round.
        m_venster.reset();
        nsStirwen::ProgramEnding = false;
        QFile::remove(m_pad);
    }
}

// After "Nee" only what was saved reaches the container: the shown person when
// the container holds that person, never the count or a person not saved.
TEST_F(SluitenTest, ClosingAfterNoRecordsOnlyASavedShownPerson)
{
    // One full close with "no", ending with the window gone and the flag cleared, so that Start()
    // can follow at once.
    const auto nee = [&] {
        m_antwoorden = {{QStringLiteral("Wijzigingen opslaan?"), kNee}};
        EXPECT_TRUE(Venster().close());
        EXPECT_EQ(Venster().Boom(), nullptr);
        m_venster.reset();
        nsStirwen::ProgramEnding = false;
    };

    // A new person, not saved, is shown.
    Start();
    QByteArray voor = Lees(m_pad);
    PERSOON_REC nieuw;
    // Zero would mean that no person was added.
    const std::uint32_t onbewaard = Venster().Boom()->PersoonToevoegen(nieuw, false);
    ASSERT_NE(onbewaard, 0u);
    Venster().GaNaarPersoon(onbewaard, true);
    ASSERT_EQ(Venster().Boom()->Eigenschappen.HuidigePersoon, onbewaard);
    nee();
    EXPECT_EQ(Lees(m_pad), voor) << "the container stays byte-equal";

    // Another saved person is shown, beside an unsaved one.
    Start();
    voor = Lees(m_pad);
    // Taken before the new person is added, so this number surely belongs to a person the
    // container holds.
    const std::uint32_t getoond = Venster().Boom()->Personenlijst().SortedAt(0); // saved
    ASSERT_NE(Venster().Boom()->PersoonToevoegen(nieuw, false), 0u);
    // Bytes 4 to 7 of the container hold the shown person as a little-endian number. It must
    // differ from getoond beforehand, or the check after the close would pass without anything
    // being written.
    ASSERT_NE(getoond, qFromLittleEndian<std::uint32_t>(voor.constData() + 4));
    Venster().GaNaarPersoon(getoond, true);
    nee();
    const QByteArray na = Lees(m_pad);
    ASSERT_EQ(na.size(), voor.size());
    EXPECT_EQ(qFromLittleEndian<std::uint32_t>(na.constData() + 4), getoond);
    EXPECT_EQ(na.left(4), voor.left(4));
    // With bytes 0 to 3 and the size compared above, this leaves bytes 4 to 7 as the only place
    // that may change.
    EXPECT_EQ(na.mid(8), voor.mid(8)) << "only the shown-person field differs";
}

TEST_F(SluitenTest, RememberedYesEndsTheProgramWithoutAsking)
{
    Start();
    m_antwoorden[QStringLiteral("Stirwen afsluiten?")] = QuestionAnswer{6, true};
    EXPECT_TRUE(Venster().close());
    EXPECT_EQ(m_meldingen, QStringList{QStringLiteral("Stirwen afsluiten?")});
    // A second window is used on purpose of the check: the remembered answer has to outlast the
    // window that asked for it.
    m_venster.reset();
    nsStirwen::ProgramEnding = false;
    m_meldingen.clear();
    m_antwoorden.clear(); // an asked question would now be answered no
    Venster().show();
    ASSERT_TRUE(Venster().Opstarten(m_pad));
    ASSERT_NE(Venster().Boom(), nullptr);
    m_meldingen.clear();
    EXPECT_TRUE(Venster().close());
    // No question and an accepted close together show that the remembered yes was used; a question
    // asked now would have been answered no and refused the close.
    EXPECT_TRUE(m_meldingen.isEmpty());
    EXPECT_EQ(Venster().Boom(), nullptr);
}

TEST_F(SluitenTest, FailingSaveStopsTheCloseAndKeepsTheTreeOpen)
{
    Start();
    Venster().Boom()->SetAllFilesDirty(true);
    // The container cannot be replaced: a folder stands in its place.
    ASSERT_TRUE(QFile::remove(m_pad));
    ASSERT_TRUE(QDir().mkdir(m_pad));
    m_antwoorden[QStringLiteral("Wijzigingen opslaan?")] = kJa;
    LogCapture log;
    EXPECT_FALSE(Venster().close());
    // Looks for the one message instead of comparing the whole list, which may also hold the save
    // question.
    EXPECT_TRUE(m_meldingen.contains(QStringLiteral("De wijzigingen zijn niet bewaard. De stamboom blijft open.")))
        << m_meldingen.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(log.Contains(QStringLiteral("***** Wijzigingen zijn bewaard *****")));
    ASSERT_NE(Venster().Boom(), nullptr);
    EXPECT_TRUE(Venster().Boom()->IsOpen());
    EXPECT_TRUE(Venster().Boom()->HeeftWijzigingen());
    EXPECT_TRUE(QFileInfo::exists(m_werkmap));
    EXPECT_FALSE(nsStirwen::ProgramEnding);
    EXPECT_EQ(ProgramSettings.MainScreen.ScreenWidth, -5);
    // The same from the opening of another tree: the open tree stays.
    const QString ander = BewaardeBoom(QStringLiteral("Ander.stwf"), 2);
    m_meldingen.clear();
    // The yes to saving is still set and the folder still blocks the container, so this save fails
    // too. OpenBestand answers true even so; only the container path below tells which tree is
    // open.
    EXPECT_TRUE(BestandOpenen::OpenBestand(Venster(), ander, true));
    EXPECT_EQ(Venster().Boom()->Paden().Container(), m_pad);
}

TEST_F(SluitenTest, ClosingTheTreeStopsWorkersRemembersAndFreesTheSideWindows)
{
    Start();
    // Declared before the worker, which keeps a reference to it.
    std::atomic<bool> gevraagd{false};
    class Werker : public StwThread
    {
    public:
        explicit Werker(std::atomic<bool>& v) : m_v(v) {}
        // The thread must have ended before the members go, since Execute() still uses m_v after
        // its loop.
        ~Werker() override
        {
            Terminate();
            WaitFor();
        }

    protected:
        void Execute() override
        {
            while (!Terminated())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // Runs only after the loop has seen Terminated(), so a true flag proves both that the
            // worker was told to stop and that this synchronized call was carried out.
            Synchronize([this] { m_v = true; });
        }

    private:
        std::atomic<bool>& m_v;
    };
    auto werker = std::make_unique<Werker>(gevraagd);
    werker->Start();
    // TFrmPersoon::Werker names a worker slot of the window, not the local class Werker. The move
    // hands the thread over to the window.
    Venster().ZetWerker(TFrmPersoon::Werker::Verwanten, std::move(werker));
    // The form has no parent that would delete it, and QPointer turns null on deletion, so
    // isNull() below shows that the close step freed it.
    QPointer<StirwenForm> lijst = new StirwenForm(nullptr);
    lijst->show();
    ASSERT_TRUE(Zijvensters::Voegtoe(2, lijst));
    QPointer<StirwenForm> kalender = new StirwenForm(nullptr);
    ASSERT_TRUE(Zijvensters::Voegtoe(4, kalender)); // registered, not shown
    // Starts at true so that the false expected below must have been written by the close step,
    // for a window that is registered but hidden.
    ProgramSettings.Calendar.Visible = true;

    ASSERT_TRUE(Venster().WijzigingenOpslaan(true));
    EXPECT_TRUE(gevraagd);
    EXPECT_FALSE(Venster().HeeftWerker(TFrmPersoon::Werker::Verwanten));
    EXPECT_TRUE(ProgramSettings.PersonsList.Visible);
    EXPECT_FALSE(ProgramSettings.Calendar.Visible);
    EXPECT_EQ(Zijvensters::Zoek(2), nullptr);
    EXPECT_TRUE(lijst.isNull());
    EXPECT_TRUE(kalender.isNull());
    EXPECT_EQ(Venster().Boom(), nullptr);
    EXPECT_EQ(Venster().Persoon(), nullptr);
    EXPECT_TRUE(Venster().Terug().empty());
    EXPECT_FALSE(TFrmPersoon::Sluiten);
    EXPECT_TRUE(Venster().PnlInvisible->isVisible());
    // Without a tree the step answers true at once.
    EXPECT_TRUE(Venster().WijzigingenOpslaan(true));
}

TEST_F(SluitenTest, BackupNameHoldsTheTreeDateAndTime)
{
    const objDate datum(5, 3, 2026);
    // The hour stands from bit 22 and the minute from bit 16, so this is 09:05. With 5 March 2026
    // the name gets 20260305 and 0905, each part padded with zeros.
    const objTime tijd((9u << 22) | (5u << 16));
    EXPECT_EQ(TFrmPersoon::KopieNaamBijSluiten(QStringLiteral("Boom"), datum.Value(), tijd.Value()),
              nsStirwenFolder::BackupFolder() + QStringLiteral("Boom_202603050905.qix"));
}

TEST_F(SluitenTest, BackupAtClosingOnlyAfterASaveAndPrunesOnlyOnceTheNewBackupExists)
{
    struct Geval
    {
        const char* naam;
        bool bewaard;     // the tree was saved in this run
        bool kopieLukt;   // the backup maker makes the archive
        QuestionAnswer antwoord;
        QStringList vragen;
        // The service calls in the order they were made; "opruimen 7" carries the number of
        // backups to keep, from BackupMaximum.
        QStringList gebeurd;
    };
    const QString vraag = QStringLiteral("Veiligheidskopie maken?");
    const Geval gevallen[] = {
        {"not saved in this run: no question", false, true, kJa, {}, {}},
        {"saved, yes", true, true, kJa, {vraag}, {"kopie", "opruimen 7"}},
        {"saved, no", true, true, kNee, {vraag}, {}},
        {"backup failed: older ones stay", true, false, kJa, {vraag}, {"kopie"}},
    };
    auto& backup = nsStirwenSettings::PreferencesBackup;
    backup.BackupOnExit = true;
    backup.BackupMaximum = 7;
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.naam);
        Start();
        QStringList gebeurd;
        QString archief;
        m_hoofdvensterDiensten->MaakKopie = [&](TFrmPersoon&, const QString& naam) {
            // Noted before the outcome is known, so a failed backup still leaves "kopie" in the
            // list but no "opruimen" after it.
            gebeurd.append(QStringLiteral("kopie"));
            archief = naam;
            if (!g.kopieLukt) return false;
            // The backup folder may not exist yet. Two bytes are enough, as only the presence of
            // the archive is checked when pruning starts.
            QDir().mkpath(QFileInfo(naam).absolutePath());
            QFile f(naam);
            return f.open(QIODevice::WriteOnly) && f.write("PK") == 2;
        };
        m_hoofdvensterDiensten->RuimKopieenOp = [&](const QString& map, const QString& naam, int houden) {
            EXPECT_EQ(map, nsStirwenFolder::BackupFolder());
            EXPECT_EQ(naam, QFileInfo(m_pad).completeBaseName());
            EXPECT_TRUE(QFileInfo::exists(archief)) << "pruned before the new backup existed";
            gebeurd.append(QStringLiteral("opruimen %1").arg(houden));
        };
        if (g.bewaard) {
            Venster().Boom()->SetAllFilesDirty(true);
            // Saves ahead of the closing step, so that step finds no changes and asks only about
            // the backup.
            ASSERT_TRUE(Venster().WijzigingenBewaren());
        }
        m_antwoorden = {{vraag, g.antwoord}};
        ASSERT_TRUE(Venster().WijzigingenOpslaan(true));
        EXPECT_EQ(m_meldingen, g.vragen);
        EXPECT_EQ(gebeurd, g.gebeurd);
        // Stays empty when MaakKopie was not called. Otherwise the name is the container's base
        // name, an underscore, and twelve digits of date and time, such as
        // Sluit2_202603050905.qix.
        if (!archief.isEmpty()) {
            EXPECT_TRUE(QRegularExpression(QStringLiteral("/Sluit\\d+_\\d{12}\\.qix$")).match(archief).hasMatch())
                << archief.toStdString();
        }
        m_venster.reset();
        QFile::remove(m_pad);
    }
}
