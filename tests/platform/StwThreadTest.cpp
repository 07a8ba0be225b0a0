/*
 * Runs small workers through the whole life of an StwThread: created suspended, started,
 * synchronising with the main thread, ending, and being deleted by its owner or by itself. The
 * test body is the main thread, so synchronised and queued calls run only while it serves them, in
 * WaitFor or in the event loop. Results are mostly plain locals captured by reference; WaitFor
 * makes them ready to read, so it has to come before the checks.
 */
#include "platform/StwThread.h"
#include "platform/SyncTeller.h"

#include "platform/StwError.h"
#include "support/EventWait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace {

// A worker whose work is a lambda, and which reports its own destruction.
class LambdaThread : public StwThread
{
public:
    // The two pointers are optional and must outlive the worker, since the destructor writes
    // through them.
    explicit LambdaThread(std::function<void(LambdaThread&)> body, std::atomic<int>* destroyed = nullptr,
                          std::atomic<bool>* destroyedOnMain = nullptr)
        : m_body(std::move(body)), m_destroyed(destroyed), m_destroyedOnMain(destroyedOnMain)
    {
    }
    // WaitFor starts a worker that was never started, so a suspended one is skipped here;
    // otherwise destroying it would run its body.
    ~LambdaThread() override
    {
        // The owner stops and waits before deleting; the base destructor is only
        // a safety net once the derived part is gone.
        if (!Suspended()) WaitFor();
        // Set before the counter goes up: a test that polls the counter may read this flag as soon
        // as it sees the change.
        if (m_destroyedOnMain) *m_destroyedOnMain = IsMainThread();
        if (m_destroyed) ++*m_destroyed;
    }

protected:
    void Execute() override { m_body(*this); }

private:
    std::function<void(LambdaThread&)> m_body;
    std::atomic<int>* m_destroyed;
    std::atomic<bool>* m_destroyedOnMain;
};

TEST(StwThread, IsCreatedSuspendedWithItsKernelIdKnown)
{
    std::atomic<bool> ran{false};
    std::atomic<std::uint32_t> idInside{0};
    LambdaThread worker([&](LambdaThread&) {
        idInside = CurrentThreadId();
        ran = true;
    });

    EXPECT_TRUE(worker.Suspended());
    EXPECT_NE(worker.ThreadID(), 0u);
    EXPECT_NE(worker.ThreadID(), CurrentThreadId());
    // Gives a worker that wrongly started by itself the time to show it.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(ran.load()) << "Execute ran before Start";

    worker.Start();
    worker.WaitFor();
    EXPECT_TRUE(ran.load());
    // The id given out before the start is the one the running thread sees.
    EXPECT_EQ(idInside.load(), worker.ThreadID());
}

TEST(StwThread, WaitForOnTheMainThreadServesTheWorkersSynchronisedCalls)
{
    // Without serving them, the first Synchronize would wait for the main thread
    // while the main thread waits for the worker.
    std::vector<int> order;
    // These vectors need no lock: the main thread alone fills them, while the worker waits inside
    // Synchronize.
    std::vector<bool> onMain;
    const std::uint32_t mainId = CurrentThreadId();
    std::vector<std::uint32_t> ids;
    LambdaThread worker([&](LambdaThread& self) {
        for (int i = 0; i < 5; ++i) {
            StwThread::Synchronize([&, i] {
                order.push_back(i);
                onMain.push_back(IsMainThread());
                ids.push_back(CurrentThreadId());
            });
        }
        // The value set here is what WaitFor returns.
        self.ZetReturnValue(42);
    });
    worker.Start();
    EXPECT_EQ(worker.WaitFor(), 42);

    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(onMain, std::vector<bool>(5, true));
    EXPECT_EQ(ids, std::vector<std::uint32_t>(5, mainId));
    EXPECT_TRUE(worker.Finished());
}

