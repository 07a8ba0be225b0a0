#pragma once
// The program's log: one line per call, written to the open tree's log file and
// passed to the log observers (platform/LogHook.h); in test mode the bare text also
// goes to the log window, which registers itself here.
//
// A line is the date, a blank, the time, a blank, the version caption, "[0x", the
// writing thread's id in eight upper-case hexadecimal digits, "] ", " -> ", the
// text and CR LF. Log files are UTF-16 little-endian with a byte-order mark and are
// only ever appended to. A log file found in another encoding, or grown past
// SizeCap, is renamed to its LogBackupPath (replacing an older one) and begun
// again. A log path that is a symbolic link is never opened: the refusal is
// logged to the observers. While no tree log is open, lines go to the program's
// own log ("Stirwen.log" in the program folder) once the program opened it
// (OpenProgrammaLog): at start-up and after a tree closed. While neither is
// open, lines reach the observers and the window only.
//
// Every function may be called from any thread. A line and its CR LF go to the file
// in one write under one lock, so lines from several threads never interleave.
// Failures to create, open or write the file are not reported: logging never fails.

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

// The date and time texts of a log line, as the clock gives them.
struct LogStamp
{
    QString date; // the numeric date text, day first
    QString time; // hours, minutes, seconds and hundredths joined by ":"; empty at 00:00:00:00
};

using LogClock = std::function<LogStamp()>;
using LogThreadIdSource = std::function<std::uint32_t()>;
// Receives the bare text of a line (the log window's memo); called on the logging
// thread, outside the log's lock, so it may hand the text on to the main thread.
using LogWindowSink = std::function<void(const QString& text)>;

class StwLog
{
public:
    // Writes one line. An empty text writes an empty line to the file and nothing to
    // the window.
    static void Log(const QString& text);
    // Writes the lines in order as Log writes each, in few file writes.
    static void LogAlle(const std::vector<QString>& teksten);

    // Opens the tree's log file (the tree's path with ".log") in place of the
    // program log. Does nothing while a tree log is open, so the first path is
    // kept. True when this call opened the tree log: only its caller closes it.
    static bool OpenStamboomLog(const QString& path);
    // Closes the tree's log file and goes back to the program log; the path is
    // kept for WisStamboomLog and HeropenLogs. Nothing while the program log is
    // the open one.
    static void SluitStamboomLog();
    // The program's own log: written while no tree log is open, from now on.
    static void OpenProgrammaLog(const QString& path);
    // Closes the program log and forgets its path (the end of the run).
    static void SluitProgrammaLog();
    static QString ProgrammaLogPath();
    static bool IsStamboomLogOpen();
    // Starts the tree's log afresh: closes it, deletes it and opens it again.
    static void WisStamboomLog();
    // Closes and reopens the open log file, so that everything logged so far is on
    // disk before the file is copied.
    static void HeropenLogs();

    static bool IsOpen();
    // The path last given to OpenStamboomLog.
    static QString StamboomLogPath();
    // Where a log's previous contents are kept: the log's path with ".bak".
    static QString LogBackupPath(const QString& logPath);
    // The size in bytes past which a log is moved aside and begun again.
    static qint64 SizeCap();

    // Replacement points, for the program's start-up and for tests. An empty
    // function restores the default; each gives back the one it replaces.
    // The default clock reads the local date and time.
    static LogClock ZetClock(LogClock clock);
    // The default is the kernel id of the calling thread.
    static LogThreadIdSource ZetThreadIdSource(LogThreadIdSource source);
    // The log window; none by default.
    static LogWindowSink ZetWindowSink(LogWindowSink sink);

    // The clock used when none is set: local date and time, with the separator
    // of the program's numeric dates (CurrentDateSeparator).
    static LogStamp SystemStamp();
};
