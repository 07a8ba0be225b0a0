#include "platform/StwThread.h"

#include "platform/StwError.h"
#include "platform/SyncTeller.h"

#include <QCoreApplication>
#include <QThread>
#include <QtGlobal>

#include <deque>
#include <exception>
#include <map>
#include <pthread.h>
#include <unistd.h>

namespace {

// One call handed to the main thread. A Synchronize caller waits for `done`; a
// queued call has nobody waiting.
struct SyncRequest
{
    std::function<void()> call;
    bool waited = false;
    // Run only from the event loop, never from inside a WaitFor: a worker's
    // self-deletion must not happen under the feet of the one waiting for it.
    bool eventLoopOnly = false;
    bool done = false;
    std::exception_ptr error;
};

// The calls waiting for the main thread, for all workers together, so that a main
// thread waiting for one worker also serves the others and order is kept. The same
// mutex guards every worker's ended flag, so that WaitFor waits on one condition.
struct SyncQueue
{
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::shared_ptr<SyncRequest>> pending;
    bool wakePosted = false;
};

SyncQueue& Sync()
{
    // Never destroyed: a worker that ends while the program exits (its last
    // request posted, nobody serving the queue any more) still finds the queue
    // and its lock whole, also after the static objects are gone.
    static SyncQueue* const queue = new SyncQueue;
    return *queue;
}

// The first request that this caller may run, or pending.end().
std::deque<std::shared_ptr<SyncRequest>>::iterator Servable(SyncQueue& q, bool fromWaitFor)
{
    auto it = q.pending.begin();
    if (fromWaitFor)
        while (it != q.pending.end() && (*it)->eventLoopOnly)
            ++it;
    return it;
}

void PostWake()
{
    // Without an application object there is no event loop to wake; WaitFor and
    // CheckSynchronize still serve the calls.
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [] { StwThread::CheckSynchronize(); }, Qt::QueuedConnection);
}

void Enqueue(const std::shared_ptr<SyncRequest>& request)
{
    SyncQueue& q = Sync();
    bool post = false;
    {
        std::lock_guard lock(q.mutex);
        q.pending.push_back(request);
        post = !q.wakePosted;
        q.wakePosted = true;
    }
    q.changed.notify_all();
    if (post) PostWake();
}

std::atomic<std::uint64_t> gSynchronizedCalls{0};

// Synchronize; counted unless it is the end notification of a worker, which
// the thread's machinery makes, not the work.
void SynchronizeCall(const std::function<void()>& call, bool counted)
{
    if (IsMainThread()) {
        call();
        return;
    }
    if (counted) gSynchronizedCalls.fetch_add(1, std::memory_order_relaxed);
    auto request = std::make_shared<SyncRequest>();
    request->call = call;
    request->waited = true;
    Enqueue(request);

    SyncQueue& q = Sync();
    std::unique_lock lock(q.mutex);
    q.changed.wait(lock, [&] { return request->done; });
    if (request->error) std::rethrow_exception(request->error);
}

QString DescribeException(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const StwError& e) {
        return e.Message();
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("Onbekende fout");
    }
}

struct EndListeners
{
    std::mutex mutex;
    std::map<int, ThreadEndListener> listeners;
    int nextHandle = 1;
};

EndListeners& Listeners()
{
    static EndListeners registry;
    return registry;
}

void NotifyThreadEnded(std::uint32_t threadId)
{
    std::vector<ThreadEndListener> copy;
    {
        std::lock_guard lock(Listeners().mutex);
        for (const auto& [handle, listener] : Listeners().listeners)
            copy.push_back(listener);
    }
    for (const auto& listener : copy) {
        try {
            listener(threadId);
        } catch (...) {
            qWarning("StwThread: a thread-end listener threw; ignored");
        }
    }
}

} // namespace

std::uint32_t CurrentThreadId()
{
    thread_local const std::uint32_t id = static_cast<std::uint32_t>(::gettid());
    return id;
}

QString CurrentThreadName()
{
    char name[64] = {};
    if (pthread_getname_np(pthread_self(), name, sizeof name) != 0) return QString();
    return QString::fromUtf8(name);
}

bool IsMainThread()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        return QThread::currentThread() == app->thread();
    return CurrentThreadId() == static_cast<std::uint32_t>(::getpid());
}

int AddThreadEndListener(ThreadEndListener listener)
{
    std::lock_guard lock(Listeners().mutex);
    const int handle = Listeners().nextHandle++;
    Listeners().listeners.emplace(handle, std::move(listener));
    return handle;
}

void RemoveThreadEndListener(int handle)
{
    std::lock_guard lock(Listeners().mutex);
    Listeners().listeners.erase(handle);
}

// What a pending self-deletion needs to know after the worker may already be gone.
struct StwThread::Shared
{
    std::atomic<bool> alive{true};
    std::atomic<bool> freeOnTerminate{false};
};

StwThread::StwThread() : m_shared(std::make_shared<Shared>())
{
    bool idKnown = false;
    std::unique_lock lock(m_mutex);
    m_thread = std::thread([this, &idKnown] {
        {
            std::lock_guard inner(m_mutex);
            m_threadId = CurrentThreadId();
            idKnown = true;
        }
        m_startCv.notify_all();
        Run();
    });
    m_startCv.wait(lock, [&] { return idKnown; });
}

