#include "platform/FileSystem.h"

#include "platform/CommitHook.h"
#include "platform/FileAttributes.h"
#include "platform/FileLock.h"
#include "platform/FileStream.h"
#include "platform/StwError.h"
#include "platform/SyncGathering.h"
#include "platform/TijdelijkeNamen.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStorageInfo>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

constexpr const char* kTempPrefix = TijdelijkeNamen::kBestand;

std::atomic<bool> g_forceRenameFallback{false};

// The tests' look at a commit right after its rename (ZetCommitRenamedHookForTests).
std::mutex g_commitHookMutex;
std::function<void(const QString& path)> g_commitRenamedHook;

void CommitRenamed(const QString& path)
{
    std::function<void(const QString& path)> hook;
    {
        std::lock_guard lock(g_commitHookMutex);
        hook = g_commitRenamedHook;
    }
    if (hook) hook(path);
}

// What a commit does right after its rename: it is committed, and the write
// stream's handle goes, and its lock with it.
std::function<void()> AfterRename(bool& committed, StwFileStream& stream, const QString& path)
{
    return [&committed, &stream, path] {
        committed = true;
        stream.Close();
        CommitRenamed(path);
    };
}

QByteArray FolderOf(QByteArray sysPath)
{
    while (sysPath.size() > 1 && sysPath.endsWith('/'))
        sysPath.chop(1);
    const qsizetype slash = sysPath.lastIndexOf('/');
    if (slash < 0) return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : sysPath.left(slash);
}

QByteArray RandomSuffix()
{
    return QByteArray::number(QRandomGenerator::global()->generate64(), 16);
}

QByteArray TempStemBeside(const QByteArray& sysTarget)
{
    QByteArray folder = FolderOf(sysTarget);
    if (!folder.endsWith('/')) folder += '/';
    return folder + kTempPrefix;
}

// Temporaries get random names and are created exclusively (O_EXCL never follows
// a link), so nothing planted in their place is ever written through. A forked
// process draws the same random names as its parent, so a name taken by a
// leftover of a killed rewrite is skipped rather than taken as a failure.
template <typename Create> bool CreateWithRandomName(const QByteArray& stem, QByteArray* temp, Create create)
{
    for (int attempt = 0; attempt < 16; ++attempt) {
        *temp = stem + RandomSuffix();
        if (create(*temp)) return true;
        struct stat st;
        if (::lstat(temp->constData(), &st) != 0) return false;
    }
    return false;
}

std::atomic<std::uint64_t> g_fileSyncs{0};
std::atomic<std::uint64_t> g_folderSyncs{0};
std::atomic<std::uint64_t> g_syncFoldersCalls{0};

// Makes the renames and creations in the folder durable. File systems that
// cannot sync a folder have nothing to make durable, so a failure is no error.
void SyncFolder(const QByteArray& folder)
{
    if (SyncGathering::TakeFolder(folder)) return;
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        g_folderSyncs.fetch_add(1, std::memory_order_relaxed);
        ::fsync(fd);
        ::close(fd);
    }
}

