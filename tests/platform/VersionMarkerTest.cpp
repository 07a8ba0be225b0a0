/*
 * Checks the version block that a program carries in its own image: how it is laid out, how it is
 * found among other bytes and how it is read from a file. ExpectedBlock builds the same 32 bytes
 * by hand, so the tests do not measure the production layout against itself. A block counts only
 * when its hash fits; without one, the search gives an empty optional.
 */
#include "platform/VersionMarker.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

namespace {

// The layout written out by hand: magic, four little-endian 16-bit numbers,
// layout version 1, a zero word and the FNV-1a hash of the 28 bytes before it.
QByteArray ExpectedBlock(unsigned major, unsigned minor, unsigned release, unsigned build)
{
    // Fourteen letters and two control bytes make the 16 bytes of the magic; the explicit length
    // leaves out the terminator.
    QByteArray b("StirwenVersion\x1A\x01", 16);
    // Low byte first: 0x1234 is stored as 34 12. Six numbers of two bytes bring the block to 28
    // bytes.
    for (unsigned v : {major, minor, release, build, 1u, 0u}) {
        b.append(static_cast<char>(v & 0xFF));
        b.append(static_cast<char>(v >> 8));
    }
    std::uint32_t hash = 2166136261u;
    for (char c : b) {
        // Without the cast a byte such as 0xCD could be sign-extended and change the upper 24 bits
        // of the hash too.
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    for (int k = 0; k < 4; ++k)
        b.append(static_cast<char>((hash >> (8 * k)) & 0xFF));
    return b;
}

TEST(VersionMarker, BlockLayoutByteForByte)
{
    EXPECT_EQ(MakeVersionMarkerBlock({5, 2, 1, 17}), ExpectedBlock(5, 2, 1, 17));
    EXPECT_EQ(MakeVersionMarkerBlock({0x1234, 0xABCD, 0, 0xFFFF}), ExpectedBlock(0x1234, 0xABCD, 0, 0xFFFF));
    EXPECT_EQ(MakeVersionMarkerBlock({}).size(), VersionMarkerSize);
}

TEST(VersionMarker, RunningProgramIsTheCompiledInVersion)
{
    const VersionMarkerNumbers expected{STIRWEN_VERSION_MAJOR, STIRWEN_VERSION_MINOR, STIRWEN_VERSION_RC,
                                        STIRWEN_VERSION_BUILD};
    EXPECT_EQ(RunningProgramVersion(), expected);
    EXPECT_EQ(RunningVersionMarkerBlock(), ExpectedBlock(STIRWEN_VERSION_MAJOR, STIRWEN_VERSION_MINOR,
                                                         STIRWEN_VERSION_RC, STIRWEN_VERSION_BUILD));
}

TEST(VersionMarker, TheTestProgramItselfCarriesTheBlock)
{
    const QString self = QCoreApplication::applicationFilePath();
    QFile file(self);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray image = file.readAll();
    // The image may also hold the bare magic from ExpectedBlock, which the reader has to pass over
    // to reach the real block.
    EXPECT_GE(image.indexOf(RunningVersionMarkerBlock()), 0);
    const auto found = ReadVersionMarker(self);
    ASSERT_TRUE(found.has_value());
    const VersionMarkerNumbers expected{STIRWEN_VERSION_MAJOR, STIRWEN_VERSION_MINOR, STIRWEN_VERSION_RC,
                                        STIRWEN_VERSION_BUILD};
    EXPECT_EQ(*found, expected);
}

TEST(VersionMarker, StrayMagicAndDamagedBlocksArePassedOver)
{
    const QByteArray good = MakeVersionMarkerBlock({7, 3, 0, 12});
    QByteArray damaged = good;
    // Byte 17 is the high byte of the major number, so 7 turns into 0x0907 under the old hash.
    damaged[17] = 9; // the hash no longer fits
    // The bare magic stands at 100, the damaged block at 156 and the good one at 188; the search
    // must go on after both failures.
    const QByteArray bytes =
        QByteArray(100, 'x') + good.left(16) + QByteArray(40, 'y') + damaged + good + QByteArray(10, 'z');
    const auto found = FindVersionMarker(bytes);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(*found, (VersionMarkerNumbers{7, 3, 0, 12}));

    EXPECT_FALSE(FindVersionMarker(QByteArray(QByteArray(100, 'x') + damaged)).has_value());
    EXPECT_FALSE(FindVersionMarker(good.left(31)).has_value()); // cut off at the end
    EXPECT_FALSE(FindVersionMarker(QByteArray()).has_value());
}

TEST(VersionMarker, FilesWithoutABlockGiveNoVersion)
{
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("plain.bin"));
    QFile file(plain);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(100000, '\x01'));
    file.close();
    EXPECT_FALSE(ReadVersionMarker(plain).has_value());
    // A file that cannot be opened gives an empty optional as well, not an exception.
    EXPECT_FALSE(ReadVersionMarker(dir.filePath(QStringLiteral("missing"))).has_value());

    const QString empty = dir.filePath(QStringLiteral("empty"));
    QFile emptyFile(empty);
    ASSERT_TRUE(emptyFile.open(QIODevice::WriteOnly));
    emptyFile.close();
    EXPECT_FALSE(ReadVersionMarker(empty).has_value());
}

} // namespace
