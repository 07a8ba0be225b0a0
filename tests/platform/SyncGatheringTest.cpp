// The syncs of many writes gathered into one pass: nothing is synced while the
// gathering is open, each written file that still has a name and each folder
// once in the pass, files renamed or removed in between do not make it fail, the written
// files are not held in use, and files outside the gathering's folder keep
// their syncs at once.

#include "platform/SyncGathering.h"

#include "platform/FileLock.h"
#include "platform/FileStream.h"
#include "platform/FileSystem.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>

#include <gtest/gtest.h>

namespace {

QByteArray Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(SyncGathering, WritesAreSyncedOnceEachInTheOnePass)
{
    TempDir dir;
    const QString sub = dir.FilePath(QStringLiteral("sub"));
    ASSERT_TRUE(QDir().mkpath(sub));
    const QString a = dir.FilePath(QStringLiteral("a"));
    const QString b = sub + QStringLiteral("/b");
    const QString c = dir.FilePath(QStringLiteral("c"));
    const SyncCounts before = SyncCountsForTests();
    const SyncGathering::Counts gatheredBefore = SyncGathering::CountsForTests();
    {
        StwSyncGathering syncs(dir.Path());
        WriteFileAtomic(a, "een");
        WriteFileAtomic(a, "twee"); // a new file in a's place: held as well
        WriteFileAtomic(b, "drie");
        // A stream synced again and again is held once.
        StwFileStream stream(c, StwOpenMode::CreateNew);
        for (const char* deel : {"x", "y", "z"}) {
            stream.Write(QByteArray(deel));
            stream.Sync();
        }
        stream.Close();
        // No file nor folder synced yet, and the written files not in use.
        EXPECT_EQ(SyncCountsForTests().files, before.files);
        EXPECT_EQ(SyncCountsForTests().folders, before.folders);
        EXPECT_EQ(SyncGathering::CountsForTests().filesSynced, gatheredBefore.filesSynced);
        EXPECT_FALSE(IsFileInUse(a));
        EXPECT_FALSE(IsFileInUse(b));
        EXPECT_FALSE(IsFileInUse(c));
        ASSERT_TRUE(syncs.SyncAll());
        const SyncGathering::Counts pass = SyncGathering::CountsForTests();
        EXPECT_EQ(pass.taken - gatheredBefore.taken, 6u);
        // a's first file lost its name to the second: no name shows its bytes.
        EXPECT_EQ(pass.filesSynced - gatheredBefore.filesSynced, 3u); // a, b, c
        EXPECT_EQ(pass.filesWithoutName - gatheredBefore.filesWithoutName, 1u);
        EXPECT_EQ(pass.foldersSynced - gatheredBefore.foldersSynced, 2u); // dir and sub
        // A second pass has nothing left.
        ASSERT_TRUE(syncs.SyncAll());
        EXPECT_EQ(SyncGathering::CountsForTests().filesSynced, pass.filesSynced);
    }
    EXPECT_EQ(Read(a), "twee");
    EXPECT_EQ(Read(b), "drie");
    EXPECT_EQ(Read(c), "xyz");
}

TEST(SyncGathering, FilesAndFoldersGoneBeforeThePassDoNotFailIt)
{
    TempDir dir;
    const QString sub = dir.FilePath(QStringLiteral("weg"));
    ASSERT_TRUE(QDir().mkpath(sub));
    const QString a = sub + QStringLiteral("/a");
    const QString b = dir.FilePath(QStringLiteral("b"));
    const QString c = dir.FilePath(QStringLiteral("c"));
    const SyncGathering::Counts gatheredBefore = SyncGathering::CountsForTests();
    StwSyncGathering syncs(dir.Path());
    WriteFileAtomic(a, "een");
    WriteFileAtomic(b, "twee");
    ASSERT_TRUE(QFile::remove(a));
    ASSERT_TRUE(QDir().rmdir(sub));
    ASSERT_TRUE(QFile::rename(b, c));
    EXPECT_TRUE(syncs.SyncAll());
    EXPECT_EQ(Read(c), "twee");
    // The removed file is passed over, the renamed one synced under its new name.
    const SyncGathering::Counts pass = SyncGathering::CountsForTests();
    EXPECT_EQ(pass.filesWithoutName - gatheredBefore.filesWithoutName, 1u);
    EXPECT_EQ(pass.filesSynced - gatheredBefore.filesSynced, 1u);
}

// Only a folder gathered as removed after a crash, and what lies below it,
// answers so, and only while its gathering is open.
TEST(SyncGathering, OnlyAFolderGatheredAsRemovedAfterACrashIsKnownAsSuch)
{
    TempDir bouw;
    TempDir bewaard;
    const QByteArray binnen = QFile::encodeName(bouw.FilePath(QStringLiteral("werk/sub")));
    const QByteArray naast = QFile::encodeName(bouw.Path() + QStringLiteral("-naast"));
    const QByteArray elders = QFile::encodeName(bewaard.FilePath(QStringLiteral("werk")));
    EXPECT_FALSE(SyncGathering::RemovedAfterCrash(binnen));
    {
        StwSyncGathering weg(bouw.Path(), StwSyncGathering::Folder::RemovedAfterCrash);
        StwSyncGathering blijft(bewaard.Path());
        EXPECT_TRUE(SyncGathering::RemovedAfterCrash(QFile::encodeName(bouw.Path())));
        EXPECT_TRUE(SyncGathering::RemovedAfterCrash(binnen));
        EXPECT_FALSE(SyncGathering::RemovedAfterCrash(naast));
        // A kept folder's gathering does not make its folder one to remove.
        EXPECT_FALSE(SyncGathering::RemovedAfterCrash(elders));
        EXPECT_FALSE(SyncGathering::RemovedAfterCrash(QByteArray()));
        weg.End();
        EXPECT_FALSE(SyncGathering::RemovedAfterCrash(binnen));
    }
    EXPECT_FALSE(SyncGathering::RemovedAfterCrash(binnen));
}

TEST(SyncGathering, AfterTheEndSyncsAreMadeAtOnceAgain)
{
    TempDir dir;
    const QString a = dir.FilePath(QStringLiteral("a"));
    const SyncGathering::Counts gatheredBefore = SyncGathering::CountsForTests();
    {
        StwSyncGathering syncs(dir.Path());
        WriteFileAtomic(a, "een");
        // Left without a pass: the end makes it.
        syncs.End();
        const SyncGathering::Counts ended = SyncGathering::CountsForTests();
        EXPECT_EQ(ended.filesSynced - gatheredBefore.filesSynced, 1u);
        const SyncCounts before = SyncCountsForTests();
        WriteFileAtomic(a, "twee");
        EXPECT_EQ(SyncCountsForTests().files, before.files + 1);
        EXPECT_EQ(SyncGathering::CountsForTests().taken, ended.taken);
    }
    EXPECT_EQ(Read(a), "twee");
}

TEST(SyncGathering, FilesOutsideItsFolderAreSyncedAtOnce)
{
    TempDir dir;
    TempDir elders;
    const QString binnen = dir.FilePath(QStringLiteral("binnen"));
    // A folder whose name starts with the gathering's folder is still outside it.
    const QString naast = dir.Path() + QStringLiteral("-naast");
    ASSERT_TRUE(QDir().mkpath(naast));
    const QString buiten = elders.FilePath(QStringLiteral("buiten"));
    const SyncGathering::Counts gatheredBefore = SyncGathering::CountsForTests();
    {
        StwSyncGathering syncs(dir.Path());
        const SyncCounts before = SyncCountsForTests();
        WriteFileAtomic(buiten, "een");
        WriteFileAtomic(naast + QStringLiteral("/f"), "twee");
        EXPECT_EQ(SyncCountsForTests().files, before.files + 2);
        EXPECT_EQ(SyncGathering::CountsForTests().taken, gatheredBefore.taken);
        WriteFileAtomic(binnen, "drie");
        EXPECT_EQ(SyncCountsForTests().files, before.files + 2);
        EXPECT_GT(SyncGathering::CountsForTests().taken, gatheredBefore.taken);
        ASSERT_TRUE(syncs.SyncAll());
    }
    QDir(naast).removeRecursively();
    EXPECT_EQ(Read(buiten), "een");
    EXPECT_EQ(Read(binnen), "drie");
}

// A file inside the folder is gathered however its path is spelled: relative
// to the working folder of the process, or with "." and "..".
TEST(SyncGathering, AFileInsideItsFolderIsGatheredByAnySpellingOfItsPath)
{
    TempDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.FilePath(QStringLiteral("sub"))));
    const QString eerder = QDir::currentPath();
    const auto terug = qScopeGuard([&eerder] { QDir::setCurrent(eerder); });
    ASSERT_TRUE(QDir::setCurrent(dir.Path()));
    {
        StwSyncGathering syncs(dir.Path());
        const SyncCounts before = SyncCountsForTests();
        const SyncGathering::Counts gatheredBefore = SyncGathering::CountsForTests();
        WriteFileAtomic(QStringLiteral("sub/relatief"), "een");
        WriteFileAtomic(dir.Path() + QStringLiteral("/sub/../sub/./omweg"), "twee");
        EXPECT_EQ(SyncCountsForTests().files, before.files);
        EXPECT_EQ(SyncCountsForTests().folders, before.folders);
        EXPECT_EQ(SyncGathering::CountsForTests().taken - gatheredBefore.taken, 2u);
        ASSERT_TRUE(syncs.SyncAll());
        const SyncGathering::Counts pass = SyncGathering::CountsForTests();
        EXPECT_EQ(pass.filesSynced - gatheredBefore.filesSynced, 2u);
        EXPECT_EQ(pass.foldersSynced - gatheredBefore.foldersSynced, 1u); // sub, once
    }
    EXPECT_EQ(Read(dir.FilePath(QStringLiteral("sub/relatief"))), "een");
    EXPECT_EQ(Read(dir.FilePath(QStringLiteral("sub/omweg"))), "twee");
}

} // namespace
