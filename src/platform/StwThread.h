#pragma once
// The program's worker thread. A worker is created suspended: its operating-system
// thread exists from construction on (so its thread id can be registered before it
// runs) and waits until Start. Everything a worker must do on the user-interface
// thread goes through Synchronize, which the main thread serves from its event loop
// and also while it waits for a worker in WaitFor, so waiting never deadlocks.

#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// The kernel id of the calling thread, as written in log lines and used as the key
// of per-thread tables.
std::uint32_t CurrentThreadId();

// True on the thread that runs the application's event loop (the process's first
// thread when no application object exists).
bool IsMainThread();

// The name the system holds for the calling thread (as set at its start);
// empty when it has none or cannot say.
QString CurrentThreadName();

// Listeners told, on the ending worker thread itself, that a worker with the given
// id has finished (after its end notification ran), so that per-thread tables can
// drop the entry before the kernel hands the id to another thread. Listeners must be
// thread-safe. Returns a handle for RemoveThreadEndListener.
using ThreadEndListener = std::function<void(std::uint32_t threadId)>;
int AddThreadEndListener(ThreadEndListener listener);
void RemoveThreadEndListener(int handle);

class StwThread
{
public:
    StwThread();
    StwThread(const StwThread&) = delete;
    StwThread& operator=(const StwThread&) = delete;

    // Destroying a worker that still runs asks it to stop and waits for it; the
    // derived part is gone by then, so owners stop and wait first themselves.
    virtual ~StwThread();

    // Lets a suspended worker run Execute. Further calls do nothing.
    void Start();
    bool Suspended() const;

    // The stop flag: set by the owner, polled by Execute.
    void Terminate();
    bool Terminated() const;

    // Waits until the worker has ended, including its end notification. On the main
    // thread, the worker's synchronised calls run meanwhile. A worker that was never
    // started is started first, as an owner that waits wants it to end. Returns
    // ReturnValue.
    int WaitFor();

    // True once Execute has returned (before the end notification has run).
    bool Finished() const;

    std::uint32_t ThreadID() const { return m_threadId; }

    int ReturnValue() const { return m_returnValue.load(); }
    void ZetReturnValue(int value) { m_returnValue.store(value); }

    // Run on the main thread after Execute has returned; the worker waits for it.
    // Set and cleared on the main thread.
    std::function<void()> OnTerminate;

    // When set, the worker deletes itself on the main thread, from the event loop,
    // after its end notification. Switching it off before that moment (an owner that stops and
    // deletes the worker itself) cancels the self-deletion.
    void ZetFreeOnTerminate(bool value);
    bool FreeOnTerminate() const;

    // The message of an exception that escaped Execute (or a synchronised call it
    // made); empty when none did.
    QString FatalException() const;

    // Runs the call on the main thread and waits for it; on the main thread it runs
    // at once. An exception thrown by the call is raised again in the caller.
    // Callable from any thread, also one that is not a StwThread.
    static void Synchronize(const std::function<void()>& call);

    // Hands the call to the main thread without waiting for it; calls keep their order
    // with synchronised calls. On the main thread it is still queued.
    static void Queue(std::function<void()> call);

    // Runs the synchronised and queued calls that are waiting; the event loop does
    // this by itself, a main-thread loop that does not return to it may call it.
    static void CheckSynchronize();

    // Names the calling thread for debuggers and crash reports.
    static void NameThreadForDebugging(const QString& name);

protected:
    virtual void Execute() = 0;

private:
    struct Shared;

    void Run();
    static void Serve(bool fromWaitFor);
    bool EndedLocked() const { return m_ended; }

    std::shared_ptr<Shared> m_shared;
    std::thread m_thread;
    std::uint32_t m_threadId = 0;

    mutable std::mutex m_mutex;
    std::condition_variable m_startCv;
    bool m_startRequested = false;
    bool m_abandoned = false;
    bool m_ended = false;
    QString m_fatalException;

    std::atomic<bool> m_terminated{false};
    std::atomic<bool> m_finished{false};
    std::atomic<int> m_returnValue{0};
};
