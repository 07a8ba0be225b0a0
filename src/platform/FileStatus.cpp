/*
 * Asks the system about a file and turns the answer into one StwFileStatus, so callers never
 * handle a raw stat record or errno. The status functions differ in how they name the file and
 * whether they follow a link, and all pass their result through Van. The remaining functions wrap
 * single calls that remove, link or start writing out a file. No state is kept between calls.
 */
#include "platform/FileStatus.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

StwFileStatus Van(int rc, const struct stat& st)
{
    StwFileStatus status;
    // errno means something only after a failed call, and st holds no answer then, so the number
    // fields keep their zeros. A missing entry is told apart from one that could not be examined.
    if (rc != 0) {
        status.kind = errno == ENOENT ? StwFileKind::Missing : StwFileKind::Unreadable;
        return status;
    }
    if (S_ISREG(st.st_mode))
        status.kind = StwFileKind::Regular;
    else if (S_ISDIR(st.st_mode))
        status.kind = StwFileKind::Folder;
    else if (S_ISLNK(st.st_mode))
        status.kind = StwFileKind::Link;
    else
        status.kind = StwFileKind::Other;
    status.device = static_cast<std::uint64_t>(st.st_dev);
    status.inode = static_cast<std::uint64_t>(st.st_ino);
    status.links = static_cast<std::uint64_t>(st.st_nlink);
    status.size = static_cast<std::int64_t>(st.st_size);
    // Seconds are widened to 64 bits before multiplying: 2 s and 5 ns give 2000000005.
    status.modifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    return status;
}

} // namespace

StwFileStatus FileStatusNoFollow(const QString& path)
{
    struct stat st{};
    const int rc = ::lstat(QFile::encodeName(path).constData(), &st);
    return Van(rc, st);
}

StwFileStatus FileStatusFollow(const QString& path)
{
    struct stat st{};
    const int rc = ::stat(QFile::encodeName(path).constData(), &st);
    return Van(rc, st);
}

StwFileStatus FileStatusAtNoFollow(int dirFd, const QString& name)
{
    struct stat st{};
    const int rc = ::fstatat(dirFd, QFile::encodeName(name).constData(), &st, AT_SYMLINK_NOFOLLOW);
    return Van(rc, st);
}

StwFileStatus FileStatusAtFollow(int dirFd, const QString& name)
{
    struct stat st{};
    const int rc = ::fstatat(dirFd, QFile::encodeName(name).constData(), &st, 0);
    return Van(rc, st);
}

StwFileStatus FileStatusOf(int fd)
{
    struct stat st{};
    const int rc = ::fstat(fd, &st);
    return Van(rc, st);
}

bool UnlinkEntry(const QString& path)
{
    return ::unlink(QFile::encodeName(path).constData()) == 0;
}

bool MakeHardLink(const QString& from, const QString& to)
{
    return ::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

void StartWriteBack(int fd, std::uint64_t from, std::uint64_t length)
{
    if (fd < 0) return;
    // The result is dropped because this only gives writing an early start.
    static_cast<void>(::sync_file_range(fd, static_cast<off_t>(from), static_cast<off_t>(length),
                                        SYNC_FILE_RANGE_WRITE));
}
