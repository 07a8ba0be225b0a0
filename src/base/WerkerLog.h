#pragma once
// What the controllers of the program's list workers share: their test-mode log
// lines and the stop of a running worker.
//
// The lines: an empty line and "00:00:00:00 start <naam>-thread [<id>]" on a
// start, with "]: [FOUT] thread loopt nog" for a refused one; on a stop the time
// since the start (hours, minutes, seconds, hundredths), " stop <naam>-thread
// [<id>" and the reason. The id is the worker's kernel thread id in 8 hex digits,
// 00000000 when there is none.

#include "platform/StwThread.h"

#include <QElapsedTimer>
#include <QString>

#include <cstdint>

namespace WerkerLog {

// The worker's kernel thread id; 0 for none.
std::uint32_t Id(const StwThread* worker);
void Start(const QString& naam, std::uint32_t id, bool geweigerd);
// reden: "normaal gestopt", "thread was niet gestart" or "afgebroken".
void Stop(const QString& naam, const QElapsedTimer& start, std::uint32_t id, const QString& reden);

} // namespace WerkerLog

// Stops a running worker without its end notification, waits for it (serving
// its synchronised calls on the main thread) and deletes it. Only for a worker
// whose end notification has not run yet: one that frees itself is gone after it.
void StopEnVerwijder(StwThread* worker);
