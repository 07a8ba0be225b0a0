/*
 * Checks that LogCapture gathers the lines passed to NotifyLogObservers, from the test's own
 * thread and from worker threads, for as long as the object lives. The LogHook tests then use a
 * capture as a witness beside an observer that logs, removes itself or throws while it is being
 * called.
 */
#include "support/LogCapture.h"

#include "platform/LogHook.h"
#include "platform/StwThread.h"

#include <gtest/gtest.h>

namespace {

class LogWriter : public StwThread
{
protected:
    void Execute() override
    {
        for (int i = 0; i < 100; ++i)
            NotifyLogObservers(QStringLiteral("worker %1").arg(i));
    }
};

TEST(LogCapture, CollectsWholeLinesFromEveryThreadWhileItLives)
{
    NotifyLogObservers(QStringLiteral("before"));
    {
        LogCapture capture;
        NotifyLogObservers(QStringLiteral("12-03-2024 10:11:12:13 -> Stamboom geopend"));
        LogWriter a, b;
        a.Start();
        b.Start();
        a.WaitFor();
        b.WaitFor();
        // One line from this thread and 100 from each worker, 1 + 2 * 100; both waits must come
        // before the count.
        EXPECT_EQ(capture.Lines().size(), 201);
        EXPECT_EQ(capture.Lines().first(), QStringLiteral("12-03-2024 10:11:12:13 -> Stamboom geopend"));
        EXPECT_EQ(capture.Count(QStringLiteral("worker 99")), 2);
        EXPECT_TRUE(capture.Contains(QStringLiteral("geopend")));
        EXPECT_FALSE(capture.Contains(QStringLiteral("before")));
        capture.Clear();
        EXPECT_TRUE(capture.Lines().isEmpty());
    }
    LogCapture later;
    NotifyLogObservers(QStringLiteral("after"));
    EXPECT_EQ(later.Lines(), QStringList{QStringLiteral("after")});
}

TEST(LogHook, AnObserverMayLogAndRemoveItselfWhileCalled)
{
    LogCapture capture;
    int handle = 0;
    int calls = 0;
    // The lambda holds handle by reference, because its value is known only once AddLogObserver
    // has returned.
    handle = AddLogObserver([&](const QString& line) {
        ++calls;
        if (line == QStringLiteral("eerste")) {
            NotifyLogObservers(QStringLiteral("genest"));
            RemoveLogObserver(handle);
        }
    });
    NotifyLogObservers(QStringLiteral("eerste"));
    NotifyLogObservers(QStringLiteral("tweede"));
    EXPECT_EQ(calls, 2); // "eerste" and the nested "genest", not "tweede"
    EXPECT_EQ(capture.Lines(),
              (QStringList{QStringLiteral("eerste"), QStringLiteral("genest"), QStringLiteral("tweede")}));
}

TEST(LogHook, AThrowingObserverDoesNotStopTheOthers)
{
    const int handle = AddLogObserver([](const QString&) { throw std::runtime_error("broken"); });
    LogCapture capture;
    // The exception must stay inside the hook, and the capture must still get the line.
    EXPECT_NO_THROW(NotifyLogObservers(QStringLiteral("regel")));
    EXPECT_EQ(capture.Lines(), QStringList{QStringLiteral("regel")});
    RemoveLogObserver(handle);
}

} // namespace