bool RenameRefusingTarget(const QByteArray& from, const QByteArray& to)
{
    if (!g_forceRenameFallback.load(std::memory_order_relaxed)) {
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
            return true;
        if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP && errno != EOPNOTSUPP) return false;
    }
    // The file system cannot refuse the target itself: a hard link can.
    if (::link(from.constData(), to.constData()) == 0) {
        if (::unlink(from.constData()) == 0) return true;
        const int err = errno;
        ::unlink(to.constData());
        errno = err;
        return false;
    }
    if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP && errno != EMLINK && errno != ENOSYS)
        return false;
    // No hard links (folders, FAT): test, then rename. Another program could
    // create the target in between; nothing better is left on such a system.
    struct stat st;
    if (::lstat(to.constData(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.constData(), to.constData()) == 0;
}

// Moves the attribute sidecar along with a renamed file, or removes a stale one
// at the new name.
void CarrySidecar(const QByteArray& from, const QByteArray& to)
{
    const QByteArray fromSidecar = StwAttrib::SidecarOf(from);
    const QByteArray toSidecar = StwAttrib::SidecarOf(to);
    if (fromSidecar.isEmpty() || toSidecar.isEmpty()) return;
    if (::rename(fromSidecar.constData(), toSidecar.constData()) != 0 && errno == ENOENT)
        ::unlink(toSidecar.constData());
}

// Gives a finished temporary file its mode, attributes and times and puts it in
// place of target. Answers 0 or the error number; the temporary file is left
// for the caller to remove when it fails. renamed, when set, is called right
// after the rename, before the sidecar and the folder sync: the caller closes
// the temporary file's handle there, so that its lock does not keep the
// published file in use any longer.
struct Owner
{
    uid_t uid;
    gid_t gid;
};

// plain: the temporary file was made by us, holds no attributes and has mode
// already, so that nothing needs removing or changing when nothing is stored.
int Publish(int tempFd, const QByteArray& tempPath, const QByteArray& target, mode_t mode,
            std::optional<uint32_t> stored, const struct timespec* times, bool refuseTarget,
            std::optional<Owner> owner = std::nullopt, bool sync = true,
            const std::function<void()>& renamed = {}, bool plain = false)
{
    // Extended attributes first: a read-only mode would refuse them.
    const bool bare = plain && !stored && !owner;
    const StwAttrib::XattrResult xattr =
        bare ? StwAttrib::XattrResult::Done : StwAttrib::WriteXattr(tempFd, tempPath, stored);
    if (xattr == StwAttrib::XattrResult::Failed) return errno;
    if (times && ::futimens(tempFd, times) != 0) return errno;
    // The replacement keeps the old file's owner or is not published at all; the
    // mode follows, since a change of owner clears the set-id bits.
    struct stat st;
    if (owner) {
        if (::fstat(tempFd, &st) != 0) return errno;
        if ((st.st_uid != owner->uid || st.st_gid != owner->gid) && ::fchown(tempFd, owner->uid, owner->gid) != 0)
            return errno;
    }
    if (!bare && ::fchmod(tempFd, mode) != 0) return errno;
    if (sync && !SyncGathering::TakeFile(tempFd, FolderOf(target))) {
        g_fileSyncs.fetch_add(1, std::memory_order_relaxed);
        if (::fsync(tempFd) != 0) return errno;
    }
    if (refuseTarget ? !RenameRefusingTarget(tempPath, target)
                     : ::rename(tempPath.constData(), target.constData()) != 0)
        return errno;
    if (renamed) renamed();
    // Without extended attributes the sidecar can only follow the rename; a crash
    // in between leaves no sidecar, which reads as changed.
    StwAttrib::WriteSidecar(target, xattr == StwAttrib::XattrResult::Unsupported ? stored : std::nullopt);
    if (sync) SyncFolder(FolderOf(target));
    return 0;
}

// Why an existing target may not be replaced, or an empty text. What a write
// stream would refuse is refused: a symbolic link (never followed, never
// replaced), no regular file, read-only, a file the caller may not write in
// place, a file in use.
// existing, when given, takes what is at the path (nullopt: nothing).
QString ReplaceRefusal(const QString& path, std::optional<struct stat>* existing = nullptr)
{
    const QByteArray sysPath = QFile::encodeName(path);
    struct stat st;
    if (existing) existing->reset();
    if (::lstat(sysPath.constData(), &st) != 0) return {};
    if (existing) *existing = st;
    if (S_ISLNK(st.st_mode)) return QStringLiteral("is een symbolische koppeling");
    if (S_ISDIR(st.st_mode)) return QStringLiteral("is een map");
    if (!S_ISREG(st.st_mode)) return QStringLiteral("geen gewoon bestand");
    if (!(st.st_mode & S_IWUSR)) return QStringLiteral("alleen-lezen");
    if (::faccessat(AT_FDCWD, sysPath.constData(), W_OK, AT_EACCESS) != 0) return QStringLiteral("geen toegang");
    if (IsFileInUseAfterWait(path)) return QStringLiteral("wordt door een ander proces gebruikt");
    return {};
}

[[noreturn]] void ThrowWriteError(const QString& path, const QString& reason)
{
    if (reason.isEmpty()) throw StwError(QStringLiteral("Kan bestand niet schrijven: ") + path);
    throw StwError(QStringLiteral("Kan bestand niet schrijven (") + reason + QStringLiteral("): ") + path);
}

bool CopyData(int from, int to)
{
    for (;;) {
        const ssize_t n = ::copy_file_range(from, nullptr, to, nullptr, 1 << 24, 0);
        if (n > 0) continue;
        if (n == 0) return true;
        if (errno == EINTR) continue;
        if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP && errno != EBADF)
            return false;
        break;
    }
    // Both offsets have moved with what was copied so far.
    char buf[1 << 16];
    for (;;) {
        const ssize_t n = ::read(from, buf, sizeof buf);
        if (n == 0) return true;
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(to, buf + done, size_t(n - done));
            if (w < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            done += w;
        }
    }
}

} // namespace

