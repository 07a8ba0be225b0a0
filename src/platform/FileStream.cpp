/*
 * Reads and writes regular files through a descriptor that carries a whole-file lock from open to
 * close, shared for reading and exclusive for the other modes. Opening checks the file's type,
 * takes the lock and tests the read-only bit before the stream accepts the descriptor. Write,
 * ZetSize and a Create open set the archive mark before they change the contents. Read, Write and
 * Seek share the descriptor's position, while ReadAt leaves it alone. Failures surface as StwError
 * with a Dutch reason and the path, except in TryOpen, which returns false.
 */
#include "platform/FileStream.h"

#include "platform/FileAttributes.h"
#include "platform/FileLock.h"
#include "platform/StwError.h"
#include "platform/SyncGathering.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

// ReadAt casts its qint64 offsets to off_t; a 32-bit off_t would cut off positions beyond 2 GiB.
static_assert(sizeof(off_t) == 8, "file offsets must be 64-bit");

namespace {

// Stands for the read-only attribute in the reasons below.
constexpr int kReadOnlyAttribute = EROFS;

// Codes without a text of their own keep their number, so error 5 reads "systeemfout 5". EROFS
// from the system itself gives the same text as a file without its owner write bit.
QString Reason(int err)
{
    switch (err) {
    case ENOENT:
        return QStringLiteral("bestaat niet");
    case EWOULDBLOCK:
        return QStringLiteral("wordt door een ander proces gebruikt");
    case kReadOnlyAttribute:
        return QStringLiteral("alleen-lezen");
    case EISDIR:
        return QStringLiteral("is een map");
    case EEXIST:
        return QStringLiteral("bestaat al");
    case EACCES:
    case EPERM:
        return QStringLiteral("geen toegang");
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("schijf vol");
    case EBADF:
        return QStringLiteral("niet geopend voor schrijven");
    case ELOOP:
        return QStringLiteral("is een symbolische koppeling");
    case ENODEV:
        return QStringLiteral("geen gewoon bestand");
    default:
        return QStringLiteral("systeemfout ") + QString::number(err);
    }
}

} // namespace

StwFileStream::StwFileStream(const QString& path, StwOpenMode mode)
{
    Open(path, mode);
}

StwFileStream::~StwFileStream()
{
    Close();
}

