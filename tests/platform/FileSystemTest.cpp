/*
 * Checks the operations on whole files and folders: rename, replace, copy, remove, atomic rewrite,
 * free space and the list of drives. Most tests share a fixture that runs them in four variants,
 * with attributes in extended attributes or sidecar files and with the direct rename or its link
 * fallback. A typical test prepares two paths in a temporary folder, runs one operation, then
 * compares contents and attributes and looks for stray helper files. Refusals are tested as
 * closely as successes, since a refused operation has to leave both files as they were. Streams
 * held open in a block stand for other users of a file.
 */
#include "platform/FileSystem.h"
#include "platform/FileAttributes.h"
#include "platform/CommitHook.h"
#include "platform/FileLock.h"
#include "platform/FileStream.h"
#include "platform/StwError.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Hidden and System are needed because the helper files start with a dot and a plain listing would
// skip them. Sorting by name gives a fixed order to compare with.
QStringList AllNames(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// The structure starts out zeroed and the result of stat is not checked, so a missing file reads
// as all zeros and fails the comparison in the test.
struct stat StatOf(const QString& path)
{
    struct stat st
    {
    };
    ::stat(QFile::encodeName(path).constData(), &st);
    return st;
}

// Runs each test with extended attributes and with sidecars, and with the
// no-replace rename and with its link fallback.
struct Storage
{
    bool sidecar;
    bool renameFallback;
};

class FileSystem : public ::testing::TestWithParam<Storage>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Both switches are set before a test touches a file, so that its attributes and renames
        // go the chosen way from the start. The two paths are only names; no file exists yet.
        ForceAttributeSidecarForTests(GetParam().sidecar);
        ForceRenameFallbackForTests(GetParam().renameFallback);
        a = dir.filePath(QStringLiteral("a_pl.qdt"));
        b = dir.filePath(QStringLiteral("a_pl.qdtbak"));
    }
    void TearDown() override
    {
        // The switches outlast the fixture, so they are put back for the tests after this one.
        ForceAttributeSidecarForTests(false);
        ForceRenameFallbackForTests(false);
    }
    // Names in the folder other than those of our helper files.
    QStringList Names() const
    {
        QStringList names;
        for (const QString& n : AllNames(dir.path()))
            if (!IsPlatformHelperFileName(n)) names << n;
        return names;
    }
    // The helper files in the folder: sidecars must belong to an existing file
    // and no temporary file may be left.
    void ExpectNoStrayHelpers() const
    {
        // Uses EXPECT and not ASSERT, so one failure still lists the other strays. A helper that
        // is not a sidecar is a temporary file and is wrong here in any case.
        for (const QString& n : AllNames(dir.path())) {
            if (IsAttributeSidecarName(n))
                EXPECT_TRUE(QFile::exists(dir.filePath(StwAttrib::OwnerOfSidecar(n))))
                    << "stale " << qPrintable(n);
            else
                EXPECT_FALSE(IsPlatformHelperFileName(n)) << "left behind: " << qPrintable(n);
        }
    }
    QTemporaryDir dir;
    QString a;
    QString b;
};

