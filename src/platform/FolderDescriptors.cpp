/*
 * Opens folders and files as StwFd descriptors and reads through them. A walk starts at OpenFolder
 * or OpenFolderNoFollow, gets its names from ReadFolderEntries and hands each name, with the
 * descriptor of its folder, to one of the AtNoFollow functions, so that renaming a folder higher
 * up does not lead it elsewhere. The functions share no state.
 */
#include "platform/FolderDescriptors.h"

#include "platform/DescriptorCalls.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#if __has_include(<linux/openat2.h>)
#include <linux/openat2.h>
#endif

StwFd OpenFolder(const QString& path)
{
    return StwFd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

StwFd OpenFolderNoFollow(const QString& path)
{
    return StwFd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

StwFd OpenFolderAtNoFollow(int dirFd, const QByteArray& name)
{
    return StwFd(::openat(dirFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

StwFd OpenRegularAtNoFollow(int dirFd, const QByteArray& name, StwFileStatus* status)
{
    // What the name stands for is known only after the open, so the open itself must be harmless:
    // O_NONBLOCK keeps a pipe without a writer from blocking, O_NOCTTY keeps a terminal from
    // becoming the controlling one.
    StwFd fd(::openat(dirFd, name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!fd.IsOpen()) return fd;
    const StwFileStatus st = FileStatusOf(fd.Get());
    if (!st.IsRegular()) {
        fd.Reset();
        // Set after Reset, so that nothing done there can change the errno the caller reads.
        errno = EINVAL;
        return fd;
    }
    if (status) *status = st;
    return fd;
}

StwFd HoldAtNoFollow(int dirFd, const QByteArray& name)
{
    return StwFd(::openat(dirFd, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
}

StwFd DuplicateDescriptor(int fd)
{
    // The copy shares its read position with fd. A negative fd makes no system call, so errno
    // tells nothing then.
    return StwFd(fd < 0 ? -1 : ::fcntl(fd, F_DUPFD_CLOEXEC, 0));
}

QByteArray ReadAt(int fd, qint64 at, qint64 max)
{
    QByteArray uit(max, '\0');
    uit.truncate(ReadAtOffset(fd, uit.data(), max, at));
    return uit;
}

bool OpensBeneath(int dirFd, const QByteArray& relative)
{
#if defined(SYS_openat2) && __has_include(<linux/openat2.h>)
    // One call that refuses any link and any step above the folder: what it
    // opens lies inside.
    if (dirFd < 0) return false;
    open_how how{};
    // O_PATH only looks the name up, so the file itself needs no read permission.
    how.flags = O_PATH | O_CLOEXEC;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    const long f = ::syscall(SYS_openat2, dirFd, relative.constData(), &how, sizeof how);
    // A kernel without openat2 (ENOSYS) ends here too, just like a link on the way.
    if (f < 0) return false;
    ::close(static_cast<int>(f));
    return true;
#else
    (void)dirFd;
    (void)relative;
    return false;
#endif
}

FolderRead ReadFolderEntries(int dirFd, const std::function<bool(const char* name, FolderEntryKind kind)>& each)
{
    // The walk reads through a copy of the descriptor, so that closing the
    // walk leaves the caller's descriptor open, and from the folder's start.
    const int kopie = dirFd < 0 ? -1 : ::fcntl(dirFd, F_DUPFD_CLOEXEC, 0);
    // On success the walk owns kopie and closedir closes it; on failure it is still ours to close.
    DIR* dir = kopie < 0 ? nullptr : ::fdopendir(kopie);
    if (!dir) {
        if (kopie >= 0) ::close(kopie);
        return FolderRead::Unreadable;
    }
    ::rewinddir(dir);
    FolderRead uitkomst = FolderRead::Whole;
    for (;;) {
        // readdir answers null both at the end and on an error. Only errno tells them apart, and
        // the callback of the previous entry may have left a value in it.
        errno = 0;
        const dirent* e = ::readdir(dir);
        if (!e) {
            if (errno != 0) uitkomst = FolderRead::Failed;
            break;
        }
        const char* n = e->d_name;
        if (std::strcmp(n, ".") == 0 || std::strcmp(n, "..") == 0) continue;
        FolderEntryKind soort;
        unsigned char type = e->d_type;
        // Some file systems do not fill in d_type. A pipe or device found by fstatat is then set
        // to DT_LNK, which ends as Other below; when fstatat fails, the kind stays Unknown.
        if (type == DT_UNKNOWN) {
            struct stat st;
            if (::fstatat(dirFd, n, &st, AT_SYMLINK_NOFOLLOW) == 0)
                type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_LNK;
        }
        soort = type == DT_REG   ? FolderEntryKind::Regular
                : type == DT_DIR ? FolderEntryKind::Folder
                : type == DT_UNKNOWN ? FolderEntryKind::Unknown
                                     : FolderEntryKind::Other;
        // The name lies in readdir's buffer and holds until the next entry is read: a callback
        // that keeps it must copy it.
        if (!each(n, soort)) {
            uitkomst = FolderRead::Stopped;
            break;
        }
    }
    ::closedir(dir);
    return uitkomst;
}
