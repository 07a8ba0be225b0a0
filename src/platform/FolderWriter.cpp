#include "platform/FolderWriter.h"

#include "platform/FileAttributes.h"
#include "platform/FileLock.h"
#include "platform/TijdelijkeNamen.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The temporaries of unfinished rewrites, as FileSystem names them: folder
// walks and folder clean-ups know them by this start (IsPlatformHelperFileName).
constexpr const char* kTempPrefix = TijdelijkeNamen::kBestand;

bool WriteAll(int fd, const char* data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, std::size_t(size));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

// True when the open file holds exactly data (size first: most changes change it).
bool Holds(int fd, const struct stat& st, const QByteArray& data)
{
    if (st.st_size != data.size()) return false;
    if (data.isEmpty()) return true;
    std::unique_ptr<char[]> buffer(new char[std::size_t(data.size())]);
    qsizetype got = 0;
    while (got < data.size()) {
        const ssize_t n = ::pread(fd, buffer.get() + got, std::size_t(data.size() - got), got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += n;
    }
    return std::memcmp(buffer.get(), data.constData(), std::size_t(data.size())) == 0;
}

} // namespace

StwFolderWriter::StwFolderWriter(const QString& folder) : m_folder(folder)
{
    if (folder.isEmpty()) return;
    m_fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_fd < 0) return;
    // One walk over the folder's names: sidecars left beside files are rare.
    const int walkFd = ::dup(m_fd);
    if (walkFd < 0) return;
    DIR* dir = ::fdopendir(walkFd);
    if (!dir) {
        ::close(walkFd);
        return;
    }
    static const QByteArray sidecar = QFile::encodeName(AttributeSidecarPath(QStringLiteral("/x"))).mid(1).chopped(1);
    while (const struct dirent* entry = ::readdir(dir)) {
        if (std::strncmp(entry->d_name, sidecar.constData(), std::size_t(sidecar.size())) != 0) continue;
        const QString name = QFile::decodeName(entry->d_name);
        if (IsAttributeSidecarName(name)) m_sidecarOwners.insert(StwAttrib::OwnerOfSidecar(name));
    }
    ::closedir(dir);
}

StwFolderWriter::~StwFolderWriter()
{
    if (m_fd >= 0) ::close(m_fd);
}

StwFolderWriter::Result StwFolderWriter::Check(const QString& name, const QByteArray& data, bool compare) const
{
    if (m_fd < 0 || name.isEmpty() || name.contains(u'/') || name == u"." || name == u".." ||
        m_sidecarOwners.contains(name))
        return Result::General;
    const QByteArray sysName = QFile::encodeName(name);
    if (!compare) {
        struct stat st;
        if (::fstatat(m_fd, sysName.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT)
            return Result::General;
        return Result::Free;
    }
    int fd;
    do
        fd = ::openat(m_fd, sysName.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return errno == ENOENT ? Result::Free : Result::General;
    struct stat st;
    Result result = Result::General;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        if (StwLock::HeldByOther(fd))
            result = Result::Held;
        else if (Holds(fd, st, data))
            result = Result::Unchanged;
    }
    ::close(fd);
    return result;
}

StwFolderWriter::Result StwFolderWriter::Create(const QString& name, const QByteArray& data, int* error)
{
    const QByteArray sysName = QFile::encodeName(name);
    const auto fail = [error](Result result, int err) {
        if (error) *error = err;
        return result;
    };
    // Written into a file without a name, which gets its name only when whole:
    // a killed process leaves no part of it, not even a temporary file.
    if (m_unnamed.load(std::memory_order_relaxed)) {
        int fd;
        do
            fd = ::openat(m_fd, ".", O_RDWR | O_TMPFILE | O_CLOEXEC, 0666);
        while (fd < 0 && errno == EINTR);
        if (fd >= 0) {
            int err = 0;
            if (!WriteAll(fd, data.constData(), data.size())) {
                err = errno;
            } else {
                char self[32];
                std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
                if (::linkat(AT_FDCWD, self, m_fd, sysName.constData(), AT_SYMLINK_FOLLOW) != 0) err = errno;
            }
            ::close(fd);
            if (err == 0) return Result::Written;
            // EEXIST: the name was taken after it was found free; the named
            // temporary below replaces it, as every commit replaces its target.
            if (err != EEXIST) {
                struct stat proc;
                const bool noProc = ::stat("/proc/self/fd", &proc) != 0;
                // The folder is gone (or no longer takes names).
                if (err == ENOENT && !noProc) return fail(Result::CannotCreate, err);
                if (!noProc && err != EXDEV && err != EPERM && err != EACCES) return fail(Result::CannotWrite, err);
                // No /proc to name the file by, or no links: named temporaries from here on.
                m_unnamed = false;
            }
        } else if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) {
            m_unnamed = false; // the file system has no unnamed files
        } else {
            return fail(Result::CannotCreate, errno);
        }
    }

    // A temporary file with a random name, created exclusively and locked, so that
    // a folder clean-up leaves it alone while it is written.
    QByteArray temp;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temp = QByteArray(kTempPrefix) + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
        do
            fd = ::openat(m_fd, temp.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        while (fd < 0 && errno == EINTR);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return fail(Result::CannotCreate, errno);
    StwLock::TryLock(fd, true);
    int err = 0;
    if (!WriteAll(fd, data.constData(), data.size()))
        err = errno;
    else if (::renameat(m_fd, temp.constData(), m_fd, sysName.constData()) != 0)
        err = errno;
    ::close(fd);
    if (err != 0) {
        ::unlinkat(m_fd, temp.constData(), 0);
        return fail(Result::CannotWrite, err);
    }
    return Result::Written;
}

StwFolderWriter::Result StwFolderWriter::Write(const QString& name, const QByteArray& data, bool compare,
                                               int* error)
{
    const Result found = Check(name, data, compare);
    return found == Result::Free ? Create(name, data, error) : found;
}