TEST_P(FileSystem, RenameMovesContentsAndAttributes)
{
    WriteFileBytes(a, "data");
    ASSERT_TRUE(WriteFileAttributes(a, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(RenameNoReplace(a, b));
    EXPECT_EQ(Names(), QStringList{QStringLiteral("a_pl.qdtbak")});
    EXPECT_EQ(ReadFileBytes(b), QByteArray("data"));
    // The new name must show just these two bits. The archive bit was off before the rename, and
    // moving a file is not a change to its contents.
    EXPECT_EQ(ReadFileAttributes(b), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
    ExpectNoStrayHelpers();
}

TEST_P(FileSystem, RenameRefusesAnExistingTarget)
{
    WriteFileBytes(a, "new");
    WriteFileBytes(b, "old");
    ASSERT_TRUE(WriteFileAttributes(b, FILE_ATTRIBUTE_SYSTEM));
    EXPECT_FALSE(RenameNoReplace(a, b));
    EXPECT_EQ(ReadFileBytes(a), QByteArray("new"));
    EXPECT_EQ(ReadFileBytes(b), QByteArray("old"));
    EXPECT_EQ(ReadFileAttributes(b), FILE_ATTRIBUTE_SYSTEM);
    // No attributes were ever written for this file, and such a file reads as ARCHIVE. The refused
    // rename must not have given it the target's SYSTEM bit.
    EXPECT_EQ(ReadFileAttributes(a), FILE_ATTRIBUTE_ARCHIVE);
}

TEST_P(FileSystem, ReplaceByRenameTakesTheTargetsPlaceWithItsOwnAttributes)
{
    WriteFileBytes(a, "new");
    WriteFileBytes(b, "old");
    ASSERT_TRUE(WriteFileAttributes(a, FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(WriteFileAttributes(b, FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE));
    ASSERT_TRUE(ReplaceByRename(a, b));
    EXPECT_EQ(Names(), QStringList{QStringLiteral("a_pl.qdtbak")});
    EXPECT_EQ(ReadFileBytes(b), QByteArray("new"));
    // The target's SYSTEM and ARCHIVE bits go with its old contents; nothing of them is merged
    // into the file that takes its place.
    EXPECT_EQ(ReadFileAttributes(b), FILE_ATTRIBUTE_HIDDEN);
    ExpectNoStrayHelpers();

    // A missing source changes nothing.
    EXPECT_FALSE(ReplaceByRename(a, b));
    EXPECT_EQ(ReadFileBytes(b), QByteArray("new"));
}

TEST_P(FileSystem, RenameRefusesMissingAndInUseSources)
{
    EXPECT_FALSE(RenameNoReplace(a, b));
    WriteFileBytes(a, "x");
    {
        StwFileStream reader(a, StwOpenMode::Read);
        // The open reader holds a lock on the source, which is enough to refuse the rename. It
        // succeeds below, once the block has closed the reader.
        EXPECT_FALSE(RenameNoReplace(a, b));
    }
    EXPECT_FALSE(QFile::exists(b));
    EXPECT_TRUE(RenameNoReplace(a, b));
}

TEST_P(FileSystem, RenameMovesFolders)
{
    const QString from = dir.filePath(QStringLiteral("werk"));
    const QString to = dir.filePath(QStringLiteral("_0x5C3E1350_werk"));
    ASSERT_TRUE(QDir().mkdir(from));
    WriteFileBytes(from + QStringLiteral("/a.ini"), "x");
    ASSERT_TRUE(WriteFileAttributes(from, FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(RenameNoReplace(from, to));
    // The directory bit was never written: it is added on reading because the entry is a folder,
    // and the hidden bit came along with the rename.
    EXPECT_EQ(ReadFileAttributes(to), FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(ReadFileBytes(to + QStringLiteral("/a.ini")), QByteArray("x"));
    // The old name is free again after the rename, so a new folder can be made there to try a
    // rename onto an existing folder.
    ASSERT_TRUE(QDir().mkdir(from));
    EXPECT_FALSE(RenameNoReplace(from, to));
    ExpectNoStrayHelpers();
}

TEST_P(FileSystem, RenameDropsAStaleSidecarAtTheTarget)
{
    WriteFileBytes(a, "x");
    // Left over from a file that was removed by another program.
    ForceAttributeSidecarForTests(true);
    // Sidecars are forced here in all variants, so that removing the file with QFile leaves its
    // attributes behind in a separate file.
    WriteFileBytes(b, "gone");
    ASSERT_TRUE(WriteFileAttributes(b, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
    ASSERT_TRUE(QFile::remove(b));
    ForceAttributeSidecarForTests(GetParam().sidecar);
    ASSERT_TRUE(RenameNoReplace(a, b));
    // The moved file has no stored attributes and must read as ARCHIVE. HIDDEN or SYSTEM here
    // would mean that it had picked up the leftover sidecar.
    EXPECT_EQ(ReadFileAttributes(b), FILE_ATTRIBUTE_ARCHIVE);
}

TEST_P(FileSystem, CopyCarriesAttributesAndTime)
{
    WriteFileBytes(a, "contents");
    // The first entry is the access time and the second the modification time. Only the whole
    // seconds of the second are compared below, so the 500 nanoseconds may be lost on a coarser
    // file system.
    const struct timespec times[2] = {{1000000000, 0}, {1200000000, 500}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(a).constData(), times, 0), 0);
    ASSERT_TRUE(
        WriteFileAttributes(a, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
    ASSERT_TRUE(CopyOneFile(a, b, true));
    EXPECT_EQ(ReadFileBytes(b), QByteArray("contents"));
    EXPECT_EQ(ReadFileAttributes(b),
              FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(StatOf(b).st_mtim.tv_sec, 1200000000);
    EXPECT_EQ(StatOf(b).st_mode & 0777, StatOf(a).st_mode & 0777);
    // The source is untouched.
    EXPECT_EQ(ReadFileAttributes(a),
              FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
    ExpectNoStrayHelpers();
}

// A deferred copy is the same copy without its own syncs: the file and its
// attributes appear whole under the name, and only SyncFolders syncs.
TEST_P(FileSystem, DeferredCopySyncsNothingUntilTheFolderIsSynced)
{
    WriteFileBytes(a, QByteArray(200000, 'x'));
    ASSERT_TRUE(WriteFileAttributes(a, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
    const QString c = dir.filePath(QStringLiteral("c"));
    // The counters keep running over the whole process, so the test compares snapshots and does
    // not expect fixed values.
    const SyncCounts before = SyncCountsForTests();
    ASSERT_TRUE(CopyOneFile(a, b, true, FileSync::Deferred));
    const SyncCounts deferred = SyncCountsForTests();
    EXPECT_EQ(deferred.files, before.files);
    EXPECT_EQ(deferred.folders, before.folders);
    ASSERT_TRUE(CopyOneFile(a, c, true, FileSync::Now));
    const SyncCounts now = SyncCountsForTests();
    // An immediate copy costs one sync of the file and one of its folder, counted from the
    // snapshot taken after the deferred copy.
    EXPECT_EQ(now.files, deferred.files + 1);
    EXPECT_EQ(now.folders, deferred.folders + 1);
    for (const QString& copy : {b, c}) {
        EXPECT_EQ(ReadFileBytes(copy), ReadFileBytes(a));
        EXPECT_EQ(ReadFileAttributes(copy), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
    }
    // Refused like any copy: the target exists.
    EXPECT_FALSE(CopyOneFile(a, b, true, FileSync::Deferred));
    // The same folder is passed twice and counted twice: one call, two folder syncs. The refused
    // copy just above must not add to either count.
    ASSERT_TRUE(SyncFolders({dir.path(), dir.path()}));
    const SyncCounts synced = SyncCountsForTests();
    EXPECT_EQ(synced.syncFoldersCalls, now.syncFoldersCalls + 1);
    EXPECT_EQ(synced.folders, now.folders + 2);
    ExpectNoStrayHelpers();
}

TEST_P(FileSystem, CopyOfAFileWithoutStoredAttributesReadsAsChanged)
{
    WriteFileBytes(a, "x");
    WriteFileBytes(b, "old");
    ASSERT_TRUE(WriteFileAttributes(b, FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(CopyOneFile(a, b, false));
    // The source has no stored attributes, so the copy reads as ARCHIVE. The hidden bit of the
    // overwritten target must not show through.
    EXPECT_EQ(ReadFileAttributes(b), FILE_ATTRIBUTE_ARCHIVE);
    ExpectNoStrayHelpers();
}

TEST_P(FileSystem, CopyToAnExistingTarget)
{
    struct Case
    {
        const char* name;
        bool failIfExists;
        uint32_t targetAttributes;
        bool targetInUse;
        bool copies;
    };
    const Case cases[] = {
        {"overwrite", false, FILE_ATTRIBUTE_NORMAL, false, true},
        {"fail if exists", true, FILE_ATTRIBUTE_NORMAL, false, false},
        {"read-only target", false, FILE_ATTRIBUTE_READONLY, false, false},
        {"target in use", false, FILE_ATTRIBUTE_NORMAL, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileBytes(a, "new");
        // In the first round the target does not exist yet, so a failed attribute write is
        // accepted then. In later rounds this clears the read-only bit left by an earlier case, so
        // that the target can be filled again.
        ASSERT_TRUE(WriteFileAttributes(b, FILE_ATTRIBUTE_NORMAL) || !QFile::exists(b));
        WriteFileBytes(b, "old");
        ASSERT_TRUE(WriteFileAttributes(b, c.targetAttributes));
        {
            // The holder lives in its own block, so its lock is gone before the contents are
            // checked and before the next round writes the target.
            StwFileStream holder;
            if (c.targetInUse) {
                ASSERT_TRUE(holder.TryOpen(b, StwOpenMode::Read));
            }
            EXPECT_EQ(CopyOneFile(a, b, c.failIfExists), c.copies);
        }
        EXPECT_EQ(ReadFileBytes(b), c.copies ? QByteArray("new") : QByteArray("old"));
        if (!c.copies) {
            // A refusal must leave the attributes alone too, for instance not clear the read-only
            // bit before giving up.
            EXPECT_EQ(ReadFileAttributes(b), c.targetAttributes);
        }
        ExpectNoStrayHelpers();
    }
}

TEST_P(FileSystem, CopyRefusals)
{
    EXPECT_FALSE(CopyOneFile(a, b, false)); // missing source
    EXPECT_FALSE(CopyOneFile(dir.path(), b, false));
    WriteFileBytes(a, "x");
    // Copying a file onto itself could empty it before it is read; the check at the end of the
    // test shows that the contents are still "x".
    EXPECT_FALSE(CopyOneFile(a, a, false));
    // The copy does not create missing parent folders.
    EXPECT_FALSE(CopyOneFile(a, dir.filePath(QStringLiteral("missing/b")), false));
    {
        StwFileStream writer(a, StwOpenMode::Write);
        // A writer may be halfway through a change, so its file is not copied while it is open.
        EXPECT_FALSE(CopyOneFile(a, b, false));
    }
    {
        // Readers share with a copy, as on Windows.
        StwFileStream reader(a, StwOpenMode::Read);
        EXPECT_TRUE(CopyOneFile(a, b, false));
    }
    EXPECT_EQ(ReadFileBytes(a), QByteArray("x"));
    ExpectNoStrayHelpers();
}

TEST_P(FileSystem, RemoveFileTakesItsSidecarAlong)
{
    WriteFileBytes(a, "x");
    ASSERT_TRUE(WriteFileAttributes(a, FILE_ATTRIBUTE_HIDDEN));
    {
        StwFileStream reader(a, StwOpenMode::Read);
        EXPECT_FALSE(RemoveFile(a));
    }
    EXPECT_TRUE(QFile::exists(a));
    EXPECT_TRUE(RemoveFile(a));
    EXPECT_FALSE(RemoveFile(a));
    // A folder is refused here; RemoveFolder is the call for that.
    EXPECT_FALSE(RemoveFile(dir.path()));
    // The listing includes hidden names, so a sidecar that stayed behind would show up.
    EXPECT_TRUE(AllNames(dir.path()).isEmpty());
}

TEST_P(FileSystem, RemoveFolderIgnoresOnlyLeftoverHelpers)
{
    const QString sub = dir.filePath(QStringLiteral("sub"));
    ASSERT_TRUE(QDir().mkdir(sub));
    ASSERT_TRUE(WriteFileAttributes(sub, FILE_ATTRIBUTE_HIDDEN));
    const QString kept = sub + QStringLiteral("/a.txt");
    WriteFileBytes(kept, "x");
    ASSERT_TRUE(WriteFileAttributes(kept, FILE_ATTRIBUTE_HIDDEN));
    EXPECT_FALSE(RemoveFolder(sub));
    // The refusal must come before any cleaning up: if the sidecars were removed first, the file
    // that stays would have lost its hidden bit.
    EXPECT_EQ(ReadFileAttributes(kept), FILE_ATTRIBUTE_HIDDEN);

    // The file goes behind our back; its sidecar (if any) and a temporary file
    // of an interrupted rewrite stay behind.
    ASSERT_TRUE(QFile::remove(kept));
    WriteFileBytes(sub + QStringLiteral("/.stirwen-tmp.0123abcd"), "torn");
    EXPECT_TRUE(RemoveFolder(sub));
    // Looks in the parent folder, so that neither the removed folder nor a helper file beside it
    // may remain.
    EXPECT_TRUE(AllNames(dir.path()).isEmpty());
}

TEST_P(FileSystem, AtomicWriteCreatesAndReplaces)
{
    WriteFileAtomic(a, "first");
    EXPECT_EQ(ReadFileBytes(a), QByteArray("first"));
    EXPECT_EQ(ReadFileAttributes(a), FILE_ATTRIBUTE_ARCHIVE);
    // A new file gets the mode of any file made here.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    EXPECT_EQ(StatOf(a).st_mode & 0777, mode_t(0666 & ~mask));

    // 0640 differs from what a new file gets under a mask of 022, so the check below shows that
    // the mode comes from the file being replaced.
    ASSERT_EQ(::chmod(QFile::encodeName(a).constData(), 0640), 0);
    ASSERT_TRUE(WriteFileAttributes(a, FILE_ATTRIBUTE_HIDDEN));
    WriteFileAtomic(a, "second, longer");
    EXPECT_EQ(ReadFileBytes(a), QByteArray("second, longer"));
    EXPECT_EQ(StatOf(a).st_mode & 0777, mode_t(0640));
    // The rewrite keeps the hidden bit and adds the archive bit, because the contents have
    // changed.
    EXPECT_EQ(ReadFileAttributes(a), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);

    // Empty contents are a valid write: the file stays, with a length of zero.
    WriteFileAtomic(a, QByteArray());
    EXPECT_EQ(ReadFileBytes(a), QByteArray());
    EXPECT_EQ(Names(), QStringList{QStringLiteral("a_pl.qdt")});
    ExpectNoStrayHelpers();
}

TEST_P(FileSystem, AtomicWriteRefusalsLeaveTheOldFile)
{
    WriteFileBytes(a, "old");
    ASSERT_TRUE(WriteFileAttributes(a, FILE_ATTRIBUTE_READONLY));
    EXPECT_THROW(WriteFileAtomic(a, "new"), StwError);
    ASSERT_TRUE(WriteFileAttributes(a, FILE_ATTRIBUTE_NORMAL));
    {
        StwFileStream reader(a, StwOpenMode::Read);
        try {
            WriteFileAtomic(a, "new");
            // Records the failure without leaving the test, so the remaining refusals are still
            // tried.
            ADD_FAILURE() << "replaced a file in use";
        } catch (const StwError& e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Kan bestand niet schrijven"))) << e.what();
            EXPECT_TRUE(e.Message().endsWith(a)) << e.what();
        }
    }
    EXPECT_THROW(WriteFileAtomic(dir.filePath(QStringLiteral("missing/a.ini")), "new"), StwError);
    EXPECT_THROW(WriteFileAtomic(dir.path(), "new"), StwError);
    EXPECT_EQ(ReadFileBytes(a), QByteArray("old"));
    ExpectNoStrayHelpers();
}

TEST_P(FileSystem, AtomicFileWithoutCommitChangesNothing)
{
    WriteFileBytes(a, "old");
    try {
        StwAtomicFile file(a);
        file.Stream().Write(QByteArray("half of the new"));
        // Leaves the block by an exception, so the destructor runs without a commit. It has to
        // remove the temporary file and leave the target alone.
        throw std::runtime_error("interrupted");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(ReadFileBytes(a), QByteArray("old"));
    ExpectNoStrayHelpers();

    StwAtomicFile file(a);
    file.Stream().Write(QByteArray("new"));
    EXPECT_EQ(ReadFileBytes(a), QByteArray("old")); // nothing visible before the commit
    file.Commit();
    EXPECT_EQ(ReadFileBytes(a), QByteArray("new"));
    // Commit closes the stream and uses up the object, so a second commit is an error and not a
    // repeat.
    EXPECT_FALSE(file.Stream().IsOpen());
    EXPECT_THROW(file.Commit(), StwError);
}

// The write stream's lock ends with the rename: while the sidecar and the folder
// sync follow, the published file is whole and not in use. Also for an
// existing target and for the commit that refuses one.
TEST_P(FileSystem, CommitDropsItsLockRightAfterTheRename)
{
    struct Seen
    {
        bool called = false;
        // Starts as true, so a hook that is never called cannot pass for a file that was free.
        bool inUse = true;
        QByteArray bytes;
    };
    Seen seen;
    // The hook runs inside the commit, after the rename, and holds a reference to a local
    // variable. It must therefore be taken away before this test returns.
    ZetCommitRenamedHookForTests([&seen](const QString& path) {
        seen.called = true;
        seen.inUse = IsFileInUse(path);
        seen.bytes = ReadFileBytes(path);
    });
    const auto commit = [&](bool ifAbsent, const QByteArray& bytes) {
        // Cleared for each commit, so that what the first one saw cannot satisfy the checks of the
        // second.
        seen = Seen();
        StwAtomicFile file(a);
        file.Stream().Write(bytes);
        if (ifAbsent)
            EXPECT_TRUE(file.CommitIfAbsent());
        else
            file.Commit();
        EXPECT_TRUE(seen.called);
        EXPECT_FALSE(seen.inUse);
        EXPECT_EQ(seen.bytes, bytes);
    };
    // The target does not exist yet, as CommitIfAbsent requires; the second call then replaces it.
    // Different letters and lengths show which contents the hook found.
    commit(true, QByteArray(70000, 'f'));
    commit(false, QByteArray(90000, 'n'));
    ZetCommitRenamedHookForTests({});
    EXPECT_EQ(ReadFileBytes(a), QByteArray(90000, 'n'));
    ExpectNoStrayHelpers();
}

// A process killed in the middle of a rewrite leaves the old file whole and a
// temporary file that folder walks recognise.
TEST_P(FileSystem, KilledRewriteLeavesTheOldFile)
{
    WriteFileBytes(a, "old contents");
    // The pipe tells the parent when the child has written its data, so the kill falls between the
    // write and a commit without any waiting by the clock.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        StwAtomicFile file(a);
        file.Stream().Write(QByteArray(100000, 'n'));
        const char c = 'w';
        // Ends the child with _exit, because an ordinary exit or return would run cleanup and test
        // code copied from the parent. After the signal it waits in the loop, with the atomic file
        // still open and uncommitted.
        if (::write(ready[1], &c, 1) != 1) ::_exit(2);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char c = 0;
    // The parent has closed its own writing end first. If the child dies early, the read returns 0
    // and the test fails; otherwise it would wait forever.
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    // Waits until the child is really gone, and its open files and locks with it. SIGKILL cannot
    // be caught, so no destructor has removed the temporary file.
    ASSERT_EQ(::waitpid(child, &status, 0), child);

    EXPECT_EQ(ReadFileBytes(a), QByteArray("old contents"));
    EXPECT_EQ(Names(), QStringList{QStringLiteral("a_pl.qdt")});
    const QStringList all = AllNames(dir.path());
    // A helper that is not a sidecar is the temporary file. It has to be present here, which is
    // why this test does not call ExpectNoStrayHelpers.
    EXPECT_TRUE(std::any_of(all.begin(), all.end(), [](const QString& n) {
        return IsPlatformHelperFileName(n) && !IsAttributeSidecarName(n);
    }));
    // The next rewrite is not disturbed by the leftover.
    WriteFileAtomic(a, "new");
    EXPECT_EQ(ReadFileBytes(a), QByteArray("new"));
}

INSTANTIATE_TEST_SUITE_P(Storage, FileSystem,
                         ::testing::Values(Storage{false, false}, Storage{true, false}, Storage{false, true},
                                           Storage{true, true}),
                         [](const auto& info) {
                             // Builds the variant's part of the test name: {true, false} gives
                             // "SidecarNoReplaceRename".
                             return std::string(info.param.sidecar ? "Sidecar" : "Xattr") +
                                    (info.param.renameFallback ? "LinkRename" : "NoReplaceRename");
                         });

TEST(FileSystemNames, HelperFilesAreRecognised)
{
    struct Case
    {
        const char* name;
        bool helper;
    };
    // The leading dot belongs to the prefix, so "stirwen-tmp.1" is an ordinary file. Names that
    // merely look temporary, such as one ending in "$$$", must not be taken for helpers, since
    // folder removal discards those.
    const Case cases[] = {
        {".stirwen-tmp.9f3a", true}, {".stirwen-attrib.a.ini", true}, {"a_pl.qdt", false},
        {"a_pl.qdt$$$", false},      {"a_pl.qdtold", false},          {"stirwen-tmp.1", false},
        {"_0x5C3E1350_a", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsPlatformHelperFileName(QString::fromUtf8(c.name)), c.helper) << c.name;
}

TEST(FreeSpace, AnswersForExistingPathsOnly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct statvfs vfs;
    ASSERT_EQ(::statvfs(QFile::encodeName(dir.path()).constData(), &vfs), 0);
    // Blocks are counted in units of f_frsize: 1000 blocks of 4096 bytes make 4096000. Both are
    // widened first, so that the product cannot overflow a 32-bit type.
    const qint64 total = qint64(vfs.f_blocks) * qint64(vfs.f_frsize);
    const qint64 free = FreeBytesAvailable(dir.path());
    EXPECT_GT(free, 0);
    EXPECT_LE(free, total);
    // Failure is -1, which a caller can tell apart from 0, a full disk.
    EXPECT_EQ(FreeBytesAvailable(QString()), -1);
    EXPECT_EQ(FreeBytesAvailable(dir.filePath(QStringLiteral("missing"))), -1);
}

TEST(Drives, RealFileSystemsOnlyWithRootFirst)
{
    const QStringList drives = MountedDrives();
    // Stops the test here if the list is empty, because first() needs at least one element.
    ASSERT_FALSE(drives.isEmpty());
    EXPECT_EQ(drives.first(), QStringLiteral("/"));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The file system that holds the temporary folder is in real use, so the filter must not drop
    // it, whatever its type.
    EXPECT_TRUE(drives.contains(QStorageInfo(dir.path()).rootPath()));
    for (const QString& d : drives)
        EXPECT_FALSE(d == QStringLiteral("/proc") || d.startsWith(QStringLiteral("/sys"))) << qPrintable(d);
    // removeDuplicates changes the list it is called on, hence the copy. It returns how many
    // entries it removed, so 0 means that no drive is listed twice.
    QStringList unique = drives;
    EXPECT_EQ(unique.removeDuplicates(), 0);
}

} // namespace
