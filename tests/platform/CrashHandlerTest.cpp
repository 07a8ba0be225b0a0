/*
 * Crashes a copy of this test program on purpose and checks what the crash handler leaves behind.
 * Draai starts the same binary again, limited to the Child test, and passes the crash kind and the
 * report folder through the environment. The child installs the handler and crashes, after which
 * the parent judges the way it ended and reads the report from the folder. The folder tests at the
 * end call CrashHandler directly, without a child.
 */
#include "platform/CrashHandler.h"
#include "platform/StwThread.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// These names are the only channel to the child besides the folder. The first also works as a
// switch: without it the Child test skips itself in an ordinary run.
const char kSoort[] = "STW_CRASH_SOORT";
const char kMap[] = "STW_CRASH_MAP";
const char kNiemand[] = "STW_CRASH_NIEMAND";

void NullWrite()
{
    // Both volatiles matter. The one on the pointer keeps the compiler from knowing that it is
    // null, and the one on the target keeps the write from being dropped.
    volatile int* volatile p = nullptr;
    *p = 1;
}

// Takes a plain function pointer, so only lambdas without captures can be passed. The thread names
// itself before it crashes, because the report must show that name.
void OpWerker(void (*crash)())
{
    std::thread werker([crash] {
        StwThread::NameThreadForDebugging(QStringLiteral("Stirwen - werker"));
        crash();
    });
    werker.join();
}

// The crashing side: runs only when the parent test started this binary again
// with a crash kind in its environment.
TEST(CrashHandlerKind, Child)
{
    const QByteArray soort = qgetenv(kSoort);
    if (soort.isEmpty()) GTEST_SKIP() << "run by the crash tests in a child process";
    // These crashes are intended, so the core size limit is set to zero to prevent core files.
    const rlimit geenKern{0, 0};
    ::setrlimit(RLIMIT_CORE, &geenKern);
    CrashHandler::Install();
    ASSERT_TRUE(CrashHandler::ZetReportFolder(QString::fromLocal8Bit(qgetenv(kMap)),
                                              QStringLiteral("Stirwen 9.1 (testversie)")));
    StwThread::NameThreadForDebugging(QStringLiteral("Stirwen - main"));
    // For an ordinary user the mode of the folder is enough, so only root has to switch.
    if (!qgetenv(kNiemand).isEmpty() && ::getuid() == 0) {
        // Root writes anywhere; as nobody the folder is closed.
        ASSERT_EQ(::setgid(65534), 0);
        // The user changes last: once root is given up, the process may no longer change its
        // group.
        ASSERT_EQ(::setuid(65534), 0);
    }
    if (soort == "null") NullWrite();
    if (soort == "werker") OpWerker(NullWrite);
    if (soort == "abort") std::abort();
    // An exception that leaves a thread's function ends in std::terminate, which aborts, hence
    // SIGABRT in the table below.
    if (soort == "uitzondering") OpWerker([] { throw std::runtime_error("niemand vangt mij"); });
    // Reached for an unknown kind or a crash that did not happen. The child then exits normally,
    // and the parent sees that as a failure.
    FAIL() << "no crash for " << soort.constData();
}

// The defaults look like a normal exit with code 0, so status and code mean something only when
// beeindigd is true. Callers assert that first.
struct Uitkomst
{
    bool beeindigd = false;
    QProcess::ExitStatus status = QProcess::NormalExit;
    int code = 0;
};

Uitkomst Draai(const char* soort, const QString& map, bool niemand = false)
{
    QProcess kind;
    // Starts from the parent's own environment, so the child keeps the settings the binary needs
    // to load and run.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kSoort), QString::fromLatin1(soort));
    env.insert(QString::fromLatin1(kMap), map);
    if (niemand) env.insert(QString::fromLatin1(kNiemand), QStringLiteral("1"));
    kind.setProcessEnvironment(env);
    // Error output stays visible in the test log, while the child's own test results go to the
    // null device and do not mix with the parent's.
    kind.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    kind.setStandardOutputFile(QProcess::nullDevice());
    kind.start(QCoreApplication::applicationFilePath(),
               {QStringLiteral("--gtest_filter=CrashHandlerKind.Child")});
    Uitkomst uit;
    if (!kind.waitForStarted(30000)) return uit;
    // A hang in the handler is a failure, not a stuck test run.
    uit.beeindigd = kind.waitForFinished(60000);
    if (!uit.beeindigd) {
        kind.kill();
        // Waits once more after the kill, so the process is gone before QProcess is destroyed.
        kind.waitForFinished();
        return uit;
    }
    uit.status = kind.exitStatus();
    uit.code = kind.exitCode();
    return uit;
}

// A folder that does not exist gives an empty list, just like a folder without reports.
QStringList Rapporten(const QString& map)
{
    return QDir(map).entryList({QStringLiteral("crash-*.txt")}, QDir::Files);
}

struct Geval
{
    const char* soort;
    int signaal;
    const char* signaalNaam;
    const char* draad;
};

class CrashReport : public ::testing::TestWithParam<Geval>
{
};

