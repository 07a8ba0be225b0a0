// Hundreds of archives, written by our own writer or put together byte by byte
// with hostile names and link entries, damaged at random and read back under
// the address and undefined-behaviour sanitizers: whatever the bytes, the
// reader either refuses with StwError or answers, every entry it writes out
// lies inside the folder it was given, holds as many bytes as its header says,
// and nothing at all appears outside that folder.

#include "FuzzTools.h"
#include "platform/StwError.h"
#include "platform/ZipArchief.h"

#include "support/TempDir.h"

#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QFileInfo>
#include <QtEndian>

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <random>
#include <vector>

namespace {

void Le16(QByteArray& b, std::uint32_t v)
{
    char r[2];
    qToLittleEndian(static_cast<std::uint16_t>(v), r);
    b.append(r, 2);
}

void Le32(QByteArray& b, std::uint32_t v)
{
    char r[4];
    qToLittleEndian(v, r);
    b.append(r, 4);
}

const char* const kNamen[] = {
    "a.txt", "map/b.jpg", "map\\sub\\c.png", "../buiten/d.txt", "..\\buiten\\e.txt", "/tmp/f.txt", "C:\\g.txt",
    "map/../../buiten/h.txt", "./i.txt", "map//j.txt", "", "k\x01.txt", "\xC3\xA9t\xC3\xA9.txt", "\xFF\xFE.txt",
    "map/", "lnk", "lnk/door.txt", ".", "..",
};

struct RuweEntry
{
    QByteArray naam;
    QByteArray data;
    bool koppeling = false; // Unix mode of a symbolic link in the external attributes
};

// An archive of stored (method 0) entries, put together byte by byte.
QByteArray RuwArchief(const std::vector<RuweEntry>& entries)
{
    QByteArray uit, cd;
    for (const RuweEntry& e : entries) {
        const std::uint32_t crc =
            static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(e.data.constData()),
                                             static_cast<uInt>(e.data.size())));
        const auto offset = static_cast<std::uint32_t>(uit.size());
        Le32(uit, 0x04034b50);
        Le16(uit, 20);
        Le16(uit, 0);
        Le16(uit, 0);
        Le32(uit, 0x00210000);
        Le32(uit, crc);
        Le32(uit, static_cast<std::uint32_t>(e.data.size()));
        Le32(uit, static_cast<std::uint32_t>(e.data.size()));
        Le16(uit, static_cast<std::uint32_t>(e.naam.size()));
        Le16(uit, 0);
        uit += e.naam + e.data;
        Le32(cd, 0x02014b50);
        Le16(cd, e.koppeling ? 0x0314 : 20); // made by Unix for a link
        Le16(cd, 20);
        Le16(cd, 0);
        Le16(cd, 0);
        Le32(cd, 0x00210000);
        Le32(cd, crc);
        Le32(cd, static_cast<std::uint32_t>(e.data.size()));
        Le32(cd, static_cast<std::uint32_t>(e.data.size()));
        Le16(cd, static_cast<std::uint32_t>(e.naam.size()));
        Le32(cd, 0);
        Le32(cd, 0);
        Le32(cd, e.koppeling ? 0xA1FF0000u : 0);
        Le32(cd, offset);
        cd += e.naam;
    }
    const auto cdStart = static_cast<std::uint32_t>(uit.size());
    uit += cd;
    Le32(uit, 0x06054b50);
    Le32(uit, 0);
    Le16(uit, static_cast<std::uint32_t>(entries.size()));
    Le16(uit, static_cast<std::uint32_t>(entries.size()));
    Le32(uit, static_cast<std::uint32_t>(cd.size()));
    Le32(uit, cdStart);
    Le16(uit, 0);
    return uit;
}

QByteArray WillekeurigeData(std::mt19937& rng)
{
    const int lengte = std::uniform_int_distribution<int>(0, rng() % 4 == 0 ? 70000 : 300)(rng);
    QByteArray b(lengte, '\0');
    const bool herhaald = rng() % 2;
    for (int i = 0; i < lengte; ++i) b[i] = static_cast<char>(herhaald ? 'a' + i % 7 : rng());
    return b;
}