// The source is left with -1, so its destructor cannot close the descriptor that now belongs here.
StwFileStream::StwFileStream(StwFileStream&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_mode(other.m_mode), m_path(std::move(other.m_path)),
      m_sysPath(std::move(other.m_sysPath))
{
}

StwFileStream& StwFileStream::operator=(StwFileStream&& other) noexcept
{
    if (this != &other) {
        // Without this the old descriptor would leak and its lock would stay on.
        Close();
        m_fd = std::exchange(other.m_fd, -1);
        m_mode = other.m_mode;
        m_path = std::move(other.m_path);
        m_sysPath = std::move(other.m_sysPath);
    }
    return *this;
}

void StwFileStream::Open(const QString& path, StwOpenMode mode)
{
    int err = 0;
    try {
        OpenOrThrow(path, mode, &err);
    } catch (...) {
        // A throwing constructor gets no destructor call, so a descriptor already stored in m_fd
        // must be closed here.
        Close();
        throw;
    }
    if (err != 0)
        throw StwError(QStringLiteral("Kan bestand niet openen (") + Reason(err) + QStringLiteral("): ") +
                       path);
}

bool StwFileStream::TryOpen(const QString& path, StwOpenMode mode) noexcept
{
    int err = 0;
    try {
        OpenOrThrow(path, mode, &err);
    } catch (...) {
        Close();
        return false;
    }
    return err == 0;
}

// Leaves the reason in *err and the stream closed when the file cannot be opened;
// throws only when marking a recreated file as changed fails.
void StwFileStream::OpenOrThrow(const QString& path, StwOpenMode mode, int* err)
{
    // The previous file is let go even when the new open fails. The path is stored before anything
    // can go wrong, so that error messages name the new file.
    Close();
    m_path = path;
    m_mode = mode;
    m_markChanges = true;
    m_sysPath = QFile::encodeName(path);

    // A symbolic link is never followed, and a FIFO or device never waited on.
    // A file made by the open itself (O_EXCL) is a new regular file: nothing to
    // wait on, so it is opened blocking at once.
    const bool made = mode == StwOpenMode::CreateNew;
    int flags = O_CLOEXEC | O_NOFOLLOW | (made ? 0 : O_NONBLOCK);
    switch (mode) {
    case StwOpenMode::Read:
        flags |= O_RDONLY;
        break;
    case StwOpenMode::Write:
        flags |= O_RDWR;
        break;
    case StwOpenMode::Create:
    case StwOpenMode::OpenOrCreate:
        flags |= O_RDWR | O_CREAT;
        break;
    case StwOpenMode::CreateNew:
        flags |= O_RDWR | O_CREAT | O_EXCL;
        break;
    }
    if (path.isEmpty()) {
        *err = ENOENT;
        return;
    }
    int fd;
    do {
        fd = ::open(m_sysPath.constData(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        *err = errno;
        return;
    }
    struct stat st;
    const bool reading = mode == StwOpenMode::Read;
    // The type is checked before locking, so a folder or device is refused without a wait. A
    // reader tries the lock once; a writer keeps trying for up to kWachtOpLezers. A lock conflict
    // may come back as EACCES or EAGAIN, and both become EWOULDBLOCK so that the user reads "in
    // use" and not "no access". The owner's write bit is tested separately because a privileged
    // user can open a read-only file for writing.
    if (::fstat(fd, &st) != 0) {
        *err = errno;
    } else if (S_ISDIR(st.st_mode)) {
        *err = EISDIR;
    } else if (!S_ISREG(st.st_mode)) {
        *err = ENODEV;
    } else if (!(reading ? StwLock::TryLock(fd, false) : StwLock::LockWaiting(fd, true))) {
        *err = errno == EINTR || errno == EACCES || errno == EAGAIN ? EWOULDBLOCK : errno;
    } else if (!made && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        *err = errno;
    } else if (!reading && !(st.st_mode & S_IWUSR)) {
        *err = kReadOnlyAttribute;
    }
    if (*err != 0) {
        ::close(fd);
        return;
    }
    // Stored before marking and emptying, which both work on m_fd. If either throws, Open and
    // TryOpen close the descriptor again.
    m_fd = fd;
    // Truncation waits for the lock, so a file in use is never emptied.
    if (mode == StwOpenMode::Create) {
        MarkChanged();
        if (st.st_size > 0 && ::ftruncate(m_fd, 0) != 0) Fail("Kan bestand niet leegmaken", errno);
    }
}

// Closing also gives up the lock, unless a duplicate descriptor still shares the same open file
// description. A second call does nothing.
void StwFileStream::Close() noexcept
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

void StwFileStream::Fail(const char* what, int err) const
{
    throw StwError(QString::fromUtf8(what) + QStringLiteral(" (") + Reason(err) + QStringLiteral("): ") +
                   m_path);
}

void StwFileStream::RequireOpen(const char* what) const
{
    if (m_fd < 0) throw StwError(QString::fromUtf8(what) + QStringLiteral(" (niet geopend): ") + m_path);
}

void StwFileStream::RequireWritable(const char* what) const
{
    // A closed stream is reported as not open first; only an open Read stream gets the EBADF
    // reason.
    RequireOpen(what);
    if (m_mode == StwOpenMode::Read) Fail(what, EBADF);
}

// The mark goes on before the bytes: a crash in between leaves a file marked as
// changed that is not, never the other way round.
void StwFileStream::MarkChanged()
{
    if (!m_markChanges) return;
    if (!StwAttrib::MarkArchive(m_fd, m_sysPath)) Fail("Kan archiefkenmerk niet zetten voor bestand", errno);
}

// Repeats pread until count bytes are in or the file ends, so a result below count means end of
// file. With a 100-byte file, offset 90 and count 20, the first call gives 10, the next gives 0,
// and 10 is returned.
qint64 StwFileStream::ReadAt(void* data, qint64 count, qint64 offset)
{
    RequireOpen("Kan niet lezen uit bestand");
    if (offset < 0) Fail("Kan niet lezen uit bestand", EINVAL);
    char* out = static_cast<char*>(data);
    qint64 done = 0;
    while (done < count) {
        const ssize_t n = ::pread(m_fd, out + done, size_t(count - done), off_t(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail("Kan niet lezen uit bestand", errno);
        }
        if (n == 0) break;
        done += n;
    }
    return done;
}

// Like ReadAt, but starts at the current position and moves it on by the bytes read.
qint64 StwFileStream::Read(void* data, qint64 count)
{
    RequireOpen("Kan niet lezen uit bestand");
    char* out = static_cast<char*>(data);
    qint64 done = 0;
    while (done < count) {
        const ssize_t n = ::read(m_fd, out + done, size_t(count - done));
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail("Kan niet lezen uit bestand", errno);
        }
        if (n == 0) break;
        done += n;
    }
    return done;
}

QByteArray StwFileStream::ReadAll()
{
    const qint64 rest = Size() - Position();
    QByteArray data;
    if (rest <= 0) return data;
    data.resize(rest);
    // With size 100 and position 40, 60 bytes are reserved; the second resize trims the buffer if
    // the file ended sooner.
    data.resize(Read(data.data(), rest));
    return data;
}

void StwFileStream::Write(const void* data, qint64 count)
{
    RequireWritable("Kan niet schrijven naar bestand");
    // An empty write leaves the file unmarked, though a closed or read-only stream has already
    // been refused.
    if (count <= 0) return;
    MarkChanged();
    const char* in = static_cast<const char*>(data);
    qint64 done = 0;
    // The system may take fewer bytes than asked, so the rest is offered again. After an error the
    // bytes already written stay in the file.
    while (done < count) {
        const ssize_t n = ::write(m_fd, in + done, size_t(count - done));
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail("Kan niet schrijven naar bestand", errno);
        }
        done += n;
    }
}

qint64 StwFileStream::Seek(qint64 offset, StwSeekOrigin origin)
{
    RequireOpen("Kan positie niet zetten in bestand");
    const int whence = origin == StwSeekOrigin::Begin     ? SEEK_SET
                       : origin == StwSeekOrigin::Current ? SEEK_CUR
                                                          : SEEK_END;
    // A target before the start of the file fails; one past the end is allowed and leaves the size
    // as it is until something is written there.
    const off_t pos = ::lseek(m_fd, offset, whence);
    if (pos < 0) Fail("Kan positie niet zetten in bestand", errno);
    return pos;
}

qint64 StwFileStream::Position() const
{
    RequireOpen("Kan positie niet bepalen in bestand");
    // Moving by 0 from the current position changes nothing and returns where the stream stands.
    const off_t pos = ::lseek(m_fd, 0, SEEK_CUR);
    if (pos < 0) Fail("Kan positie niet bepalen in bestand", errno);
    return pos;
}

qint64 StwFileStream::Size() const
{
    RequireOpen("Kan grootte niet bepalen van bestand");
    struct stat st;
    if (::fstat(m_fd, &st) != 0) Fail("Kan grootte niet bepalen van bestand", errno);
    return st.st_size;
}

void StwFileStream::ZetSize(qint64 size)
{
    RequireWritable("Kan grootte niet wijzigen van bestand");
    if (size < 0) Fail("Kan grootte niet wijzigen van bestand", EINVAL);
    MarkChanged();
    // Growing fills the new part with zeros. The position stays put: after shrinking to 10 bytes,
    // a stream at 50 is still at 50.
    if (::ftruncate(m_fd, size) != 0) Fail("Kan grootte niet wijzigen van bestand", errno);
}

void StwFileStream::Sync()
{
    RequireOpen("Kan bestand niet vastleggen op schijf");
    // When the gathering takes the file, no fsync is done here; otherwise the call waits for the
    // disk itself. The file's folder is passed along as a system path.
    if (SyncGathering::TakeFile(m_fd, QFile::encodeName(QFileInfo(m_path).absolutePath()))) return;
    if (::fsync(m_fd) != 0) Fail("Kan bestand niet vastleggen op schijf", errno);
}
