#include "platform/FileLock.h"

#include "platform/FileAttributes.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// One lock call (command: F_OFD_SETLK or F_OFD_GETLK) of the given type over
// the whole file, however long it grows, retried when interrupted; what the
// system answered stands in *lock.
int WholeFileLockCall(int fd, int command, short type, struct flock* lock)
{
    *lock = {};
    lock->l_type = type;
    lock->l_whence = SEEK_SET;
    lock->l_start = 0;
    lock->l_len = 0;
    int rc;
    do {
        rc = ::fcntl(fd, command, lock);
    } while (rc != 0 && errno == EINTR);
    return rc;
}

} // namespace

namespace StwLock {

bool TryLock(int fd, bool exclusive)
{
    struct flock lock;
    return WholeFileLockCall(fd, F_OFD_SETLK, exclusive ? F_WRLCK : F_RDLCK, &lock) == 0;
}

void Unlock(int fd)
{
    struct flock lock;
    (void)WholeFileLockCall(fd, F_OFD_SETLK, F_UNLCK, &lock);
}

bool LockWaiting(int fd, bool exclusive)
{
    const auto einde = std::chrono::steady_clock::now() + kWachtOpLezers;
    auto pauze = std::chrono::milliseconds(1);
    for (;;) {
        if (TryLock(fd, exclusive)) return true;
        if (errno != EAGAIN && errno != EACCES && errno != EWOULDBLOCK) return false;
        if (std::chrono::steady_clock::now() + pauze > einde) {
            errno = EWOULDBLOCK;
            return false;
        }
        std::this_thread::sleep_for(pauze);
        pauze = std::min(pauze * 2, std::chrono::milliseconds(20));
    }
}

namespace {
// True when a lock of the given type would conflict with a lock another
// descriptor holds (or the question cannot be asked).
bool Conflicts(int fd, short type)
{
    struct flock probe;
    return WholeFileLockCall(fd, F_OFD_GETLK, type, &probe) != 0 || probe.l_type != F_UNLCK;
}
} // namespace

bool HeldByOther(int fd)
{
    // An exclusive lock conflicts with every other lock, shared or exclusive.
    return Conflicts(fd, F_WRLCK);
}

bool WriteHeldByOther(int fd)
{
    // A shared lock conflicts only with an exclusive one.
    return Conflicts(fd, F_RDLCK);
}

} // namespace StwLock

namespace {
bool AskLock(const QString& path, bool (*held)(int))
{
    if (path.isEmpty()) return false;
    const QByteArray sysPath = QFile::encodeName(path);
    struct stat st;
    if (::lstat(sysPath.constData(), &st) != 0 || S_ISDIR(st.st_mode) || S_ISLNK(st.st_mode)) return false;
    int fd;
    do {
        fd = ::open(sysPath.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return errno != ENOENT;
    const bool inUse = held(fd);
    ::close(fd);
    return inUse;
}
} // namespace

bool IsFileInUse(const QString& path)
{
    return AskLock(path, &StwLock::HeldByOther);
}

bool IsFileInUseAfterWait(const QString& path)
{
    const auto einde = std::chrono::steady_clock::now() + StwLock::kWachtOpLezers;
    auto pauze = std::chrono::milliseconds(1);
    while (IsFileInUse(path)) {
        if (std::chrono::steady_clock::now() + pauze > einde) return true;
        std::this_thread::sleep_for(pauze);
        pauze = std::min(pauze * 2, std::chrono::milliseconds(20));
    }
    return false;
}

bool IsFileBeingWritten(const QString& path)
{
    return AskLock(path, &StwLock::WriteHeldByOther);
}

StwFileLock::~StwFileLock()
{
    Release();
}

StwFileLock::StwFileLock(StwFileLock&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_path(std::move(other.m_path))
{
}

StwFileLock& StwFileLock::operator=(StwFileLock&& other) noexcept
{
    if (this != &other) {
        Release();
        m_fd = std::exchange(other.m_fd, -1);
        m_path = std::move(other.m_path);
    }
    return *this;
}

StwFileLock StwFileLock::Acquire(const QString& path)
{
    StwFileLock lock;
    if (path.isEmpty()) return lock;
    const QByteArray sysPath = QFile::encodeName(path);
    int fd;
    do {
        fd = ::open(sysPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return lock;
    struct stat st;
    // The file is emptied only once it is ours, never under another holder; a
    // second name of an outside file (a hard link) is no lock file of ours.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 || !StwLock::TryLock(fd, true) ||
        !(st.st_mode & S_IWUSR) || !StwAttrib::MarkArchive(fd, sysPath) || ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return lock;
    }
    lock.m_fd = fd;
    lock.m_path = path;
    return lock;
}

void StwFileLock::Release() noexcept
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}
