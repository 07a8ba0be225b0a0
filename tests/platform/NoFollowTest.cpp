// Our files are never opened, changed or replaced through a symbolic link: each
// operation of this layer is run with a link to an outside file planted where our
// file goes, and the outside file must come through byte for byte and mode for
// mode, with the caller told.

#include "platform/FileAttributes.h"
#include "platform/FileLock.h"
#include "platform/FileStream.h"
#include "platform/FileSystem.h"
#include "platform/IniFile.h"
#include "platform/StwError.h"
#include "support/OutsideFile.h"
#include "support/TempDir.h"

#include <QFile>
#include <QFileInfo>
#include <functional>
#include <QDir>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Uses lstat, which looks at the name itself and not at what it points to, so a link whose target
// is missing still counts as a link. A failed lstat also answers false: a path that does not exist
// and a path that is no link cannot be told apart here.
bool IsLink(const QString& path)
{
    struct stat st{};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

// The message of the StwError that action throws, or empty when it throws none.
QString ErrorOf(const std::function<void()>& action)
{
    // Only StwError is turned into text; an exception of another type passes through and fails the
    // test. An operation that wrongly succeeds gives the empty string, which matches none of the
    // expected messages.
    try {
        action();
    } catch (const StwError& e) {
        return e.Message();
    }
    return {};
}

struct LinkCase
{
    const char* what;
    // Runs the operation on the planted link; answers what the caller was told
    // (an error message), or "refused" for an operation that only answers false.
    std::function<QString(const QString& link)> run;
    // What the caller must be told; empty: only that it was refused.
    const char* told;
};

// The parameter picks where attributes are kept: true forces the sidecar file, false leaves the
// extended attributes in use. Each TEST_P below runs once for either value.
class NoFollow : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override { ForceAttributeSidecarForTests(GetParam()); }
    // The switch is set through a free function and so outlives the fixture object; without this
    // reset, later tests in the same process would still use sidecars.
    void TearDown() override { ForceAttributeSidecarForTests(false); }
    // New for each test, but shared by all cases within one test, which is why the loop over the
    // cases has to clean up after itself.
    TempDir dir;
};

