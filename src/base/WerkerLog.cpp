/*
 * Formats the start and stop lines from a name, id and timer passed by value or reference, never
 * from the worker itself, so a stop can still be logged once the worker is deleted, provided its
 * id was taken with Id beforehand.
 */
#include "base/WerkerLog.h"

#include "base/Log.h"
#include "base/nsStirwen.h"

namespace {

QString ThreadHex(std::uint32_t id)
{
    return QStringLiteral("%1").arg(id, 8, 16, QLatin1Char('0')).toUpper();
}

QString Verstreken(const QElapsedTimer& start)
{
    // Milliseconds are cut, not rounded, to hundredths, and a timer that was never started counts
    // as zero. For example, 3725678 ms gives 372567, shown as 01:02:05:67; hours do not wrap at
    // 24.
    const qint64 honderdsten = (start.isValid() ? start.elapsed() : 0) / 10;
    return QStringLiteral("%1:%2:%3:%4")
        .arg(honderdsten / 360000, 2, 10, QLatin1Char('0'))
        .arg(honderdsten / 6000 % 60, 2, 10, QLatin1Char('0'))
        .arg(honderdsten / 100 % 60, 2, 10, QLatin1Char('0'))
        .arg(honderdsten % 100, 2, 10, QLatin1Char('0'));
}

} // namespace

std::uint32_t WerkerLog::Id(const StwThread* worker)
{
    return worker != nullptr ? worker->ThreadID() : 0u;
}

void WerkerLog::Start(const QString& naam, std::uint32_t id, bool geweigerd)
{
    if (!nsStirwen::TestMode.load()) return;
    StwLog::Log(QString());
    StwLog::Log(QStringLiteral("00:00:00:00 start ") + naam + QStringLiteral("-thread [") + ThreadHex(id) +
                (geweigerd ? QStringLiteral("]: [FOUT] thread loopt nog") : QStringLiteral("]")));
}

void WerkerLog::Stop(const QString& naam, const QElapsedTimer& start, std::uint32_t id, const QString& reden)
{
    if (!nsStirwen::TestMode.load()) return;
    StwLog::Log(Verstreken(start) + QStringLiteral(" stop ") + naam + QStringLiteral("-thread [") +
                ThreadHex(id) + QStringLiteral("]: ") + reden);
}

void StopEnVerwijder(StwThread* worker)
{
    if (worker == nullptr) return;
    worker->OnTerminate = nullptr;
    // Must come before Terminate: a worker that freed itself on ending would leave WaitFor and the
    // delete below working on a destroyed object.
    worker->ZetFreeOnTerminate(false);
    worker->Terminate();
    worker->WaitFor();
    delete worker;
}
