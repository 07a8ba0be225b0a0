// The connection monitor: its state labels over the server states, its lines
// (time stamp, empty lines, the kept number), the idle hook while active and
// whether it may show at all.

#include "ui/online/TFrmMyHeritageMonitor.h"

#include "base/nsStirwen.h"
#include "platform/IdleSlot.h"
#include "settings/SettingsFixture.h"
#include "ui/TFrmVensters.h"

#include <QLabel>
#include <QMenu>
#include <QTextBlock>
#include <QPlainTextEdit>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

class TFrmMyHeritageMonitorTest : public SettingsFixture
{
protected:
    // Saves the monitor switch and turns it on, since the window refuses to show while it is off.
    // Tests that need it off change it themselves.
    void SetUp() override
    {
        SettingsFixture::SetUp();
        m_vorige = nsStirwen::MyHeritageMonitorOn;
        nsStirwen::MyHeritageMonitorOn = true;
    }
    void TearDown() override
    {
        nsStirwen::MyHeritageMonitorOn = m_vorige;
        // The idle handler outlives a test, and one test installs a lambda that refers to a local
        // variable. Emptying the slot keeps it from being called after that variable is gone.
        ZetIdleHandler({});
        SettingsFixture::TearDown();
    }
    bool m_vorige = false;
};

// Builds a state in which only the server status varies. The numbers all differ, so a value that
// lands in the wrong label is noticed; retryAfter returns in the text "Wait 15 sec" of state 1.
MonitorStatus Status(int server)
{
    MonitorStatus s;
    s.serverStatus = server;
    s.windowSeconds = 60;
    s.limit = 30;
    s.remaining = 12;
    s.retryAfter = 15;
    s.onlineActief = true;
    s.inWachtrij = 4;
    s.tokenVerloopt = objDateTime(objDate(16, 12, 2026), objTime((13u << 22) | (5u << 16)));
    return s;
}

TEST_F(TFrmMyHeritageMonitorTest, StatusOverServerStatesZeroToSix)
{
    struct Geval
    {
        int status;
        const char* mh;
        const char* quarn;
        bool cijfers;
    };
    const Geval gevallen[] = {
        {0, "Online", "Online", true},      {1, "Wait 15 sec", "Online", true},
        {2, "Offline", "Online", false},    {3, "Switched off", "Online", false},
        {4, "Offline", "Bad token", false}, {5, "Online", "Online", false}, // 5 after 0 keeps "Online"
        {6, "Online", "Online", false},
    };
    for (const Geval& g : gevallen) {
        SCOPED_TRACE(g.status);
        // A new window per row keeps the labels of one state from leaking into the next.
        TFrmMyHeritageMonitor monitor;
        // States 5 and 6 come after state 0, so that the labels already hold "Online" and real
        // figures. The status text must still read "Online" afterwards, while the figures must
        // drop to 0.
        if (g.status >= 5) monitor.ZetStatus(Status(0));
        monitor.ZetStatus(Status(g.status));
        EXPECT_EQ(monitor.LblStatus->text(), QString::fromLatin1(g.mh));
        EXPECT_EQ(monitor.LblStatusQuarn->text(), QString::fromLatin1(g.quarn));
        // Status always passes 60, 30 and 12, so a "0" in these labels is the window's own choice
        // for states other than 0 and 1.
        EXPECT_EQ(monitor.LblWindowsSeconds->text(), g.cijfers ? QStringLiteral("60") : QStringLiteral("0"));
        EXPECT_EQ(monitor.LblMaxPerWindow->text(), g.cijfers ? QStringLiteral("30") : QStringLiteral("0"));
        EXPECT_EQ(monitor.LblLeftWindow->text(), g.cijfers ? QStringLiteral("12") : QStringLiteral("0"));
        // The queue and the token do not depend on the server state and must read the same in all
        // rows.
        EXPECT_EQ(monitor.LblStatusRequestQueue->text(), QStringLiteral("Opened"));
        EXPECT_EQ(monitor.LblQueued->text(), QStringLiteral("4"));
        EXPECT_EQ(monitor.LblAccessToken->text(), Status(0).tokenVerloopt.Text());
    }
    TFrmMyHeritageMonitor monitor;
    // Server state 0 with the queue switched off: "Closed" has to follow from onlineActief and not
    // from the server status.
    MonitorStatus dicht = Status(0);
    dicht.onlineActief = false;
    dicht.inWachtrij = 0;
    monitor.ZetStatus(dicht);
    EXPECT_EQ(monitor.LblStatusRequestQueue->text(), QStringLiteral("Closed"));
    EXPECT_EQ(monitor.LblQueued->text(), QStringLiteral("0"));
}

