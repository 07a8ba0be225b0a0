/*
 * Tests the file operations on real files in a temporary folder: deleting, attributes, copying,
 * renaming, sizes, free space, locks, the member files of a tree and the texts for a file that
 * will not open. Most checks compare both the state on disk and the answer given, and the logged
 * operations also the exact log text, which appears only in test mode. A file in use is made by
 * holding a StwFileStream or StwFileLock open, so the lifetime of that object decides what the
 * calls after it see. Two tests need a second process: one for a lock whose holder ends without
 * releasing it, one for the teardown of statics.
 */
#include "base/FileOperations.h"

#include "base/nsStirwen.h"
#include "platform/FileAttributes.h"
#include "platform/FileStream.h"
#include "platform/FileSystem.h"
#include "platform/StwError.h"
#include "support/LogCapture.h"
#include "support/ShellOpenRecorder.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Test mode on for the test's duration, with the log lines collected.
class LoggedFileTest : public ::testing::Test
{
protected:
    // The old value is taken in the initializer, before the body switches test mode on. The
    // destructor puts it back even when an ASSERT ends the test early, so the flag does not leak
    // into other tests.
    LoggedFileTest() : m_wasTestMode(nsStirwen::TestMode) { nsStirwen::TestMode = true; }
    ~LoggedFileTest() override { nsStirwen::TestMode = m_wasTestMode; }

    // The log lines, each reduced to the text after the line's prefix.
    QStringList Texts() const
    {
        QStringList texts;
        for (QString line : log.Lines()) {
            // The arrow with its spaces is four characters, hence the 4: a prefix, the arrow and
            // \"Verwijder bestand x\" give just \"Verwijder bestand x\". A line without an arrow
            // stays whole.
            const qsizetype arrow = line.indexOf(QStringLiteral(" -> "));
            if (arrow >= 0) line = line.mid(arrow + 4);
            // Only line ends are taken off. Spaces stay, because an attribute line ends in one and
            // the tests compare it exactly.
            while (line.endsWith(u'\n') || line.endsWith(u'\r'))
                line.chop(1);
            texts.append(line);
        }
        return texts;
    }

    TempDir dir;
    LogCapture log;

private:
    bool m_wasTestMode;
};

bool Attr(const QString& path, std::uint32_t bit)
{
    // For paths that exist: INVALID_FILE_ATTRIBUTES, the answer for a path that cannot be read, is
    // not told apart from a set of bits.
    return (ReadFileAttributes(path) & bit) != 0;
}

using DeleteTest = LoggedFileTest;

TEST_F(DeleteTest, LogsTheDeletionOrItsFailure)
{
    const QString path = dir.Write(QStringLiteral("a.qdt"), "x");
    EXPECT_TRUE(DeleteFileLogged(path));
    EXPECT_FALSE(QFileInfo::exists(path));

    const QString held = dir.Write(QStringLiteral("held.qdt"), "x");
    // The open stream stands for a file in use. It lives to the end of the test, so the deletion
    // below meets it.
    StwFileStream writer(held, StwOpenMode::Write);
    EXPECT_FALSE(DeleteFileLogged(held));
    EXPECT_TRUE(QFileInfo::exists(held));

    // One line per call, in the order of the calls. The failure has its own text, so no line
    // claims a deletion that did not happen.
    EXPECT_EQ(Texts(), QStringList({QStringLiteral("Verwijder bestand ") + path,
                                    QStringLiteral("FOUT: Verwijderen bestand ") + held +
                                        QStringLiteral(" is niet gelukt")}));
}

TEST_F(DeleteTest, NothingIsLoggedOutsideTestMode)
{
    // Switches off what the fixture switched on; its destructor still restores the value from
    // before the test. The answers of the calls must stay the same, only the log lines go.
    nsStirwen::TestMode = false;
    EXPECT_TRUE(DeleteFileLogged(dir.Write(QStringLiteral("a.qdt"), "x")));
    EXPECT_FALSE(DeleteFileLogged(dir.FilePath(QStringLiteral("missing"))));
    EXPECT_TRUE(SetFileAttributesLogged(dir.Write(QStringLiteral("b"), "x"), FILE_ATTRIBUTE_READONLY));
    EXPECT_TRUE(log.Lines().isEmpty());
}

using AttributeTest = LoggedFileTest;

TEST_F(AttributeTest, MissingPathIsSuccessWithoutLogLine)
{
    // Nothing to set counts as done, unlike DeleteFileLogged, which answers false for a missing
    // file.
    EXPECT_TRUE(SetFileAttributesLogged(dir.FilePath(QStringLiteral("none")), FILE_ATTRIBUTE_READONLY));
    EXPECT_TRUE(log.Lines().isEmpty());
}

