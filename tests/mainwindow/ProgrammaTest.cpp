/*
 * Exercises program start and end: picking the tree to open from the command line, choosing the
 * side windows to reopen, reporting errors, and making and destroying the application windows. The
 * plain tests pass values straight to functions and compare the results. The tests on the main
 * window fixture go through shared hooks instead: its service table supplies window factories, and
 * the texts shown to the user collect in m_meldingen. Windows are reached both through the
 * Vensters object that holds them and through their static instance pointers, and both views must
 * agree while that object lives.
 */
#include "mainwindow/Programma.h"

#include "MainWindowFixture.h"
#include "base/DeveloperLog.h"
#include "mainwindow/TFrmPersoon.h"
#include "platform/StwError.h"
#include "platform/StwThread.h"
#include "store/StoreFileSupport.h"
#include "support/EventWait.h"
#include "support/TempDir.h"
#include "ui/online/TFrmMyHeritageMonitor.h"
#include "ui/TDlgPrivacyfilter.h"
#include "ui/TFrmVensters.h"
#include "ui/TfrmProgressbar.h"
#include "ui/bronnen/TCmpBronEdit.h"
#include "ui/bronnen/TCmpBronnen.h"
#include "ui/bronnen/TDlgBronKoppelen.h"
#include "ui/personenlijst/TFrmSamenvatting.h"
#include "ui/relatie/TDlgRelatie.h"

#include <QApplication>
#include <QFile>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using Programma::StartBestand;
using Programma::Staart;

TEST(ProgrammaTest, TailIsEverythingAfterTheProgramName)
{
    // With no argument after the program name the result is a null string, not just an empty one,
    // and isNull checks that difference.
    EXPECT_TRUE(Staart({QStringLiteral("stirwen")}).isNull());
    EXPECT_EQ(Staart({QStringLiteral("stirwen"), QStringLiteral("/a/b c.stwf")}), QStringLiteral("/a/b c.stwf"));
    // Arguments are joined with one space, so the tail no longer shows whether a space came from
    // inside a path or between two arguments.
    EXPECT_EQ(Staart({QStringLiteral("stirwen"), QStringLiteral("a.stwf"), QStringLiteral("--test")}),
              QStringLiteral("a.stwf --test"));
}

TEST(ProgrammaTest, StartFileIsTheExactTailOrTheLastTree)
{
    TempDir dir;
    const QString boom = dir.WriteText(QStringLiteral("Boom.stwf"), QStringLiteral("x"));
    const QString laatste = dir.WriteText(QStringLiteral("Laatste.stwf"), QStringLiteral("x"));
    const QString koppeling = dir.FilePath(QStringLiteral("Koppeling.stwf"));
    ASSERT_TRUE(QFile::link(boom, koppeling));
    const QString weg = dir.FilePath(QStringLiteral("Weg.stwf"));
    // One start: the command line tail, the control flag, the path of the last tree, and the path
    // that should be opened.
    struct Geval
    {
        QString staart;
        bool control;
        QString laatste;
        QString verwacht;
    };
    // The tail counts only when the whole text is the path of an existing file or link. Quotes
    // around it or " --test" behind it make it a different name, and a folder is no tree file, so
    // those rows fall back to the last tree. The last tree must exist too: with Weg.stwf on both
    // sides the result is empty. The control flag beats everything, even a valid tail.
    const Geval gevallen[] = {
        {boom, false, laatste, boom},
        {koppeling, false, laatste, koppeling},
        {QLatin1Char('"') + boom + QLatin1Char('"'), false, laatste, laatste},
        {boom + QStringLiteral(" --test"), false, laatste, laatste},
        {QString(), false, laatste, laatste},
        {dir.Path(), false, laatste, laatste},
        {weg, false, weg, QString()},
        {boom, true, laatste, QString()},
        {QString(), true, laatste, QString()},
    };
    for (const Geval& g : gevallen)
        EXPECT_EQ(StartBestand(g.staart, g.control, g.laatste), g.verwacht) << g.staart.toStdString();
}

