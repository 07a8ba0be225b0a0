#include "platform/FileLock.h"
#include "platform/FileAttributes.h"
#include "platform/FileStream.h"
#include "support/TempDir.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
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

} // namespace