qint64 FreeBytesAvailable(const QString& path)
{
    if (path.isEmpty()) return -1;
    struct statvfs vfs;
    if (::statvfs(QFile::encodeName(path).constData(), &vfs) != 0) return -1;
    return qint64(vfs.f_bavail) * qint64(vfs.f_frsize);
}

bool CopyOneFile(const QString& source, const QString& target, bool failIfExists, FileSync sync)
{
    if (source.isEmpty() || target.isEmpty()) return false;
    const QByteArray src = QFile::encodeName(source);
    const QByteArray dst = QFile::encodeName(target);
    const int srcFd = ::open(src.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (srcFd < 0) return false;
    struct stat st;
    struct stat old;
    bool ok = ::fstat(srcFd, &st) == 0 && S_ISREG(st.st_mode) && StwLock::TryLock(srcFd, false) &&
              ::fcntl(srcFd, F_SETFL, ::fcntl(srcFd, F_GETFL) & ~O_NONBLOCK) == 0;
    if (ok && ::lstat(dst.constData(), &old) == 0) {
        const bool sameFile = old.st_dev == st.st_dev && old.st_ino == st.st_ino;
        ok = !failIfExists && !sameFile && ReplaceRefusal(target).isEmpty();
    }
    if (!ok) {
        ::close(srcFd);
        return false;
    }
    QByteArray temp;
    int tempFd = -1;
    if (!CreateWithRandomName(TempStemBeside(dst), &temp, [&](const QByteArray& name) {
            tempFd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
            return tempFd >= 0;
        })) {
        ::close(srcFd);
        return false;
    }
    // Locked so that a folder clean-up leaves an unfinished copy alone.
    StwLock::TryLock(tempFd, true);
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    const auto closeTemp = [&tempFd] {
        ::close(tempFd);
        tempFd = -1;
    };
    ok = CopyData(srcFd, tempFd) &&
         Publish(tempFd, temp, dst, st.st_mode & 07777, StwAttrib::ReadStored(srcFd, src), times,
                 failIfExists, std::nullopt, sync == FileSync::Now, closeTemp) == 0;
    if (tempFd >= 0) ::close(tempFd);
    ::close(srcFd);
    if (!ok) ::unlink(temp.constData());
    return ok;
}

bool RenameNoReplace(const QString& from, const QString& to)
{
    if (from.isEmpty() || to.isEmpty() || IsFileInUse(from)) return false;
    const QByteArray src = QFile::encodeName(from);
    const QByteArray dst = QFile::encodeName(to);
    if (!RenameRefusingTarget(src, dst)) return false;
    CarrySidecar(src, dst);
    return true;
}

bool ReplaceByRename(const QString& from, const QString& to)
{
    if (from.isEmpty() || to.isEmpty()) return false;
    const QByteArray src = QFile::encodeName(from);
    const QByteArray dst = QFile::encodeName(to);
    // Only a finished file takes the place: a link in the source's place would
    // put a link to an outside file where our file was.
    struct stat st;
    if (::lstat(src.constData(), &st) != 0) return false;
    if (!S_ISREG(st.st_mode)) {
        errno = S_ISLNK(st.st_mode) ? ELOOP : ENODEV;
        return false;
    }
    if (::rename(src.constData(), dst.constData()) != 0) return false;
    CarrySidecar(src, dst);
    SyncFolder(FolderOf(dst));
    return true;
}

bool RemoveFile(const QString& path)
{
    if (path.isEmpty()) return false;
    const QByteArray sysPath = QFile::encodeName(path);
    struct stat st;
    if (::lstat(sysPath.constData(), &st) != 0 || S_ISDIR(st.st_mode) || IsFileInUse(path)) return false;
    if (::unlink(sysPath.constData()) != 0) return false;
    StwAttrib::WriteSidecar(sysPath, std::nullopt);
    return true;
}

bool RemoveFolder(const QString& path)
{
    if (path.isEmpty()) return false;
    const QDir folder(path);
    const QStringList names =
        folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        const QString full = folder.filePath(name);
        if (IsAttributeSidecarName(name)) {
            if (!QFileInfo::exists(folder.filePath(StwAttrib::OwnerOfSidecar(name)))) QFile::remove(full);
        } else if (IsPlatformHelperFileName(name) && !IsFileInUse(full)) {
            QFile::remove(full);
        }
    }
    const QByteArray sysPath = QFile::encodeName(path);
    if (::rmdir(sysPath.constData()) != 0) return false;
    StwAttrib::WriteSidecar(sysPath, std::nullopt);
    return true;
}

