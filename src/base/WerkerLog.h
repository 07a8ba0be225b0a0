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

namespace werker_log {

void Start(const QString& naam, const StwThread* worker, bool geweigerd);
// reden: "normaal gestopt", "thread was niet gestart" or "afgebroken".
void Stop(const QString& naam, const QElapsedTimer& start, const StwThread* worker, const QString& reden);

} // namespace werker_log

// Stops a running worker without its end notification, waits for it (serving
// its synchronised calls on the main thread) and deletes it.
void StopEnVerwijder(StwThread* worker);
