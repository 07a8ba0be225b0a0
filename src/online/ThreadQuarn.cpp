/*
 * Runs one online worker at a time through a current slot and a list of workers set aside. Start
 * fills the slot after clearing finished workers from the list. A worker leaves the slot by being
 * moved to the list, or by being cancelled, joined and deleted on the spot when Stop interrupts it
 * outside closing. The closing mark decides which of these happens and whether a completion
 * reaches the caller. Log lines are written in test mode only.
 */
#include "online/ThreadQuarn.h"

#include "base/Log.h"
#include "base/nsStirwen.h"

namespace {

// Eight upper-case hex digits, zero-padded; 00000000 without a worker.
QString ThreadIdTekst(const Quarn* worker)
{
    return QStringLiteral("%1").arg(worker ? worker->ThreadID() : 0u, 8, 16, QLatin1Char('0')).toUpper();
}

// Hours, minutes, seconds and hundredths, two digits each, joined by ":".
QString Verstreken(std::chrono::steady_clock::duration duur)
{
    const auto honderdsten =
        std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::milliseconds>(duur).count() / 10);
    const std::int64_t uren = std::min<std::int64_t>(honderdsten / 360000, 99);
    const auto tweeCijfers = [](std::int64_t n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    return tweeCijfers(uren) + QLatin1Char(':') + tweeCijfers(honderdsten / 6000 % 60) + QLatin1Char(':') +
           tweeCijfers(honderdsten / 100 % 60) + QLatin1Char(':') + tweeCijfers(honderdsten % 100);
}

} // namespace

ThreadQuarn::ThreadQuarn(OptiesMaker opties)
    : m_gedeeld(std::make_shared<QuarnGedeeld>()), m_opties(std::move(opties))
{
}

// The completions hold this controller's address, so the workers must be gone before its members
// are.
ThreadQuarn::~ThreadQuarn()
{
    WachtOpWerkers();
}

void ThreadQuarn::TestLog(const QString& regel) const
{
    if (nsStirwen::TestMode) StwLog::Log(regel);
}

bool ThreadQuarn::Start(const QString& endpoint, QByteArray buffer, const ThreadQuarnData& data,
                        Voltooiing voltooiing)
{
    m_data = data;
    RuimOp(false);
    if (!m_stopped || m_worker) {
        TestLog(QString());
        TestLog(QStringLiteral("00:00:00:00 start quarn-thread [") + ThreadIdTekst(m_worker.get()) +
                QStringLiteral("]: [FOUT] thread loopt nog"));
        // The buffer is released here: no worker takes it.
        buffer = QByteArray();
        return false;
    }
    // Asked for at each start, so a worker keeps the options it began with.
    Quarn::Opties opties = m_opties ? m_opties() : Quarn::Opties::UitInstellingen();
    m_worker = std::make_unique<Quarn>(endpoint, std::move(buffer), data.RequestKind, m_gedeeld, std::move(opties));
    // The controller deletes its workers; none frees itself under a holder's feet.
    m_worker->ZetFreeOnTerminate(false);
    // Identifies this worker inside its completion: after Abort the slot is empty or holds a later
    // worker, which must not be stopped in its place.
    Quarn* const werker = m_worker.get();
    m_worker->Voltooiing = [this, werker, voltooiing = std::move(voltooiing)](Quarn& w) {
        // A worker started while closing: its end is ignored, only forgotten.
        if (m_closing) {
            if (m_worker.get() == werker) Stop(true);
            return;
        }
        if (voltooiing) voltooiing(w);
    };
    m_stopped = false;
    m_worker->Start();
    TestLog(QString());
    TestLog(QStringLiteral("00:00:00:00 start quarn-thread [") + ThreadIdTekst(werker) + QLatin1Char(']'));
    m_startTime = std::chrono::steady_clock::now();
    return true;
}

void ThreadQuarn::Stop(bool endedByItself)
{
    if (nsStirwen::TestMode) {
        const QString waarom = endedByItself ? QStringLiteral("]: normaal gestopt")
                               : m_stopped   ? QStringLiteral("]: thread was niet gestart")
                                             : QStringLiteral("]: afgebroken");
        // Without a worker the start time belongs to an earlier run or was never set, hence zero.
        const auto sinds = m_worker ? std::chrono::steady_clock::now() - m_startTime
                                    : std::chrono::steady_clock::duration::zero();
        StwLog::Log(Verstreken(sinds) + QStringLiteral(" stop quarn-thread [") + ThreadIdTekst(m_worker.get()) +
                    waarom);
    }
    if (endedByItself || m_closing) {
        m_stopped = true;
        // Cut off while closing: cancelled, not waited for.
        if (!endedByItself && m_worker) m_worker->Cancel();
        // Moved, not deleted: with endedByItself the worker's own completion may still be on the
        // call stack.
        ZetApart();
        return;
    }
    if (m_stopped) return;
    m_stopped = true;
    if (!m_worker) return;
    // Cancel first: a silent server must not hold the window until its time-out.
    std::unique_ptr<Quarn> werker = std::move(m_worker);
    // Dropped before the wait, so that an interrupted exchange reports nothing to the caller.
    werker->Voltooiing = nullptr;
    werker->Cancel();
    werker->WaitFor();
    werker.reset();
}

void ThreadQuarn::Abort()
{
    if (m_stopped || m_closing) return;
    // The mark must precede Stop, which otherwise takes the branch that waits for the worker.
    m_closing = true;
    Stop(false);
}

void ThreadQuarn::ZetApart()
{
    if (m_worker) m_eindigend.push_back(std::move(m_worker));
}

void ThreadQuarn::RuimOp(bool alles)
{
    // All are cancelled before the first wait, so they wind down side by side instead of one after
    // another.
    if (alles)
        for (const std::unique_ptr<Quarn>& w : m_eindigend)
            w->Cancel();
    // Deleting waits for the end notification, which may run main-thread calls
    // of other workers; the list is taken first.
    std::vector<std::unique_ptr<Quarn>> lijst = std::move(m_eindigend);
    m_eindigend.clear();
    for (std::unique_ptr<Quarn>& w : lijst) {
        if (alles || w->Finished()) {
            w->WaitFor();
            w.reset();
        } else {
            // Still running: kept for a later round, so a start never waits for it.
            m_eindigend.push_back(std::move(w));
        }
    }
}

// The running worker joins the list first, so one pass of RuimOp covers both kinds.
void ThreadQuarn::WachtOpWerkers()
{
    if (m_worker) {
        m_worker->Voltooiing = nullptr;
        m_worker->Cancel();
        m_stopped = true;
        ZetApart();
    }
    RuimOp(true);
}