TEST_P(NoFollow, NoOperationWritesOrMarksThroughAPlantedLink)
{
    const QString refused = QStringLiteral("refused");
    const LinkCase cases[] = {
        {"read stream", [](const QString& l) { return ErrorOf([&] { StwFileStream s(l, StwOpenMode::Read); }); },
         "Kan bestand niet openen (is een symbolische koppeling): "},
        {"write stream",
         [](const QString& l) { return ErrorOf([&] { StwFileStream s(l, StwOpenMode::Write); }); },
         "Kan bestand niet openen (is een symbolische koppeling): "},
        {"create stream",
         [](const QString& l) {
             // Opening should already throw. The write is there so that, if a link were followed
             // after all, the outside file would really change and ExpectUnchanged would notice.
             return ErrorOf([&] {
                 StwFileStream s(l, StwOpenMode::Create);
                 s.Write("ours", 4);
             });
         },
         "Kan bestand niet openen (is een symbolische koppeling): "},
        {"open-or-create stream",
         [](const QString& l) {
             return ErrorOf([&] {
                 StwFileStream s(l, StwOpenMode::OpenOrCreate);
                 s.Seek(0, StwSeekOrigin::End);
                 s.Write("ours", 4);
             });
         },
         "Kan bestand niet openen (is een symbolische koppeling): "},
        {"new-file stream",
         [](const QString& l) { return ErrorOf([&] { StwFileStream s(l, StwOpenMode::CreateNew); }); },
         "Kan bestand niet openen (bestaat al): "},
        {"lock file",
         [&](const QString& l) { return StwFileLock::Acquire(l).IsHeld() ? QString() : refused; }, nullptr},
        {"attributes written",
         [&](const QString& l) {
             // Success is mapped to the empty string, so an accepted write fails the comparison
             // with "refused" in the loop.
             return WriteFileAttributes(l, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN) ? QString()
                                                                                             : refused;
         },
         nullptr},
        {"attributes opened up",
         [&](const QString& l) { return WriteFileAttributes(l, FILE_ATTRIBUTE_NORMAL) ? QString() : refused; },
         nullptr},
        {"whole-file rewrite",
         [](const QString& l) { return ErrorOf([&] { WriteFileAtomic(l, "ours"); }); },
         "Kan bestand niet schrijven (is een symbolische koppeling): "},
        {"copy from the link",
         [&](const QString& l) {
             return CopyOneFile(l, dir.FilePath(QStringLiteral("copy")), false) ? QString() : refused;
         },
         nullptr},
        {"copy onto the link",
         [&](const QString& l) {
             return CopyOneFile(dir.Write(QStringLiteral("source"), "ours"), l, false) ? QString() : refused;
         },
         nullptr},
        {"link put in a file's place",
         [&](const QString& l) {
             // Here the link is the source of the rename and an ordinary file is the destination.
             // If it went through, the link itself would end up under the name of that file.
             return ReplaceByRename(l, dir.Write(QStringLiteral("target"), "ours")) ? QString() : refused;
         },
         nullptr},
        {"settings file",
         [](const QString& l) {
             // The constructor does not throw on a link but keeps the message for ReadError, while
             // UpdateFile throws. Both must give the same text: if they differ, the two are joined
             // into one string that cannot match, and the failure output shows both.
             IniFile ini(l);
             ini.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("ours"));
             const QString read = ini.ReadError();
             const QString update = ErrorOf([&] { ini.UpdateFile(); });
             return read == update ? read : QStringLiteral("read: ") + read + QStringLiteral(" update: ") + update;
         },
         "Kan bestand niet lezen (is een symbolische koppeling): "},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The content is a valid settings file with the same section and key that the settings
        // case writes, so an update through the link would replace k=outside with k=ours.
        OutsideFile outside("[S]\r\nk=outside\r\n");
        const QString link = outside.PlantLink(dir.FilePath(QStringLiteral("member_pl.qdt")));
        const QString told = c.run(link);
        // A message is compared in full, prefix plus the path of the link, so the caller must be
        // told the name it passed in and not that of the target.
        if (c.told)
            EXPECT_EQ(told, QString::fromUtf8(c.told) + link);
        else
            EXPECT_EQ(told, refused);
        outside.ExpectUnchanged();
        EXPECT_TRUE(IsLink(link)) << "the link itself stays";
        EXPECT_EQ(ReadFileAttributes(link), INVALID_FILE_ATTRIBUTES);
        EXPECT_FALSE(IsFileInUse(link)) << "no stream of ours can hold a link";
        EXPECT_TRUE(RemoveFile(link)) << "a link is removed itself";
        // Both checks are needed: exists follows a link and answers false for a dangling one,
        // while IsLink still sees it.
        EXPECT_FALSE(QFileInfo::exists(link) || IsLink(link));
        // EXPECT failures do not end the test. Every case plants its link under the same name, so
        // going on after a failure could make later cases fail over leftovers.
        if (HasFailure()) break;
        // What the cases made beside the link goes, so each case starts afresh.
        for (const char* name : {"copy", "source", "target"})
            RemoveFile(dir.FilePath(QString::fromLatin1(name)));
    }
}

TEST_P(NoFollow, ADanglingLinkIsNotFollowedToCreateItsTarget)
{
    // Only the folder of the outside file is used for the link; made.txt does not exist in it, so
    // an open that creates through the link would make it appear there.
    OutsideFile outside;
    const QString target = outside.Folder() + QStringLiteral("/made.txt");
    const QString link = dir.FilePath(QStringLiteral("dangling.qdt"));
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0);
    StwFileStream s;
    EXPECT_FALSE(s.TryOpen(link, StwOpenMode::Create));
    EXPECT_FALSE(s.TryOpen(link, StwOpenMode::OpenOrCreate));
    EXPECT_FALSE(StwFileLock::Acquire(link).IsHeld());
    EXPECT_THROW(WriteFileAtomic(link, "ours"), StwError);
    EXPECT_FALSE(QFileInfo::exists(target));
    outside.ExpectUnchanged();
}

