#pragma once
// What the opening benchmarks measure of their own process besides wall time:
// the CPU time of the process (all threads; under load a fairer figure than
// the wall clock) and the peak of its resident memory, both as the kernel
// keeps them. Linux only for the peak since a point (clear_refs); elsewhere
// the peak counts from the process start.

#include <QByteArray>
#include <QFile>

#include <sys/resource.h>
#include <time.h>

namespace proces_meting {

// CPU time of the process (user and system, all threads) in milliseconds.
inline double CpuMs()
{
    timespec t{};
    if (::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t) != 0) return 0;
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The peak resident size of the process from its start (getrusage), in MiB.
inline double MaxRssMb()
{
    rusage r{};
    if (::getrusage(RUSAGE_SELF, &r) != 0) return 0;
    return double(r.ru_maxrss) / 1024.0; // kilobytes on Linux
}

// A line of /proc/self/status (VmRSS, VmHWM) in MiB; 0 when not there.
inline double StatusMb(const char* veld)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QByteArray naam(veld);
    for (const QByteArray& regel : f.readAll().split('\n'))
        if (regel.startsWith(naam))
            return regel.mid(naam.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// Starts the peak of the resident set (VmHWM) afresh from the present size, so
// that a tree generated earlier in the same process does not count; false when
// the system cannot (the peak then counts from the start).
inline bool ZetPiekTerug()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

// The peak resident size since ZetPiekTerug (or the start), in MiB.
inline double PiekMb()
{
    return StatusMb("VmHWM:");
}

} // namespace proces_meting
