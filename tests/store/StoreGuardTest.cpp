// The store guard: refusals while the program is read-only, the registered worker
// that may still write, and readers on several threads while one thread writes.

#include "StoreTestSupport.h"

#include "base/nsStirwen.h"
#include "platform/FileAttributes.h"
#include "platform/StwThread.h"
#include "store/DataFile.h"
#include "store/StoreGuard.h"
#include "store/TxtFile.h"

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

const PERSOON kA = Pattern<PERSOON>(10), kB = Pattern<PERSOON>(70);

using StoreGuard = PersonFileFixture;

// Runs some work on a worker thread of the program.
class Worker : public StwThread
{
public:
    explicit Worker(std::function<void()> work) : m_work(std::move(work)) {}
    ~Worker() override { WaitFor(); }

protected:
    void Execute() override { m_work(); }

private:
    std::function<void()> m_work;
};

// The read-only mode refuses every change and still lets the tree be read: a
// tree opened read-only shows what it holds.
TEST_F(StoreGuard, ReadOnlyWithoutOwnerRefusesChangesWithoutTouchingTheFileAndStillReads)
{
    for (bool direct : {true, false}) {
        const QByteArray before = Header() + Slot(0, kA);
        DataFile<PERSOON>& f = Bound(before, direct);
        ASSERT_EQ(f.Count(), 1u);
        if (!direct) {
            ASSERT_TRUE(f.Append(kB, true)); // an unsaved change in memory
        }
        const std::uint32_t attributes = Attributes(path);

        nsStirwen::ReadOnlyMode = true;
        nsStirwen::TestMode = true;
        LogCapture log;
        const std::uint32_t slots = direct ? 1u : 2u;
        EXPECT_EQ(f.Count(), slots);
        EXPECT_EQ(f.Size(), std::uint32_t(Header().size() + slots * Slot(0, kA).size()));
        EXPECT_FALSE(f.Append(kB, true));
        EXPECT_FALSE(f.Write(kB, 0, true));
        EXPECT_FALSE(f.Delete(0, true));
        // A refused flush says so whenever memory holds what the file does not.
        EXPECT_EQ(f.Flush(), direct);
        EXPECT_TRUE(log.Lines().isEmpty()) << log.Lines().join('\n').toStdString();
        PERSOON got = kB;
        EXPECT_EQ(f.LeesRecordUitDataBestand(got, 0), objDataFile::LeesOk);
        EXPECT_EQ(BytesOf(got), BytesOf(kA));
        EXPECT_EQ(f.LeesRecordUitDataBestand(got, slots), objDataFile::LeesBuiten);
        EXPECT_EQ(f.Count(), slots);
        EXPECT_EQ(ReadFileBytes(path), before);
        EXPECT_EQ(Attributes(path), attributes);

        nsStirwen::ReadOnlyMode = false;
        nsStirwen::TestMode = false;
        EXPECT_EQ(f.Count(), direct ? 1u : 2u);
    }
}

// Memory-mode changes are never dropped silently: a switch to direct mode whose
// flush is refused keeps the image, stays in memory mode and answers false.
TEST_F(StoreGuard, RefusedSwitchToDirectModeKeepsTheMemoryImage)
{
    const QByteArray before = Header() + Slot(0, kA);
    DataFile<PERSOON>& f = Bound(before, false);
    ASSERT_TRUE(f.Append(kB, true));
    Worker owner([] {});
    nsStirwen::StoreThreadId = owner.ThreadID();
    nsStirwen::ReadOnlyMode = true;
    abcFile& base = f;
    LogCapture log;
    EXPECT_FALSE(base.SetDirect(true));
    EXPECT_TRUE(BareLines(log).contains("Persoon: wijzigingen niet opgeslagen, modus niet gewisseld"))
        << log.Lines().join('\n').toStdString();
    EXPECT_FALSE(f.IsDirect());
    EXPECT_TRUE(f.IsDirty());
    EXPECT_EQ(ReadFileBytes(path), before);

    nsStirwen::ReadOnlyMode = false;
    EXPECT_EQ(f.Count(), 2u); // the change is still there
    EXPECT_TRUE(base.SetDirect(true));
    EXPECT_TRUE(f.IsDirect());
    EXPECT_EQ(ReadFileBytes(path), before + Slot(0, kB));
    EXPECT_EQ(f.Count(), 2u);
}

