// A process killed while it rewrites an index file must leave a file that the
// next Init and Read accept, holding the old or the new entries, never a mix or
// a short file. The test runs this binary again as the writer and kills it.

#include "StoreTestSupport.h"

#include "store/IndexFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <atomic>
#include <csignal>
#include <random>
#include <vector>

#include <unistd.h>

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
    index->ZetRepairsCompanions(true); // the tree's writer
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

// ---- single changes through the journal

const char* const kJournalChildVariable = "STW_INDEX_JOURNAL_CHILD";
const char* const kKillStepVariable = "STW_INDEX_KILL_STEP";
const char* const kOpsVariable = "STW_INDEX_OPS";
const char* const kPairsVariable = "STW_INDEX_PAIRS";

std::vector<Slot> JournalStart()
{
    std::vector<Slot> slots;
    for (std::uint32_t k = 0; k < 200; k += 2)
        slots.push_back({k, 1});
    return slots;
}

QByteArray Image(const std::vector<Slot>& slots)
{
    QByteArray bytes(20, '\0');
    for (const Slot& s : slots)
        bytes += Le32(s.key) + Le32(s.generation);
    return bytes;
}

// Change n of the sequence: even changes add an odd key, odd ones delete at a
// position; the same on the array and on the index.
Slot Added(int n)
{
    return {static_cast<std::uint32_t>((n * 37) % 400) | 1u, 1000u + static_cast<std::uint32_t>(n)};
}

std::int32_t DeletedAt(int n, std::size_t count)
{
    return static_cast<std::int32_t>((std::size_t(n) * 13) % count);
}

bool ByKeyLess(const Slot& a, const Slot& b)
{
    return a.key < b.key;
}

// With pairs, change n is one change of two entries: the first entry with the
// key of the one at DeletedAt goes out, Added(n) comes in.
void Apply(std::vector<Slot>& slots, int n, bool pairs)
{
    if (pairs) {
        const Slot out = slots[static_cast<std::size_t>(DeletedAt(n, slots.size()))];
        slots.erase(std::lower_bound(slots.begin(), slots.end(), out, ByKeyLess));
        const Slot in = Added(n);
        slots.insert(std::lower_bound(slots.begin(), slots.end(), in, ByKeyLess), in);
    } else if (n % 2 == 0) {
        const Slot s = Added(n);
        const auto at = std::lower_bound(slots.begin(), slots.end(), s,
                                         [](const Slot& a, const Slot& b) { return a.key < b.key; });
        slots.insert(at, s);
    } else {
        slots.erase(slots.begin() + DeletedAt(n, slots.size()));
    }
}

// The writer: makes the changes one by one, each announced by one more byte in
// "<path>.op" before it starts, and stops itself with SIGKILL at the numbered step of the
// journal and fold code (0: never), folding every third record; with
// STW_INDEX_PAIRS each change is a group of two records (one out, one in).
TEST(IndexFileCrash, JournalWriterChild)
{
    const QString path = qEnvironmentVariable(kJournalChildVariable);
    if (path.isEmpty()) GTEST_SKIP() << "runs only as the child of the journal crash tests";
    const int killAt = qEnvironmentVariableIntValue(kKillStepVariable);
    const int ops = qEnvironmentVariableIntValue(kOpsVariable);
    const bool pairs = qEnvironmentVariableIntValue(kPairsVariable) != 0;
    ByKey owner;
    auto index = Bind(owner, path);
    ASSERT_TRUE(index->Read());
    IndexFile<Slot>::TestFaults faults;
    faults.foldRecords = 3;
    // Counted steps come in one order: each fold's worker is waited for, and
    // the next change publishes it behind its own record. Stopped at a random
    // moment, the folds run on their worker as they do for the user.
    faults.awaitFold = killAt > 0;
    std::atomic<int> steps = 0;
    faults.step = [&](const char*) {
        if (++steps == killAt) ::kill(::getpid(), SIGKILL);
    };
    index->ZetTestFaults({}, faults);
    WriteFileBytes(path + ".ready", "1");
    // One byte more before each change: a kill never leaves a half-written count.
    QFile announced(path + ".op");
    ASSERT_TRUE(announced.open(QIODevice::Append | QIODevice::Unbuffered));
    for (int n = 0; n < ops; ++n) {
        ASSERT_EQ(announced.write("x", 1), 1);
        if (pairs) {
            const Slot out = (*index)[static_cast<std::uint32_t>(DeletedAt(n, index->Count()))];
            ASSERT_TRUE(index->Change({out}, {Added(n)}, BindKeyCompare<&ByKey::CompareKey>(&owner)));
        } else if (n % 2 == 0)
            ASSERT_GE(index->AddOwn(Added(n)), 0);
        else
            ASSERT_TRUE(index->Delete(DeletedAt(n, index->Count()), true));
    }
    ASSERT_EQ(announced.write("x", 1), 1);
    index->Close();
    WriteFileBytes(path + ".done", "1");
}

struct JournalRun
{
    bool killed = false;
    int op = -1; // the change announced last
};