// The worker waited for makes no synchronised call itself. If WaitFor served just its own worker's
// calls, the other would stay stuck in its first call and this test would never end.
TEST(StwThread, WaitingForOneWorkerServesTheOthersToo)
{
    std::atomic<int> otherCalls{0};
    LambdaThread other([&](LambdaThread&) {
        for (int i = 0; i < 3; ++i)
            StwThread::Synchronize([&] { ++otherCalls; });
    });
    LambdaThread waitedFor([&](LambdaThread&) {
        // Ends only when the other worker's calls have been served.
        while (otherCalls.load() < 3)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    other.Start();
    waitedFor.Start();
    waitedFor.WaitFor();
    other.WaitFor();
    EXPECT_EQ(otherCalls.load(), 3);
}

TEST(StwThread, SynchronisedCallsAreServedByTheEventLoop)
{
    std::atomic<int> calls{0};
    LambdaThread worker([&](LambdaThread&) {
        for (int i = 0; i < 3; ++i)
            StwThread::Synchronize([&] {
                // Calls on a wrong thread are not counted, so a total of 3 proves both the number
                // and the thread.
                if (IsMainThread()) ++calls;
            });
    });
    worker.Start();
    // Here the main thread is in its event loop and not in WaitFor, so the calls must wake the
    // loop by themselves.
    EXPECT_TRUE(WaitUntil([&] { return worker.Finished(); }));
    EXPECT_EQ(calls.load(), 3);
    worker.WaitFor();
}

// Waiting for the main thread to serve the call would block forever here, so it runs before
// Synchronize returns.
TEST(StwThread, SynchronizeOnTheMainThreadRunsAtOnce)
{
    bool ran = false;
    StwThread::Synchronize([&] { ran = true; });
    EXPECT_TRUE(ran);
}

TEST(StwThread, SynchronizedCallsCountsTheWorkersWaitedCallsOnly)
{
    // Calls made on the main thread and queued calls make nobody wait.
    const std::uint64_t before = SynchronizedCalls();
    StwThread::Synchronize([] {});
    EXPECT_EQ(SynchronizedCalls(), before);
    LambdaThread worker([](LambdaThread&) {
        StwThread::Queue([] {});
        for (int i = 0; i < 4; ++i)
            StwThread::Synchronize([] {});
    });
    worker.Start();
    worker.WaitFor();
    EXPECT_EQ(SynchronizedCalls() - before, 4u);
}

// Synchronize waits for its own call, and that call may not overtake the two queued before it.
// Once it returns, all three have run.
TEST(StwThread, QueuedCallsKeepTheirOrderWithSynchronisedOnes)
{
    std::vector<int> order;
    LambdaThread worker([&](LambdaThread&) {
        StwThread::Queue([&] { order.push_back(1); });
        StwThread::Queue([&] { order.push_back(2); });
        StwThread::Synchronize([&] { order.push_back(3); });
    });
    worker.Start();
    worker.WaitFor();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

// The exception is thrown on the main thread but carried back to the waiting worker. Since the
// worker catches it there, it does not count as escaped from Execute.
TEST(StwThread, AnExceptionInASynchronisedCallReachesTheWorker)
{
    QString caught;
    LambdaThread worker([&](LambdaThread&) {
        try {
            StwThread::Synchronize([] { throw StwError(QStringLiteral("Kan het venster niet tonen")); });
        } catch (const StwError& e) {
            caught = e.Message();
        }
    });
    worker.Start();
    worker.WaitFor();
    EXPECT_EQ(caught, QStringLiteral("Kan het venster niet tonen"));
    EXPECT_TRUE(worker.FatalException().isEmpty());
}

TEST(StwThread, OnTerminateRunsOnTheMainThreadAfterExecuteAndBeforeWaitForReturns)
{
    std::atomic<bool> executeDone{false};
    bool terminateOnMain = false;
    bool executeDoneSeen = false;
    bool finishedSeen = false;
    LambdaThread worker([&](LambdaThread&) { executeDone = true; });
    // Runs on the main thread, so the plain bools are enough. Finished() is already true in here,
    // even though WaitFor has not returned yet.
    worker.OnTerminate = [&] {
        terminateOnMain = IsMainThread();
        executeDoneSeen = executeDone;
        finishedSeen = worker.Finished();
    };
    worker.Start();
    worker.WaitFor();
    EXPECT_TRUE(terminateOnMain);
    EXPECT_TRUE(executeDoneSeen);
    EXPECT_TRUE(finishedSeen);
}

TEST(StwThread, TerminateSetsTheStopFlagThatExecutePolls)
{
    std::atomic<int> rounds{0};
    LambdaThread worker([&](LambdaThread& self) {
        while (!self.Terminated()) {
            ++rounds;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    EXPECT_FALSE(worker.Terminated());
    worker.Start();
    // Makes sure that the loop is running before the stop; otherwise the flag could be set before
    // Execute first looks at it and the polling would go untested.
    while (rounds.load() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // This merely sets the flag; the worker ends at its next look, so WaitFor is still needed.
    worker.Terminate();
    worker.WaitFor();
    EXPECT_TRUE(worker.Terminated());
    EXPECT_TRUE(worker.Finished());
}

// A suspended worker would never end, so WaitFor starts it first. Destroying one, by contrast,
// leaves its body unrun.
TEST(StwThread, WaitForStartsAWorkerThatWasNeverStarted)
{
    std::atomic<bool> ran{false};
    LambdaThread worker([&](LambdaThread&) { ran = true; });
    worker.WaitFor();
    EXPECT_TRUE(ran.load());
    EXPECT_FALSE(worker.Suspended());
}

TEST(StwThread, WaitForFromInsideTheWorkerIsRefused)
{
    QString message;
    LambdaThread worker([&](LambdaThread& self) {
        try {
            // A thread that waits for itself would never return, so this must throw at once.
            self.WaitFor();
        } catch (const StwError& e) {
            message = e.Message();
        }
    });
    worker.Start();
    worker.WaitFor();
    EXPECT_FALSE(message.isEmpty());
}

// One way for a worker to fail: what it throws, and the text that FatalException() must then hold.
struct EscapingException
{
    const char* name;
    std::function<void()> raise;
    QString expected;
};

// An escaping exception would end the process if it left the thread. It is kept as text instead,
// and OnTerminate and WaitFor go on as usual. A thrown 7 carries no message, so it gets the fixed
// text "Onbekende fout".
TEST(StwThread, AnExceptionEscapingExecuteIsKeptAndTheEndStillRuns)
{
    const EscapingException cases[] = {
        {"StwError", [] { throw StwError(QStringLiteral("Bestand €-kapot")); },
         QStringLiteral("Bestand €-kapot")},
        {"std::exception", [] { throw std::runtime_error("disk full"); }, QStringLiteral("disk full")},
        {"anything else", [] { throw 7; }, QStringLiteral("Onbekende fout")},
    };
    for (const EscapingException& c : cases) {
        SCOPED_TRACE(c.name);
        bool ended = false;
        LambdaThread worker([&](LambdaThread&) { c.raise(); });
        worker.OnTerminate = [&] { ended = true; };
        worker.Start();
        worker.WaitFor();
        EXPECT_EQ(worker.FatalException(), c.expected);
        EXPECT_TRUE(ended);
        EXPECT_TRUE(worker.Finished());
    }
}

TEST(StwThread, AnExceptionInOnTerminateIsKeptWhenExecuteHadNone)
{
    LambdaThread worker([](LambdaThread&) {});
    // Thrown on the main thread, yet it must not come out of WaitFor; it is kept with the worker
    // like an error from Execute.
    worker.OnTerminate = [] { throw StwError(QStringLiteral("Eindmelding mislukt")); };
    worker.Start();
    worker.WaitFor();
    EXPECT_EQ(worker.FatalException(), QStringLiteral("Eindmelding mislukt"));
}

TEST(StwThread, FreeOnTerminateDeletesTheWorkerOnTheMainThreadAfterOnTerminate)
{
    std::atomic<int> destroyed{0};
    std::atomic<bool> destroyedOnMain{false};
    // Starts at -1 to tell "OnTerminate never ran" from "ran while the worker still existed",
    // which gives 0.
    int destroyedWhenTerminateRan = -1;
    // Made with new because the worker deletes itself; after Start the pointer may be dangling and
    // is not used again.
    auto* worker = new LambdaThread([](LambdaThread&) {}, &destroyed, &destroyedOnMain);
    worker->OnTerminate = [&] { destroyedWhenTerminateRan = destroyed; };
    worker->ZetFreeOnTerminate(true);
    worker->Start();

    // The deletion happens on the main thread, so the event loop has to run for it.
    EXPECT_TRUE(WaitUntil([&] { return destroyed.load() > 0; }));
    EXPECT_EQ(destroyed.load(), 1);
    EXPECT_TRUE(destroyedOnMain.load());
    EXPECT_EQ(destroyedWhenTerminateRan, 0);
}

TEST(StwThread, AnOwnerThatStopsAndDeletesTheWorkerItselfIsNotUndercutBySelfDeletion)
{
    // The owner's stop: clear the end notification, switch self-deletion off, wait
    // and delete. Also when the worker had already ended on its own just before.
    for (bool endedFirst : {false, true}) {
        SCOPED_TRACE(endedFirst ? "worker ended before the stop" : "worker running at the stop");
        std::atomic<int> destroyed{0};
        bool notified = false;
        auto* worker = new LambdaThread(
            [endedFirst](LambdaThread& self) {
                // With endedFirst the loop is skipped and the worker ends at once; otherwise it
                // keeps running until Terminate, so it can't notify before the handler is cleared.
                while (!endedFirst && !self.Terminated())
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            },
            &destroyed);
        worker->OnTerminate = [&] { notified = true; };
        worker->ZetFreeOnTerminate(true);
        worker->Start();
        if (endedFirst) worker->WaitFor(); // self-deletion is now queued
        worker->OnTerminate = nullptr;
        worker->ZetFreeOnTerminate(false);
        worker->Terminate();
        worker->WaitFor();
        delete worker;
        // Gives a self-deletion still in the queue the chance to run; it would then delete the
        // worker a second time.
        RunEventLoopFor(50);
        EXPECT_EQ(destroyed.load(), 1);
        // The notification arrives only if the worker ended before the owner cleared the handler.
        EXPECT_EQ(notified, endedFirst);
    }
}

// Unlike the owner's stop above, self-deletion stays switched on here, so the destructor itself
// has to make the pending one harmless.
TEST(StwThread, DeletingAWorkerWithItsSelfDeletionPendingDeletesItOnce)
{
    std::atomic<int> destroyed{0};
    auto* worker = new LambdaThread([](LambdaThread&) {}, &destroyed);
    worker->ZetFreeOnTerminate(true);
    worker->Start();
    worker->WaitFor();
    delete worker;
    RunEventLoopFor(50);
    EXPECT_EQ(destroyed.load(), 1);
}

// There was no run, so there is no end to report either: neither the body nor OnTerminate is
// called.
TEST(StwThread, DestroyingANeverStartedWorkerDoesNotRunIt)
{
    std::atomic<bool> ran{false};
    bool notified = false;
    {
        LambdaThread worker([&](LambdaThread&) { ran = true; });
        worker.OnTerminate = [&] { notified = true; };
    }
    EXPECT_FALSE(ran.load());
    EXPECT_FALSE(notified);
}

TEST(StwThread, EndListenersHearTheWorkersIdOnTheEndingThread)
{
    std::mutex mutex;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> heard; // id given, id of the calling thread
    // Listeners run on the thread that ends, so the list is guarded by the mutex. Both are
    // captured by reference, so the listener must be removed before they go out of scope.
    const int handle = AddThreadEndListener([&](std::uint32_t id) {
        std::lock_guard lock(mutex);
        heard.emplace_back(id, CurrentThreadId());
    });

    LambdaThread started([](LambdaThread&) {});
    started.Start();
    started.WaitFor(); // the listeners have run before WaitFor returns
    std::uint32_t neverStartedId = 0;
    {
        LambdaThread neverStarted([](LambdaThread&) {});
        // Copied now, because the worker no longer exists when the ids are compared.
        neverStartedId = neverStarted.ThreadID();
    }
    RemoveThreadEndListener(handle);

    LambdaThread afterRemoval([](LambdaThread&) {});
    afterRemoval.Start();
    afterRemoval.WaitFor();

    std::lock_guard lock(mutex);
    // One entry for the started worker and one for the worker destroyed unstarted, whose id had
    // been given out too. The third ended after the removal and adds none.
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].first, started.ThreadID());
    EXPECT_EQ(heard[0].second, started.ThreadID());
    EXPECT_EQ(heard[1].first, neverStartedId);
}

TEST(StwThread, EveryThreadHasItsOwnKernelId)
{
    std::atomic<std::uint32_t> a{0}, b{0};
    // Both workers are made before either starts. Their ids exist from creation, so the second
    // can't receive the id of a first that has already ended.
    LambdaThread first([&](LambdaThread&) { a = CurrentThreadId(); });
    LambdaThread second([&](LambdaThread&) { b = CurrentThreadId(); });
    first.Start();
    second.Start();
    first.WaitFor();
    second.WaitFor();
    EXPECT_NE(a.load(), b.load());
    EXPECT_NE(a.load(), CurrentThreadId());
    EXPECT_TRUE(IsMainThread());
}

} // namespace
