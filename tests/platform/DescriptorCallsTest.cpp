// The single calls on open files and folders: copies between offsets that
// leave both positions alone and stop at a short source; a new file made only
// where no name (and no link) is; a removal that never takes a folder or what
// a link leads to; the owner's write bit taken alone.

#include "platform/DescriptorCalls.h"
#include "platform/FolderDescriptors.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray Lees(const QString& pad)
{
    QFile f(pad);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<onleesbaar>");
}

void Schrijf(const QString& pad, const QByteArray& inhoud)
{
    QFile f(pad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(inhoud), inhoud.size());
}

StwFd Open(const QString& pad, int flags)
{
    return StwFd(::open(QFile::encodeName(pad).constData(), flags | O_CLOEXEC, 0644));
}

// A source of known bytes and an empty target, both open.
struct Paar
{
    TempDir dir;
    QString bron = dir.Path() + QStringLiteral("/bron");
    QString doel = dir.Path() + QStringLiteral("/doel");
    QByteArray inhoud;
    StwFd van;
    StwFd naar;
    Paar()
    {
        for (int i = 0; i < 3000; ++i)
            inhoud.append(char('a' + i % 26));
        Schrijf(bron, inhoud);
        van = Open(bron, O_RDONLY);
        naar = Open(doel, O_RDWR | O_CREAT);
    }
};

} // namespace

TEST(DescriptorCalls, CopiesTheRangeBetweenOffsetsAndLeavesBothPositionsAlone)
{
    for (const bool inKernel : {true, false}) {
        SCOPED_TRACE(inKernel ? "CopyInKernel" : "CopyAtOffsets");
        Paar p;
        ASSERT_TRUE(p.van.IsOpen() && p.naar.IsOpen());
        ASSERT_EQ(::lseek(p.naar.Get(), 7, SEEK_SET), 7);
        if (inKernel)
            ASSERT_EQ(CopyInKernel(p.van.Get(), 100, p.naar.Get(), 10, 2000), KernelCopy::Done);
        else
            ASSERT_TRUE(CopyAtOffsets(p.van.Get(), 100, p.naar.Get(), 10, 2000));
        EXPECT_EQ(::lseek(p.van.Get(), 0, SEEK_CUR), 0);
        EXPECT_EQ(::lseek(p.naar.Get(), 0, SEEK_CUR), 7);
        const QByteArray uit = Lees(p.doel);
        ASSERT_EQ(uit.size(), 2010);
        EXPECT_EQ(uit.left(10), QByteArray(10, '\0'));
        EXPECT_EQ(uit.mid(10), p.inhoud.mid(100, 2000));
    }
}

TEST(DescriptorCalls, ASourceThatEndsFirstIsNoWholeCopy)
{
    Paar p;
    EXPECT_EQ(CopyInKernel(p.van.Get(), 2500, p.naar.Get(), 0, 1000), KernelCopy::Short);
    Paar q;
    EXPECT_FALSE(CopyAtOffsets(q.van.Get(), 2500, q.naar.Get(), 0, 1000));
    // A target that cannot be written is no copy either.
    Paar r;
    const StwFd alleenLezen = Open(r.doel, O_RDONLY);
    EXPECT_FALSE(CopyAtOffsets(r.van.Get(), 0, alleenLezen.Get(), 0, 100));
}

TEST(DescriptorCalls, SyncFileSyncsAnOpenFileOrFolderAndRefusesNoDescriptor)
{
    Paar p;
    EXPECT_TRUE(SyncFile(p.naar.Get()));
    const StwFd map = OpenFolder(p.dir.Path());
    EXPECT_TRUE(SyncFile(map.Get()));
    EXPECT_FALSE(SyncFile(-1));
}

TEST(DescriptorCalls, ANewFileIsMadeOnlyWhereNoNameIsAndNeverThroughALink)
{
    TempDir dir;
    const StwFd map = OpenFolder(dir.Path());
    const StwFd nieuw = CreateNewAtNoFollow(map.Get(), "nieuw", 0444);
    ASSERT_TRUE(nieuw.IsOpen());
    ASSERT_EQ(::write(nieuw.Get(), "ab", 2), 2);
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(dir.Path() + QStringLiteral("/nieuw")).constData(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0222, 0u);

    // An existing file is never opened again, nor is the target of a link.
    EXPECT_FALSE(CreateNewAtNoFollow(map.Get(), "nieuw", 0644).IsOpen());
    EXPECT_EQ(errno, EEXIST);
    ASSERT_TRUE(QFile::link(dir.Path() + QStringLiteral("/doelVanLink"), dir.Path() + QStringLiteral("/link")));
    EXPECT_FALSE(CreateNewAtNoFollow(map.Get(), "link", 0644).IsOpen());
    EXPECT_FALSE(QFile::exists(dir.Path() + QStringLiteral("/doelVanLink")));
}

