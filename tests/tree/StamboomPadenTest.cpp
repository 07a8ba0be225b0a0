/*
 * Checks how a container path is split into the paths of an open tree, and how the lock file in
 * the working folder decides whether a tree counts as in use. The lock tests each work in a fresh
 * temporary folder, where the lock is taken, released and lost, first within one process and then
 * across forked children. The last test puts leftovers and look-alike names beside the container
 * and in the working folder, runs the cleanup, and compares what it reports, what is left on disk
 * and what was logged.
 */
#include "tree/StamboomPaden.h"
#include "tree/StamboomResten.h"

#include "base/FileOperations.h"
#include "base/PathTools.h"
#include "platform/FileAttributes.h"
#include "support/LogCapture.h"
#include "support/OutsideFile.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

TEST(StamboomPadenTest, PathsFollowFromTheContainerPath)
{
    struct Case
    {
        const char* container;
        const char* map;
        const char* naam;
        const char* extensie;
        const char* werkmap;
    };
    // The split is at the last dot: "oud.boom.stw" gives the name "oud.boom" and the extension
    // ".stw". A trailing space stays in the name but not in the working folder, so "Smit .stwf"
    // has the name "Smit " and the folder "_0x5C3E1350_Smit", the same folder as for "Smit"
    // without an extension.
    const Case cases[] = {
        {"/data/Stambomen/Smit.stwf", "/data/Stambomen/", "Smit", ".stwf",
         "/data/Stambomen/_0x5C3E1350_Smit"},
        {"/Smit.stwf", "/", "Smit", ".stwf", "/_0x5C3E1350_Smit"},
        {"Smit.stwf", "", "Smit", ".stwf", "_0x5C3E1350_Smit"},
        {"/a/oud.boom.stw", "/a/", "oud.boom", ".stw", "/a/_0x5C3E1350_oud.boom"},
        {"/a/Smit .stwf", "/a/", "Smit ", ".stwf", "/a/_0x5C3E1350_Smit"},
        {"/a/Smit", "/a/", "Smit", "", "/a/_0x5C3E1350_Smit"},
    };
    for (const Case& c : cases) {
        const QString container = QString::fromUtf8(c.container);
        const StamboomPaden paden = StamboomPaden::Van(container);
        EXPECT_EQ(paden.Map, QString::fromUtf8(c.map)) << c.container;
        EXPECT_EQ(paden.Naam, QString::fromUtf8(c.naam)) << c.container;
        EXPECT_EQ(paden.Extensie, QString::fromUtf8(c.extensie)) << c.container;
        EXPECT_EQ(paden.Werkmap, QString::fromUtf8(c.werkmap)) << c.container;
        // The prefix takes the name untrimmed, so for "Smit " the files inside the folder keep the
        // space that the folder's own name has lost.
        EXPECT_EQ(paden.Prefix, paden.Werkmap + u'/' + QString::fromUtf8(c.naam)) << c.container;
        EXPECT_EQ(paden.LockBestand(), paden.Werkmap + QStringLiteral("/HK")) << c.container;
        EXPECT_EQ(paden.Container(), container) << c.container;
        EXPECT_EQ(WerkmapVan(container), paden.Werkmap) << "one name for the working folder everywhere";
    }
}

// At the longest container path the length rule accepts, every file the open
// tree keeps in its working folder still fits the old Windows path limit.
TEST(StamboomPadenTest, ThePathLengthRuleLeavesRoomForTheWorkingFiles)
{
    QString longestAccepted;
    // The folder grows by one character a round and the loop stops at the first refusal, so the
    // last path kept lies exactly on the boundary: "/", 219 times "d" and "/Smit.stwf", 230
    // characters in all.
    for (int folderLength = 1; folderLength < 260; ++folderLength) {
        const QString container = u'/' + QString(folderLength, u'd') + QStringLiteral("/Smit.stwf");
        if (!IsTreePathShortEnough(container)) break;
        longestAccepted = container;
    }
    ASSERT_FALSE(longestAccepted.isEmpty());
    // The path, its name and 20 stay below 260: at the boundary the sum is 259.
    EXPECT_EQ(longestAccepted.size() + QStringLiteral("Smit.stwf").size() + 20, 259);
    // One more "d" after the leading slash makes the path 231 long and the sum 260, which is
    // refused.
    EXPECT_FALSE(IsTreePathShortEnough(longestAccepted.left(1) + u'd' + longestAccepted.mid(1)));

    // With the 230-character path the folder part takes 221 characters and the working folder 237.
    // The lock file then comes to 240 and the prefix to 242, which leaves at most 17 characters
    // for a suffix.
    const StamboomPaden paden = StamboomPaden::Van(longestAccepted);
    EXPECT_LT(paden.LockBestand().size(), 260);
    for (const QString& suffix : TreeFileSuffixes())
        EXPECT_LT(QString(paden.Prefix + suffix).size(), 260) << suffix.toStdString();
    EXPECT_LT(QString(paden.Map + paden.Naam + QStringLiteral(".stwf_tmp")).size(), 260);
}