StwAtomicFile::StwAtomicFile(const QString& path) : m_path(path), m_stream(std::make_unique<StwFileStream>())
{
    if (path.isEmpty()) ThrowWriteError(path, QStringLiteral("geen naam"));
    const QString refusal = ReplaceRefusal(path);
    if (!refusal.isEmpty()) ThrowWriteError(path, refusal);
    QByteArray temp;
    if (!CreateWithRandomName(TempStemBeside(QFile::encodeName(path)), &temp, [&](const QByteArray& name) {
            return m_stream->TryOpen(QFile::decodeName(name), StwOpenMode::CreateNew);
        }))
        ThrowWriteError(path, QString());
    m_tempPath = QFile::decodeName(temp);
    // The commit gives the file its attributes whole.
    m_stream->SkipChangeMarks();
}

StwAtomicFile::~StwAtomicFile()
{
    if (!m_committed && !m_tempPath.isEmpty()) {
        m_stream->Close();
        ::unlink(QFile::encodeName(m_tempPath).constData());
    }
}

void StwAtomicFile::Commit()
{
    if (m_committed || !m_stream->IsOpen()) ThrowWriteError(m_path, QString());
    std::optional<struct stat> existing;
    const QString refusal = ReplaceRefusal(m_path, &existing);
    if (!refusal.isEmpty()) ThrowWriteError(m_path, refusal);
    const QByteArray target = QFile::encodeName(m_path);
    const int fd = m_stream->NativeHandle();
    struct stat st;
    std::optional<uint32_t> stored;
    std::optional<Owner> owner;
    if (existing) {
        st = *existing;
        // The new contents are a change like any write: archive on top of the
        // attributes the old file had.
        stored = StwAttrib::ReadStored(-1, target);
        if (stored) *stored |= FILE_ATTRIBUTE_ARCHIVE;
        owner = Owner{st.st_uid, st.st_gid};
    } else if (::fstat(fd, &st) != 0) {
        ThrowWriteError(m_path, QString());
    }
    // The write stream's lock goes with its handle right after the rename: the
    // published file is not in use while the sidecar and the folder sync follow.
    const int err = Publish(fd, QFile::encodeName(m_tempPath), target, st.st_mode & 07777, stored, nullptr,
                            false, owner, !m_deferSync, AfterRename(m_committed, *m_stream, m_path), true);
    if (err != 0)
        ThrowWriteError(m_path, err == ENOSPC                  ? QStringLiteral("schijf vol")
                                : err == EPERM || err == EACCES ? QStringLiteral("geen toegang")
                                                                : QString());
    m_committed = true;
    m_stream->Close();
}

bool StwAtomicFile::CommitIfAbsent()
{
    if (m_committed || !m_stream->IsOpen()) ThrowWriteError(m_path, QString());
    const QByteArray target = QFile::encodeName(m_path);
    const int fd = m_stream->NativeHandle();
    struct stat st;
    if (::fstat(fd, &st) != 0) ThrowWriteError(m_path, QString());
    const int err =
        Publish(fd, QFile::encodeName(m_tempPath), target, st.st_mode & 07777, std::nullopt, nullptr, true,
                std::nullopt, !m_deferSync, AfterRename(m_committed, *m_stream, m_path), true);
    if (err == EEXIST) return false;
    if (err != 0)
        ThrowWriteError(m_path, err == ENOSPC                  ? QStringLiteral("schijf vol")
                                : err == EPERM || err == EACCES ? QStringLiteral("geen toegang")
                                                                : QString());
    m_committed = true;
    m_stream->Close();
    return true;
}

