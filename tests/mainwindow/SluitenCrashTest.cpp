// A run killed at any moment while it closes a changed tree after "Nee" must
// leave the container as it was saved, or with only the shown person recorded:
// a container that opens with the saved data. The test runs this binary again as
// the closing run and kills it at each file-system change of the close in turn.

#include "BoomVensterFixture.h"

#include "support/ChildRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtEndian>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <set>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

// ---- the closing run's file-system changes, counted
//
// Every call that changes a file passes here. Disarmed they only pass the call
// on; armed in the closing run they count the changes of the container's
// folder itself (the container, its temporary files and their attributes; not
// the log and not the working folder), and the chosen one kills the process
// before it reaches the system.

namespace {

std::atomic<bool> stappenAan{false};
std::atomic<std::int64_t> stappenGezet{0};
std::int64_t doodBijStap = 0; // 0: never
std::string kijkMap;          // the container's folder, canonical

bool InKijkMap(const std::string& pad)
{
    if (pad == kijkMap) return true; // the folder's own sync
    if (pad.size() <= kijkMap.size() + 1 || pad.compare(0, kijkMap.size(), kijkMap) != 0 ||
        pad[kijkMap.size()] != '/')
        return false;
    const std::string naam = pad.substr(kijkMap.size() + 1);
    return naam.find('/') == std::string::npos && !(naam.size() > 4 && naam.substr(naam.size() - 4) == ".log");
}

void Stap(const std::string& pad)
{
    if (!stappenAan.load() || !InKijkMap(pad)) return;
    if (++stappenGezet == doodBijStap) ::kill(::getpid(), SIGKILL);
}

void Stap(int fd)
{
    if (!stappenAan.load()) return;
    char pad[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), pad, sizeof pad - 1);
    if (n > 0) Stap(std::string(pad, static_cast<std::size_t>(n)));
}

void Stap(const char* pad)
{
    if (!stappenAan.load() || !pad) return;
    char echt[4096];
    // The name may not exist yet or any more: its folder is made canonical.
    std::string p(pad);
    const std::size_t slash = p.rfind('/');
    const std::string map = slash == std::string::npos ? "." : p.substr(0, slash);
    if (!::realpath(map.c_str(), echt)) return;
    Stap(std::string(echt) + (slash == std::string::npos ? "/" + p : p.substr(slash)));
}

} // namespace

extern "C" {
ssize_t write(int fd, const void* data, size_t count)
{
    Stap(fd);
    return ::syscall(SYS_write, fd, data, count);
}
int ftruncate(int fd, off_t length) noexcept
{
    Stap(fd);
    return static_cast<int>(::syscall(SYS_ftruncate, fd, length));
}
int fsync(int fd)
{
    Stap(fd);
    return static_cast<int>(::syscall(SYS_fsync, fd));
}
int rename(const char* from, const char* to) noexcept
{
    Stap(to);
    return static_cast<int>(::syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, 0));
}
int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned int flags) noexcept
{
    Stap(to);
    return static_cast<int>(::syscall(SYS_renameat2, fromFolder, from, toFolder, to, flags));
}
int unlink(const char* path) noexcept
{
    Stap(path);
    return static_cast<int>(::syscall(SYS_unlinkat, AT_FDCWD, path, 0));
}
int link(const char* from, const char* to) noexcept
{
    Stap(to);
    return static_cast<int>(::syscall(SYS_linkat, AT_FDCWD, from, AT_FDCWD, to, 0));
}
int fchmod(int fd, mode_t mode) noexcept
{
    Stap(fd);
    return static_cast<int>(::syscall(SYS_fchmod, fd, mode));
}
int fsetxattr(int fd, const char* name, const void* value, size_t size, int flags) noexcept
{
    Stap(fd);
    return static_cast<int>(::syscall(SYS_fsetxattr, fd, name, value, size, flags));
}
int setxattr(const char* path, const char* name, const void* value, size_t size, int flags) noexcept
{
    Stap(path);
    return static_cast<int>(::syscall(SYS_setxattr, path, name, value, size, flags));
}
}

