#pragma once
// Observers of the program's log: the log function passes every whole line it
// writes (as written, with date, time and thread id) to each observer. Used by the
// log window and by tests.
//
// Observers are called on the logging thread, one line at a time, while a lock is
// held: after RemoveLogObserver returns, the observer is not running and is never
// called again. An observer must therefore not wait for another thread (hand work
// to the main thread with StwThread::Queue, not Synchronize); it may log itself.

#include <QString>

#include <functional>

using LogObserver = std::function<void(const QString& line)>;

// Returns a handle for RemoveLogObserver.
int AddLogObserver(LogObserver observer);
void RemoveLogObserver(int handle);

// Called by the log function with each line.
void NotifyLogObservers(const QString& line);
