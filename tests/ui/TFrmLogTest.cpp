/*
 * Writes lines to the log window from the main thread and from a worker, and checks that the
 * window is in the window list while shown.
 */
#include "ui/TFrmLog.h"

#include "settings/SettingsFixture.h"
#include "support/EventWait.h"
#include "ui/TFrmVensters.h"

#include "base/Log.h"
#include "platform/StwThread.h"

#include <QPlainTextEdit>

namespace {

class TFrmLogTest : public SettingsFixture
{
};

TEST_F(TFrmLogTest, LogWindowShowsBareLinesInTestModeFromAnyThread)
{
    nsStirwen::TestMode = true;
    TFrmLog log;
    log.Log(QStringLiteral("op de hoofddraad"));
    // An empty line adds nothing: the memo text below has no blank line between the two messages.
    log.Log(QString());
    struct Worker : StwThread
    {
        void Execute() override { StwLog::Log(QStringLiteral("op een werker")); }
    } worker;
    worker.Start();
    worker.WaitFor();
    // The worker's line may arrive after the thread has ended, so the test waits for it.
    EXPECT_TRUE(WaitUntil([&] { return log.MemoLog->toPlainText().contains(QStringLiteral("werker")); }));
    EXPECT_EQ(log.MemoLog->toPlainText(), QStringLiteral("op de hoofddraad\nop een werker"));
    nsStirwen::TestMode = false;
}

TEST_F(TFrmLogTest, LogWindowRegistersAsTypeSevenWhileShown)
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