TEST_F(StoreGuard, RefusedSwitchOfATextStoreKeepsItsMemoryImage)
{
    const QString textPath = WorkPath("t_vn.qdt");
    PutFile("t_vn.qdt", QByteArray());
    TxtFile<char16_t> store(textPath, "Voornaam", false);
    ASSERT_TRUE(store.Init(3, false));
    ASSERT_EQ(store.SetText(u"Anna", true), 1u);
    EXPECT_FALSE(store.Flush()); // the file lacks the change
    Worker owner([] {});
    nsStirwen::StoreThreadId = owner.ThreadID();
    nsStirwen::ReadOnlyMode = true;
    abcFile& base = store;
    EXPECT_FALSE(base.SetDirect(true));
    EXPECT_EQ(ReadFileBytes(textPath), QByteArray());
    EXPECT_FALSE(store.IsDirect());

    nsStirwen::ReadOnlyMode = false;
    EXPECT_EQ(store.Tekst(1), "Anna");
    EXPECT_TRUE(base.SetDirect(true));
    EXPECT_TRUE(store.Flush());
    EXPECT_EQ(store.Tekst(1), "Anna");
    EXPECT_EQ(ReadFileBytes(textPath).size(), 16 + 10);
}

TEST_F(StoreGuard, RegisteredWorkerWritesWhileOthersAreRefused)
{
    DataFile<PERSOON>& f = Bound(Header() + Slot(0, kA));
    std::atomic<bool> workerWrote{false};
    std::atomic<std::uint32_t> workerCount{0};
    // The owner is registered before the worker runs, as the pack dialog does.
    Worker worker([&] {
        workerCount = f.Count();
        workerWrote = f.Write(kB, 0, true) && f.Append(kA, true);
    });
    nsStirwen::ReadOnlyMode = true;
    nsStirwen::StoreThreadId = worker.ThreadID();
    EXPECT_FALSE(f.Write(kA, 0, true));
    worker.Start();
    worker.WaitFor();
    EXPECT_TRUE(workerWrote);
    EXPECT_EQ(workerCount, 1u);
    EXPECT_EQ(f.Count(), 0u); // the main thread still sees nothing
    EXPECT_FALSE(f.Append(kB, true));

    nsStirwen::ReadOnlyMode = false;
    EXPECT_EQ(ReadFileBytes(path), Header() + Slot(0, kB) + Slot(0, kA));
}

TEST_F(StoreGuard, WithoutReadOnlyTheOwnerIsNotLookedAt)
{
    DataFile<PERSOON>& f = Bound(Header());
    Worker worker([] {});
    nsStirwen::StoreThreadId = worker.ThreadID();
    EXPECT_TRUE(f.Append(kA, true));
    EXPECT_EQ(f.Count(), 1u);
}

// A record that says which slot it belongs to and which generation wrote it, in
// every byte, so a read that mixes two writes or two slots shows.
PERSOON Stamped(std::uint32_t slot, std::uint8_t generation)
{
    PERSOON p;
    std::memset(static_cast<void*>(&p), static_cast<int>((slot * 31 + generation) & 0xFF), sizeof p);
    p.Nummer = slot;
    return p;
}

bool Consistent(const PERSOON& p, std::uint32_t slot)
{
    if (p.Nummer != slot) return false;
    const QByteArray rest = BytesOf(p).mid(sizeof p.Nummer);
    return rest.count(rest.front()) == rest.size();
}

class ReadersAndWriter : public StoreGuard, public ::testing::WithParamInterface<bool>
{
};

TEST_P(ReadersAndWriter, ReadersNeverSeeAHalfDoneChange)
{
    constexpr std::uint32_t kStart = 50, kAppends = 150;
    for (int round = 0; round < 3; ++round) {
        QByteArray bytes = Header();
        for (std::uint32_t i = 0; i < kStart; ++i)
            bytes += Slot(0, Stamped(i, 0));
        DataFile<PERSOON>& f = Bound(bytes, GetParam());

        std::atomic<bool> done{false};
        std::atomic<int> bad{0}, reads{0}, started{0};
        std::vector<std::thread> readers;
        for (int r = 0; r < 4; ++r) {
            readers.emplace_back([&, r] {
                std::uint32_t n = r;
                bool first = true;
                while (!done.load()) {
                    const std::uint32_t count = f.Count();
                    if (count == 0) {
                        ++bad;
                        continue;
                    }
                    n = (n * 7 + 13) % count;
                    PERSOON got;
                    const int code = f.LeesRecordUitDataBestand(got, n);
                    if (code != objDataFile::LeesOk || !Consistent(got, n)) ++bad;
                    if (++reads && first) {
                        first = false;
                        ++started;
                    }
                }
            });
        }
        // The writer starts once the readers are reading, and lets them in between.
        while (started.load() < 4)
            std::this_thread::yield();
        for (std::uint32_t i = 0; i < kAppends; ++i) {
            std::this_thread::yield();
            ASSERT_TRUE(f.Append(Stamped(kStart + i, 0), true));
            ASSERT_TRUE(f.Write(Stamped(i % kStart, static_cast<std::uint8_t>(i + 1)), i % kStart, true));
        }
        done = true;
        for (auto& t : readers)
            t.join();
        EXPECT_EQ(bad.load(), 0);
        EXPECT_GT(reads.load(), 0);
        EXPECT_EQ(f.Count(), kStart + kAppends);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, ReadersAndWriter, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Direct" : "Memory"; });

} // namespace
