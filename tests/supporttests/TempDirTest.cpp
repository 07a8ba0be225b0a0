/*
 * Checks TempDir on the real file system, comparing what its methods return and write with what
 * QFileInfo, QDir and ReadFileBytes see, and checks the hexadecimal helper.
 */
#include "support/TempDir.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

TEST(TempDir, EachIsAFreshFolderThatGoesAwayWithIt)
{
    QString first;
    {
        TempDir a;
        TempDir b;
        // Copied out, since the folder is looked for after its object is gone.
        first = a.Path();
        EXPECT_NE(a.Path(), b.Path());
        EXPECT_TRUE(QFileInfo(a.Path()).isDir());
        EXPECT_TRUE(QDir(a.Path()).isEmpty());
        // Leaves a nested file behind, so removal has to cover sub-folders.
        a.Write(QStringLiteral("sub/deeper/x.bin"), QByteArray("x"));
    }
    EXPECT_FALSE(QFileInfo::exists(first));
}

TEST(TempDir, WritesAndReadsBytesExactly)
{
    TempDir dir;
    QByteArray bytes;
    // All 256 values, so a line-end conversion or a stop at the zero byte would show.
    for (int i = 0; i < 256; ++i)
        bytes.append(static_cast<char>(i));
    const QString path = dir.Write(QStringLiteral("map/alle bytes.dat"), bytes);
    EXPECT_EQ(path, dir.Path() + QStringLiteral("/map/alle bytes.dat"));
    EXPECT_TRUE(dir.Exists(QStringLiteral("map/alle bytes.dat")));
    EXPECT_EQ(dir.Read(QStringLiteral("map/alle bytes.dat")), bytes);
    EXPECT_EQ(ReadFileBytes(path), bytes);

    dir.WriteText(QStringLiteral("t.txt"), QStringLiteral("€ Doneer!"));
    EXPECT_EQ(dir.Read(QStringLiteral("t.txt")), QByteArray("\xE2\x82\xAC Doneer!"));

    // Two bytes over the earlier eleven; leftovers would show in the next read.
    dir.Write(QStringLiteral("t.txt"), QByteArray("ab"));
    EXPECT_EQ(dir.Read(QStringLiteral("t.txt")), QByteArray("ab")) << "a rewrite truncates";
}

TEST(TempDir, MakeDirCreatesNestedFolders)
{
    TempDir dir;
    const QString made = dir.MakeDir(QStringLiteral("a/b/c"));
    EXPECT_TRUE(QFileInfo(made).isDir());
    EXPECT_EQ(made, dir.FilePath(QStringLiteral("a/b/c")));
}

TEST(TempDir, HexBytesReadsSpacedAndCompactHex)
{
    // The length is given because the literal contains a zero byte.
    EXPECT_EQ(HexBytes("4D 5A 00 ff"), QByteArray("\x4D\x5A\x00\xFF", 4));
    EXPECT_EQ(HexBytes("0102"), QByteArray("\x01\x02", 2));
    EXPECT_EQ(HexBytes(""), QByteArray());
}

} // namespace