StwThread::~StwThread()
{
    m_shared->alive = false;
    bool started = false;
    {
        std::lock_guard lock(m_mutex);
        started = m_startRequested;
        if (!started) m_abandoned = true;
    }
    m_startCv.notify_all();
    const bool self = m_thread.get_id() == std::this_thread::get_id();
    if (started && !self) {
        Terminate();
        WaitFor();
    }
    if (m_thread.joinable()) {
        if (self)
            m_thread.detach();
        else
            m_thread.join();
    }
}

void StwThread::Start()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_startRequested || m_abandoned) return;
        m_startRequested = true;
    }
    m_startCv.notify_all();
}

bool StwThread::Suspended() const
{
    std::lock_guard lock(m_mutex);
    return !m_startRequested;
}

void StwThread::Terminate()
{
    m_terminated = true;
}

bool StwThread::Terminated() const
{
    return m_terminated.load();
}

bool StwThread::Finished() const
{
    return m_finished.load();
}

void StwThread::ZetFreeOnTerminate(bool value)
{
    m_shared->freeOnTerminate = value;
}

bool StwThread::FreeOnTerminate() const
{
    return m_shared->freeOnTerminate.load();
}

QString StwThread::FatalException() const
{
    std::lock_guard lock(m_mutex);
    return m_fatalException;
}

int StwThread::WaitFor()
{
    if (m_thread.get_id() == std::this_thread::get_id())
        throw StwError(QStringLiteral("Een thread kan niet op zichzelf wachten"));
    Start();

    SyncQueue& q = Sync();
    const bool serve = IsMainThread();
    for (;;) {
        std::unique_lock lock(q.mutex);
        q.changed.wait(lock,
                       [&] { return EndedLocked() || (serve && Servable(q, true) != q.pending.end()); });
        if (EndedLocked()) break;
        lock.unlock();
        Serve(true);
    }
    return ReturnValue();
}

void StwThread::Run()
{
    bool abandoned = false;
    {
        std::unique_lock lock(m_mutex);
        m_startCv.wait(lock, [this] { return m_startRequested || m_abandoned; });
        abandoned = m_abandoned;
    }

    if (!abandoned) {
        try {
            Execute();
        } catch (...) {
            const QString message = DescribeException(std::current_exception());
            std::lock_guard lock(m_mutex);
            m_fatalException = message;
        }
        m_finished = true;

        // The end notification is read and run on the main thread, where owners set
        // and clear it.
        try {
            SynchronizeCall(
                [this] {
                    if (OnTerminate) OnTerminate();
                },
                false);
        } catch (...) {
            const QString message = DescribeException(std::current_exception());
            std::lock_guard lock(m_mutex);
            if (m_fatalException.isEmpty()) m_fatalException = message;
        }
    }

    NotifyThreadEnded(m_threadId);

    // From the moment the ended flag is set the owner may delete this object, so
    // nothing of it is touched afterwards.
    std::shared_ptr<Shared> shared = m_shared;
    StwThread* self = this;
    {
        std::lock_guard lock(Sync().mutex);
        m_ended = true;
    }
    Sync().changed.notify_all();

    if (!abandoned && shared->freeOnTerminate) {
        auto request = std::make_shared<SyncRequest>();
        request->call = [shared, self] {
            if (shared->alive && shared->freeOnTerminate) delete self;
        };
        request->eventLoopOnly = true;
        Enqueue(request);
    }
}

std::uint64_t SynchronizedCalls()
{
    return gSynchronizedCalls.load(std::memory_order_relaxed);
}

void StwThread::Synchronize(const std::function<void()>& call)
{
    SynchronizeCall(call, true);
}

void StwThread::Queue(std::function<void()> call)
{
    auto request = std::make_shared<SyncRequest>();
    request->call = std::move(call);
    Enqueue(request);
}

void StwThread::CheckSynchronize()
{
    Serve(false);
}

void StwThread::Serve(bool fromWaitFor)
{
    if (!IsMainThread()) return;
    SyncQueue& q = Sync();
    for (;;) {
        std::shared_ptr<SyncRequest> request;
        bool post = false;
        {
            std::lock_guard lock(q.mutex);
            const auto it = Servable(q, fromWaitFor);
            if (it == q.pending.end()) {
                if (!fromWaitFor) q.wakePosted = false;
                return;
            }
            request = *it;
            q.pending.erase(it);
            // A call may open a modal dialog; the calls behind it must still get
            // their turn from the nested event loop.
            post = !q.pending.empty();
            q.wakePosted = post;
        }
        if (post) PostWake();

        try {
            request->call();
        } catch (...) {
            if (request->waited)
                request->error = std::current_exception();
            else
                qWarning("StwThread::CheckSynchronize: %s",
                         qUtf8Printable(DescribeException(std::current_exception())));
        }
        request->call = nullptr;
        {
            std::lock_guard lock(q.mutex);
            request->done = true;
        }
        q.changed.notify_all();
    }
}

void StwThread::NameThreadForDebugging(const QString& name)
{
    // The kernel keeps 15 bytes; cut on a character boundary.
    QByteArray bytes = name.toUtf8();
    if (bytes.size() > 15) {
        int cut = 15;
        while (cut > 0 && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80)
            --cut;
        bytes.truncate(cut);
    }
    pthread_setname_np(pthread_self(), bytes.constData());
}