// Each test gets its own temporary folder and the paths of a container in it. The container itself
// is not written, and the working folder is made only by the tests that call MakeWorkingFolder, so
// a tree without one can be tested too.
class StamboomLockTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        container = dir.FilePath(QStringLiteral("Smit.stwf"));
        paden = StamboomPaden::Van(container);
    }
    // A failed ASSERT returns only from this helper: the failure is recorded, but the calling test
    // goes on.
    void MakeWorkingFolder() { ASSERT_TRUE(QDir().mkpath(paden.Werkmap)); }

    TempDir dir;
    QString container;
    StamboomPaden paden;
};

TEST_F(StamboomLockTest, ATreeIsLockedOnlyWhileItsLockFileIsHeld)
{
    // A lock file outside the tree's working folder means nothing.
    dir.Write(QStringLiteral("HK"), QByteArray());
    // Held until the end of the test, so the later answers also show that a lock on an HK file
    // beside the container has no influence.
    StwFileLock elsewhere = StwFileLock::Acquire(dir.FilePath(QStringLiteral("HK")));
    ASSERT_TRUE(elsewhere.IsHeld());
    EXPECT_FALSE(IsTreeLocked(container));

    MakeWorkingFolder();
    EXPECT_FALSE(IsTreeLocked(container)) << "working folder without a lock file";
    dir.Write(QStringLiteral("_0x5C3E1350_Smit/HK"), QByteArray());
    EXPECT_FALSE(IsTreeLocked(container)) << "a lock file nobody holds";

    StwFileLock lock = NeemBoomLock(paden);
    ASSERT_TRUE(lock.IsHeld());
    EXPECT_TRUE(IsTreeLocked(container));
    EXPECT_FALSE(NeemBoomLock(paden).IsHeld()) << "a second session cannot take it";
    // Release ends the hold while the lock object still exists, so the next check does not depend
    // on its destructor.
    lock.Release();
    EXPECT_FALSE(IsTreeLocked(container));
}

TEST_F(StamboomLockTest, OnlyTheOwnTreeIsNotLockedByAnotherSession)
{
    MakeWorkingFolder();
    StwFileLock lock = NeemBoomLock(paden);
    ASSERT_TRUE(lock.IsHeld());
    const StamboomPaden other = StamboomPaden::Van(dir.FilePath(QStringLiteral("Jansen.stwf")));
    // The lock is held in all three calls; only the first argument differs. The own tree is no
    // conflict, while with no tree open (null) or with another tree open the same lock counts as
    // another session's.
    EXPECT_FALSE(IsTreeLockedByOtherSession(&paden, container));
    EXPECT_TRUE(IsTreeLockedByOtherSession(nullptr, container));
    EXPECT_TRUE(IsTreeLockedByOtherSession(&other, container));

    // Another spelling of the own path is compared exactly, as another tree.
    const StamboomPaden upper = StamboomPaden::Van(dir.FilePath(QStringLiteral("SMIT.stwf")));
    ASSERT_TRUE(QDir().mkpath(upper.Werkmap));
    StwFileLock upperLock = NeemBoomLock(upper);
    ASSERT_TRUE(upperLock.IsHeld());
    // This process holds the lock itself, yet the answer is true: "SMIT.stwf" is not the path in
    // paden, so its lock is not seen as the own one.
    EXPECT_TRUE(IsTreeLockedByOtherSession(&paden, upper.Container()));

    lock.Release();
    // A different path alone is not enough; the lock must also be held.
    EXPECT_FALSE(IsTreeLockedByOtherSession(&other, container));
}

