#include "platform/FileLock.h"
#include "platform/FileAttributes.h"
#include "platform/FileStream.h"
#include "platform/FileSystem.h"
#include "platform/StwError.h"
#include "support/TempDir.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

qint64 SizeOf(const QString& path)
{
    return QFileInfo(path).size();
}

class FileLock : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        file = dir.filePath(QStringLiteral("a_pl.qdt"));
        lockFile = dir.filePath(QStringLiteral("Stamboom.lock"));
    }
    QTemporaryDir dir;
    QString file;
    QString lockFile;
};

TEST_F(FileLock, InUseFollowsOurStreamsInThisProcess)
{
    EXPECT_FALSE(IsFileInUse(file)); // missing
    EXPECT_FALSE(IsFileInUse(QString()));
    EXPECT_FALSE(IsFileInUse(dir.path()));
    WriteFileBytes(file, "x");
    EXPECT_FALSE(IsFileInUse(file));
    for (StwOpenMode mode : {StwOpenMode::Read, StwOpenMode::Write}) {
        StwFileStream s(file, mode);
        EXPECT_TRUE(IsFileInUse(file));
        s.Close();
        EXPECT_FALSE(IsFileInUse(file));
    }
}

// Being written is the narrower question: a reader's stream does not count, a
// writer's stream and a lock file do.
TEST_F(FileLock, BeingWrittenSeesWritersOnly)
{
    EXPECT_FALSE(IsFileBeingWritten(file)); // missing
    EXPECT_FALSE(IsFileBeingWritten(QString()));
    EXPECT_FALSE(IsFileBeingWritten(dir.path()));
    WriteFileBytes(file, "x");
    EXPECT_FALSE(IsFileBeingWritten(file));
    {
        StwFileStream reader(file, StwOpenMode::Read);
        StwFileStream second(file, StwOpenMode::Read);
        EXPECT_TRUE(IsFileInUse(file));
        EXPECT_FALSE(IsFileBeingWritten(file));
    }
    {
        StwFileStream writer(file, StwOpenMode::Write);
        EXPECT_TRUE(IsFileBeingWritten(file));
    }
    EXPECT_FALSE(IsFileBeingWritten(file));
    StwFileLock lock = StwFileLock::Acquire(lockFile);
    ASSERT_TRUE(lock.IsHeld());
    EXPECT_TRUE(IsFileBeingWritten(lockFile));
}

TEST_F(FileLock, LockFileIsRecreatedEmptyAndHeldUntilReleased)
{
    WriteFileBytes(lockFile, "left behind");
    StwFileLock lock = StwFileLock::Acquire(lockFile);
    ASSERT_TRUE(lock.IsHeld());
    EXPECT_EQ(SizeOf(lockFile), 0);
    EXPECT_TRUE(IsFileInUse(lockFile));
    EXPECT_FALSE(StwFileLock::Acquire(lockFile)); // a second lock in the same process
    StwFileStream reader;
    EXPECT_FALSE(reader.TryOpen(lockFile, StwOpenMode::Read));

    StwFileLock moved = std::move(lock);
    EXPECT_FALSE(lock.IsHeld());
    EXPECT_TRUE(IsFileInUse(lockFile));
    moved.Release();
    EXPECT_FALSE(IsFileInUse(lockFile));
    EXPECT_TRUE(QFile::exists(lockFile));
    EXPECT_TRUE(StwFileLock::Acquire(lockFile));
}

TEST_F(FileLock, LockFileHeldByAStreamIsNeitherTakenNorEmptied)
{
    WriteFileBytes(lockFile, "data");
    StwFileStream reader(lockFile, StwOpenMode::Read);
    EXPECT_FALSE(StwFileLock::Acquire(lockFile));
    EXPECT_EQ(SizeOf(lockFile), 4);
}