TEST_F(AttributeTest, ReplacesTheWholeSetAndNamesTheWordsInTableOrder)
{
    const QString path = dir.Write(QStringLiteral("a.qdt"), "x");
    ASSERT_TRUE(SetFileAttributesLogged(path, FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN));
    EXPECT_TRUE(Attr(path, FILE_ATTRIBUTE_ARCHIVE));
    // Read-only alone takes archive and hidden away.
    ASSERT_TRUE(SetFileAttributesLogged(path, FILE_ATTRIBUTE_READONLY));
    // Compared as a whole rather than bit by bit, so that an archive or hidden bit left from the
    // call before would fail.
    EXPECT_EQ(ReadFileAttributes(path), FILE_ATTRIBUTE_READONLY);
    // The thirteen low bits without the folder flag, to get many words in one line. Their order in
    // the log comes from the table, not from the values of the bits.
    ASSERT_TRUE(SetFileAttributesLogged(path, 0x1FFF & ~FILE_ATTRIBUTE_DIRECTORY));
    // Asking for the normal attribute clears the rest, read-only included, as the next check
    // shows.
    ASSERT_TRUE(SetFileAttributesLogged(path, FILE_ATTRIBUTE_NORMAL));
    EXPECT_FALSE(Attr(path, FILE_ATTRIBUTE_READONLY));

    // Each attribute word brings its own space, so every expected text ends in one.
    const QString head = QStringLiteral("Zet attribuut ") + path + QStringLiteral(" op ");
    EXPECT_EQ(
        Texts(),
        QStringList({head + QStringLiteral("archief verborgen "), head + QStringLiteral("alleen-lezen "),
                     head + QStringLiteral("lezen-schrijven alleen-lezen archief verborgen offline "
                                           "system tijdelijk "),
                     head + QStringLiteral("lezen-schrijven ")}));
}

