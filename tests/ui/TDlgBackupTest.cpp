// The backup window: it shows the worker's progress, calls its end call once
// for every end (done, stopped, failed), waits for the worker when asked to,
// and a stop leaves the older archive at the target as it was.

#include "ui/filemaint/TDlgBackup.h"

#include "filemaint/BackupBoom.h"
#include "support/EventWait.h"
#include "support/MouseClick.h"
#include "ui/StirwenForm.h"
#include "ui/TdlgQuestion.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>

namespace {

class TDlgBackupTest : public BackupBoom
{
protected:
    void SetUp() override
    {
        BackupBoom::SetUp();
        vorigeHook = ZetQuestionDialogHook([this](const QuestionRequest& r) {
            berichten << r.text;
            return QuestionAnswer{7, false};
        });
    }
    void TearDown() override
    {
        ZetQuestionDialogHook(vorigeHook);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        BackupBoom::TearDown();
    }

    // A window whose end call records the outcome and closes it, as the main
    // window's does.
    QPointer<TDlgBackup> Maak(bool wachten)
    {
        QPointer<TDlgBackup> venster;
        venster = new TDlgBackup(nullptr, wachten, *boom, archief, [this, &venster](BackupAfloop afloop) {
            afloppen.push_back(afloop);
            voortgangBijEinde = venster->pbTotaal->value();
            venster->close();
        });
        return venster;
    }

    std::vector<BackupAfloop> afloppen;
    int voortgangBijEinde = -1;
    QStringList berichten;
    QuestionDialogHook vorigeHook;
};

TEST_F(TDlgBackupTest, WaitingTheWholeBackupAndItsEndCallAreOverWhenStartReturns)
{
    QPointer<TDlgBackup> venster = Maak(true);
    venster->show();
    EXPECT_EQ(venster->windowTitle(), QStringLiteral("Veiligheidskopie"));
    EXPECT_EQ(venster->lblTotaal->text(), QStringLiteral("Veiligheidskopie"));
    venster->Start();
    EXPECT_EQ(afloppen, std::vector<BackupAfloop>{BackupAfloop::Gelukt});
    EXPECT_EQ(voortgangBijEinde, 2);
    EXPECT_EQ(LeesArchief(archief), HoofdBestanden());
    // Closed by the end call: the window frees itself.
    EXPECT_TRUE(WaitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return venster.isNull();
    }, 5000));
    EXPECT_TRUE(berichten.isEmpty());
}

TEST_F(TDlgBackupTest, EscapeDoesNotCloseTheWindowWhileTheBackupRuns)
{
    QPointer<TDlgBackup> venster = Maak(false);
    venster->show();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(venster.data(), &escape);
    EXPECT_TRUE(venster->isVisible());
    venster->Start();
    venster->Werker().WaitFor();
    EXPECT_EQ(afloppen, std::vector<BackupAfloop>{BackupAfloop::Gelukt});
}

TEST_F(TDlgBackupTest, StopEndsTheBackupWithoutArchiveAndKeepsTheOlderOne)
{
    ZetMedia(true, media);
    for (int i = 0; i < 5; ++i) {
        const QString naam = QStringLiteral("%1.jpg").arg(i);
        MediaBestand(naam, "beeld");
        MateriaalRecord(naam);
    }
    WriteFileBytes(archief, "een oudere kopie");
    QPointer<TDlgBackup> venster = Maak(false);
    venster->show();
    // Without waiting Start returns at once; the worker waits for its first
    // progress call, which only the main thread carries out.
    venster->Start();
    venster->ButStop->click();
    EXPECT_EQ(afloppen, std::vector<BackupAfloop>{BackupAfloop::Gestopt});
    EXPECT_LT(voortgangBijEinde, 5 + 2);
    EXPECT_EQ(ReadFileBytes(archief), QByteArray("een oudere kopie"));
    EXPECT_EQ(BestandenIn(doelMap), QStringList{QFileInfo(archief).fileName()});
    ASSERT_FALSE(venster.isNull());
    EXPECT_EQ(venster->ButStop->text(), QStringLiteral("Moment"));
    EXPECT_FALSE(venster->ButStop->isEnabled());
}

TEST_F(TDlgBackupTest, AFailedBackupIsShownAndEndsWithItsOwnOutcome)
{
    QFile::remove(Container());
    WriteFileBytes(archief, "een oudere kopie");
    QPointer<TDlgBackup> venster = Maak(true);
    venster->Start();
    EXPECT_EQ(afloppen, std::vector<BackupAfloop>{BackupAfloop::Mislukt});
    ASSERT_EQ(berichten.size(), 1);
    EXPECT_TRUE(berichten[0].startsWith(QStringLiteral("De veiligheidskopie is niet gemaakt: ")));
    EXPECT_TRUE(berichten[0].contains(Container())) << berichten[0].toStdString();
    EXPECT_EQ(ReadFileBytes(archief), QByteArray("een oudere kopie"));
}

// Closing a tree disables the main window and waits for the backup; the backup
// window must still take the user's click on "Stop".
TEST_F(TDlgBackupTest, DuringASlowBackupOnClosingStopTakesAMouseClick)
{
    WriteFileBytes(archief, "een oudere kopie");
    QWidget hoofd;
    hoofd.show();
    QWidget* vorige = MainForm();
    ZetMainForm(&hoofd);
    hoofd.setEnabled(false);

    QPointer<TDlgBackup> venster;
    venster = new TDlgBackup(&hoofd, true, *boom, archief, [&](BackupAfloop afloop) {
        afloppen.push_back(afloop);
        venster->close();
    });
    // The worker holds at its first file until it is stopped (at most 5 s).
    venster->Werker().ZetStapHaak([werker = &venster->Werker()] {
        QElapsedTimer klok;
        klok.start();
        while (!werker->Gestopt() && klok.elapsed() < 5000)
            QThread::msleep(5);
    });
    bool ingeschakeld = false;
    QTimer::singleShot(50, [&] {
        if (!venster) return;
        ingeschakeld = venster->isEnabled() && venster->ButStop->isEnabled();
        MouseClick(venster->ButStop);
    });
    venster->show();
    venster->Start();

    EXPECT_TRUE(ingeschakeld);
    EXPECT_EQ(afloppen, std::vector<BackupAfloop>{BackupAfloop::Gestopt});
    EXPECT_EQ(ReadFileBytes(archief), QByteArray("een oudere kopie"));
    ZetMainForm(vorige);
}

TEST_F(TDlgBackupTest, TheLackOfRoomIsShownAsInformation)
{
    ZetMedia(true, media);
    MediaBestand(QStringLiteral("1.jpg"), QByteArray(1000, 'x'));
    MateriaalRecord(QStringLiteral("1.jpg"));
    // Without waiting: waiting is for a tree being closed, which leaves the media out.
    QPointer<TDlgBackup> venster = Maak(false);
    venster->Werker().ZetVrijeRuimteBron([](const QString&) { return qint64{1000}; });
    venster->Start();
    venster->Werker().WaitFor();
    EXPECT_EQ(berichten, QStringList{QString::fromUtf8(kTeWeinigRuimte)});
    EXPECT_EQ(afloppen, std::vector<BackupAfloop>{BackupAfloop::Gelukt});
    EXPECT_EQ(LeesArchief(archief), HoofdBestanden());
}

} // namespace