TEST_F(FileLock, UnusableLockPathsGiveNoLock)
{
    EXPECT_FALSE(StwFileLock::Acquire(QString()));
    EXPECT_FALSE(StwFileLock::Acquire(dir.path()));
    EXPECT_FALSE(StwFileLock::Acquire(dir.filePath(QStringLiteral("missing/x.lock"))));
    WriteFileBytes(lockFile, "");
    ASSERT_TRUE(WriteFileAttributes(lockFile, FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(StwFileLock::Acquire(lockFile));
}

// A child process takes the lock and reports through a pipe; it is then killed
// without any chance to clean up, as a crashed program would be.
TEST_F(FileLock, LockOfAKilledProcessIsFreeAgain)
{
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        StwFileLock lock = StwFileLock::Acquire(lockFile);
        const char answer = lock.IsHeld() ? 'L' : 'F';
        if (::write(ready[1], &answer, 1) != 1) ::_exit(2);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char answer = 0;
    ASSERT_EQ(::read(ready[0], &answer, 1), 1);
    ::close(ready[0]);
    EXPECT_EQ(answer, 'L');

    EXPECT_TRUE(IsFileInUse(lockFile));
    EXPECT_FALSE(StwFileLock::Acquire(lockFile));
    StwFileStream reader;
    EXPECT_FALSE(reader.TryOpen(lockFile, StwOpenMode::Read));

    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status));

    EXPECT_FALSE(IsFileInUse(lockFile));
    EXPECT_TRUE(StwFileLock::Acquire(lockFile));
}

