// Randomly damaged tree containers are unpacked under AddressSanitizer: no read
// or write beyond a buffer, no huge allocation from a length field, and nothing
// written but the tree's own member files inside the target folder.

#include "base/FileOperations.h"
#include "platform/StwError.h"
#include "support/TempDir.h"
#include "tree/StamboomContainer.h"
#include "tree/StamboomEigenschappen.h"
#include "tree/TreeTestSupport.h"

#include <QDir>
#include <gtest/gtest.h>

#include <random>
#include <set>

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
        try {
            if (StamboomContainer::UnPack(record, container, QStringLiteral("Smit"), target)) ++accepted;
        } catch (const StwError&) {
        }
        for (const QString& file : AllFilesBelow(dir.Path()))
            ASSERT_TRUE(allowed.count(file)) << "round " << round << " wrote " << file.toStdString();
        QDir(target).removeRecursively();
    }
    EXPECT_GT(accepted, 0) << "the mutations never left a readable container";
}