bool SyncFolders(const QStringList& folders)
{
    g_syncFoldersCalls.fetch_add(1, std::memory_order_relaxed);
    bool ok = true;
    std::set<dev_t> synced;
    for (const QString& folder : folders) {
        const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            ok = false;
            continue;
        }
        struct stat st;
        if (::fstat(fd, &st) == 0 && synced.insert(st.st_dev).second && ::syncfs(fd) != 0) ok = false;
        // A folder that cannot be synced has nothing to make durable (as SyncFolder).
        g_folderSyncs.fetch_add(1, std::memory_order_relaxed);
        ::fsync(fd);
        ::close(fd);
    }
    return ok;
}

SyncCounts SyncCountsForTests()
{
    SyncCounts counts;
    counts.files = g_fileSyncs.load(std::memory_order_relaxed);
    counts.folders = g_folderSyncs.load(std::memory_order_relaxed);
    counts.syncFoldersCalls = g_syncFoldersCalls.load(std::memory_order_relaxed);
    return counts;
}

void WriteFileAtomic(const QString& path, const QByteArray& data)
{
    StwAtomicFile file(path);
    try {
        file.Stream().Write(data);
    } catch (const StwError&) {
        ThrowWriteError(path, QString());
    }
    file.Commit();
}

QString CreateUniqueFile(const QString& stem, StwFileStream& stream)
{
    QByteArray made;
    if (stem.isEmpty() ||
        !CreateWithRandomName(QFile::encodeName(stem), &made, [&](const QByteArray& name) {
            return stream.TryOpen(QFile::decodeName(name), StwOpenMode::CreateNew);
        }))
        throw StwError(QStringLiteral("Kan tijdelijk bestand niet aanmaken: ") + stem);
    return QFile::decodeName(made);
}

QStringList MountedDrives()
{
    static const QByteArrayList pseudo = {"proc",    "sysfs",       "devtmpfs",  "devpts",   "cgroup",
                                          "cgroup2", "securityfs",  "debugfs",   "tracefs",  "pstore",
                                          "bpf",     "mqueue",      "hugetlbfs", "configfs", "fusectl",
                                          "autofs",  "binfmt_misc", "efivarfs",  "nsfs",     "rpc_pipefs"};
    static const QStringList systemRoots = {QStringLiteral("/proc"), QStringLiteral("/sys"),
                                            QStringLiteral("/dev"), QStringLiteral("/run")};
    QStringList drives;
    const QList<QStorageInfo> volumes = QStorageInfo::mountedVolumes();
    for (const QStorageInfo& volume : volumes) {
        if (!volume.isValid() || !volume.isReady() || pseudo.contains(volume.fileSystemType())) continue;
        const QString root = volume.rootPath();
        const bool system = std::any_of(systemRoots.begin(), systemRoots.end(), [&](const QString& s) {
            return root == s || root.startsWith(s + QLatin1Char('/'));
        });
        if (!system && !drives.contains(root)) drives.append(root);
    }
    std::sort(drives.begin(), drives.end(), [](const QString& a, const QString& b) {
        if ((a == QLatin1String("/")) != (b == QLatin1String("/"))) return a == QLatin1String("/");
        return a < b;
    });
    return drives;
}

bool IsPlatformHelperFileName(QStringView fileName)
{
    return IsAttributeSidecarName(fileName) || fileName.startsWith(QLatin1String(kTempPrefix));
}

void ZetCommitRenamedHookForTests(std::function<void(const QString& path)> hook)
{
    std::lock_guard lock(g_commitHookMutex);
    g_commitRenamedHook = std::move(hook);
}

void ForceRenameFallbackForTests(bool on)
{
    g_forceRenameFallback.store(on, std::memory_order_relaxed);
}
