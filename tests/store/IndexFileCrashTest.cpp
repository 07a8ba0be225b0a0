// A process killed while it rewrites an index file must leave a file that the
// next Init and Read accept, holding the old or the new entries, never a mix or
// a short file. The test runs this binary again as the writer and kills it.

#include "StoreTestSupport.h"

#include "store/IndexFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <random>

namespace {

#pragma pack(push, 1)
struct Slot
{
    std::uint32_t key = 0;
    std::uint32_t generation = 0;
};
#pragma pack(pop)

constexpr std::uint32_t kEntries = 60000;
const char* const kChildVariable = "STW_INDEX_CRASH_CHILD";

struct ByKey
{
    std::int16_t CompareKey(const void* key, const void* entry)
    {
        const auto a = static_cast<const Slot*>(key)->key, b = static_cast<const Slot*>(entry)->key;
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    std::int16_t CompareEntries(std::int32_t i, std::int32_t j, void* entries)
    {
        return CompareKey(&static_cast<Slot*>(entries)[i], &static_cast<Slot*>(entries)[j]);
    }
    void Swap(std::int32_t i, std::int32_t j, void* entries)
    {
        std::swap(static_cast<Slot*>(entries)[i], static_cast<Slot*>(entries)[j]);
    }
};

std::unique_ptr<IndexFile<Slot>> Bind(ByKey& owner, const QString& path)
{
    auto index = std::make_unique<IndexFile<Slot>>(BindKeyCompare<&ByKey::CompareKey>(&owner),
                                                   BindEntryCompare<&ByKey::CompareEntries>(&owner),
                                                   BindEntrySwap<&ByKey::Swap>(&owner), true);
    index->SetRepairsCompanions(true); // the tree's writer
    EXPECT_TRUE(index->Init(path, "Koppelingen index"));
    return index;
}

QByteArray Generation(std::uint32_t generation)
{
    QByteArray bytes(20, '\0');
    for (std::uint32_t k = 0; k < kEntries; ++k)
        bytes += Le32(k) + Le32(generation);
    return bytes;
}

// The writer: rewrites the index with generation 1, 2, 1, 2 ... until killed.
TEST(IndexFileCrash, WriterChild)
{
    const QString path = qEnvironmentVariable(kChildVariable);
    if (path.isEmpty()) GTEST_SKIP() << "runs only as the child of KilledWriterLeavesAWholeIndex";
    ByKey owner;
    auto index = Bind(owner, path);
    ASSERT_TRUE(index->Read());
    WriteFileBytes(path + ".ready", "1");
    for (std::uint32_t generation = 2;; generation = 3 - generation) {
        for (std::uint32_t k = 0; k < kEntries; ++k)
            (*index)[k].generation = generation;
        index->Write(true);
    }
}

TEST(IndexFileCrash, KilledWriterLeavesAWholeIndex)
{
    TempDir dir;
    std::mt19937 random(3);
    std::uniform_int_distribution<int> delay(0, 40);
    for (int round = 0; round < 8; ++round) {
        const QString path = dir.Write(QStringLiteral("t%1_kp.qdt").arg(round), Generation(1));
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(kChildVariable, path);
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=IndexFileCrash.WriterChild"});
        ASSERT_TRUE(child.waitForStarted(10000));
        QElapsedTimer waited;
        waited.start();
        while (!QFileInfo::exists(path + ".ready") && waited.elapsed() < 20000)
            QThread::msleep(2);
        ASSERT_TRUE(QFileInfo::exists(path + ".ready")) << child.readAll().toStdString();
        QThread::msleep(static_cast<unsigned long>(delay(random)));
        child.kill();
        ASSERT_TRUE(child.waitForFinished(10000));

        ByKey owner;
        auto index = Bind(owner, path);
        ASSERT_TRUE(index->Read()) << round;
        EXPECT_FALSE(QFileInfo::exists(path + "old")) << round;
        ASSERT_EQ(index->Count(), kEntries) << round;
        const std::uint32_t generation = (*index)[0].generation;
        EXPECT_TRUE(generation == 1 || generation == 2) << round;
        EXPECT_EQ(ReadFileBytes(path), Generation(generation)) << round;
    }
}

} // namespace