TEST_F(StamboomLockTest, TheLockIsTakenAgainAfterASaveMadeItReadOnly)
{
    MakeWorkingFolder();
    LogCapture log;
    {
        // The inner block ends this lock before the second taking, which would otherwise be
        // refused because the first is still held.
        StwFileLock first = NeemBoomLock(paden);
        ASSERT_TRUE(first.IsHeld());
        // Every save leaves every file of the working folder read-only.
        ASSERT_TRUE(SetAttributesRecursive(paden.Werkmap, FILE_ATTRIBUTE_READONLY));
    }
    // Makes sure the file really is read-only before the second taking; without that the test
    // would prove nothing.
    ASSERT_EQ(ReadFileAttributes(paden.LockBestand()), FILE_ATTRIBUTE_READONLY);
    StwFileLock again = NeemBoomLock(paden);
    EXPECT_TRUE(again.IsHeld());
    EXPECT_EQ(log.Count(QStringLiteral("Lock")), 2);
}

namespace {

// Runs check in a child process and answers its result.
template <typename Check> bool InChild(Check check)
{
    const pid_t child = ::fork();
    // The child leaves through _exit, so it runs no destructors or exit handlers of the test
    // program it is a copy of. Exit code 0 stands for true.
    if (child == 0) ::_exit(check() ? 0 : 1);
    int status = 0;
    // A failed fork, a failed wait and a child ended by a signal all answer false. The test on
    // child comes first because waitpid with -1 would wait for any child. Since false can also
    // mean a crash, callers put their negations inside the check and expect true.
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return false;
    return WEXITSTATUS(status) == 0;
}

} // namespace

TEST_F(StamboomLockTest, AnotherProcessSeesOurLock)
{
    MakeWorkingFolder();
    StwFileLock lock = NeemBoomLock(paden);
    ASSERT_TRUE(lock.IsHeld());
    // The child is a copy of this process, lock object included, and must still find the lock
    // taken.
    EXPECT_TRUE(InChild([&] { return IsTreeLocked(container) && !NeemBoomLock(paden).IsHeld(); }));
    lock.Release();
    EXPECT_TRUE(InChild([&] { return !IsTreeLocked(container) && NeemBoomLock(paden).IsHeld(); }));
}

// A child process takes the tree's lock and reports through a pipe; it then ends
// normally or is killed without any chance to clean up.
TEST_F(StamboomLockTest, ALockOfAnEndedOrKilledProcessIsFree)
{
    MakeWorkingFolder();
    for (bool killChild : {false, true}) {
        // The child reports its result through ready and then waits on stop, so it keeps holding
        // the lock while the parent does its checks.
        int ready[2];
        int stop[2];
        ASSERT_EQ(::pipe(ready), 0);
        ASSERT_EQ(::pipe(stop), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            ::close(stop[1]);
            // The child ends by _exit or SIGKILL and neither runs this object's destructor, so in
            // both rounds it is the system that frees the lock.
            StwFileLock lock = NeemBoomLock(paden);
            const char answer = lock.IsHeld() ? 'L' : 'F';
            if (::write(ready[1], &answer, 1) != 1) ::_exit(2);
            char dummy = 0;
            // Blocks until the parent writes its byte. If the parent goes away first, the read
            // gives 0, because the child has closed its own copy of the writing end, and the child
            // ends with 3 instead of waiting on.
            const ssize_t got = ::read(stop[0], &dummy, 1);
            ::_exit(got == 1 ? 0 : 3);
        }
        ::close(ready[1]);
        ::close(stop[0]);
        char answer = 0;
        // Waits for the child's report. The parent has closed its writing end, so a child that
        // dies early makes this read return 0 and the test fail rather than hang.
        ASSERT_EQ(::read(ready[0], &answer, 1), 1);
        ::close(ready[0]);
        ASSERT_EQ(answer, 'L');
        EXPECT_TRUE(IsTreeLocked(container));
        EXPECT_TRUE(IsTreeLockedByOtherSession(nullptr, container));
        EXPECT_FALSE(NeemBoomLock(paden).IsHeld());

        int status = 0;
        if (killChild) {
            ASSERT_EQ(::kill(child, SIGKILL), 0);
            // The wait must come before the lock checks below: only when it has returned is the
            // child surely gone.
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFSIGNALED(status));
        } else {
            ASSERT_EQ(::write(stop[1], "x", 1), 1);
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFEXITED(status));
        }
        ::close(stop[1]);
        EXPECT_FALSE(IsTreeLocked(container)) << (killChild ? "killed" : "ended");
        // Lives until the end of the round, so the lock is free again when the next child wants
        // it.
        StwFileLock mine = NeemBoomLock(paden);
        EXPECT_TRUE(mine.IsHeld());
    }
}

