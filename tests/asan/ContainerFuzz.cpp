// Randomly damaged tree containers are unpacked under AddressSanitizer: no read
// or write beyond a buffer, no huge allocation from a length field, and nothing
// written but the tree's own member files inside the target folder.

#include "base/FileOperations.h"
#include "support/OutsideFile.h"
#include "support/TempDir.h"
#include "tree/StamboomContainer.h"
#include "tree/StamboomEigenschappen.h"
#include "tree/TreeTestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <unistd.h>

namespace {

QByteArray ValidContainer()
{
    QList<QPair<QString, QByteArray>> entries;
    const QStringList& suffixes = TreeFileSuffixes();
    for (int i = 0; i < suffixes.size(); i += 5)
        entries.append({QStringLiteral("file") + suffixes[i], TinyContent(i)});
    return BuildContainer(RecordWithMagic(0x5C3E1700), entries);
}

QByteArray Mutate(QByteArray bytes, std::mt19937& rng)
{
    static const std::uint32_t interesting[] = {0, 1, 3, 4, 259, 260, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};
    const int rounds = 1 + int(rng() % 4);
    for (int r = 0; r < rounds && bytes.size() > 1956; ++r) {
        const qsizetype at = 1956 + qsizetype(rng() % std::uint32_t(bytes.size() - 1956));
        switch (rng() % 6) {
        case 0:
            bytes[at] = char(rng());
            break;
        case 1:
            if (at + 4 <= bytes.size()) SetU32(bytes, at, interesting[rng() % std::size(interesting)]);
            break;
        case 2:
            bytes.truncate(at);
            break;
        case 3:
            bytes.insert(at, bytes.mid(at, qsizetype(rng() % 64)));
            break;
        case 4:
            bytes.insert(at, QByteArray(qsizetype(rng() % 8), char(rng())));
            break;
        default:
            bytes.remove(at, qsizetype(rng() % 16));
            break;
        }
    }
    if (rng() % 8 == 0) SetU32(bytes, 0, rng() % 2 ? 0x5C3E16FF : 0x5C3E1700);
    return bytes;
}

} // namespace

TEST(ContainerFuzz, DamagedContainersNeverWriteOutsideTheTargetFolder)
{
    TempDir dir;
    const QString container = dir.FilePath(QStringLiteral("Smit.stwf"));
    const QString target = dir.FilePath(QStringLiteral("uit"));
    std::set<QString> allowed;
    for (const QString& suffix : TreeFileSuffixes())
        allowed.insert(QStringLiteral("uit/Smit") + suffix);
    allowed.insert(QStringLiteral("Smit.stwf"));

    const QByteArray valid = ValidContainer();
    std::mt19937 rng(20240611);
    int accepted = 0;
    for (int round = 0; round < 800; ++round) {
        WriteFileBytes(container, Mutate(valid, rng));
        QDir().mkpath(target);
        StamboomEigenschappen record{};
        // A damaged container is refused with false, never by an exception.
        if (StamboomContainer::UnPack(record, container, QStringLiteral("Smit"), target)) ++accepted;
        for (const QString& file : AllFilesBelow(dir.Path()))
            ASSERT_TRUE(allowed.count(file)) << "round " << round << " wrote " << file.toStdString();
        QDir(target).removeRecursively();
    }
    EXPECT_GT(accepted, 0) << "the mutations never left a readable container";
}

// The same containers, whole or damaged, unpacked into a folder where a member's
// place holds a link to an outside file, or which is itself a link to an outside
// folder: the outside file keeps its bytes and mode, nothing lands beside it.
TEST(ContainerFuzz, PlantedLinksAreNeverWrittenThrough)
{
    TempDir dir;
    const QString container = dir.FilePath(QStringLiteral("Smit.stwf"));
    const QString target = dir.FilePath(QStringLiteral("uit"));
    const QStringList& suffixes = TreeFileSuffixes();
    const QByteArray valid = ValidContainer();
    std::mt19937 rng(20240612);
    int refused = 0;
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        WriteFileBytes(container, rng() % 4 == 0 ? valid : Mutate(valid, rng));
        OutsideFile outside;
        const int kind = int(rng() % 3);
        // Every fifth member is in the whole container; the others test places it never names.
        const QString place = target + QStringLiteral("/Smit") + suffixes[int(rng() % std::uint32_t(suffixes.size()))];
        if (kind == 0) {
            outside.PlantFolderLink(target);
        } else {
            QDir().mkpath(target);
            if (kind == 1)
                outside.PlantLink(place);
            else
                ASSERT_EQ(::link(QFile::encodeName(outside.Path()).constData(), QFile::encodeName(place).constData()),
                          0);
        }
        StamboomEigenschappen record{};
        const bool unpacked = StamboomContainer::UnPack(record, container, QStringLiteral("Smit"), target);
        if (!unpacked) ++refused;
        if (kind == 0) {
            EXPECT_FALSE(unpacked) << "a linked target folder is refused";
        }
        outside.ExpectUnchanged();
        if (kind == 0)
            QFile::remove(target);
        else
            QDir(target).removeRecursively();
        if (HasFailure()) break;
    }
    EXPECT_GT(refused, 0);
}
