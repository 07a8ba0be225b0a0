#pragma once
// The in-use test and the lock file of an open tree. Both work with the open file
// description locks (F_OFD_SETLK) that our file streams take, so they see streams
// and locks of this process and of other processes of ours alike. The in-use test
// only asks (F_OFD_GETLK) and never takes a lock, so it never makes another
// program's open or lock fail. A lock dies with the process that held it: a lock
// file left behind by a killed program is free again.
//
// No symbolic link is followed: a lock file that is a link, or no regular file,
// is never locked, emptied or marked.

#include <QString>

#include <chrono>

// True when the file exists and a stream or lock (here or in another process)
// holds it; also true when it exists but cannot be opened at all. False for a
// missing file, a folder and a symbolic link (which none of our streams can hold).
bool IsFileInUse(const QString& path);
// IsFileInUse, asked again with short pauses for up to StwLock::kWachtOpLezers
// while it holds: a writer about to replace a file waits for a reader in
// another process to finish rather than fail at once.
bool IsFileInUseAfterWait(const QString& path);
// True when the file exists and a stream (here or in another process) holds it
// for writing; also true when it exists but cannot be opened at all. Readers do
// not count: a file another reader has open can be read at the same time.
bool IsFileBeingWritten(const QString& path);

// The lock of this layer's streams and helpers, on an open descriptor.
namespace StwLock {
// Takes a shared (read) or exclusive (write) lock on the whole file without
// waiting; the descriptor must be open for reading or writing to match. False,
// with errno set, when another descriptor holds a conflicting lock.
bool TryLock(int fd, bool exclusive);
// How long a writer waits for the holders of a lock before it refuses.
inline constexpr std::chrono::milliseconds kWachtOpLezers{2000};
// TryLock, tried again with short pauses for up to kWachtOpLezers while
// another descriptor holds a conflicting lock: readers in another process
// finish a read in far less, so an edit does not fail beside them.
bool LockWaiting(int fd, bool exclusive);
// Takes off the lock TryLock set through this descriptor's open file
// description (a stream's lock, held on by a map or a second descriptor of
// the same description).
void Unlock(int fd);
// True when another descriptor holds any lock on the file; takes none itself.
bool HeldByOther(int fd);
// True when another descriptor holds an exclusive (write) lock on the file.
bool WriteHeldByOther(int fd);
} // namespace StwLock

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