TEST_P(CrashReport, LeavesOneReportAndStillEndsByTheSignal)
{
    const Geval& g = GetParam();
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    // This folder does not exist yet, so the child has to create it.
    const QString map = tmp.filePath(QStringLiteral("Crashrapporten"));

    const Uitkomst uit = Draai(g.soort, map);
    ASSERT_TRUE(uit.beeindigd);
    EXPECT_EQ(uit.status, QProcess::CrashExit);
    // The code is compared with the signal number, so the handler must let the signal end the
    // process and not exit by itself.
    EXPECT_EQ(uit.code, g.signaal);

    const QStringList rapporten = Rapporten(map);
    ASSERT_EQ(rapporten.size(), 1) << rapporten.join(u' ').toStdString();
    const QRegularExpression naam(QStringLiteral("^crash-\\d{8}-\\d{6}-\\d+\\.txt$"));
    EXPECT_TRUE(naam.match(rapporten[0]).hasMatch()) << rapporten[0].toStdString();

    QFile f(QDir(map).filePath(rapporten[0]));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString tekst = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(tekst.startsWith(QStringLiteral("Programma: Stirwen 9.1 (testversie)\n")))
        << tekst.toStdString();
    // The first row expects "Signaal: SIGSEGV (11)" on Linux.
    EXPECT_TRUE(
        tekst.contains(QStringLiteral("Signaal: %1 (%2)\n").arg(QLatin1String(g.signaalNaam)).arg(g.signaal)))
        << tekst.toStdString();
    EXPECT_TRUE(tekst.contains(QStringLiteral("Thread: %1\n").arg(QLatin1String(g.draad))))
        << tekst.toStdString();
    const qsizetype bt = tekst.indexOf(QStringLiteral("Backtrace:\n"));
    ASSERT_GE(bt, 0);
    // The heading holds one line break itself, so two means at least one complete line below it.
    EXPECT_GE(tekst.mid(bt).count(u'\n'), 2) << "at least one backtrace line";
}

// Linux keeps 15 characters of a thread name. "Stirwen - werker" has 16 and loses its last letter,
// while "Stirwen - main" has 14 and stays whole. The kind becomes the test name, so it must be
// unique and without spaces or dashes.
INSTANTIATE_TEST_SUITE_P(Crashes, CrashReport,
                         ::testing::Values(Geval{"null", SIGSEGV, "SIGSEGV", "Stirwen - main"},
                                           Geval{"werker", SIGSEGV, "SIGSEGV", "Stirwen - werke"},
                                           Geval{"abort", SIGABRT, "SIGABRT", "Stirwen - main"},
                                           Geval{"uitzondering", SIGABRT, "SIGABRT", "Stirwen - werke"}),
                         [](const auto& info) { return std::string(info.param.soort); });

TEST(CrashReport, AnExceptionNobodyCaughtIsNamedAsTheCause)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    ASSERT_TRUE(Draai("uitzondering", tmp.path()).beeindigd);
    const QStringList rapporten = Rapporten(tmp.path());
    ASSERT_EQ(rapporten.size(), 1);
    QFile f(tmp.filePath(rapporten[0]));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("Oorzaak: een uitzondering die niemand opving\n"));
}

TEST(CrashReport, AClosedFolderGivesNoReportButStillTheSignal)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    // Mode 0500 lets the owner list and enter the folder but not create files in it.
    ASSERT_EQ(::chmod(QFile::encodeName(tmp.path()).constData(), 0500), 0);
    const Uitkomst uit = Draai("null", tmp.path(), true);
    ::chmod(QFile::encodeName(tmp.path()).constData(), 0700);
    // The write permission is restored before this assertion can leave the test, so the temporary
    // folder can still be removed.
    ASSERT_TRUE(uit.beeindigd) << "the handler must not hang";
    EXPECT_EQ(uit.status, QProcess::CrashExit);
    EXPECT_EQ(uit.code, SIGSEGV);
    EXPECT_TRUE(Rapporten(tmp.path()).isEmpty());
}

TEST(CrashReportFolder, IsMadeButALinkOrAFileInItsPlaceIsRefused)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString map = tmp.filePath(QStringLiteral("Crashrapporten"));
    EXPECT_TRUE(CrashHandler::ZetReportFolder(map, QStringLiteral("x")));
    EXPECT_TRUE(QFileInfo(map).isDir());

    const QString link = tmp.filePath(QStringLiteral("link"));
    // The link points to the folder that was accepted just above, so a refusal can only be due to
    // the link itself.
    ASSERT_TRUE(QFile::link(map, link));
    EXPECT_FALSE(CrashHandler::ZetReportFolder(link, QStringLiteral("x")));
    const QString bestand = tmp.filePath(QStringLiteral("bestand"));
    QFile f(bestand);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_FALSE(CrashHandler::ZetReportFolder(bestand, QStringLiteral("x")));
}

// The file stays empty, since only its name and modification time matter here. An ASSERT that
// fails leaves this helper only, not the calling test.
void MaakRapport(const QString& pad, const QDateTime& tijd)
{
    QFile f(pad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.setFileTime(tijd, QFileDevice::FileModificationTime));
}

TEST(CrashReportFolder, TheNextStartNamesOnlyTheReportsSinceTheLastStart)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString oud = tmp.filePath(QStringLiteral("crash-20260101-100000-1.txt"));
    MaakRapport(oud, QDateTime::currentDateTime().addSecs(-3600));
    // The call also records a start. The report of an hour ago is returned while none is recorded,
    // and the same question directly afterwards gives nothing.
    EXPECT_EQ(CrashHandler::ReportsSinceLastStart(tmp.path()), QStringList{oud}) << "no start recorded yet";
    EXPECT_TRUE(CrashHandler::ReportsSinceLastStart(tmp.path()).isEmpty());

    const QString nieuw = tmp.filePath(QStringLiteral("crash-20260101-110000-2.txt"));
    // Five seconds ahead puts the file clearly after the start just recorded, even with coarse
    // file times. The other file is as new but lacks the report name, so it must stay out.
    MaakRapport(nieuw, QDateTime::currentDateTime().addSecs(5));
    MaakRapport(tmp.filePath(QStringLiteral("ander.txt")), QDateTime::currentDateTime().addSecs(5));
    EXPECT_EQ(CrashHandler::ReportsSinceLastStart(tmp.path()), QStringList{nieuw});
}

} // namespace
