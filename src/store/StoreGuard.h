#pragma once
// The store guard: while the program runs read-only, only the one registered pack
// or repair worker may change the record store. Refused operations answer with a
// neutral result and leave files and flags alone.
//
// Both switches are written on the user-interface thread before the worker starts
// and read by any thread, so they are atomics.

#include <atomic>
#include <mutex>

// The program-wide read-only switch, nsStirwen::ReadOnlyMode.
std::atomic<bool>& ReadOnlyMode();

// True when the store may be changed by the calling thread: the program is not
// read-only, or the caller is the registered owner thread (nsStirwen::StoreThreadId).
bool StoreAccessAllowed();

// Holds a data file's mutex for as long as it lives. The mutex is recursive
// because an operation of a data file calls others of the same file.
class clsLock
{
public:
    explicit clsLock(std::recursive_mutex& mutex) : m_mutex(mutex) { m_mutex.lock(); }
    ~clsLock() { m_mutex.unlock(); }
    clsLock(const clsLock&) = delete;
    clsLock& operator=(const clsLock&) = delete;

private:
    std::recursive_mutex& m_mutex;
};