namespace {

const char* const kMapVariabele = "STW_SLUIT_CRASH_MAP";
const char* const kStapVariabele = "STW_SLUIT_CRASH_STAP";

QByteArray Lees(const QString& pad)
{
    QFile f(pad);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void Schrijf(const QString& pad, const QByteArray& bytes)
{
    QFile::remove(pad);
    QFile f(pad);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
}

class SluitenCrash : public BoomVensterFixture
{
protected:
    // Runs the closing run on the container in the folder; false when it was killed.
    static bool SluitRun(const QString& map, std::int64_t stap)
    {
        const ChildRunResult run = RunTestChild(QStringLiteral("SluitenCrash.SluitendeRun"),
                                                {{kMapVariabele, map}, {kStapVariabele, QString::number(stap)}});
        if (run.normalExit) {
            EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
        }
        return run.normalExit;
    }
};

} // namespace

// The closing run: opens the tree, adds a person it does not save, shows a saved
// one and closes with "Nee"; killed at the step the parent chose. Without a
// step it writes down how many steps the close took.
TEST_F(SluitenCrash, SluitendeRun)
{
    const QString map = qEnvironmentVariable(kMapVariabele);
    if (map.isEmpty()) GTEST_SKIP() << "runs only as the child of EenGedodeSluitingLaatDeBewaardeStamboom";
    doodBijStap = qEnvironmentVariable(kStapVariabele).toLongLong();
    char echt[4096];
    ASSERT_NE(::realpath(QFile::encodeName(map).constData(), echt), nullptr);
    kijkMap = echt;
    const QString pad = map + QStringLiteral("/Crash.stwf");
    Venster().show();
    ASSERT_TRUE(Venster().Opstarten(pad));
    ASSERT_NE(Venster().Boom(), nullptr);
    const std::uint32_t bewaard = Venster().Boom()->Personenlijst().SortedAt(0);
    ASSERT_NE(Venster().Boom()->PersoonToevoegen(PERSOON_REC(), false), 0u);
    Venster().GaNaarPersoon(bewaard, true);
    m_antwoorden = {{QStringLiteral("Wijzigingen opslaan?"), QuestionAnswer{7, false}}};
    stappenAan = true;
    EXPECT_TRUE(Venster().close());
    stappenAan = false;
    if (doodBijStap == 0) Schrijf(map + QStringLiteral("/stappen"), QByteArray::number(stappenGezet.load()));
}

TEST_F(SluitenCrash, EenGedodeSluitingLaatDeBewaardeStamboom)
{
    const QString bewaard = BewaardeBoom(QStringLiteral("Crash.stwf"), 3);
    ASSERT_FALSE(bewaard.isEmpty());
    const QByteArray voor = Lees(bewaard);
    const QString basis = QFileInfo(bewaard).absolutePath();

    const QString tel = basis + QStringLiteral("/tel");
    ASSERT_TRUE(QDir().mkpath(tel));
    Schrijf(tel + QStringLiteral("/Crash.stwf"), voor);
    ASSERT_TRUE(SluitRun(tel, 0));
    const std::int64_t stappen = Lees(tel + QStringLiteral("/stappen")).toLongLong();
    ASSERT_GT(stappen, 3) << "the close must reach the disk";
    const QByteArray na = Lees(tel + QStringLiteral("/Crash.stwf"));
    ASSERT_NE(na, voor) << "the shown person is recorded";
    ASSERT_EQ(na.mid(8), voor.mid(8));

    std::set<QByteArray> gezien;
    for (std::int64_t stap = 1; stap <= stappen; ++stap) {
        const QString map = basis + QStringLiteral("/stap%1").arg(stap);
        ASSERT_TRUE(QDir().mkpath(map));
        Schrijf(map + QStringLiteral("/Crash.stwf"), voor);
        SluitRun(map, stap); // a run that ends before the step is fine too
        const QByteArray bytes = Lees(map + QStringLiteral("/Crash.stwf"));
        EXPECT_TRUE(bytes == voor || bytes == na) << "container torn or changed otherwise at step " << stap;
        gezien.insert(bytes);
        QDir(map).removeRecursively();
    }
    // Both states open with the saved persons.
    for (const QByteArray& bytes : gezien) {
        if (bytes != voor && bytes != na) continue;
        const QString map = basis + QStringLiteral("/open%1").arg(bytes == voor ? 0 : 1);
        ASSERT_TRUE(QDir().mkpath(map));
        Schrijf(map + QStringLiteral("/Crash.stwf"), bytes);
        Stamboom boom(nullptr, true);
        ASSERT_TRUE(boom.BoomOpenen(map + QStringLiteral("/Crash.stwf"), false));
        EXPECT_EQ(boom.Personenlijst().Count(), 3u);
    }
}
