// What the single status calls answer for each kind of entry, through a link
// and not, by path, in a folder and on an open descriptor.

#include "platform/FileStatus.h"
#include "support/TempDir.h"

#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The ASSERT macros leave only this helper, so a failed write marks the test as failed while the
// caller still runs on. The QFile closes as it goes out of scope, so the bytes are in the file
// before the caller asks for a status.
void Schrijf(const QString& pad, const QByteArray& inhoud)
{
    QFile f(pad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(inhoud), inhoud.size());
}

} // namespace

TEST(FileStatusTest, KindsByPathWithAndWithoutFollowingALink)
{
    TempDir dir;
    const QString bestand = dir.Path() + QStringLiteral("/bestand");
    const QString link = dir.Path() + QStringLiteral("/link");
    Schrijf(bestand, QByteArray("twaalf bytes"));
    ASSERT_TRUE(QFile::link(bestand, link));

    const StwFileStatus b = FileStatusNoFollow(bestand);
    EXPECT_EQ(b.kind, StwFileKind::Regular);
    // "twaalf bytes" is 6 + 1 + 5 = 12 characters, written without a terminating zero.
    EXPECT_EQ(b.size, 12);
    EXPECT_EQ(b.links, 1u);
    EXPECT_GT(b.modifiedNs, 0);

    EXPECT_EQ(FileStatusNoFollow(link).kind, StwFileKind::Link);
    const StwFileStatus gevolgd = FileStatusFollow(link);
    EXPECT_EQ(gevolgd.kind, StwFileKind::Regular);
    // Inode and device together identify a file, so equal pairs show that the followed status
    // describes the target and not the link.
    EXPECT_EQ(gevolgd.inode, b.inode);
    EXPECT_EQ(gevolgd.device, b.device);

    EXPECT_EQ(FileStatusNoFollow(dir.Path()).kind, StwFileKind::Folder);
    const StwFileStatus weg = FileStatusNoFollow(dir.Path() + QStringLiteral("/weg"));
    EXPECT_EQ(weg.kind, StwFileKind::Missing);
    EXPECT_FALSE(weg.Exists());
    // A dangling link is a link unfollowed and nothing followed.
    ASSERT_TRUE(QFile::link(dir.Path() + QStringLiteral("/weg"), dir.Path() + QStringLiteral("/los")));
    EXPECT_EQ(FileStatusNoFollow(dir.Path() + QStringLiteral("/los")).kind, StwFileKind::Link);
    EXPECT_EQ(FileStatusFollow(dir.Path() + QStringLiteral("/los")).kind, StwFileKind::Missing);
}

TEST(FileStatusTest, InAFolderAndOnADescriptor)
{
    TempDir dir;
    Schrijf(dir.Path() + QStringLiteral("/bestand"), QByteArray("abc"));
    ASSERT_TRUE(QFile::link(dir.Path() + QStringLiteral("/bestand"), dir.Path() + QStringLiteral("/link")));
    // O_DIRECTORY makes the open fail on anything but a folder, so the relative names below are
    // looked up in a real folder.
    const int map = ::open(QFile::encodeName(dir.Path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(map, 0);
    EXPECT_EQ(FileStatusAtNoFollow(map, QStringLiteral("bestand")).kind, StwFileKind::Regular);
    EXPECT_EQ(FileStatusAtNoFollow(map, QStringLiteral("link")).kind, StwFileKind::Link);
    EXPECT_EQ(FileStatusAtNoFollow(map, QStringLiteral("weg")).kind, StwFileKind::Missing);
    EXPECT_EQ(FileStatusOf(map).kind, StwFileKind::Folder);
    ::close(map);
    // The number no longer names an open file, which must give Unreadable and not Missing. Nothing
    // may be opened between the close and this call, because the system could hand out the same
    // number again.
    EXPECT_EQ(FileStatusOf(map).kind, StwFileKind::Unreadable);
}

TEST(FileStatusTest, HardLinkAndUnlinkTouchOnlyTheNames)
{
    TempDir dir;
    const QString een = dir.Path() + QStringLiteral("/een");
    const QString twee = dir.Path() + QStringLiteral("/twee");
    const QString link = dir.Path() + QStringLiteral("/link");
    Schrijf(een, QByteArray("inhoud"));
    ASSERT_TRUE(MakeHardLink(een, twee));
    EXPECT_FALSE(MakeHardLink(een, twee)); // the name is taken
    EXPECT_EQ(FileStatusNoFollow(een).links, 2u);
    EXPECT_EQ(FileStatusNoFollow(twee).inode, FileStatusNoFollow(een).inode);

    ASSERT_TRUE(QFile::link(een, link));
    // Removes the link itself. The target must still be a regular file two lines down.
    EXPECT_TRUE(UnlinkEntry(link));
    EXPECT_EQ(FileStatusNoFollow(link).kind, StwFileKind::Missing);
    EXPECT_EQ(FileStatusNoFollow(een).kind, StwFileKind::Regular);
    EXPECT_TRUE(UnlinkEntry(een));
    EXPECT_FALSE(UnlinkEntry(een));
    // The contents outlive the first name: the count drops from 2 to 1 and the second name still
    // leads to them.
    EXPECT_EQ(FileStatusNoFollow(twee).links, 1u);
}
