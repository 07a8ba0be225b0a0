#include "ui/WindowTools.h"

#include "settings/SettingsFixture.h"
#include "ui/StirwenHelp.h"
#include "ui/TFrmLog.h"
#include "ui/TFrmVensters.h"
#include "ui/TdlgQuestion.h"
#include "ui/TfrmProgressbar.h"
#include "support/EventWait.h"
#include "support/ShellOpenRecorder.h"

#include "base/Log.h"
#include "platform/StwThread.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

namespace {

class WindowToolsTest : public SettingsFixture
{
};

TEST_F(WindowToolsTest, KeepFormOnScreenMovesInAndGrowsToTheMinimum)
{
    struct Case
    {
        QRect before;
        QRect after;
    };
    const Case cases[] = {
        {QRect(-20, 10, 100, 400), QRect(0, 10, 150, 400)},
        {QRect(30, -5, 200, 100), QRect(30, 0, 200, 150)},
        {QRect(900, 700, 300, 300), QRect(900, 700, 300, 300)},
    };
    for (const Case& c : cases) {
        QWidget form;
        form.move(c.before.topLeft());
        form.resize(c.before.size());
        KeepFormOnScreen(&form);
        EXPECT_EQ(QRect(form.pos(), form.size()), c.after);
    }
}

TEST_F(WindowToolsTest, BigEditFontOnlyForEditsAndMemosAndOnlyWhenAsked)
{
    QWidget form;
    auto* edit = new QLineEdit(&form);
    edit->setGeometry(0, 0, 100, 21);
    auto* memo = new QPlainTextEdit(&form);
    auto* label = new QLabel(QStringLiteral("Naam"), &form);
    const int labelSize = label->font().pixelSize();
    ApplyBigEditFont(&form, false);
    EXPECT_NE(edit->font().pixelSize(), 14);
    EXPECT_EQ(edit->height(), 21);
    ApplyBigEditFont(&form, true);
    EXPECT_EQ(edit->font().pixelSize(), 14);
    EXPECT_EQ(edit->height(), 16);
    EXPECT_EQ(memo->font().pixelSize(), 14);
    EXPECT_EQ(label->font().pixelSize(), labelSize);
}

TEST_F(WindowToolsTest, CursorOutsideTheWindowIsNotInIt)
{
    QWidget form;
    form.setGeometry(10, 10, 50, 50);
    QCursor::setPos(500, 500);
    QPoint point;
    EXPECT_FALSE(CursorPosInWindow(&form, point));
    EXPECT_FALSE(CursorPosInWindow(nullptr, point));
}

// ---- help

TEST_F(WindowToolsTest, HelpContextComesFromTheNearestWindowedControl)
{
    QWidget form;
    SetHelpContext(&form, 20000000);
    auto* panel = new QWidget(&form);
    SetHelpContext(panel, 50000000);
    auto* edit = new QLineEdit(panel);
    auto* label = new QLabel(panel);
    EXPECT_EQ(StirwenHelp::ContextForControl(edit), 50000000);
    EXPECT_EQ(StirwenHelp::ContextForControl(label), 0);
    EXPECT_EQ(StirwenHelp::ContextForControl(&form), 20000000);
    EXPECT_EQ(StirwenHelp::ContextForControl(nullptr), 0);
}

TEST_F(WindowToolsTest, MissingHelpFileIsReported)
{
    StirwenHelp::SetHelpFile(m_dir.FilePath(QStringLiteral("Stirwen.chm")));
    ShellOpenRecorder shell;
    QuestionRequest shown;
    const QuestionDialogHook previous = SetQuestionDialogHook([&](const QuestionRequest& request) {
        shown = request;
        return QuestionAnswer{7, false};
    });
    StirwenHelp::Instance().Show(11515000);
    SetQuestionDialogHook(previous);
    EXPECT_EQ(shown.kind, 2);
    EXPECT_EQ(shown.text, QStringLiteral("Het bestand stirwen.chm is niet gevonden.\r\n"
                                         "Dit bestand moet in dezelfde map staan als Stirwen.exe."));
    EXPECT_TRUE(shell.Calls().isEmpty());

    m_dir.Write(QStringLiteral("Stirwen.chm"), "ITSF");
    StirwenHelp::Instance().Show(11515000);
    EXPECT_EQ(shell.Calls(), QStringList{m_dir.FilePath(QStringLiteral("Stirwen.chm"))});
    StirwenHelp::SetHelpFile(QString());
}

// ---- the progress window

TEST_F(WindowToolsTest, ProgressWindowCannotBeClosed)
{
    TfrmProgressbar progress;
    EXPECT_EQ(progress.Label->text(), QStringLiteral("Bestand"));
    EXPECT_FALSE(progress.pbTotaal->isTextVisible());
    progress.show();
    progress.close();
    progress.reject();
    EXPECT_TRUE(progress.isVisible());
    progress.hide();
    EXPECT_FALSE(progress.isVisible());
}

// ---- the log window

TEST_F(WindowToolsTest, LogWindowShowsBareLinesInTestModeFromAnyThread)
{
    nsStirwen::TestMode = true;
    TFrmLog log;
    log.Log(QStringLiteral("op de hoofddraad"));
    log.Log(QString());
    struct Worker : StwThread
    {
        void Execute() override { StwLog::Log(QStringLiteral("op een werker")); }
    } worker;
    worker.Start();
    worker.WaitFor();
    EXPECT_TRUE(WaitUntil([&] { return log.MemoLog->toPlainText().contains(QStringLiteral("werker")); }));
    EXPECT_EQ(log.MemoLog->toPlainText(), QStringLiteral("op de hoofddraad\nop een werker"));
    nsStirwen::TestMode = false;
}

TEST_F(WindowToolsTest, LogWindowRegistersAsTypeSevenWhileShown)
{
    TFrmVensters list;
    TFrmLog log;
    log.ShowLog();
    ASSERT_EQ(list.Entries().size(), 1);
    EXPECT_EQ(list.Entries()[0].type, 7);
    log.hide();
    EXPECT_TRUE(list.Entries().isEmpty());
}

} // namespace