// Damage of the kinds a crash, a bad disk or a foreign file gives.
void Beschadig(QByteArray& b, std::mt19937& rng)
{
    const int slagen = std::uniform_int_distribution<int>(0, 4)(rng);
    for (int s = 0; s < slagen; ++s) {
        const qsizetype at = b.isEmpty() ? 0 : static_cast<qsizetype>(rng() % b.size());
        switch (rng() % 6) {
        case 0:
            if (!b.isEmpty()) b[at] = static_cast<char>(rng());
            break;
        case 1:
            b.truncate(at);
            break;
        case 2:
            b.insert(at, QByteArray(static_cast<qsizetype>(1 + rng() % 9), static_cast<char>(rng())));
            break;
        case 3:
            b.remove(at, static_cast<qsizetype>(rng() % 40));
            break;
        case 4: { // a wild 32-bit size or offset
            if (at + 4 <= b.size()) qToLittleEndian(static_cast<std::uint32_t>(rng()), b.data() + at);
            break;
        }
        default: { // a wild 16-bit length (name, extra, count)
            if (at + 2 <= b.size()) qToLittleEndian(static_cast<std::uint16_t>(rng() % 3 ? rng() : 0xFFFF), b.data() + at);
            break;
        }
        }
    }
}

class ZipFuzz : public ::testing::Test
{
protected:
    // Every file and link below the folder, by path relative to it.
    static QStringList Inhoud(const QString& map)
    {
        QStringList uit;
        QDirIterator it(map, QDir::Files | QDir::Dirs | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) uit << QDir(map).relativeFilePath(it.next());
        uit.sort();
        return uit;
    }

    // Reads the archive and writes out every entry it can; checks each answer.
    void Lees(const QString& archief, const QString& uitMap)
    {
        try {
            ZipLezer lezer(archief);
            const int aantal = lezer.Aantal();
            ASSERT_GE(aantal, 0);
            for (int i = 0; i < aantal; ++i) {
                const QString naam = lezer.Naam(i);
                ASSERT_FALSE(naam.contains(QLatin1Char('\\')));
                const std::uint32_t grootte = lezer.Grootte(i);
                const bool koppeling = lezer.IsKoppeling(i);
                try {
                    lezer.PakUit(i, uitMap, naam);
                } catch (const StwError&) {
                    continue;
                }
                // Written: a safe name of no link, inside the folder, whole.
                EXPECT_TRUE(Zip::VeiligeNaam(naam)) << naam.toStdString();
                EXPECT_FALSE(koppeling) << naam.toStdString();
                const QFileInfo uit(uitMap + QLatin1Char('/') + naam);
                EXPECT_TRUE(uit.isFile() && !uit.isSymLink()) << naam.toStdString();
                EXPECT_TRUE(uit.absoluteFilePath().startsWith(QFileInfo(uitMap).absoluteFilePath() + QLatin1Char('/')));
                EXPECT_EQ(static_cast<std::uint64_t>(uit.size()), grootte) << naam.toStdString();
                ++geschreven;
            }
        } catch (const StwError&) {
            // Refused as a whole: fine, as long as nothing was written outside.
        }
    }

    TempDir dir;
    int geschreven = 0;
};

