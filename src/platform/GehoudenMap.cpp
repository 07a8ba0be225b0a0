/*
 * Holds a folder open by descriptor and opens, renames and deletes the names in it through that
 * descriptor, while the path is kept for messages and for checking that it still leads to the same
 * folder. Open, Verwijder, HernoemNieuw and Vervang make that check first, through VoorStap. Sub,
 * Onder and MaakTijdelijk give new objects with a descriptor of their own. A file can be rewritten
 * by filling the stream of OpenTijdelijk and then calling Vervang, or HernoemNieuw when the target
 * must not exist yet. Opening and making report failure with StwError; renaming and deleting
 * answer false, but throw when the check fails.
 */
#include "platform/GehoudenMap.h"

#include "platform/FileAttributes.h"
#include "platform/FileLock.h"
#include "platform/FileStream.h"
#include "platform/StwError.h"
#include "platform/TijdelijkeNamen.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// Guards Haak(). Both are statics inside a function, made at first use, so that the start order of
// other source files does not matter.
std::mutex& HaakMutex()
{
    static std::mutex m;
    return m;
}

std::function<void(const QString&)>& Haak()
{
    static std::function<void(const QString&)> h;
    return h;
}

[[noreturn]] void Fout(const QString& wat, const QString& pad)
{
    throw StwError(wat + QStringLiteral(": ") + pad);
}

// One name below a folder: no separator, not empty, not "." or "..".
bool IsEenNaam(const QString& naam)
{
    // The null character is refused because the system calls stop reading there: a name "a", null,
    // "b" would act on the file "a".
    return !naam.isEmpty() && !naam.contains(QLatin1Char('/')) && naam != QLatin1String(".") &&
           naam != QLatin1String("..") && !naam.contains(QChar(0));
}

