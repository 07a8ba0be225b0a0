#include "platform/FileLock.h"

#include "platform/FileAttributes.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

bool IsFileInUse(const QString& path)
{
    if (path.isEmpty()) return false;
    const QByteArray sysPath = QFile::encodeName(path);
    struct stat st;
    if (::stat(sysPath.constData(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    int fd;
    do {
        fd = ::open(sysPath.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return errno != ENOENT;
    // Any other stream or lock, shared or exclusive, makes the exclusive try fail.
    const bool inUse = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return inUse;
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
        fd = ::open(sysPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return lock;
    struct stat st;
    // The file is emptied only once it is ours, never under another holder.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &st) != 0 || !(st.st_mode & S_IWUSR) ||
        !stw_attrib::MarkArchive(fd, sysPath) || ::ftruncate(fd, 0) != 0) {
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