JournalRun RunJournalWriter(const QString& path, int killAt, int ops, int killAfterMs, bool pairs = false)
{
    JournalRun run;
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kJournalChildVariable, path);
    environment.insert(kKillStepVariable, QString::number(killAt));
    environment.insert(kOpsVariable, QString::number(ops));
    environment.insert(kPairsVariable, pairs ? "1" : "0");
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=IndexFileCrash.JournalWriterChild"});
    EXPECT_TRUE(child.waitForStarted(10000));
    if (killAfterMs >= 0) {
        QElapsedTimer waited;
        waited.start();
        while (!QFileInfo::exists(path + ".ready") && waited.elapsed() < 20000)
            QThread::msleep(1);
        QThread::msleep(static_cast<unsigned long>(killAfterMs));
        child.kill();
    }
    EXPECT_TRUE(child.waitForFinished(30000));
    run.killed = child.exitStatus() == QProcess::CrashExit;
    if (!run.killed) EXPECT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
    run.op = static_cast<int>(QFileInfo(path + ".op").size()) - 1;
    return run;
}

// After the writer stopped at the given step: the next opening finds the index
// as it was before the change in progress or after it, in the file alone once
// the tree's writer opened it.
void ExpectBeforeOrAfter(const QString& path, const JournalRun& run, const std::string& label,
                         bool pairs = false)
{
    std::vector<Slot> before = JournalStart();
    for (int n = 0; n < run.op; ++n)
        Apply(before, n, pairs);
    std::vector<Slot> after = before;
    if (run.op >= 0) Apply(after, run.op, pairs);

    ByKey owner;
    auto index = Bind(owner, path);
    ASSERT_TRUE(index->Read()) << label;
    std::vector<Slot> found;
    for (std::uint32_t i = 0; i < index->Count(); ++i)
        found.push_back((*index)[i]);
    const auto same = [](const std::vector<Slot>& a, const std::vector<Slot>& b) {
        return a.size() == b.size() &&
               std::equal(a.begin(), a.end(), b.begin(), [](const Slot& x, const Slot& y) {
                   return x.key == y.key && x.generation == y.generation;
               });
    };
    EXPECT_TRUE(same(found, before) || same(found, after))
        << label << " op " << run.op << ": " << found.size() << " entries, " << before.size() << " before";
    EXPECT_FALSE(index->HasJournal()) << label;
    EXPECT_EQ(ReadFileBytes(path), Image(found)) << label;
}

TEST(IndexFileCrash, WriterKilledAtEachStepOfAJournaledChangeLeavesTheOldOrTheNewIndex)
{
    TempDir dir;
    constexpr int kOps = 8;
    bool finished = false;
    int killAt = 1;
    for (; killAt < 200 && !finished; ++killAt) {
        const QString path = dir.Write(QStringLiteral("s%1_kp.qdt").arg(killAt), Image(JournalStart()));
        const JournalRun run = RunJournalWriter(path, killAt, kOps, -1);
        finished = !run.killed;
        if (finished) {
            EXPECT_EQ(run.op, kOps);
            EXPECT_TRUE(QFileInfo::exists(path + ".done"));
        }
        ExpectBeforeOrAfter(path, run, "step " + std::to_string(killAt));
    }
    EXPECT_TRUE(finished);
    // Each change has a record to write, sync and so on; folds add more.
    EXPECT_GT(killAt, 3 * kOps);
}

// A pair is one group of two records: stopped at any step of it (also between
// its two records, written but not synced, or in a fold), the next opening finds
// the old pair or the new one, never one half.
TEST(IndexFileCrash, WriterKilledAtEachStepOfAPairChangeLeavesTheOldOrTheNewPair)
{
    TempDir dir;
    constexpr int kOps = 8;
    bool finished = false;
    int killAt = 1;
    for (; killAt < 200 && !finished; ++killAt) {
        const QString path = dir.Write(QStringLiteral("p%1_kp.qdt").arg(killAt), Image(JournalStart()));
        const JournalRun run = RunJournalWriter(path, killAt, kOps, -1, true);
        finished = !run.killed;
        if (finished) {
            EXPECT_EQ(run.op, kOps);
            EXPECT_TRUE(QFileInfo::exists(path + ".done"));
        }
        ExpectBeforeOrAfter(path, run, "pair step " + std::to_string(killAt), true);
    }
    EXPECT_TRUE(finished);
    // Each pair has the journal steps of a single change and one between its records.
    EXPECT_GT(killAt, 4 * kOps);
}

TEST(IndexFileCrash, WriterKilledAtAnyMomentOfJournaledChangesLeavesTheOldOrTheNewIndex)
{
    TempDir dir;
    std::mt19937 random(11);
    std::uniform_int_distribution<int> delay(0, 60);
    for (int round = 0; round < 8; ++round) {
        const QString path = dir.Write(QStringLiteral("r%1_kp.qdt").arg(round), Image(JournalStart()));
        const JournalRun run = RunJournalWriter(path, 0, 100000, delay(random));
        ExpectBeforeOrAfter(path, run, "round " + std::to_string(round));
    }
}

} // namespace