int OpenMap(int ouder, const QByteArray& naam)
{
    int fd;
    do {
        // O_NOFOLLOW concerns the last name only. With AT_FDCWD and a whole path, as the
        // constructor passes, links earlier in the path are still followed.
        fd = ::openat(ouder, naam.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

QStringList Lijst(int fd, bool alleenBestanden)
{
    QStringList namen;
    // Opening "." gives a read position of its own, so each listing starts at the first entry and
    // leaves that of fd alone; a duplicated descriptor would share it.
    const int kopie = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (kopie < 0) return namen;
    DIR* dir = ::fdopendir(kopie);
    if (!dir) {
        ::close(kopie);
        return namen;
    }
    while (const dirent* e = ::readdir(dir)) {
        const QByteArray naam(e->d_name);
        if (naam == "." || naam == "..") continue;
        if (alleenBestanden) {
            struct stat st;
            // The entry itself is asked, so a link to a regular file is left out.
            if (::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
        }
        namen << QFile::decodeName(naam);
    }
    ::closedir(dir);
    return namen;
}

} // namespace

GehoudenMap::GehoudenMap(const QString& pad, bool koppelingVolgen) : m_pad(pad), m_volgt(koppelingVolgen)
{
    // "/a/b//" becomes "/a/b" and "/" stays. With a slash at the end the system would follow a
    // link in the last name, in spite of O_NOFOLLOW and lstat.
    while (m_pad.size() > 1 && m_pad.endsWith(QLatin1Char('/')))
        m_pad.chop(1);
    if (m_pad.isEmpty()) Fout(QStringLiteral("Kan map niet openen (bestaat niet)"), pad);
    m_fd = koppelingVolgen ? ::open(QFile::encodeName(m_pad).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                           : OpenMap(AT_FDCWD, QFile::encodeName(m_pad));
    if (m_fd < 0) {
        const int err = errno;
        // A link refused by O_NOFOLLOW together with O_DIRECTORY can give either error, so one
        // message covers both.
        if (err == ELOOP || err == ENOTDIR)
            Fout(QStringLiteral("Map is een symbolische koppeling of geen map"), m_pad);
        Fout(QStringLiteral("Kan map niet openen"), m_pad);
    }
}

GehoudenMap::~GehoudenMap()
{
    if (m_fd >= 0) ::close(m_fd);
}

// The other object is left with -1, so that its destructor does not close the descriptor taken
// over here.
GehoudenMap::GehoudenMap(GehoudenMap&& ander) noexcept
    : m_fd(std::exchange(ander.m_fd, -1)), m_pad(std::move(ander.m_pad)), m_volgt(ander.m_volgt)
{
}

GehoudenMap& GehoudenMap::operator=(GehoudenMap&& ander) noexcept
{
    if (this != &ander) {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = std::exchange(ander.m_fd, -1);
        m_pad = std::move(ander.m_pad);
        m_volgt = ander.m_volgt;
    }
    return *this;
}

QString GehoudenMap::PadVan(const QString& naam) const
{
    // Below the root no second slash is added: "/" and "x" give "/x".
    return m_pad == QLatin1String("/") ? m_pad + naam : m_pad + QLatin1Char('/') + naam;
}

void GehoudenMap::ZetWisselHaak(std::function<void(const QString&)> haak)
{
    std::lock_guard lock(HaakMutex());
    Haak() = std::move(haak);
}

void GehoudenMap::VoorStap() const
{
    // The hook is copied under the lock and called outside it, so that it may call ZetWisselHaak
    // itself without a deadlock. It runs before the check, which therefore notices a folder the
    // hook moves.
    std::function<void(const QString&)> haak;
    {
        std::lock_guard lock(HaakMutex());
        haak = Haak();
    }
    if (haak) haak(m_pad);
    if (!OpZijnPlaats()) Fout(QStringLiteral("Map is verplaatst of vervangen"), m_pad);
}

bool GehoudenMap::OpZijnPlaats() const
{
    if (m_fd < 0) return false;
    struct stat gehouden;
    struct stat nu;
    if (::fstat(m_fd, &gehouden) != 0) return false;
    const QByteArray sys = QFile::encodeName(m_pad);
    // A folder opened through a link is compared with what the link leads to now, one opened
    // without following with the name itself. Device and inode together identify the folder; while
    // the descriptor is open, its inode number is not given to another.
    if ((m_volgt ? ::stat(sys.constData(), &nu) : ::lstat(sys.constData(), &nu)) != 0) return false;
    return S_ISDIR(nu.st_mode) && nu.st_dev == gehouden.st_dev && nu.st_ino == gehouden.st_ino;
}

GehoudenMap GehoudenMap::Sub(const QString& naam, bool maken) const
{
    if (!IsEenNaam(naam)) Fout(QStringLiteral("Ongeldige mapnaam"), PadVan(naam));
    const QByteArray sys = QFile::encodeName(naam);
    // An existing name is no error here: OpenMap below accepts it when it is a folder and refuses
    // a file or a link.
    if (maken && ::mkdirat(m_fd, sys.constData(), 0777) != 0 && errno != EEXIST)
        Fout(QStringLiteral("Kan map niet maken"), PadVan(naam));
    const int fd = OpenMap(m_fd, sys);
    if (fd < 0) {
        if (errno == ELOOP || errno == ENOTDIR)
            Fout(QStringLiteral("Map is een symbolische koppeling of geen map"), PadVan(naam));
        Fout(QStringLiteral("Kan map niet openen"), PadVan(naam));
    }
    return GehoudenMap(fd, PadVan(naam));
}

GehoudenMap GehoudenMap::Onder(const QString& relatief, bool maken) const
{
    // Starts with a copy of the own descriptor, so an empty relatief answers this same folder.
    GehoudenMap map(::fcntl(m_fd, F_DUPFD_CLOEXEC, 0), m_pad);
    if (map.m_fd < 0) Fout(QStringLiteral("Kan map niet openen"), m_pad);
    // "a//b" goes through a and then b; a part ".." is refused by Sub. Sub has opened the next
    // folder before the assignment closes the current one.
    for (const QString& deel : relatief.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        map = map.Sub(deel, maken);
    return map;
}

GehoudenMap GehoudenMap::MaakTijdelijk(const QString& prefix) const
{
    for (int poging = 0; poging < 16; ++poging) {
        const QString naam = prefix + QString::number(QRandomGenerator::system()->generate64(), 36);
        if (::mkdirat(m_fd, QFile::encodeName(naam).constData(), 0777) == 0) return Sub(naam, false);
        // Only a name already taken is worth another try; a full disk or missing permission would
        // fail again with any name.
        if (errno != EEXIST) break;
    }
    Fout(QStringLiteral("Kan tijdelijke map niet maken"), PadVan(prefix));
}

void GehoudenMap::Open(StwFileStream& stream, const QString& naam, StwOpenMode mode) const
{
    if (!IsEenNaam(naam)) Fout(QStringLiteral("Ongeldige bestandsnaam"), PadVan(naam));
    VoorStap();
    // The held folder's descriptor is the way to the file: the kernel resolves
    // it to that very folder, wherever it is now, and the name is opened without
    // following a link (the stream's O_NOFOLLOW).
    // Without /proc (a rare chroot) the checked path is the way: the check above
    // then stands alone, as it did before folders were held.
    static const bool procAanwezig = ::access("/proc/self/fd", X_OK) == 0;
    // Descriptor 7 and the name "a.txt" give "/proc/self/fd/7/a.txt".
    const QString weg =
        procAanwezig ? QStringLiteral("/proc/self/fd/") + QString::number(m_fd) + u'/' + naam : PadVan(naam);
    try {
        stream.Open(weg, mode);
    } catch (const StwError& fout) {
        // The stream's message names the path through /proc, which means nothing to a user; the
        // folder's own path takes its place.
        QString tekst = fout.Message();
        tekst.replace(weg, PadVan(naam));
        throw StwError(tekst);
    }
}

QString GehoudenMap::OpenTijdelijk(StwFileStream& stream) const
{
    for (int poging = 0; poging < 16; ++poging) {
        const QString naam =
            QString::fromLatin1(TijdelijkeNamen::kBestand) + QString::number(QRandomGenerator::system()->generate64(), 16);
        try {
            Open(stream, naam, StwOpenMode::CreateNew);
            return naam;
        } catch (const StwError&) {
            struct stat st;
            // The exception does not tell why the open failed. If the name exists, it was taken
            // and another is tried; if not, the cause lies elsewhere and the error goes on to the
            // caller.
            if (::fstatat(m_fd, QFile::encodeName(naam).constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) throw;
        }
    }
    Fout(QStringLiteral("Kan tijdelijk bestand niet maken"), m_pad);
}

bool GehoudenMap::Verwijder(const QString& naam) const
{
    if (!IsEenNaam(naam)) return false;
    VoorStap();
    const QByteArray sys = QFile::encodeName(naam);
    struct stat st;
    // A file that is already gone counts as removed; any other error does not.
    if (::fstatat(m_fd, sys.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
    if (S_ISDIR(st.st_mode)) return false;
    if (S_ISREG(st.st_mode)) {
        // A file one of our streams holds is not removed, as everywhere.
        const int fd = ::openat(m_fd, sys.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            const bool bezet = StwLock::HeldByOther(fd);
            ::close(fd);
            if (bezet) return false;
        }
    }
    if (::unlinkat(m_fd, sys.constData(), 0) != 0) return errno == ENOENT;
    // Attributes kept beside the file go with it.
    const QByteArray sidecar = StwAttrib::SidecarOf(sys);
    // Done after the file is gone, so that a file that could not be deleted keeps its attributes.
    // Failing here does not change the answer.
    if (!sidecar.isEmpty() && ::fstatat(m_fd, sidecar.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        !S_ISDIR(st.st_mode))
        static_cast<void>(::unlinkat(m_fd, sidecar.constData(), 0));
    return true;
}

bool GehoudenMap::VerwijderMap(const QString& naam) const
{
    if (!IsEenNaam(naam)) return false;
    // AT_REMOVEDIR takes an empty folder only; one with content answers false, a missing one true.
    return ::unlinkat(m_fd, QFile::encodeName(naam).constData(), AT_REMOVEDIR) == 0 || errno == ENOENT;
}

bool GehoudenMap::VerwijderBoom(const QString& naam) const
{
    if (!IsEenNaam(naam)) return false;
    GehoudenMap sub;
    try {
        // Sub refuses a link, so the deletion does not leave the tree. A link or file at naam is
        // left alone and answers false; a missing name answers true.
        sub = Sub(naam, false);
    } catch (const StwError&) {
        struct stat st;
        return ::fstatat(m_fd, QFile::encodeName(naam).constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 &&
               errno == ENOENT;
    }
    // The list is complete before the first deletion, so removing entries does not disturb the
    // reading of the folder.
    for (const QString& binnen : sub.Namen()) {
        struct stat st;
        if (::fstatat(sub.m_fd, QFile::encodeName(binnen).constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        // A link inside is removed itself, not what it points to. The results can be ignored:
        // whatever remains makes VerwijderMap fail at the end.
        if (S_ISDIR(st.st_mode))
            (void)sub.VerwijderBoom(binnen);
        else
            (void)::unlinkat(sub.m_fd, QFile::encodeName(binnen).constData(), 0);
    }
    return VerwijderMap(naam);
}

bool GehoudenMap::Hernoem(const QString& van, const QString& naar) const
{
    return Verplaats(van, *this, naar);
}

bool GehoudenMap::Verplaats(const QString& van, const GehoudenMap& doel, const QString& naar) const
{
    if (!IsEenNaam(van) || !IsEenNaam(naar) || !doel.IsOpen()) return false;
    // A plain rename: an existing file at naar is replaced, and between two file systems it fails.
    return ::renameat(m_fd, QFile::encodeName(van).constData(), doel.m_fd,
                      QFile::encodeName(naar).constData()) == 0;
}

namespace {

// The sidecar name beside naam in a folder (see FileAttributes.h).
QByteArray SidecarNaam(const QString& naam)
{
    return StwAttrib::SidecarOf(QFile::encodeName(naam));
}

// The sidecar of van follows it to naar; without one, one left at naar goes.
void DraagSidecar(int fd, const QString& van, const QString& naar)
{
    const QByteArray bron = SidecarNaam(van);
    const QByteArray doel = SidecarNaam(naar);
    if (bron.isEmpty() || doel.isEmpty()) return;
    struct stat st;
    if (::fstatat(fd, bron.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISREG(st.st_mode)) static_cast<void>(::renameat(fd, bron.constData(), fd, doel.constData()));
        return;
    }
    // A sidecar left at naar belonged to the file that stood there, and would otherwise be taken
    // for the attributes of the new one.
    if (::fstatat(fd, doel.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(st.st_mode))
        static_cast<void>(::unlinkat(fd, doel.constData(), 0));
}

} // namespace

bool GehoudenMap::Bestaat(const QString& naam) const
{
    if (!IsEenNaam(naam) || m_fd < 0) return false;
    struct stat st;
    // A link counts as existing even when its target is gone.
    return ::fstatat(m_fd, QFile::encodeName(naam).constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

bool GehoudenMap::HernoemNieuw(const QString& van, const QString& naar) const
{
    if (!IsEenNaam(van) || !IsEenNaam(naar) || m_fd < 0) return false;
    VoorStap();
    const QByteArray bron = QFile::encodeName(van);
    const QByteArray doel = QFile::encodeName(naar);
    bool gedaan = ::renameat2(m_fd, bron.constData(), m_fd, doel.constData(), RENAME_NOREPLACE) == 0;
    // These errors mean that the call or its flag is not supported. An existing target gives
    // EEXIST, skips the fallbacks and answers false.
    if (!gedaan && (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP || errno == EOPNOTSUPP)) {
        // The file system cannot refuse the target itself: a hard link can.
        if (::linkat(m_fd, bron.constData(), m_fd, doel.constData(), 0) == 0) {
            // For a moment the file has both names. If the old one cannot be removed, the new one
            // is withdrawn, so that a failed rename does not leave two.
            gedaan = ::unlinkat(m_fd, bron.constData(), 0) == 0;
            if (!gedaan) ::unlinkat(m_fd, doel.constData(), 0);
        } else if (errno == EPERM || errno == ENOTSUP || errno == EOPNOTSUPP || errno == EMLINK) {
            // No hard links (FAT): test, then rename.
            struct stat st;
            // Only ENOENT proves the name free; after any other error no rename is tried.
            gedaan = ::fstatat(m_fd, doel.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT &&
                     ::renameat(m_fd, bron.constData(), m_fd, doel.constData()) == 0;
        }
    }
    if (gedaan) DraagSidecar(m_fd, van, naar);
    return gedaan;
}

bool GehoudenMap::Vervang(const QString& van, const QString& naar) const
{
    if (!IsEenNaam(van) || !IsEenNaam(naar) || m_fd < 0) return false;
    VoorStap();
    const QByteArray bron = QFile::encodeName(van);
    struct stat st;
    // Renaming a link would put the link itself in the target's place, so only a regular file is
    // accepted.
    if (::fstatat(m_fd, bron.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) return false;
    if (::renameat(m_fd, bron.constData(), m_fd, QFile::encodeName(naar).constData()) != 0) return false;
    DraagSidecar(m_fd, van, naar);
    // The file is already in place, so a failed sync does not turn the answer into false. This
    // syncs the folder, not the bytes of the file.
    static_cast<void>(Sync());
    return true;
}

bool GehoudenMap::Sync() const
{
    // EINVAL comes from file systems that cannot sync a folder; that counts as done.
    return m_fd >= 0 && (::fsync(m_fd) == 0 || errno == EINVAL);
}

QStringList GehoudenMap::Bestanden() const
{
    return Lijst(m_fd, true);
}

QStringList GehoudenMap::Namen() const
{
    return Lijst(m_fd, false);
}