TEST(ProgrammaTest, SideWindowsReopenInStartUpOrder)
{
    Nsprogrammasettings::TProgramSettings s;
    // Default settings have no side window visible, so there is nothing to reopen.
    EXPECT_TRUE(Programma::HeropenSoorten(s).empty());
    s.Relationship.Visible = true;
    s.PersonsList.Visible = true;
    s.Note.Visible = true;
    s.Group.Visible = true;
    // The result follows a fixed order, neither the numeric order nor the order in which the flags
    // were set above.
    EXPECT_EQ(Programma::HeropenSoorten(s), (std::vector<int>{2, 14, 10, 13}));
    s.Calendar.Visible = s.ReportScreen.Visible = s.MaterialList.Visible = s.Maintenance.Visible = true;
    // The four added kinds slot in between the earlier ones, which keep their relative order 2,
    // 14, 10, 13.
    EXPECT_EQ(Programma::HeropenSoorten(s), (std::vector<int>{2, 4, 15, 14, 19, 10, 5, 13}));
}

TEST(ProgrammaTest, ProgramFilesMessage)
{
    // The folder goes into the sentence as given, with its closing backslash.
    EXPECT_EQ(Programma::ProgramFilesMelding(QStringLiteral("C:\\Program Files\\")),
              QStringLiteral("Stirwen is in de map C:\\Program Files\\ geïnstalleerd. Voor een correcte werking "
                             "dient Stirwen in een andere map geïnstalleerd te worden."));
}

// GoogleTest does not allow TEST and TEST_F in one suite, so the tests that need the fixture get a
// suite name of their own.
class ProgrammaVenstersTest : public MainWindowFixture
{
};

TEST_F(ProgrammaVenstersTest, UncaughtExceptionIsReportedShownAndEndsWithAnError)
{
    QStringList ontwikkelaar;
    // The writer holds a reference to the local list, so the previous writer is kept to be put
    // back before the list goes out of scope.
    const DeveloperLogWriter vorige = ZetDeveloperLogWriter(
        [&](const QString& label, const QString& tekst) { ontwikkelaar.append(label + QStringLiteral("|") + tekst); });
    // A body that returns normally gives nullopt, which lets a caller tell a good end from an exit
    // code.
    EXPECT_EQ(Programma::VangFout(QStringLiteral("WINAPI _tWinMain"), [] {}), std::nullopt);
    EXPECT_TRUE(m_meldingen.isEmpty());
    EXPECT_EQ(Programma::VangFout(QStringLiteral("WINAPI _tWinMain"),
                                  [] { throw StwError(QStringLiteral("Bestand kapot")); }),
              Programma::kFout);
    // A thrown int carries no text. It still ends with kFout and still gives a message, but an
    // empty one.
    EXPECT_EQ(Programma::VangFout(QStringLiteral("WINAPI _tWinMain"), [] { throw 42; }), Programma::kFout);
    // Restored before the first ASSERT, since a failing ASSERT leaves the function at once and
    // would skip this line.
    ZetDeveloperLogWriter(vorige);
    ASSERT_EQ(m_meldingen.size(), 2);
    EXPECT_EQ(m_meldingen[0], QStringLiteral("Bestand kapot"));
    EXPECT_EQ(m_meldingen[1], QString());
    // Two entries for three calls: the call that did not throw logs nothing.
    ASSERT_EQ(ontwikkelaar.size(), 2);
    EXPECT_TRUE(ontwikkelaar[0].startsWith(QStringLiteral("WINAPI _tWinMain|")));
    // Zero is the customary exit code for success, so the error code must differ from it.
    EXPECT_NE(Programma::kFout, 0);
}

TEST_F(ProgrammaVenstersTest, OpenFailureOnAWorkerIsShownByTheMainThread)
{
    bool opHoofdthread = false;
    QString getoond;
    ZetQuestionDialogHook([&](const QuestionRequest& request) {
        opHoofdthread = IsMainThread();
        getoond = request.text;
        return QuestionAnswer{7, false};
    });
    // Atomic because the worker sets it while the main thread polls it.
    std::atomic<bool> klaar{false};
    std::thread werker([&] {
        StoreSupport::ShowError(QStringLiteral("Kan bestand niet openen"));
        klaar = true;
    });
    // The wait comes before join, because a main thread blocked in join could not show the
    // message. It is an EXPECT so that join still runs after a timeout; destroying a joinable
    // std::thread ends the process.
    EXPECT_TRUE(WaitUntil([&] { return klaar.load(); }));
    werker.join();
    EXPECT_TRUE(opHoofdthread);
    EXPECT_EQ(getoond, QStringLiteral("Kan bestand niet openen"));
}