// A lock file that is a link to an outside file is neither emptied, marked nor
// made writable: the lock is not taken, so the caller tells the user.
TEST_F(StamboomLockTest, ALockFileThatIsALinkIsNotTaken)
{
    MakeWorkingFolder();
    OutsideFile outside("outside, read-only\n", 0444);
    outside.PlantLink(paden.LockBestand());
    EXPECT_FALSE(NeemBoomLock(paden).IsHeld());
    // Being refused the lock and the tree being in use are separate answers: here the lock cannot
    // be taken although the tree is not locked.
    EXPECT_FALSE(IsTreeLocked(container)) << "nobody holds it";
    outside.ExpectUnchanged();
}

// Leftovers are known by their exact names: a name that only begins like one
// (another case, no hex tail, a tail with other characters, another tree's or
// member's name) stays, beside the container as in the working folder.
TEST(StamboomRestenTest, OnlyExactLeftoverNamesGo)
{
    TempDir dir;
    const StamboomPaden paden = StamboomPaden::Van(dir.FilePath(QStringLiteral("Smit.stwf")));
    ASSERT_TRUE(QDir().mkpath(paden.Werkmap));
    // One name to plant: inWerkmap puts it in the working folder instead of beside the container,
    // map makes it a folder instead of a file, and weg says whether the cleanup must remove it.
    struct Case
    {
        const char* naam;
        bool inWerkmap;
        bool map;
        bool weg;
    };
    const Case cases[] = {
        {"Smit.stwf_tmp.3f9a0c", false, false, true},
        {"Smit.stwf_tmp.0", false, false, true},
        {"Smit.stwf_tmp.3F9A", false, false, false},
        {"smit.stwf_tmp.3f", false, false, false},
        {"Smit.stwf_tmp.", false, false, false},
        {"Smit.stwf_tmp.3g", false, false, false},
        {"Jansen.stwf_tmp.3f", false, false, false},
        {".stirwen-tmp.uitpak.Smit.k3x9", false, true, true},
        {".stirwen-tmp.terug.Smit.zz01", false, true, true},
        {".stirwen-tmp.uitpak.Smit.", false, true, false},
        {".stirwen-tmp.uitpak.Smit.K3X9", false, true, false},
        {".stirwen-tmp.uitpak.Jansen.k3x9", false, true, false},
        {".stirwen-tmp.9f0e", true, false, true},
        {".stirwen-tmp.9f0g", true, false, false},
        {".stirwen-tmp.", true, false, false},
        {".Smit_sp.qdt.tmp77", true, false, true},
        {".Smit_sp.qdt.tmpzz", true, false, false},
        {".Smit_sp.qdt.tmp", true, false, false},
        {".Smit_xx.qdt.tmp77", true, false, false},
        {".smit_sp.qdt.tmp77", true, false, false},
        {"Smit_sp.qdt.tmp77", true, false, false},
    };
    // Map already ends in a slash and Werkmap does not, so only the latter gets one added.
    const auto pad = [&](const Case& c) {
        return (c.inWerkmap ? paden.Werkmap + u'/' : paden.Map) + QString::fromUtf8(c.naam);
    };
    for (const Case& c : cases) {
        // The planted folders hold a subfolder, so removing them takes more than deleting an empty
        // folder.
        if (c.map)
            ASSERT_TRUE(QDir().mkpath(pad(c) + QStringLiteral("/binnen")));
        else
            WriteFileBytes(pad(c), "rest");
    }
    QStringList verwacht;
    for (const Case& c : cases)
        if (c.weg) verwacht << pad(c);
    // Both lists are sorted before they are compared, so the order in which the cleanup reports is
    // left open.
    verwacht.sort();

    LogCapture log;
    QStringList weg = StamboomResten::RuimOp(paden);
    weg.sort();
    EXPECT_EQ(weg, verwacht);
    for (const Case& c : cases) {
        EXPECT_EQ(QFileInfo::exists(pad(c)), !c.weg) << c.naam;
        if (c.weg) EXPECT_TRUE(log.Contains(QStringLiteral("Achtergebleven bestand verwijderd: ") + pad(c))) << c.naam;
    }
}
