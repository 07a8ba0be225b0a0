#pragma once
// The in-use test and the lock file of an open tree. Both work with the flock
// locks that our file streams take, so they see streams and locks of this process
// and of other processes of ours alike. A lock dies with the process that held it:
// a lock file left behind by a killed program is free again.

#include <QString>

// True when the file exists and a stream or lock (here or in another process)
// holds it; also true when it exists but cannot be opened at all. False for a
// missing file and for a folder.
bool IsFileInUse(const QString& path);

// Holds an exclusive lock on a lock file until released or destroyed.
class StwFileLock
{
public:
    StwFileLock() = default;
    ~StwFileLock();
    StwFileLock(StwFileLock&& other) noexcept;
    StwFileLock& operator=(StwFileLock&& other) noexcept;
    StwFileLock(const StwFileLock&) = delete;
    StwFileLock& operator=(const StwFileLock&) = delete;

    // Creates the file anew (empty) and locks it. Not held when someone else
    // holds the file, or when it cannot be created or is read-only.
    static StwFileLock Acquire(const QString& path);

    bool IsHeld() const { return m_fd >= 0; }
    explicit operator bool() const { return IsHeld(); }
    const QString& FileName() const { return m_path; }
    // Gives the lock up; the file stays.
    void Release() noexcept;

private:
    int m_fd = -1;
    QString m_path;
};