TEST_F(ZipFuzz, DamagedArchivesOfOurWriterAndHostileArchivesStayInsideTheirFolder)
{
    std::mt19937 rng(FuzzSeed());
    const QString buiten = dir.MakeDir(QStringLiteral("buiten"));
    const QString bronnen = dir.MakeDir(QStringLiteral("bronnen"));
    const QString archief = dir.FilePath(QStringLiteral("a.qix"));
    for (int ronde = 0; ronde < 300; ++ronde) {
        SCOPED_TRACE(ronde);
        QByteArray bytes;
        const int entries = std::uniform_int_distribution<int>(0, 5)(rng);
        if (ronde % 2 == 0) {
            // Our writer, with safe names.
            {
                ZipSchrijver schrijver(archief);
                for (int e = 0; e < entries; ++e) {
                    const QString bron = bronnen + QStringLiteral("/b%1").arg(e);
                    WriteFileBytes(bron, WillekeurigeData(rng));
                    const char* naam = kNamen[rng() % 3];
                    schrijver.VoegToe(bron, QString::fromUtf8(naam) + QString::number(e));
                }
                schrijver.Sluit();
            }
            bytes = ReadFileBytes(archief);
        } else {
            std::vector<RuweEntry> lijst;
            for (int e = 0; e < entries; ++e)
                lijst.push_back({QByteArray(kNamen[rng() % std::size(kNamen)]), WillekeurigeData(rng), rng() % 5 == 0});
            bytes = RuwArchief(lijst);
        }
        Beschadig(bytes, rng);
        WriteFileBytes(archief, bytes);

        const QString uitMap = dir.MakeDir(QStringLiteral("uit"));
        // A link among the folders on the way is never followed.
        ASSERT_TRUE(QFile::link(buiten, uitMap + QStringLiteral("/lnk")));
        Lees(archief, uitMap);
        EXPECT_EQ(Inhoud(buiten), QStringList{});
        EXPECT_EQ(Inhoud(dir.Path()).filter(QRegularExpression(QStringLiteral("^(?!uit/|uit$|bronnen|buiten$|a\\.qix$)"))),
                  QStringList{});
        ASSERT_TRUE(QDir(uitMap).removeRecursively());
    }
    // The rounds reached the writing of entries, not only refusals.
    EXPECT_GT(geschreven, 0);
}

// The bounded read into memory that the tree finder uses on archives found on a
// drive: whatever the bytes and the limit asked, it refuses with StwError or
// gives exactly min(limit, declared size) bytes, the stored bytes themselves
// when the archive is whole; unsafe names and links are refused, and neither
// the archive nor its folder changes.
TEST_F(ZipFuzz, BoundedReadsGiveTheStoredBytesOrRefuseAndWriteNothing)
{
    std::mt19937 rng(FuzzSeed());
    const QString archief = dir.FilePath(QStringLiteral("b.qix"));
    const qint64 grenzen[] = {-7, 0, 1, 1956, 70000, std::numeric_limits<qint64>::max()};
    int gelezen = 0, geweigerd = 0;
    for (int ronde = 0; ronde < 400; ++ronde) {
        SCOPED_TRACE(ronde);
        std::vector<RuweEntry> lijst;
        const int entries = std::uniform_int_distribution<int>(1, 4)(rng);
        for (int e = 0; e < entries; ++e)
            lijst.push_back(
                {QByteArray(kNamen[rng() % std::size(kNamen)]), WillekeurigeData(rng), rng() % 5 == 0});
        const QByteArray heel = RuwArchief(lijst);
        QByteArray bytes = heel;
        if (ronde % 4 != 0) Beschadig(bytes, rng);
        const bool onbeschadigd = bytes == heel;
        WriteFileBytes(archief, bytes);
        const QStringList voor = Inhoud(dir.Path());
        try {
            ZipLezer lezer(archief);
            for (int i = 0; i < lezer.Aantal(); ++i) {
                const qint64 grens = rng() % 3 == 0 ? grenzen[rng() % std::size(grenzen)]
                                                    : static_cast<qint64>(rng() % 100000);
                const QString naam = lezer.Naam(i);
                const bool onveilig = !Zip::VeiligeNaam(naam) || lezer.IsKoppeling(i);
                QByteArray kop;
                try {
                    kop = lezer.LeesBegin(i, grens);
                } catch (const StwError&) {
                    ++geweigerd;
                    // A whole archive of safe entries reads back.
                    if (onbeschadigd) EXPECT_TRUE(onveilig) << naam.toStdString();
                    continue;
                }
                ++gelezen;
                EXPECT_FALSE(onveilig) << naam.toStdString();
                const qint64 verwacht = std::clamp<qint64>(grens, 0, lezer.Grootte(i));
                ASSERT_EQ(kop.size(), verwacht) << naam.toStdString();
                if (onbeschadigd && i < static_cast<int>(lijst.size()))
                    EXPECT_EQ(kop, lijst[static_cast<std::size_t>(i)].data.left(verwacht))
                        << naam.toStdString();
            }
        } catch (const StwError&) {
            ++geweigerd;
        }
        EXPECT_EQ(ReadFileBytes(archief), bytes);
        EXPECT_EQ(Inhoud(dir.Path()), voor);
    }
    // Both ways were taken.
    EXPECT_GT(gelezen, 0);
    EXPECT_GT(geweigerd, 0);
}

} // namespace
