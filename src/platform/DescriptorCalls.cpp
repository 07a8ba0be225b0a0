/*
 * Wraps system calls on descriptors so that callers see one result for a whole range: short
 * transfers are continued and interrupted ones repeated. CopyAtOffsets tries CopyInKernel first
 * and uses its own buffer only when that answers Unsupported. Offsets are passed with each
 * transfer, so no state is shared between calls.
 */
#include "platform/DescriptorCalls.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The fallback copies through a buffer of this size, never the whole range.
constexpr qint64 kBuffer = qint64(1) << 20;

} // namespace

KernelCopy CopyInKernel(int from, qint64 fromAt, int to, qint64 toAt, qint64 count)
{
#ifdef __linux__
    // copy_file_range moves these offsets on itself, so the loop only has to lower count.
    off64_t in = fromAt, uit = toAt;
    while (count > 0) {
        // Asks for at most 1 GiB a time; a range of 2.5 GiB takes three calls or more.
        const ssize_t n = ::copy_file_range(from, &in, to, &uit, size_t(std::min<qint64>(count, qint64(1) << 30)), 0);
        if (n > 0) {
            count -= n;
            continue;
        }
        // No bytes while some are still wanted means that from has ended.
        if (n == 0) return KernelCopy::Short;
        if (errno == EINTR) continue;
        if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)
            return KernelCopy::Unsupported;
        return KernelCopy::Failed;
    }
    return KernelCopy::Done;
#else
    (void)from, (void)fromAt, (void)to, (void)toAt, (void)count;
    return KernelCopy::Unsupported;
#endif
}

bool CopyAtOffsets(int from, qint64 fromAt, int to, qint64 toAt, qint64 count)
{
    switch (CopyInKernel(from, fromAt, to, toAt, count)) {
    case KernelCopy::Done:
        return true;
    case KernelCopy::Short:
    case KernelCopy::Failed:
        return false;
    case KernelCopy::Unsupported:
        break;
    }
    std::vector<char> buffer(static_cast<size_t>(kBuffer));
    // Starts at the first byte even if the kernel copied a part before giving up; the same bytes
    // are then written again at the same place.
    qint64 gedaan = 0;
    while (gedaan < count) {
        const ssize_t n = ::pread(from, buffer.data(), size_t(std::min<qint64>(count - gedaan, kBuffer)),
                                  off_t(fromAt + gedaan));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        // pwrite may take less than it was given, so the block is finished before the next read.
        for (ssize_t w = 0; w < n;) {
            const ssize_t m = ::pwrite(to, buffer.data() + w, size_t(n - w), off_t(toAt + gedaan + w));
            if (m < 0 && errno == EINTR) continue;
            if (m <= 0) return false;
            w += m;
        }
        gedaan += n;
    }
    return true;
}

bool SyncFile(int fd)
{
    int r;
    do {
        r = ::fsync(fd);
    } while (r != 0 && errno == EINTR);
    return r == 0;
}

StwFd CreateNewAtNoFollow(int dirFd, const QByteArray& name, unsigned permissions)
{
    // The process's umask still takes bits away from permissions.
    return StwFd(::openat(dirFd, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                          mode_t(permissions)));
}

bool RemoveFileAt(int dirFd, const QByteArray& name)
{
    // Without AT_REMOVEDIR, unlinkat refuses a folder.
    return ::unlinkat(dirFd, name.constData(), 0) == 0 || errno == ENOENT;
}

bool ClearOwnerWrite(int fd)
{
    struct stat st;
    // The mask drops the file type from st_mode, leaving the permission bits: 0644 becomes 0444.
    return ::fstat(fd, &st) == 0 && ::fchmod(fd, st.st_mode & 07777 & ~S_IWUSR) == 0;
}

qint64 ReadAtOffset(int fd, void* into, qint64 count, qint64 at)
{
    auto* naar = static_cast<char*>(into);
    qint64 gelezen = 0;
    while (gelezen < count) {
        const ssize_t n = ::pread(fd, naar + gelezen, static_cast<size_t>(count - gelezen), off_t(at + gelezen));
        if (n < 0 && errno == EINTR) continue;
        // The end of the file and a failure both stop here, and what was read before still counts.
        if (n <= 0) break;
        gelezen += n;
    }
    return gelezen;
}

StwFd OpenFileNoFollow(const QString& path, bool writable)
{
    const int flags = (writable ? O_RDWR : O_RDONLY) | O_NOFOLLOW | O_CLOEXEC;
    return StwFd(::open(QFile::encodeName(path).constData(), flags));
}

bool ResizeFile(int fd, qint64 size)
{
    int rc;
    do {
        // Bytes added by extending read as zero.
        rc = ::ftruncate(fd, off_t(size));
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}