TEST_F(AttributeTest, FailureLineCarriesTheWindowsErrorNumber)
{
    // The kernel's own files exist but refuse every change of mode.
    const QString path = QStringLiteral("/proc/version");
    if (ReadFileAttributes(path) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "no /proc on this system";
    EXPECT_FALSE(SetFileAttributesLogged(path, FILE_ATTRIBUTE_READONLY));
    // ASSERT, since the checks below take the first text and would read past an empty list.
    ASSERT_EQ(Texts().size(), 1);
    // Two spaces after alleen-lezen: one belongs to the word, the other begins the rest of the
    // sentence.
    EXPECT_TRUE(
        Texts()[0].startsWith(QStringLiteral("FOUT: Zet attribuut /proc/version op alleen-lezen  is niet "
                                             "gelukt (")))
        << Texts()[0].toStdString();
    EXPECT_TRUE(Texts()[0].endsWith(u')'));
    // A zero would mean that the error number was lost before the line was written.
    EXPECT_FALSE(Texts()[0].endsWith(QStringLiteral("(0)")));
}

TEST_F(AttributeTest, RecursiveSetReachesEveryFileAndFolder)
{
    // A missing folder is success, as a missing file is for SetFileAttributesLogged.
    EXPECT_TRUE(SetAttributesRecursive(dir.FilePath(QStringLiteral("none")), FILE_ATTRIBUTE_READONLY));
    const QString a = dir.Write(QStringLiteral("w/a.qdt"), "a");
    const QString b = dir.Write(QStringLiteral("w/sub/deeper/b.qdt"), "b");
    const QString hidden = dir.Write(QStringLiteral("w/sub/.hidden"), "h");
    // Given with a slash at the end on purpose; the log line checked below names the folder
    // without it.
    ASSERT_TRUE(SetAttributesRecursive(dir.FilePath(QStringLiteral("w/")), FILE_ATTRIBUTE_READONLY));
    // The file with a leading dot is among them, because a listing that leaves out hidden entries
    // would pass it by.
    for (const QString& path : {a, b, hidden}) {
        EXPECT_EQ(ReadFileAttributes(path), FILE_ATTRIBUTE_READONLY) << path.toStdString();
    }
    EXPECT_TRUE(Attr(dir.FilePath(QStringLiteral("w/sub/deeper")), FILE_ATTRIBUTE_READONLY));
    EXPECT_TRUE(Texts().contains(QStringLiteral("Zet attribuut ") + dir.FilePath(QStringLiteral("w")) +
                                 QStringLiteral(" op alleen-lezen ")));
    // Read-only folders stay writable, as on Windows: the files can be changed back.
    ASSERT_TRUE(SetAttributesRecursive(dir.FilePath(QStringLiteral("w")), FILE_ATTRIBUTE_ARCHIVE));
    EXPECT_EQ(ReadFileAttributes(b), FILE_ATTRIBUTE_ARCHIVE);
}

using DeleteFolderTest = LoggedFileTest;

TEST_F(DeleteFolderTest, KeepListSparesExtensionsInAnyCase)
{
    const QString folder = dir.FilePath(QStringLiteral("w"));
    dir.Write(QStringLiteral("w/a.txt"), "a");
    dir.Write(QStringLiteral("w/B.TXT"), "b");
    dir.Write(QStringLiteral("w/c.text"), "c");
    dir.Write(QStringLiteral("w/.hidden.dat"), "h");
    dir.Write(QStringLiteral("w/sub/keep.Txt"), "k");
    dir.Write(QStringLiteral("w/sub/gone.dat"), "g");
    dir.Write(QStringLiteral("w/empty/gone.dat"), "g");
    // Case does not count, but the whole extension must match: B.TXT and keep.Txt stay, c.text
    // goes although it begins with the same letters.
    const QStringList keep = {QStringLiteral(".TXT")};
    // True although files stay behind: sparing the kept ones is no failure. The folder stays as
    // well, since it still holds them.
    EXPECT_TRUE(DeleteFilesInFolder(folder, &keep, false));

    EXPECT_TRUE(dir.Exists(QStringLiteral("w/a.txt")));
    EXPECT_TRUE(dir.Exists(QStringLiteral("w/B.TXT")));
    EXPECT_TRUE(dir.Exists(QStringLiteral("w/sub/keep.Txt")));
    EXPECT_FALSE(dir.Exists(QStringLiteral("w/c.text")));
    EXPECT_FALSE(dir.Exists(QStringLiteral("w/.hidden.dat")));
    EXPECT_FALSE(dir.Exists(QStringLiteral("w/sub/gone.dat")));
    // The subfolder goes because nothing in it was kept, whereas sub stays around keep.Txt.
    EXPECT_FALSE(dir.Exists(QStringLiteral("w/empty")));
    EXPECT_EQ(Texts().first(), QStringLiteral("Verwijder map ") + folder + QStringLiteral(" behalve .TXT"));
    EXPECT_TRUE(Texts().contains(QStringLiteral("Verwijder bestand ") + folder + QStringLiteral("/c.text")));
}

TEST_F(DeleteFolderTest, KeepFolderFlagLeavesTheFolderItself)
{
    const QString folder = dir.FilePath(QStringLiteral("w"));
    dir.Write(QStringLiteral("w/sub/x.qdt"), "x");
    dir.Write(QStringLiteral("w/y.qdt"), "y");
    const QStringList keep = {QStringLiteral(".ini"), QStringLiteral(".log")};
    // The last argument keeps the folder itself. It also changes the first log line, from
    // \"Verwijder map\" to \"Verwijder bestanden uit map\".
    EXPECT_TRUE(DeleteFilesInFolder(folder, &keep, true));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // Hidden and system entries are asked for by name, because QDir passes over them by default
    // and would call the folder empty too soon.
    EXPECT_TRUE(QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    EXPECT_EQ(Texts().first(), QStringLiteral("Verwijder bestanden uit map ") + folder +
                                   QStringLiteral(" behalve .ini, .log"));

    // Without a keep list and without the flag the empty folder goes too, and the log line has no
    // \"behalve\" part.
    EXPECT_TRUE(DeleteFilesInFolder(folder, nullptr, false));
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(Texts().contains(QStringLiteral("Verwijder map ") + folder));
}

TEST_F(DeleteFolderTest, AFileInUseStaysAndSoDoesItsFolder)
{
    const QString folder = dir.FilePath(QStringLiteral("w"));
    const QString held = dir.Write(QStringLiteral("w/held.qdt"), "x");
    dir.Write(QStringLiteral("w/free.qdt"), "x");
    StwFileStream reader(held, StwOpenMode::Read);
    // The answer is true even though the held file stays, so true does not mean that the folder is
    // gone; a caller that needs to know must look. One file in use does not stop the others from
    // being deleted.
    EXPECT_TRUE(DeleteFilesInFolder(folder, nullptr, false));
    EXPECT_TRUE(QFileInfo::exists(held));
    EXPECT_FALSE(dir.Exists(QStringLiteral("w/free.qdt")));
}

TEST_F(DeleteFolderTest, AttributeSidecarsAreNoEntriesAndGoWithTheirFolder)
{
    // Makes attributes go to sidecar files whatever the file system can store. The setting holds
    // for the whole process and is switched back below, before the last checks.
    ForceAttributeSidecarForTests(true);
    const QString folder = dir.FilePath(QStringLiteral("w"));
    const QString file = dir.Write(QStringLiteral("w/sub/a.qdt"), "a");
    ASSERT_TRUE(SetAttributesRecursive(folder, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    EXPECT_TRUE(QFileInfo::exists(AttributeSidecarPath(file)));
    // A file that nobody marked reads as archived. If the walk took the sidecars for entries, they
    // would be such files and the answer would be true.
    EXPECT_FALSE(HasArchiveFlaggedFile(folder, true));
    // The folder can only be removed when it is empty, so the sidecars have to go with it although
    // they are not counted as entries.
    EXPECT_TRUE(DeleteFilesInFolder(folder, nullptr, false));
    ForceAttributeSidecarForTests(false);
    EXPECT_FALSE(QFileInfo::exists(folder));
    // Only the program's own files were named in the log, never a sidecar.
    for (const QString& text : Texts())
        EXPECT_FALSE(text.contains(QStringLiteral(".stirwen-attrib."))) << text.toStdString();
}

// A folder with links that lead out of it, to a folder and to a file.
class SymlinkTest : public LoggedFileTest
{
protected:
    // Builds w with one file of its own, a link to a file at its top and a link to a folder one
    // level down, so that a walk meets both kinds and at two depths. The checks are EXPECT because
    // an ASSERT returns from its function, which a constructor does not allow.
    SymlinkTest()
    {
        outsideFile = dir.Write(QStringLiteral("outside/precious.txt"), "keep me");
        outsideFolder = dir.FilePath(QStringLiteral("outside"));
        dir.Write(QStringLiteral("w/own.qdt"), "own");
        dir.MakeDir(QStringLiteral("w/sub"));
        EXPECT_TRUE(QFile::link(outsideFolder, dir.FilePath(QStringLiteral("w/sub/to-folder"))));
        EXPECT_TRUE(QFile::link(outsideFile, dir.FilePath(QStringLiteral("w/to-file.txt"))));
    }

    // Looks for the three traces a followed link would leave: changed contents, a read-only bit on
    // the file, and a file added to or missing from the folder.
    void ExpectOutsideUntouched()
    {
        EXPECT_EQ(ReadFileBytes(outsideFile), QByteArray("keep me"));
        EXPECT_FALSE(Attr(outsideFile, FILE_ATTRIBUTE_READONLY));
        EXPECT_EQ(QDir(outsideFolder).entryList(QDir::Files), QStringList({QStringLiteral("precious.txt")}));
    }

    QString outsideFile;
    QString outsideFolder;
};

TEST_F(SymlinkTest, DeleteRemovesLinksNotWhatTheyPointTo)
{
    EXPECT_TRUE(DeleteFilesInFolder(dir.FilePath(QStringLiteral("w")), nullptr, false));
    EXPECT_FALSE(dir.Exists(QStringLiteral("w")));
    ExpectOutsideUntouched();
}

TEST_F(SymlinkTest, DeleteOfAFolderGivenAsALinkLeavesItsTarget)
{
    const QString link = dir.FilePath(QStringLiteral("link-to-outside"));
    ASSERT_TRUE(QFile::link(outsideFolder, link));
    // Here the starting folder itself is the link, not something inside it. Listing it would show
    // the files of outside, so the link has to be recognised before the walk begins.
    EXPECT_TRUE(DeleteFilesInFolder(link, nullptr, false));
    // Asks for the link and not for existence, since exists follows a link and also answers false
    // when only the target is gone.
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    ExpectOutsideUntouched();
}

TEST_F(SymlinkTest, CopyAndAttributeWalksDoNotFollowLinks)
{
    const QString target = dir.FilePath(QStringLiteral("copy"));
    EXPECT_TRUE(CopyFolderTree(dir.FilePath(QStringLiteral("w")), target));
    EXPECT_TRUE(dir.Exists(QStringLiteral("copy/own.qdt")));
    EXPECT_TRUE(dir.Exists(QStringLiteral("copy/sub")));
    // A link is left out of the copy altogether: neither a link nor a copy of its target appears.
    // The copy still counts as a success.
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("/to-file.txt")));
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("/sub/to-folder")));

    // Setting the mode through a link would change the file outside, which ExpectOutsideUntouched
    // sees as a read-only bit.
    EXPECT_TRUE(SetAttributesRecursive(dir.FilePath(QStringLiteral("w")), FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(FindLockedFileInFolder(dir.FilePath(QStringLiteral("w"))));
    ExpectOutsideUntouched();
}

TEST_F(SymlinkTest, CopyRefusesALinkInPlaceOfATargetFolder)
{
    const QString target = dir.FilePath(QStringLiteral("copy"));
    dir.MakeDir(QStringLiteral("copy"));
    // The copy needs a folder at copy/sub and finds a link to outside there. Taking it for that
    // folder would write the tree's files outside the target, so the copy answers false.
    ASSERT_TRUE(QFile::link(outsideFolder, target + QStringLiteral("/sub")));
    EXPECT_FALSE(CopyFolderTree(dir.FilePath(QStringLiteral("w")), target));
    ExpectOutsideUntouched();
}

using CopyTest = LoggedFileTest;

TEST_F(CopyTest, CopyFileToReplacesAReadOnlyTargetUnlessAskedToFail)
{
    const QString source = dir.Write(QStringLiteral("s.qdt"), "new");
    const QString target = dir.Write(QStringLiteral("t.qdt"), "old");
    ASSERT_TRUE(SetFileAttributesLogged(target, FILE_ATTRIBUTE_READONLY));
    // The third argument refuses any existing target. Without it the target is replaced, and its
    // read-only attribute does not stand in the way.
    EXPECT_FALSE(CopyFileTo(source, target, true));
    EXPECT_EQ(ReadFileBytes(target), QByteArray("old"));
    EXPECT_TRUE(CopyFileTo(source, target, false));
    EXPECT_EQ(ReadFileBytes(target), QByteArray("new"));
    EXPECT_FALSE(
        CopyFileTo(dir.FilePath(QStringLiteral("missing")), dir.FilePath(QStringLiteral("u")), false));
    // A missing source must not leave an empty target behind.
    EXPECT_FALSE(dir.Exists(QStringLiteral("u")));
}

TEST_F(CopyTest, RenameNeverReplacesATarget)
{
    const QString a = dir.Write(QStringLiteral("a"), "a");
    const QString b = dir.Write(QStringLiteral("b"), "b");
    // The rename call of POSIX silently replaces an existing file, so this refusal has to come
    // from RenameFileTo itself. Both files keep their place.
    EXPECT_FALSE(RenameFileTo(a, b));
    EXPECT_EQ(ReadFileBytes(b), QByteArray("b"));
    EXPECT_TRUE(RenameFileTo(a, dir.FilePath(QStringLiteral("c"))));
    EXPECT_EQ(dir.Read(QStringLiteral("c")), QByteArray("a"));
    EXPECT_FALSE(QFileInfo::exists(a));
}

TEST_F(CopyTest, FolderTreeIsCopiedWithContentsOverExistingFiles)
{
    dir.Write(QStringLiteral("src/a.qdt"), "a");
    dir.Write(QStringLiteral("src/x/y/b.qdt"), "b");
    dir.MakeDir(QStringLiteral("src/emptyfolder"));
    // The target folder exists already and holds an older a.qdt; the copy merges into it and
    // overwrites that file.
    dir.Write(QStringLiteral("deep/target/a.qdt"), "stale");
    const QString target = dir.FilePath(QStringLiteral("deep/target"));
    EXPECT_TRUE(CopyFolderTree(dir.FilePath(QStringLiteral("src")), target));
    EXPECT_EQ(dir.Read(QStringLiteral("deep/target/a.qdt")), QByteArray("a"));
    EXPECT_EQ(dir.Read(QStringLiteral("deep/target/x/y/b.qdt")), QByteArray("b"));
    EXPECT_TRUE(QFileInfo(target + QStringLiteral("/emptyfolder")).isDir());
}

TEST_F(CopyTest, MissingSourceMakesTheTargetFolder)
{
    const QString target = dir.FilePath(QStringLiteral("new/folder"));
    // A source that does not exist counts as an empty one: the target is made, with the parent
    // folder that was missing too, and the answer is true.
    EXPECT_TRUE(CopyFolderTree(dir.FilePath(QStringLiteral("none")), target));
    EXPECT_TRUE(QFileInfo(target).isDir());
}

TEST_F(CopyTest, CopyStopsWhenAFileCannotBeCopied)
{
    const QString held = dir.Write(QStringLiteral("src/held.qdt"), "h");
    // Held for writing, so the copy cannot read it; the failure of one file makes the whole copy
    // answer false.
    StwFileStream writer(held, StwOpenMode::Write);
    EXPECT_FALSE(CopyFolderTree(dir.FilePath(QStringLiteral("src")), dir.FilePath(QStringLiteral("dst"))));
}

TEST(FolderWalkTest, LockedAndArchivedFilesAreFound)
{
    TempDir dir;
    const QString folder = dir.FilePath(QStringLiteral("w"));
    // Both walks answer no for a folder that is not there.
    EXPECT_FALSE(FindLockedFileInFolder(dir.FilePath(QStringLiteral("none"))));
    EXPECT_FALSE(HasArchiveFlaggedFile(dir.FilePath(QStringLiteral("none")), true));

    const QString deep = dir.Write(QStringLiteral("w/sub/deep.qdt"), "d");
    const QString top = dir.Write(QStringLiteral("w/top.qdt"), "t");
    EXPECT_FALSE(FindLockedFileInFolder(folder));
    {
        // Reading is enough to count as in use. The file lies one level down, so the walk has to
        // descend, and the block ends the use before the next check.
        StwFileStream reader(deep, StwOpenMode::Read);
        EXPECT_TRUE(FindLockedFileInFolder(folder));
    }
    EXPECT_FALSE(FindLockedFileInFolder(folder));

    // New files read as archived, so the whole tree is first set to read-only; from there a single
    // marked file decides the answer.
    ASSERT_TRUE(SetAttributesRecursive(folder, FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(HasArchiveFlaggedFile(folder, true));
    ASSERT_TRUE(WriteFileAttributes(deep, FILE_ATTRIBUTE_ARCHIVE));
    EXPECT_TRUE(HasArchiveFlaggedFile(folder, true));
    // Without descending only the subfolder entry itself is tested.
    EXPECT_FALSE(HasArchiveFlaggedFile(folder, false));
    ASSERT_TRUE(WriteFileAttributes(dir.FilePath(QStringLiteral("w/sub")), FILE_ATTRIBUTE_ARCHIVE));
    EXPECT_TRUE(HasArchiveFlaggedFile(folder, false));
    ASSERT_TRUE(WriteFileAttributes(top, FILE_ATTRIBUTE_READONLY));
    // A file that nobody marked reads as changed.
    dir.Write(QStringLiteral("w/new.qdt"), "n");
    // Takes the mark off the subfolder again, so that with top.qdt read-only only new.qdt can give
    // the true below.
    ASSERT_TRUE(WriteFileAttributes(dir.FilePath(QStringLiteral("w/sub")), 0));
    EXPECT_TRUE(HasArchiveFlaggedFile(folder, false));
}

TEST(FileSizeTest, SizesOfPresentMissingAndHeldFiles)
{
    TempDir dir;
    const QString path = dir.Write(QStringLiteral("a"), QByteArray(12345, 'x'));
    EXPECT_EQ(FileSizeOf(path), 12345);
    EXPECT_EQ(FileSize32(path), 12345);
    EXPECT_EQ(FileSizeOf(dir.FilePath(QStringLiteral("none"))), 0);
    EXPECT_EQ(FileSize32(dir.FilePath(QStringLiteral("none"))), 0);

    // Sizes beyond 32 bits: a sparse file takes no room on the disk.
    const QString big = dir.Write(QStringLiteral("big"), QByteArray());
    {
        // 5 << 30 is 5368709120 bytes, more than the 4294967296 that 32 bits can count. The cast
        // to qint64 comes before the shift, which would overflow an int.
        StwFileStream stream(big, StwOpenMode::Write);
        stream.ZetSize(qint64(5) << 30);
    }
    EXPECT_EQ(FileSizeOf(big), qint64(5) << 30);
    // Too large gives -1, while a missing file gives 0, so the two can be told apart.
    EXPECT_EQ(FileSize32(big), -1);

    StwFileStream writer(path, StwOpenMode::Write);
    // A file held for writing throws instead of giving 0, which would look like a missing or empty
    // file.
    EXPECT_THROW(FileSizeOf(path), StwError);
}

TEST(FreeSpaceTest, FreeBytesOfAFolderAndOfAPathStillToBeMade)
{
    TempDir dir;
    // An empty path has no file system to ask and gives -1, not 0, which would mean a full disk.
    EXPECT_EQ(DiskFreeBytes(QString()), -1);
    const qint64 free = DiskFreeBytes(dir.Path());
    EXPECT_GT(free, 0);
    // None of these folders exist yet, so the answer has to come from the file system on which
    // they would be made. The margin below is 64 MiB.
    const qint64 ofNew = DiskFreeBytes(dir.FilePath(QStringLiteral("not/yet/made.stwf")));
    // Other programs write meanwhile; the same file system gives nearly the same answer.
    EXPECT_NEAR(double(ofNew), double(free), 64.0 * 1024 * 1024);
}

TEST(LockTest, InUseTestAndLockFileInOneProcess)
{
    TempDir dir;
    const QString path = dir.FilePath(QStringLiteral("tree.lck"));
    EXPECT_FALSE(IsFileLocked(path));
    EXPECT_FALSE(IsFileLocked(dir.Path()));
    dir.Write(QStringLiteral("tree.lck"), "left over");
    // A lock file that merely exists is not locked; what counts is whether somebody holds it.
    EXPECT_FALSE(IsFileLocked(path));
    {
        StwFileLock lock = LockFileExclusive(path);
        ASSERT_TRUE(lock.IsHeld());
        EXPECT_EQ(dir.Read(QStringLiteral("tree.lck")), QByteArray()); // made anew
        EXPECT_TRUE(IsFileLocked(path));
        // The second attempt comes from the same process. Locks kept per process, as the classic
        // fcntl ones are, would let it through.
        EXPECT_FALSE(LockFileExclusive(path).IsHeld());
    }
    EXPECT_FALSE(IsFileLocked(path));
    const QString data = dir.Write(QStringLiteral("data.qdt"), "x");
    StwFileStream reader(data, StwOpenMode::Read);
    EXPECT_TRUE(IsFileLocked(data));
    EXPECT_FALSE(LockFileExclusive(data).IsHeld());
    // The data file keeps its contents, though taking a lock empties the file: the refusal has to
    // come before the emptying.
    EXPECT_EQ(dir.Read(QStringLiteral("data.qdt")), QByteArray("x"));
}

// Another process holds the lock file of the open tree; when it ends without
// releasing it (a crash), the lock file is free again.
TEST(LockTest, LockHeldByAnotherProcessAndStaleLockFile)
{
    TempDir dir;
    const QString path = dir.FilePath(QStringLiteral("tree.lck"));
    int ready[2];
    int finish[2];
    // Two pipes, one for each direction: over ready the child tells that it tried the lock, over
    // finish the parent tells it to end. No step depends on waiting times.
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(finish), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        StwFileLock lock = LockFileExclusive(path);
        // The result goes to the parent as one letter, L for held and F for not, because a failed
        // check in the child would not reach the test's own report.
        const char state = lock.IsHeld() ? 'L' : 'F';
        if (write(ready[1], &state, 1) != 1) _exit(2);
        char c;
        // Waits until told, then ends without releasing the lock.
        if (read(finish[0], &c, 1) != 1) _exit(3);
        // _exit runs no destructors, so the lock object never releases the lock and only the end
        // of the process does. It also keeps the child from running the rest of the test program.
        _exit(0);
    }
    char state = 0;
    // Blocks until the child has tried the lock; asking earlier could find the file still free.
    ASSERT_EQ(read(ready[0], &state, 1), 1);
    ASSERT_EQ(state, 'L');
    EXPECT_TRUE(IsFileLocked(path));
    EXPECT_FALSE(LockFileExclusive(path).IsHeld());
    EXPECT_EQ(ExplainOpenError(path, QString(), QString()),
              QStringLiteral("Het bestand ") + path +
                  QStringLiteral(" wordt door een ander proces gebruikt."));

    ASSERT_EQ(write(finish[1], "x", 1), 1);
    int status = 0;
    // The lock is certain to be gone only when the child has ended, so the checks below wait for
    // that. Exit codes 2 and 3 mean that a pipe failed.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_FALSE(IsFileLocked(path));
    // Gives the file contents again, so that the empty file below shows that the new lock made it
    // anew.
    WriteFileBytes(path, "stale");
    StwFileLock again = LockFileExclusive(path);
    EXPECT_TRUE(again.IsHeld());
    EXPECT_EQ(ReadFileBytes(path), QByteArray());
    for (int fd : {ready[0], ready[1], finish[0], finish[1]})
        close(fd);
}

TEST(TreeFilesTest, FiftyOneMemberFilesInPackOrder)
{
    // The list starts with an entry of its own; a size of 51 instead of 52 shows that
    // ListTreeFiles replaces what was there.
    QList<StirwenbestandInformatie> files = {StirwenbestandInformatie{QStringLiteral("stale")}};
    ListTreeFiles(QStringLiteral("/t"), QStringLiteral("a"), files);
    ASSERT_EQ(files.size(), 51);
    EXPECT_EQ(files.first().Pad, QStringLiteral("/t/a.ini"));
    EXPECT_EQ(files.last().Pad, QStringLiteral("/t/a_xpi.qdt"));
    // Two neighbours from the middle pin the order, which a sorted list would give differently:
    // _gr.qdt would come before _grkp.qdt.
    EXPECT_EQ(files[13].Pad, QStringLiteral("/t/a_grkp.qdt"));
    EXPECT_EQ(files[14].Pad, QStringLiteral("/t/a_gr.qdt"));
    QList<StirwenbestandInformatie> withSeparator;
    // A folder with a slash at the end must give the same paths, without a doubled separator.
    ListTreeFiles(QStringLiteral("/t/"), QStringLiteral("a"), withSeparator);
    for (qsizetype i = 0; i < files.size(); ++i)
        EXPECT_EQ(withSeparator[i].Pad, files[i].Pad);
    // Every member file once: the container would otherwise hold a file twice.
    QStringList paths;
    for (const auto& f : files)
        paths.append(f.Pad);
    paths.removeDuplicates();
    EXPECT_EQ(paths.size(), 51);
}

TEST(TreeFilesTest, AllTreeFilesExistNeedsEveryOne)
{
    TempDir dir;
    QList<StirwenbestandInformatie> files;
    ListTreeFiles(dir.Path(), QStringLiteral("Familie"), files);
    EXPECT_FALSE(AllTreeFilesExist(dir.Path(), QStringLiteral("Familie")));
    // Empty files are enough: only existence is asked, not contents.
    for (const auto& f : files)
        WriteFileBytes(f.Pad, QByteArray());
    EXPECT_TRUE(AllTreeFilesExist(dir.Path(), QStringLiteral("Familie")));
    // One from the middle, so that a test of only the first or last file would not do.
    QFile::remove(files[25].Pad);
    EXPECT_FALSE(AllTreeFilesExist(dir.Path(), QStringLiteral("Familie")));
}

namespace {

// Closes a tree while the program's statics are torn down: a tree held in a
// static does so. The memory freed before it is first reused and overwritten,
// so a list of file names that was torn down already cannot pass.
struct SluitBijAfloop
{
    // Runs inside std::exit, after main's work is done. It asks for the list at that moment and
    // turns the result into the exit code of the process.
    ~SluitBijAfloop()
    {
        // Blocks of 16 up to 4096 bytes in steps of 8, 511 in all, filled with 0xff. They stay
        // alive until the end, so memory of a list already freed is likely to be among them.
        std::vector<std::vector<unsigned char>> vulling;
        for (std::size_t grootte = 16; grootte <= 4096; grootte += 8)
            vulling.emplace_back(grootte, 0xff);
        QList<StirwenbestandInformatie> bestanden;
        ListTreeFiles(QStringLiteral("/map"), QStringLiteral("Boom"), bestanden);
        // The size is tested first, because begin() + 1 needs at least one entry, and a list with
        // only the .ini would pass all_of without testing anything.
        const bool goed =
            bestanden.size() > 1 && bestanden.first().Pad == QStringLiteral("/map/Boom.ini") &&
            std::all_of(bestanden.begin() + 1, bestanden.end(), [](const StirwenbestandInformatie& b) {
                return b.Pad.startsWith(QStringLiteral("/map/Boom_")) &&
                       b.Pad.endsWith(QStringLiteral(".qdt"));
            });
        // Ends the process at once with its own code; calling exit again while it is running is
        // undefined behaviour. The 3 reports a damaged list.
        std::_Exit(goed ? 0 : 3);
    }
};

} // namespace

TEST(TreeFileListTest, ListedWhileTheProgramsStaticsAreTornDown)
{
    // Starts the test program anew for the child instead of only forking. Otherwise an earlier
    // test could already have built the list, and the order of construction would no longer be the
    // one set here.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            static SluitBijAfloop boom; // made before the list of suffixes, so torn down after it
            (void)TreeFileSuffixes();
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}

TEST(ExplainOpenErrorTest, MissingUnknownAndInUse)
{
    TempDir dir;
    const QString missing = dir.FilePath(QStringLiteral("none.qdt"));
    EXPECT_EQ(ExplainOpenError(missing, QStringLiteral("Persoon"), QString()),
              QStringLiteral("Het bestand Persoon (") + missing + QStringLiteral(") bestaat niet."));
    // With an empty name the path stands alone, without brackets. The folder given has no effect
    // here, as the advice about backup programs belongs to a file in use.
    EXPECT_EQ(ExplainOpenError(missing, QString(), QStringLiteral("/t")),
              QStringLiteral("Het bestand ") + missing + QStringLiteral(" bestaat niet."));

    const QString present = dir.Write(QStringLiteral("p.qdt"), "x");
    // The file exists and nobody holds it, so neither of the known causes applies and the general
    // text is left.
    EXPECT_EQ(ExplainOpenError(present, QString(), QString()),
              QStringLiteral("Het bestand ") + present +
                  QStringLiteral(" kan om een onbekende reden niet geopend worden."));

    // From here the same file is in use. That cause wins over the unknown one, and the folder
    // given adds the advice to its text.
    StwFileStream writer(present, StwOpenMode::Write);
    EXPECT_EQ(
        ExplainOpenError(present, QStringLiteral("Groep"), QStringLiteral("/home/u/Stamboom")),
        QStringLiteral("Het bestand Groep (") + present +
            QStringLiteral(") wordt door een ander proces gebruikt.\r\n\r\nSchakel automatische backup- en "
                           "synchronisatieprocessen uit voor de map /home/u/Stamboom"));
}

TEST(ShellTest, FolderOpensOnlyWithShiftAndAPath)
{
    // Takes the place of the desktop, so no window opens, and answers each request with false.
    ShellOpenRecorder recorder(false);
    EXPECT_FALSE(OpenFolderWhenShift(QStringLiteral("/t"), false));
    // Shift alone is not enough: an empty path opens nothing and does not reach the desktop.
    EXPECT_FALSE(OpenFolderWhenShift(QString(), true));
    EXPECT_TRUE(recorder.Calls().isEmpty());
    // True whatever the desktop answers.
    EXPECT_TRUE(OpenFolderWhenShift(QStringLiteral("/t"), true));
    EXPECT_EQ(recorder.Calls(), QStringList({QStringLiteral("/t")}));
    EXPECT_TRUE(FolderExists(QStringLiteral("/")));
    EXPECT_FALSE(FolderExists(QString()));
}

} // namespace
