#include "platform/FileAttributes.h"

#include "platform/SchijfWacht.h"

#include <QFile>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

constexpr char kXattrName[] = "user.stirwen.attrib";
constexpr char kSidecarPrefix[] = ".stirwen-attrib.";
constexpr uint32_t kStorable = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                               FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_OFFLINE;

std::atomic<bool> g_forceSidecar{false};

bool XattrUnsupported(int err)
{
    return err == ENOTSUP || err == EOPNOTSUPP;
}

void EncodeBits(uint32_t bits, char out[4])
{
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
}

// A value of another length is damage, not a set of attributes: it is read as
// nothing stored, so the file counts as changed.
std::optional<uint32_t> DecodeBits(const char* data, ssize_t size)
{
    if (size != 4) return std::nullopt;
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i)
        bits |= uint32_t(static_cast<unsigned char>(data[i])) << (8 * i);
    return bits & kStorable;
}

std::optional<uint32_t> ReadSidecar(const QByteArray& sysPath)
{
    const QByteArray sidecar = StwAttrib::SidecarOf(sysPath);
    if (sidecar.isEmpty()) return std::nullopt;
    const int fd = ::open(sidecar.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    char buf[8];
    ssize_t n;
    do {
        n = ::read(fd, buf, sizeof buf);
    } while (n < 0 && errno == EINTR);
    ::close(fd);
    return DecodeBits(buf, n);
}

QByteArray StripTrailingSlashes(QByteArray path)
{
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    return path;
}

} // namespace

