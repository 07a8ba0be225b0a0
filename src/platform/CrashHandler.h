#pragma once
// The crash handler: on SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT (and on
// std::terminate, which aborts) it writes a report file and then lets the
// signal end the program as it would have without it, so the exit status still
// shows the signal.
//
// The handler allocates nothing and takes no lock: the report's path, the
// program text and the time-zone offset are prepared beforehand, and only
// open, write and close run in it. A report it cannot write is skipped.
//
// A report is "crash-<yyyymmdd>-<hhmmss>-<pid>.txt" in the report folder and
// holds the program text (version and build kind), the signal, the name of the
// crashing thread and a backtrace.

#include <QString>
#include <QStringList>

namespace CrashHandler {

// Installs the handler for the calling process on its own signal stack, and
// the terminate handler. Reports are written only once a folder is set.
void Install();

// Makes the folder when it does not exist (not through a link) and sets it
// with the program text each report starts with. False when the folder cannot
// be made or is not a folder; then no reports are written.
[[nodiscard]] bool ZetReportFolder(const QString& folder, const QString& programText);

// The reports in the folder newer than the previous call for the same folder
// (by a marker file ".laatste-start" in it), oldest first; then the marker is
// set to now. Every report when there is no marker yet.
QStringList ReportsSinceLastStart(const QString& folder);

} // namespace CrashHandler