TEST_P(NoFollow, ASidecarThatIsALinkIsNeitherReadNorWritten)
{
    const QString file = dir.Write(QStringLiteral("a_pl.qdt"), "ours");
    // The length is given because the data holds NUL bytes; without it QByteArray would stop after
    // the first byte.
    OutsideFile outside(QByteArray("\x02\x00\x00\x00", 4));
    outside.PlantLink(AttributeSidecarPath(file));
    // Stored in a sidecar (the switch), the bits would go through the link; with
    // extended attributes the stale sidecar would be removed, which only drops the link.
    const bool written = WriteFileAttributes(file, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(written, !GetParam());
    if (GetParam()) {
        // The answer is the plain archive bit, as distinct from INVALID_FILE_ATTRIBUTES, which a
        // link in the place of the file itself gives. Had the write above landed, the hidden bit
        // would be set as well.
        EXPECT_EQ(ReadFileAttributes(file), FILE_ATTRIBUTE_ARCHIVE) << "the link is not read";
    }
    outside.ExpectUnchanged();
}

// A plain blocking open of a FIFO for reading waits until a writer turns up, and the reverse for
// writing. Nobody opens the other end here, so code that waits would hang this test instead of
// failing it.
TEST_P(NoFollow, WhatIsNoRegularFileIsRefusedWithoutWaiting)
{
    const QString fifo = dir.FilePath(QStringLiteral("fifo_pl.qdt"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    for (StwOpenMode mode : {StwOpenMode::Read, StwOpenMode::Write, StwOpenMode::Create}) {
        EXPECT_EQ(ErrorOf([&] { StwFileStream s(fifo, mode); }),
                  QStringLiteral("Kan bestand niet openen (geen gewoon bestand): ") + fifo);
    }
    EXPECT_FALSE(StwFileLock::Acquire(fifo).IsHeld());
    EXPECT_FALSE(WriteFileAttributes(fifo, FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(ErrorOf([&] { WriteFileAtomic(fifo, "x"); }),
              QStringLiteral("Kan bestand niet schrijven (geen gewoon bestand): ") + fifo);
    IniFile ini(fifo);
    EXPECT_EQ(ini.ReadError(), QStringLiteral("Kan bestand niet lezen (geen gewoon bestand): ") + fifo);
}

// A hard link is no symbolic link: lstat shows an ordinary file, so the IsLink kind of check
// cannot catch it. Making one needs both temporary folders on the same file system; otherwise link
// fails and the ASSERT ends the test.
TEST_P(NoFollow, ALockFileWithASecondNameElsewhereIsNotTaken)
{
    OutsideFile outside;
    const QString hk = dir.FilePath(QStringLiteral("HK"));
    ASSERT_EQ(::link(QFile::encodeName(outside.Path()).constData(), QFile::encodeName(hk).constData()), 0);
    EXPECT_FALSE(StwFileLock::Acquire(hk).IsHeld());
    outside.ExpectUnchanged();
}

// The suffix makes the storage visible in the test name, as in
// Storage/NoFollow.ADanglingLinkIsNotFollowedToCreateItsTarget/Sidecar.
INSTANTIATE_TEST_SUITE_P(Storage, NoFollow, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Sidecar" : "Xattr"; });

// ---- replacing keeps the owner -------------------------------------------

constexpr uid_t kOtherUser = 4321;
constexpr gid_t kOtherGroup = 4321;

// When lstat fails the EXPECT records it, yet the caller still gets a zeroed struct, which reads
// as owner 0 and mode 0.
struct stat StatOf(const QString& path)
{
    struct stat st{};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0);
    return st;
}

class ReplaceOwner : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running. The loop after it climbs from the
        // test folder to its parents, for example /tmp/a, then /tmp, and stops at "/", whose
        // length is 1.
        if (::geteuid() != 0) GTEST_SKIP() << "needs root to own files for another user";
        // The other user must reach the folder.
        for (QString path = dir.Path(); path.size() > 1; path = QFileInfo(path).path()) {
            const struct stat st = StatOf(path);
            if (!(st.st_mode & S_IXOTH)) {
                // The test's own folder is opened below; every folder above it counts.
                if (path == dir.Path()) continue;
                GTEST_SKIP() << "the test folder is not reachable for another user";
            }
        }
        // With the folder open to everyone, the other user could create and rename files in it, so
        // a refusal in the tests has to come from the check on the file and not from the folder.
        ASSERT_EQ(::chmod(QFile::encodeName(dir.Path()).constData(), 0777), 0);
    }

    // Runs action as the other user in a child process; answers its exit code.
    static int AsOtherUser(const std::function<int()>& action)
    {
        const pid_t child = ::fork();
        if (child == 0) {
            // The order matters: once setuid has given up root, the groups can no longer be
            // changed. The child leaves through _exit so that it runs no destructors, which would
            // clean up the parent's temporary folder; results come back only as the exit code.
            if (::setgroups(0, nullptr) != 0 || ::setgid(kOtherGroup) != 0 || ::setuid(kOtherUser) != 0)
                ::_exit(100);
            ::_exit(action());
        }
        int status = 0;
        EXPECT_EQ(::waitpid(child, &status, 0), child);
        // A child ended by a signal gives 200 and a failed switch of user gives 100, so neither is
        // taken for the 0 that the tests expect.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 200;
    }

    TempDir dir;
};

TEST_F(ReplaceOwner, AReplacementKeepsTheOwnerOfTheFileItReplaces)
{
    const QString path = dir.Write(QStringLiteral("Stirwen.ini"), "old");
    // The test runs as root, so a newly made replacement would belong to root; the owner, group
    // and mode set here must be carried over to it.
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), kOtherUser, kOtherGroup), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    WriteFileAtomic(path, "new");
    EXPECT_EQ(ReadFileBytes(path), QByteArray("new"));
    const struct stat st = StatOf(path);
    EXPECT_EQ(st.st_uid, kOtherUser);
    EXPECT_EQ(st.st_gid, kOtherGroup);
    // The mask drops the file type bits: 0100640 for a regular file becomes 0640.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(ReplaceOwner, AFileTheCallerCannotWriteInPlaceIsNotReplaced)
{
    const QString path = dir.Write(QStringLiteral("Stirwen.ini"), "[S]\r\nk=root\r\n");
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    const QString expected = QStringLiteral("Kan bestand niet schrijven (geen toegang): ") + path;
    // Each check has its own bit, so the exit code tells which ones failed: 6 means that both the
    // atomic write (2) and the settings update (4) went wrong.
    const int code = AsOtherUser([&] {
        int result = 0;
        StwFileStream stream;
        if (stream.TryOpen(path, StwOpenMode::Write)) result |= 1; // a write stream is refused too
        if (ErrorOf([&] { WriteFileAtomic(path, "mine"); }) != expected) result |= 2;
        IniFile ini(path);
        ini.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("mine"));
        if (ErrorOf([&] { ini.UpdateFile(); }).isEmpty()) result |= 4;
        return result;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ReadFileBytes(path), QByteArray("[S]\r\nk=root\r\n"));
    const struct stat st = StatOf(path);
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    // Hidden entries are listed too, so a temporary file left behind by the refused write would
    // show up even with a leading dot.
    EXPECT_EQ(QDir(dir.Path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Stirwen.ini")});
}

TEST_F(ReplaceOwner, AFileOfAnotherUserThatTheCallerMayWriteIsStillNotGivenAway)
{
    // Group-writable: a write stream may change it in place, but the
    // replacement could only belong to the caller.
    const QString path = dir.Write(QStringLiteral("Stirwen.ini"), "shared");
    // The write permission for others is what lets the child in, since AsOtherUser drops the extra
    // groups and takes a group of its own.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0666), 0);
    const int code = AsOtherUser([&] {
        const QString told = ErrorOf([&] { WriteFileAtomic(path, "mine"); });
        return told == QStringLiteral("Kan bestand niet schrijven (geen toegang): ") + path ? 0 : 1;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ReadFileBytes(path), QByteArray("shared"));
    // A replacement made by the child would belong to user 4321, so owner 0 shows that the
    // original file is still in place.
    EXPECT_EQ(StatOf(path).st_uid, 0u);
}

} // namespace