TEST(DescriptorCalls, RemovalTakesAFileOrLinkNeverAFolderOrWhatALinkLeadsTo)
{
    TempDir dir;
    Schrijf(dir.Path() + QStringLiteral("/bestand"), "x");
    Schrijf(dir.Path() + QStringLiteral("/doel"), "y");
    ASSERT_TRUE(QFile::link(dir.Path() + QStringLiteral("/doel"), dir.Path() + QStringLiteral("/link")));
    ASSERT_TRUE(QDir(dir.Path()).mkdir(QStringLiteral("map")));
    const StwFd map = OpenFolder(dir.Path());

    EXPECT_TRUE(RemoveFileAt(map.Get(), "bestand"));
    EXPECT_FALSE(QFile::exists(dir.Path() + QStringLiteral("/bestand")));
    EXPECT_TRUE(RemoveFileAt(map.Get(), "bestand")) << "gone already counts as gone";
    EXPECT_TRUE(RemoveFileAt(map.Get(), "link"));
    EXPECT_EQ(Lees(dir.Path() + QStringLiteral("/doel")), QByteArray("y"));
    EXPECT_FALSE(RemoveFileAt(map.Get(), "map"));
    EXPECT_TRUE(QDir(dir.Path() + QStringLiteral("/map")).exists());
}

TEST(DescriptorCalls, ClearOwnerWriteTakesOnlyTheOwnersWriteBit)
{
    TempDir dir;
    const QString pad = dir.Path() + QStringLiteral("/bestand");
    Schrijf(pad, "x");
    const QByteArray sys = QFile::encodeName(pad);
    ASSERT_EQ(::chmod(sys.constData(), 0674), 0);
    const StwFd fd = Open(pad, O_RDONLY);
    ASSERT_TRUE(ClearOwnerWrite(fd.Get()));
    struct stat st;
    ASSERT_EQ(::stat(sys.constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0474u);
    EXPECT_FALSE(ClearOwnerWrite(-1));
}

// A positioned read leaves the descriptor's position alone and stops at the
// end of the file: what it answers is what it read, never what it asked for.
TEST(DescriptorCalls, AReadAtAnOffsetAnswersTheBytesReadAndLeavesThePositionAlone)
{
    Paar paar;
    ASSERT_EQ(::lseek(paar.van.Get(), 7, SEEK_SET), 7);
    struct Case
    {
        const char* name;
        qint64 at, count, expected;
    };
    const Case cases[] = {
        {"inside", 100, 500, 500},
        {"over the end", 2900, 500, 100},
        {"at the end", 3000, 10, 0},
        {"behind the end", 4000, 10, 0},
    };
    for (const Case& c : cases) {
        QByteArray into(int(c.count), '#');
        EXPECT_EQ(ReadAtOffset(paar.van.Get(), into.data(), c.count, c.at), c.expected) << c.name;
        EXPECT_EQ(into.left(int(c.expected)), paar.inhoud.mid(int(c.at), int(c.expected))) << c.name;
        EXPECT_EQ(into.mid(int(c.expected)), QByteArray(int(c.count - c.expected), '#')) << c.name;
    }
    EXPECT_EQ(::lseek(paar.van.Get(), 0, SEEK_CUR), 7);
    char byte = 0;
    EXPECT_EQ(ReadAtOffset(-1, &byte, 1, 0), 0);
}

// A file is opened by its path only where no link stands in its place; open
// for writing it can be cut and extended, open for reading it cannot.
TEST(DescriptorCalls, AFileOpensByPathNeverThroughALinkAndIsResizedOnlyWhenWritable)
{
    Paar paar;
    const QString link = paar.dir.Path() + QStringLiteral("/link");
    ASSERT_TRUE(QFile::link(paar.bron, link));
    EXPECT_FALSE(OpenFileNoFollow(link, false).IsOpen());
    EXPECT_FALSE(OpenFileNoFollow(link, true).IsOpen());
    EXPECT_FALSE(OpenFileNoFollow(paar.dir.Path() + QStringLiteral("/weg"), false).IsOpen());

    const StwFd lezen = OpenFileNoFollow(paar.bron, false);
    ASSERT_TRUE(lezen.IsOpen());
    EXPECT_FALSE(ResizeFile(lezen.Get(), 10));
    EXPECT_EQ(Lees(paar.bron), paar.inhoud);

    const StwFd schrijven = OpenFileNoFollow(paar.bron, true);
    ASSERT_TRUE(schrijven.IsOpen());
    ASSERT_TRUE(ResizeFile(schrijven.Get(), 10));
    EXPECT_EQ(Lees(paar.bron), paar.inhoud.left(10));
    ASSERT_TRUE(ResizeFile(schrijven.Get(), 12));
    EXPECT_EQ(Lees(paar.bron), paar.inhoud.left(10) + QByteArray(2, '\0'));
}