TEST_F(TFrmMyHeritageMonitorTest, LinesCarryTheTimeOfDayAndEmptyLinesAddNothing)
{
    TFrmMyHeritageMonitor monitor;
    // The second argument is either a bool, for a stamp of the current time or none, or the time
    // to print. Empty text must add nothing in all three forms, not even a stamp with nothing
    // behind it.
    monitor.VoegRegelToe(QString(), true);
    monitor.VoegRegelToe(QString(), false);
    monitor.VoegRegelToe(QString(), QTime(1, 2, 3));
    EXPECT_TRUE(monitor.MemoLog->toPlainText().isEmpty());
    // The stamp ends in hundredths of a second: 450 milliseconds are printed as 45.
    monitor.VoegRegelToe(QStringLiteral("Matches found: 3"), QTime(9, 5, 7, 450));
    monitor.VoegRegelToe(QStringLiteral("zonder tijd"), false);
    monitor.VoegRegelToe(QStringLiteral("nu"), true);
    const QStringList regels = monitor.MemoLog->toPlainText().split(u'\n');
    // Three lines also prove that the empty calls left no blank lines; the assert guards the
    // indexing that follows.
    ASSERT_EQ(regels.size(), 3);
    EXPECT_EQ(regels[0], QStringLiteral("09:05:07:45 -> Matches found: 3"));
    EXPECT_EQ(regels[1], QStringLiteral("zonder tijd"));
    // The current time cannot be known beforehand, so only the shape of the stamp is checked.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d:\\d\\d -> nu$")).match(regels[2]).hasMatch());
    // Markup is shown as it stands.
    monitor.VoegRegelToe(QStringLiteral("<b>vet</b>"), false);
    EXPECT_TRUE(monitor.MemoLog->toPlainText().endsWith(QStringLiteral("<b>vet</b>")));
}

TEST_F(TFrmMyHeritageMonitorTest, KeepsTheLastFiveThousandLines)
{
    TFrmMyHeritageMonitor monitor;
    for (int i = 0; i < 100000; ++i)
        monitor.VoegRegelToe(QString::number(i), false);
    // Each line is one text block. Of the numbers 0 to 99999 the last 5000 remain, so the first
    // block is 100000 - 5000 = 95000.
    EXPECT_EQ(monitor.MemoLog->document()->blockCount(), TFrmMyHeritageMonitor::MaxRegels);
    EXPECT_EQ(monitor.MemoLog->document()->firstBlock().text(), QStringLiteral("95000"));
    EXPECT_EQ(monitor.MemoLog->document()->lastBlock().text(), QStringLiteral("99999"));
}

TEST_F(TFrmMyHeritageMonitorTest, ActivatingWithoutATreeLeavesTheIdleHookAsItIs)
{
    TFrmMyHeritageMonitor monitor;
    int eigen = 0;
    // The address of eigen serves as the owner's identity, which is how the check below recognises
    // that the slot was not taken over.
    ZetIdleHandler([&eigen](bool&) { ++eigen; }, &eigen);
    monitor.show();
    monitor.activateWindow();
    // activateWindow is only a request to the window system, which may answer late or not at all.
    // Sending the event directly makes sure that the window handles an activation here.
    QEvent activering(QEvent::ActivationChange);
    QCoreApplication::sendEvent(&monitor, &activering);
    EXPECT_EQ(IdleHandlerOwner(), &eigen);
    monitor.hide();
}

TEST_F(TFrmMyHeritageMonitorTest, ShowsOnlyWhileEnabledAndRegistersAsKindEighteen)
{
    TFrmVensters lijst;
    {
        nsStirwen::MyHeritageMonitorOn = false;
        // This window ends with the block, before the second one is made, so Instance() can be
        // compared with the second alone.
        TFrmMyHeritageMonitor monitor;
        monitor.Toon();
        EXPECT_FALSE(monitor.isVisible());
        // A plain show() must be refused as well, so the rule does not depend on callers going
        // through Toon().
        monitor.show();
        EXPECT_FALSE(monitor.isVisible());
        EXPECT_TRUE(lijst.Entries().isEmpty());
    }
    nsStirwen::MyHeritageMonitorOn = true;
    TFrmMyHeritageMonitor monitor;
    EXPECT_EQ(TFrmMyHeritageMonitor::Instance(), &monitor);
    monitor.Toon();
    EXPECT_TRUE(monitor.isVisible());
    ASSERT_EQ(lijst.Entries().size(), 1);
    EXPECT_EQ(lijst.Entries()[0].type, 18);
    monitor.VoegRegelToe(QStringLiteral("blijft"), false);
    // Hiding takes the window off the list but keeps its log, so the lines are still there when it
    // is shown again.
    monitor.hide();
    EXPECT_TRUE(lijst.Entries().isEmpty());
    EXPECT_EQ(monitor.MemoLog->toPlainText(), QStringLiteral("blijft"));
}

TEST_F(TFrmMyHeritageMonitorTest, NotATestBuildNeverEnablesTheMonitor)
{
    const bool test = nsStirwen::IsTestBuild;
    nsStirwen::IsTestBuild = false;
    // SetUp has just turned the monitor on, so the false below must come from this call.
    nsStirwen::ApplyTestSettings(false, true, false);
    EXPECT_FALSE(nsStirwen::MyHeritageMonitorOn);
    TFrmMyHeritageMonitor monitor;
    monitor.Toon();
    EXPECT_FALSE(monitor.isVisible());
    // The build flag goes back first, so that the next call applies its settings under the
    // original value.
    nsStirwen::IsTestBuild = test;
    nsStirwen::ApplyTestSettings(true, false, false);
}

TEST_F(TFrmMyHeritageMonitorTest, MemoMenuCopiesAndDeletesTheSelection)
{
    TFrmMyHeritageMonitor monitor;
    monitor.VoegRegelToe(QStringLiteral("een"), false);
    monitor.MitSelecteren->trigger();
    EXPECT_EQ(monitor.MemoLog->textCursor().selectedText(), QStringLiteral("een"));
    // Deleting works on the selection that the previous action made, here the whole log.
    monitor.MitVerwijderen->trigger();
    EXPECT_TRUE(monitor.MemoLog->toPlainText().isEmpty());
    // QMenu counts separators as actions too, so adding one changes this number.
    EXPECT_EQ(monitor.EditMenu->actions().size(), 6);
}

} // namespace