TEST_F(ProgrammaVenstersTest, ApplicationWindowsAreMadeOnceWithTheMainWindowFirst)
{
    const QWidget* maker = nullptr;
    // This factory replaces the hint window and notes which main window is registered at the
    // moment it is called, which pins the order of creation.
    m_hoofdvensterDiensten->Vensters[QStringLiteral("TFrmHint")] = [&](QWidget*) {
        // The main window and the progress window exist before the hint window.
        maker = MainForm();
        return new QWidget;
    };
    {
        // The inner block ends the life of this object before the checks on the static pointers at
        // the end.
        Programma::Vensters vensters;
        Programma::MaakVensters(vensters, m_hoofdvensterDiensten);
        ASSERT_NE(vensters.hoofdvenster, nullptr);
        EXPECT_EQ(MainForm(), vensters.hoofdvenster);
        EXPECT_EQ(maker, vensters.hoofdvenster);
        EXPECT_TRUE(vensters.hoofdvenster->isVisible());
        int logs = 0;
        int lijsten = 0;
        int balken = 0;
        // The cast gives null for other window types, so each comparison adds 0 or 1 and the sums
        // count the instances.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            logs += qobject_cast<TFrmLog*>(w) != nullptr;
            lijsten += qobject_cast<TFrmVensters*>(w) != nullptr;
            balken += qobject_cast<TfrmProgressbar*>(w) != nullptr;
        }
        EXPECT_EQ(logs, 1);
        EXPECT_EQ(lijsten, 1);
        EXPECT_EQ(balken, 1);
        ASSERT_NE(TFrmLog::Instance(), nullptr);
        // main, privacy question, progress, hint, log, connection monitor, window
        // list, shared summary, relation dialog, source-linking dialog
        ASSERT_EQ(vensters.alle.size(), 10u);
        ASSERT_NE(TFrmMyHeritageMonitor::Instance(), nullptr);
        // The positions in this list are the order of creation, so a window inserted in the middle
        // shifts the indexes checked here and below.
        EXPECT_EQ(vensters.alle[5].data(), TFrmMyHeritageMonitor::Instance());
        EXPECT_FALSE(TFrmMyHeritageMonitor::Instance()->isVisible());
        ASSERT_NE(TFrmSamenvatting::Gedeeld(), nullptr);
        EXPECT_EQ(vensters.alle[7].data(), TFrmSamenvatting::Gedeeld());
        EXPECT_FALSE(TFrmSamenvatting::Gedeeld()->isVisible());
        EXPECT_FALSE(TFrmSamenvatting::Gedeeld()->IsVenster());
        EXPECT_EQ(vensters.alle[8].data(), TDlgRelatie::Instance());
        // The source-linking dialog waits hidden, its list in choose mode, its tree unset.
        TDlgBronKoppelen* bron = TDlgBronKoppelen::Instance();
        ASSERT_NE(bron, nullptr);
        EXPECT_EQ(vensters.alle[9].data(), bron);
        EXPECT_FALSE(bron->isVisible());
        EXPECT_EQ(bron->Boom(), nullptr);
        ASSERT_NE(bron->Bronnen, nullptr);
        ASSERT_NE(bron->BronEdit, nullptr);
        EXPECT_TRUE(bron->Bronnen->KiesModus());
        // The list and the editor must sit inside the panels of the dialog, not float as windows
        // of their own.
        EXPECT_EQ(bron->Bronnen->parentWidget(), bron->PnlCenterCenter);
        EXPECT_EQ(bron->BronEdit->parentWidget(), bron->PnlBronEdit);
        EXPECT_EQ(vensters.alle[0].data(), vensters.hoofdvenster);
        // The privacy question right after the main window, the one instance of the run.
        ASSERT_NE(TDlgPrivacyfilter::Instance(), nullptr);
        EXPECT_EQ(vensters.alle[1].data(), TDlgPrivacyfilter::Instance());
    }
    // With the owning object gone the static pointers must be null again, not left pointing at
    // destroyed windows.
    EXPECT_EQ(TDlgPrivacyfilter::Instance(), nullptr);
    EXPECT_EQ(TFrmLog::Instance(), nullptr);
    EXPECT_EQ(TFrmVensters::Instance(), nullptr);
    EXPECT_EQ(TDlgRelatie::Instance(), nullptr);
    EXPECT_EQ(TDlgBronKoppelen::Instance(), nullptr);
    EXPECT_EQ(TFrmMyHeritageMonitor::Instance(), nullptr);
    EXPECT_EQ(TFrmSamenvatting::Gedeeld(), nullptr);
    EXPECT_EQ(MainForm(), nullptr);
}