namespace StwAttrib {

QByteArray SidecarOf(const QByteArray& sysPath)
{
    const QByteArray path = StripTrailingSlashes(sysPath);
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray name = path.mid(slash + 1);
    if (name.isEmpty() || name == "." || name == "..") return {};
    return path.left(slash + 1) + kSidecarPrefix + name;
}

QString OwnerOfSidecar(QStringView sidecarName)
{
    return sidecarName.mid(qsizetype(sizeof kSidecarPrefix) - 1).toString();
}

std::optional<uint32_t> ReadStored(int fd, const QByteArray& sysPath)
{
    if (!g_forceSidecar.load(std::memory_order_relaxed)) {
        char buf[8];
        const ssize_t n = fd >= 0 ? ::fgetxattr(fd, kXattrName, buf, sizeof buf)
                                  : ::lgetxattr(sysPath.constData(), kXattrName, buf, sizeof buf);
        if (n >= 0) return DecodeBits(buf, n);
        // A sidecar may still be there when the file came from a file system
        // without extended attributes.
        if (errno != ENODATA && !XattrUnsupported(errno)) return std::nullopt;
    }
    return ReadSidecar(sysPath);
}

XattrResult WriteXattr(int fd, const QByteArray& sysPath, std::optional<uint32_t> bits)
{
    if (g_forceSidecar.load(std::memory_order_relaxed)) return XattrResult::Unsupported;
    int rc;
    if (bits) {
        char value[4];
        EncodeBits(*bits & kStorable, value);
        rc = fd >= 0 ? ::fsetxattr(fd, kXattrName, value, sizeof value, 0)
                     : ::lsetxattr(sysPath.constData(), kXattrName, value, sizeof value, 0);
    } else {
        rc = fd >= 0 ? ::fremovexattr(fd, kXattrName) : ::lremovexattr(sysPath.constData(), kXattrName);
        if (rc != 0 && errno == ENODATA) rc = 0;
    }
    if (rc == 0) return XattrResult::Done;
    return XattrUnsupported(errno) ? XattrResult::Unsupported : XattrResult::Failed;
}

bool WriteSidecar(const QByteArray& sysPath, std::optional<uint32_t> bits)
{
    const QByteArray sidecar = SidecarOf(sysPath);
    if (sidecar.isEmpty()) return false;
    if (!bits) return ::unlink(sidecar.constData()) == 0 || errno == ENOENT;
    // A link or other non-file planted in the sidecar's place is never written
    // through; a regular file there is emptied only after the check.
    const int fd = ::open(sidecar.constData(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
    if (fd < 0) return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 || ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return false;
    }
    char value[4];
    EncodeBits(*bits & kStorable, value);
    ssize_t n;
    do {
        n = ::write(fd, value, sizeof value);
    } while (n < 0 && errno == EINTR);
    const bool ok = ::close(fd) == 0 && n == sizeof value;
    return ok;
}

bool WriteStored(int fd, const QByteArray& sysPath, std::optional<uint32_t> bits)
{
    const XattrResult result = WriteXattr(fd, sysPath, bits);
    switch (result) {
    case XattrResult::Done:
        // A sidecar carried over from a file system without extended attributes
        // would otherwise outlive the value just stored.
        WriteSidecar(sysPath, std::nullopt);
        return true;
    case XattrResult::Unsupported:
        return WriteSidecar(sysPath, bits);
    case XattrResult::Failed:
        break;
    }
    return false;
}

bool MarkArchive(int fd, const QByteArray& sysPath)
{
    // A file still on its way to the disk is marked only once it arrived.
    if (!SchijfWacht::WachtOpBestand(fd, sysPath.constData())) {
        errno = EIO;
        return false;
    }
    const std::optional<uint32_t> stored = ReadStored(fd, sysPath);
    // Nothing stored reads as archive already.
    if (!stored || (*stored & FILE_ATTRIBUTE_ARCHIVE)) return true;
    return WriteStored(fd, sysPath, *stored | FILE_ATTRIBUTE_ARCHIVE);
}

} // namespace StwAttrib

uint32_t ReadFileAttributes(const QString& path)
{
    if (path.isEmpty()) return INVALID_FILE_ATTRIBUTES;
    const QByteArray sysPath = QFile::encodeName(path);
    struct stat st;
    // A symbolic link is not followed: it has no attributes of ours.
    if (::lstat(sysPath.constData(), &st) != 0 || S_ISLNK(st.st_mode)) return INVALID_FILE_ATTRIBUTES;
    const bool folder = S_ISDIR(st.st_mode);
    uint32_t bits = StwAttrib::ReadStored(-1, sysPath).value_or(folder ? 0u : FILE_ATTRIBUTE_ARCHIVE);
    if (folder) {
        bits |= FILE_ATTRIBUTE_DIRECTORY;
    } else {
        bits &= ~FILE_ATTRIBUTE_READONLY;
        if (!(st.st_mode & S_IWUSR)) bits |= FILE_ATTRIBUTE_READONLY;
    }
    return bits ? bits : FILE_ATTRIBUTE_NORMAL;
}

namespace {

// Changes the mode through the descriptor, or by path without following a link.
int ChangeMode(int fd, const QByteArray& sysPath, mode_t mode)
{
    return fd >= 0 ? ::fchmod(fd, mode) : ::fchmodat(AT_FDCWD, sysPath.constData(), mode, AT_SYMLINK_NOFOLLOW);
}

bool WriteFileAttributesOf(int fd, const QByteArray& sysPath, const struct stat& st, uint32_t attributes)
{
    if (S_ISDIR(st.st_mode)) return StwAttrib::WriteStored(fd, sysPath, attributes & kStorable);
    // The change mark waits for a file still on its way to the disk.
    if ((attributes & FILE_ATTRIBUTE_ARCHIVE) && !SchijfWacht::WachtOp(st.st_dev, st.st_ino)) {
        errno = EIO;
        return false;
    }
    const mode_t mode = st.st_mode & 07777;
    const mode_t wanted = (attributes & FILE_ATTRIBUTE_READONLY) ? (mode & ~S_IWUSR) : (mode | S_IWUSR);
    // User extended attributes need write permission on the file itself, so a
    // read-only file is opened up while its attributes are stored.
    if (!(mode & S_IWUSR) && ChangeMode(fd, sysPath, mode | S_IWUSR) != 0) return false;
    const bool stored =
        StwAttrib::WriteStored(fd, sysPath, attributes & kStorable & ~FILE_ATTRIBUTE_READONLY);
    // Write permission is on now either way; a failed store restores the old mode.
    const mode_t result = stored ? wanted : mode;
    if (result != (mode | S_IWUSR) && ChangeMode(fd, sysPath, result) != 0) return false;
    return stored;
}

} // namespace

bool WriteFileAttributes(const QString& path, uint32_t attributes)
{
    if (path.isEmpty() || attributes == INVALID_FILE_ATTRIBUTES) return false;
    const QByteArray sysPath = QFile::encodeName(path);
    struct stat st;
    if (::lstat(sysPath.constData(), &st) != 0) return false;
    // Neither a symbolic link nor what it points to is changed, nor a FIFO or device.
    if (S_ISLNK(st.st_mode)) {
        errno = ELOOP;
        return false;
    }
    if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) {
        errno = ENODEV;
        return false;
    }
    const int flags = O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | (S_ISDIR(st.st_mode) ? O_DIRECTORY : 0);
    const int fd = ::open(sysPath.constData(), flags);
    if (fd < 0) {
        // Not readable: the changes go by path, still without following a link.
        if (errno == ELOOP || errno == ENOTDIR) return false;
        return WriteFileAttributesOf(-1, sysPath, st, attributes);
    }
    struct stat opened;
    bool done = false;
    if (::fstat(fd, &opened) != 0) {
        done = false;
    } else if (opened.st_dev != st.st_dev || opened.st_ino != st.st_ino) {
        errno = ESTALE; // replaced in between: the next call sees the new one
    } else {
        done = WriteFileAttributesOf(fd, sysPath, opened, attributes);
    }
    const int err = errno;
    ::close(fd);
    errno = err;
    return done;
}

bool IsAttributeSidecarName(QStringView fileName)
{
    return fileName.startsWith(QLatin1String(kSidecarPrefix));
}

QString AttributeSidecarPath(const QString& path)
{
    return QFile::decodeName(StwAttrib::SidecarOf(QFile::encodeName(path)));
}

void ForceAttributeSidecarForTests(bool on)
{
    g_forceSidecar.store(on, std::memory_order_relaxed);
}
