// A private map of a stretch of a file: it shows the file's bytes from any
// offset, keeps its own changes from the file, and is refused for a stretch
// the file does not hold whole.

#include "platform/FileStretchMap.h"

#include "platform/FileLock.h"
#include "platform/FileStream.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>

namespace {

QByteArray Patroon(int lengte)
{
    QByteArray b(lengte, '\0');
    for (int i = 0; i < lengte; ++i)
        b[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return b;
}

QByteArray LeesAlles(const QString& pad)
{
    QFile f(pad);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(FileStretchMap, ShowsTheStretchFromAnyOffsetAndKeepsItsChangesFromTheFile)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString pad = tmp.filePath(QStringLiteral("bestand"));
    const QByteArray inhoud = Patroon(3 * 4096 + 100);
    {
        QFile f(pad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(inhoud), inhoud.size());
    }
    StwFileStream in(pad, StwOpenMode::Read);
    struct Geval
    {
        std::uint64_t offset;
        std::size_t bytes;
    };
    for (const Geval g : {Geval{0, 10}, Geval{5000, 7000}, Geval{4096, 4096}, Geval{4095, 2},
                          Geval{12000, std::size_t(inhoud.size()) - 12000}}) {
        FileStretchMap kaart = FileStretchMap::Map(in.NativeHandle(), g.offset, g.bytes);
        ASSERT_TRUE(kaart) << g.offset;
        ASSERT_EQ(kaart.Size(), g.bytes);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(kaart.Data()), qsizetype(g.bytes)),
                  inhoud.mid(qsizetype(g.offset), qsizetype(g.bytes)))
            << g.offset;
        kaart.Data()[0] = static_cast<unsigned char>(~kaart.Data()[0]);
        kaart.Data()[g.bytes - 1] = 'X';
        EXPECT_EQ(kaart.Data()[g.bytes - 1], 'X');
        EXPECT_EQ(LeesAlles(pad), inhoud) << "the file never sees a change of the map";
    }
    // Moved, the map goes with it; the one moved from is empty.
    FileStretchMap een = FileStretchMap::Map(in.NativeHandle(), 100, 50);
    ASSERT_TRUE(een);
    const unsigned char* data = een.Data();
    FileStretchMap twee = std::move(een);
    EXPECT_FALSE(een);
    EXPECT_EQ(een.Data(), nullptr);
    EXPECT_EQ(een.Size(), 0u);
    EXPECT_EQ(twee.Data(), data);
    EXPECT_EQ(twee.Data()[0], static_cast<unsigned char>(inhoud[100]));
    een = std::move(twee);
    EXPECT_EQ(een.Data(), data);
    EXPECT_FALSE(twee);
}

TEST(FileStretchMap, NoMapForAStretchTheFileDoesNotHoldWhole)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString pad = tmp.filePath(QStringLiteral("kort"));
    const QByteArray inhoud = Patroon(10000);
    {
        QFile f(pad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(inhoud), inhoud.size());
    }
    StwFileStream in(pad, StwOpenMode::Read);
    EXPECT_TRUE(FileStretchMap::Map(in.NativeHandle(), 9000, 1000)) << "up to the end";
    EXPECT_FALSE(FileStretchMap::Map(in.NativeHandle(), 9000, 1001)) << "one byte past the end";
    EXPECT_FALSE(FileStretchMap::Map(in.NativeHandle(), 20000, 10)) << "wholly past the end";
    EXPECT_FALSE(FileStretchMap::Map(in.NativeHandle(), 0, 0)) << "nothing to map";
    EXPECT_FALSE(FileStretchMap::Map(-1, 0, 10)) << "no file";
    EXPECT_FALSE(FileStretchMap::Map(in.NativeHandle(), ~std::uint64_t{0} - 5, 10))
        << "an offset past any file";
}

// The map keeps no lock of the stream it was made through: once the stream is
// closed the file is in use by no one, so it can be replaced (a save refuses to
// replace a container in use), and the map still shows what it mapped.
TEST(FileStretchMap, KeepsNoLockOfTheStreamItWasMadeThrough)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString pad = tmp.filePath(QStringLiteral("container"));
    const QByteArray inhoud = Patroon(9000);
    {
        QFile f(pad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(inhoud), inhoud.size());
    }
    FileStretchMap kaart;
    {
        StwFileStream in(pad, StwOpenMode::Read);
        kaart = FileStretchMap::Map(in.NativeHandle(), 4000, 3000);
        ASSERT_TRUE(kaart);
        EXPECT_TRUE(IsFileInUse(pad)) << "the stream holds its read lock";
    }
    EXPECT_FALSE(IsFileInUse(pad)) << "the map holds none";
    ASSERT_TRUE(QFile::remove(pad));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(kaart.Data()), 3000), inhoud.mid(4000, 3000));
}

// Pages let go show the file's bytes again: a write into a page wholly inside
// the stretch let go is gone, one in a page at either end of it stays.
TEST(FileStretchMap, LettingGoOfAStretchDropsOnlyItsWholePages)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString pad = tmp.filePath(QStringLiteral("slots"));
    const QByteArray inhoud = Patroon(6 * 4096);
    {
        QFile f(pad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(inhoud), inhoud.size());
    }
    StwFileStream in(pad, StwOpenMode::Read);
    // From an offset inside a page, as the slots of a member lie in a container.
    constexpr std::uint64_t kVan = 1000;
    FileStretchMap kaart = FileStretchMap::Map(in.NativeHandle(), kVan, std::size_t(inhoud.size()) - kVan);
    ASSERT_TRUE(kaart);
    const auto byte = [&inhoud](std::size_t i) { return static_cast<unsigned char>(inhoud[qsizetype(kVan + i)]); };
    // Data() offsets: page k of the file holds [k * 4096 - kVan, (k + 1) * 4096 - kVan).
    const std::size_t binnen = 2 * 4096 - kVan + 10;   // in file page 2
    const std::size_t beginRand = 1 * 4096 - kVan + 5; // in file page 1
    const std::size_t eindRand = 4 * 4096 - kVan + 5;  // in file page 4
    for (const std::size_t i : {binnen, beginRand, eindRand})
        kaart.Data()[i] = static_cast<unsigned char>(~byte(i));
    // File pages 1 and 4 are only partly inside [beginRand + 1, eindRand).
    kaart.LaatVrij(beginRand + 1, eindRand - beginRand - 1);
    EXPECT_EQ(kaart.Data()[binnen], byte(binnen)) << "a whole page let go shows the file again";
    EXPECT_EQ(kaart.Data()[beginRand], static_cast<unsigned char>(~byte(beginRand))) << "the page at the start stays";
    EXPECT_EQ(kaart.Data()[eindRand], static_cast<unsigned char>(~byte(eindRand))) << "the page at the end stays";
    // Stretches past the end, empty or of no whole page change nothing.
    kaart.LaatVrij(kaart.Size(), 4096);
    kaart.LaatVrij(0, 0);
    kaart.LaatVrij(eindRand - 10, 100);
    EXPECT_EQ(kaart.Data()[eindRand], static_cast<unsigned char>(~byte(eindRand)));
    // Every other byte is the file's, read again where let go.
    for (std::size_t i = 0; i < kaart.Size(); ++i) {
        if (i == beginRand || i == eindRand) continue;
        ASSERT_EQ(kaart.Data()[i], byte(i)) << i;
    }
    EXPECT_EQ(LeesAlles(pad), inhoud);
}