TEST_F(FileLock, AnotherProcessSeesOurStreams)
{
    WriteFileBytes(file, "x");
    for (StwOpenMode mode : {StwOpenMode::Read, StwOpenMode::Write}) {
        StwFileStream held(file, mode);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            StwFileStream writer;
            const bool refused =
                IsFileInUse(file) && !writer.TryOpen(file, StwOpenMode::Write) && !StwFileLock::Acquire(file);
            ::_exit(refused ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "the other process did not see the stream";
    }
}

// Asking whether a file is in use takes no lock: while another process asks over
// and over, every open and every lock of ours succeeds, since nobody holds the files.
TEST_F(FileLock, AskingInAnotherProcessNeverMakesAnOpenOrALockFail)
{
    WriteFileBytes(file, "x");
    WriteFileBytes(lockFile, "");
    int stop[2];
    int report[2];
    ASSERT_EQ(::pipe(stop), 0);
    ASSERT_EQ(::pipe(report), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(stop[1]);
        ::close(report[0]);
        ::fcntl(stop[0], F_SETFL, O_NONBLOCK);
        // The parent holds the files now and then, so any answer is right here;
        // what counts is that asking never disturbs the parent.
        long asked = 0;
        for (;;) {
            IsFileInUse(lockFile);
            IsFileInUse(file);
            asked += 2;
            const char ready = 'R';
            if (asked == 2 && ::write(report[1], &ready, 1) != 1) ::_exit(2);
            char c;
            if (::read(stop[0], &c, 1) == 0) break; // the parent closed its end
        }
        ::_exit(::write(report[1], &asked, sizeof asked) == sizeof asked ? 0 : 3);
    }
    ::close(stop[0]);
    ::close(report[1]);
    char ready = 0;
    ASSERT_EQ(::read(report[0], &ready, 1), 1);

    constexpr int kRounds = 5000;
    int lockRefused = 0;
    int readRefused = 0;
    int writeRefused = 0;
    for (int i = 0; i < kRounds; ++i) {
        StwFileLock lock = StwFileLock::Acquire(lockFile);
        if (!lock.IsHeld()) ++lockRefused;
        lock.Release();
        StwFileStream reader;
        if (!reader.TryOpen(file, StwOpenMode::Read)) ++readRefused;
        reader.Close();
        StwFileStream writer;
        if (!writer.TryOpen(file, StwOpenMode::Write)) ++writeRefused;
    }
    ::close(stop[1]);
    long asked = 0;
    EXPECT_EQ(::read(report[0], &asked, sizeof asked), qint64(sizeof asked));
    ::close(report[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_GE(asked, 2) << "the other process asked";
    EXPECT_EQ(lockRefused, 0);
    EXPECT_EQ(readRefused, 0);
    EXPECT_EQ(writeRefused, 0);
}

// The in-use test and the streams agree within one process: the answer follows
// each kind of hold, and asking leaves the holder's lock intact.
TEST_F(FileLock, AskingLeavesEveryHoldAsItWas)
{
    WriteFileBytes(file, "x");
    StwFileStream reader(file, StwOpenMode::Read);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(IsFileInUse(file));
    StwFileStream second;
    EXPECT_TRUE(second.TryOpen(file, StwOpenMode::Read)) << "readers share";
    StwFileStream writer;
    EXPECT_FALSE(writer.TryOpen(file, StwOpenMode::Write)) << "a reader keeps writers out";
    reader.Close();
    EXPECT_TRUE(IsFileInUse(file)) << "the second reader still holds it";
}

// Programs started by us must not inherit our descriptors: a lock would then
// outlive its release for as long as such a program runs.
TEST_F(FileLock, StartedProgramsDoNotKeepOurLocks)
{
    WriteFileBytes(file, "x");
    StwFileLock lock = StwFileLock::Acquire(lockFile);
    auto stream = std::make_unique<StwFileStream>(file, StwOpenMode::Read);
    ASSERT_TRUE(lock.IsHeld());

    QProcess sleeper;
    sleeper.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(sleeper.waitForStarted());
    lock.Release();
    stream.reset();
    EXPECT_FALSE(IsFileInUse(lockFile));
    EXPECT_FALSE(IsFileInUse(file));
    sleeper.kill();
    sleeper.waitForFinished();
}

// A rewrite of a whole file while another process reads it over and over: the
// writer waits for each read to end instead of failing beside it.
TEST_F(FileLock, RewritesWaitForAReaderInAnotherProcess)
{
    const QByteArray inhoud(4096, 'i');
    WriteFileBytes(file, inhoud);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        bool gemeld = false;
        for (;;) {
            StwFileStream lezer;
            if (lezer.TryOpen(file, StwOpenMode::Read)) {
                char buffer[4096];
                (void)lezer.Read(buffer, sizeof buffer);
                lezer.Close();
                if (!gemeld) {
                    gemeld = ::write(ready[1], "R", 1) == 1;
                }
            }
        }
    }
    ::close(ready[1]);
    char antwoord = 0;
    ASSERT_EQ(::read(ready[0], &antwoord, 1), 1);
    ::close(ready[0]);

    int geweigerd = 0;
    QString eerste;
    for (int i = 0; i < 4000; ++i) {
        try {
            StwAtomicFile herschrijving(file);
            herschrijving.DeferSync();
            herschrijving.Stream().Write(inhoud);
            herschrijving.Commit();
        } catch (const StwError& fout) {
            if (eerste.isEmpty()) eerste = fout.Message();
            ++geweigerd;
        }
    }
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(geweigerd, 0) << eerste.toStdString();
    EXPECT_EQ(ReadFileBytes(file), inhoud);
}

} // namespace

// The lock a stream took stays with its open file description, also where a
// map or a second descriptor holds that on; Unlock takes it off there, so a
// writer is let in while the description stays open.
TEST_F(FileLock, UnlockTakesAStreamsLockOffItsDescription)
{
    WriteFileBytes(file, "x");
    StwFileStream reader(file, StwOpenMode::Read);
    StwFileStream writer;
    EXPECT_FALSE(writer.TryOpen(file, StwOpenMode::Write));
    StwLock::Unlock(reader.NativeHandle());
    EXPECT_FALSE(IsFileInUse(file));
    EXPECT_TRUE(writer.TryOpen(file, StwOpenMode::Write));
}
