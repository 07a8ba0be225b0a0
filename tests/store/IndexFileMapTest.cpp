// An index file read through a private map of the file: edits of the mapped
// blocks read back and written out byte for byte, while the file itself never
// sees an edit until it is written; a file replaced behind an open index leaves
// what the index holds as it was read; and the CRC that a journal names, taken
// on a thread after the opening, whether it is there or not yet when the first
// journal starts.

#include "IndexTestItem.h"
#include "StoreTestSupport.h"

#include "store/IndexBlocks.h"
#include "store/IndexFile.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using indextest::Image;
using indextest::Item;

struct Owner
{
    std::int16_t CompareKey(const void* key, const void* entry)
    {
        const auto a = static_cast<const Item*>(key)->key, b = static_cast<const Item*>(entry)->key;
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    std::int16_t CompareEntries(std::int32_t i, std::int32_t j, void* entries)
    {
        return CompareKey(&static_cast<Item*>(entries)[i], &static_cast<Item*>(entries)[j]);
    }
    void Swap(std::int32_t i, std::int32_t j, void* entries)
    {
        std::swap(static_cast<Item*>(entries)[i], static_cast<Item*>(entries)[j]);
    }
};

std::uint32_t Crc(const QByteArray& bytes, std::uint32_t seed = 0)
{
    return static_cast<std::uint32_t>(
        crc32(seed, reinterpret_cast<const Bytef*>(bytes.constData()), static_cast<uInt>(bytes.size())));
}

QByteArray Le64(std::uint64_t value)
{
    QByteArray bytes(8, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// The journal header that names the file of these bytes.
QByteArray JournalHeaderFor(const QByteArray& file)
{
    QByteArray header = QByteArray("STWIXJ01") + Le32(8) + Le32(0) + Le64(std::uint64_t(file.size())) +
                        Le32(Crc(file));
    return header + Le32(Crc(header));
}

// Entries enough for several blocks of the size the program uses, with even
// keys so that odd keys go between them.
constexpr std::uint32_t kPerBlock = IndexBlocks::kBlockBytes / sizeof(Item);
std::vector<Item> ManyItems(std::uint32_t n = 3 * kPerBlock + 1234)
{
    std::vector<Item> items;
    items.reserve(n);
    for (std::uint32_t i = 0; i < n; ++i)
        items.push_back({2 * i, i ^ 0x3C3C3C3Cu});
    return items;
}

std::uint64_t InodeOf(const QString& path)
{
    struct stat st = {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

class IndexMap : public StoreFixture
{
protected:
    void TearDown() override
    {
        index.reset();
        StoreFixture::TearDown();
    }
    std::unique_ptr<IndexFile<Item>> Make(bool direct)
    {
        return std::make_unique<IndexFile<Item>>(BindKeyCompare<&Owner::CompareKey>(&owner),
                                                 BindEntryCompare<&Owner::CompareEntries>(&owner),
                                                 BindEntrySwap<&Owner::Swap>(&owner), direct);
    }
    // The tree's writer over a file holding the items; faults are set before
    // it reads.
    IndexFile<Item>& Load(const std::vector<Item>& items, bool direct,
                          const IndexFile<Item>::TestFaults& faults = {})
    {
        index.reset();
        path = PutFile("t_kp.qdt", Image(items));
        QFile::remove(path + "jnl");
        index = Make(direct);
        index->ZetRepairsCompanions(true);
        index->ZetTestFaults({}, faults);
        EXPECT_TRUE(index->Init(path, "Relatie index"));
        EXPECT_TRUE(index->Read());
        return *index;
    }
    std::vector<Item> ReadByReader()
    {
        auto reader = Make(true);
        EXPECT_TRUE(reader->Init(path, "Relatie index"));
        EXPECT_TRUE(reader->Read());
        return Items(*reader);
    }
    static std::vector<Item> Items(IndexFile<Item>& file)
    {
        std::vector<Item> out;
        for (std::uint32_t i = 0; i < file.Count(); ++i)
            out.push_back(file[i]);
        return out;
    }
    // Puts bytes under the index's name as a new file renamed over it, as
    // every writer of the program does.
    void RenameOver(const QByteArray& bytes)
    {
        const QString fresh = PutFile("fresh_kp.qdt", bytes);
        QFile::remove(path);
        ASSERT_TRUE(QFile::rename(fresh, path));
    }

    Owner owner;
    QString path;
    std::unique_ptr<IndexFile<Item>> index;
};

// ---- edits of a mapped index

// Each edit meets the mapped blocks another way: a change in place, an insert
// into a full block (which then holds memory of its own), a removal inside one
// block and an insert back into the room it left, a removal across blocks, and
// entries behind the last.
struct Edit
{
    const char* name;
    std::function<void(IndexFile<Item>&, std::vector<Item>&)> apply;
};

const std::vector<Edit> kEdits = {
    {"in place",
     [](IndexFile<Item>& index, std::vector<Item>& model) {
         for (const std::uint32_t at : {0u, kPerBlock - 1, kPerBlock, 2 * kPerBlock + 7}) {
             index[at].tag = 0xABCD0000u + at;
             model[at].tag = 0xABCD0000u + at;
         }
         index.Write(false);
     }},
    {"insert into a full block",
     [](IndexFile<Item>& index, std::vector<Item>& model) {
         const Item item{2 * 100 + 1, 0xF00Du};
         ASSERT_EQ(index.AddOwn(item), 101);
         model.insert(model.begin() + 101, item);
     }},
    {"removal and insert inside one block",
     [](IndexFile<Item>& index, std::vector<Item>& model) {
         const std::int32_t first = static_cast<std::int32_t>(kPerBlock) + 10;
         ASSERT_TRUE(index.Delete(first, first + 5, true));
         model.erase(model.begin() + first, model.begin() + first + 5);
         const Item item{model[first].key - 1, 0xBEEFu};
         ASSERT_EQ(index.AddOwn(item), first);
         model.insert(model.begin() + first, item);
     }},
    {"removal across blocks",
     [](IndexFile<Item>& index, std::vector<Item>& model) {
         const std::int32_t first = static_cast<std::int32_t>(kPerBlock) - 40;
         const std::int32_t end = static_cast<std::int32_t>(2 * kPerBlock) + 40;
         ASSERT_TRUE(index.Delete(first, end, true));
         model.erase(model.begin() + first, model.begin() + end);
     }},
    {"entries behind the last",
     [](IndexFile<Item>& index, std::vector<Item>& model) {
         for (std::uint32_t k = 0; k < 3; ++k) {
             const Item item{model.back().key + 1, 0x7000u + k};
             ASSERT_EQ(index.AddOwn(item), static_cast<std::int32_t>(model.size()));
             model.push_back(item);
         }
     }},
    {"removal by flags, the first, across an edge, inside a block and the last",
     [](IndexFile<Item>& index, std::vector<Item>& model) {
         std::vector<bool> gone(model.size());
         for (const std::size_t at : {std::size_t{0}, std::size_t{kPerBlock} - 1, std::size_t{kPerBlock},
                                      std::size_t{kPerBlock} + 1, std::size_t{2 * kPerBlock} + 7, model.size() - 1})
             gone[at] = true;
         ASSERT_EQ(index.DeleteMarked(gone), 6);
         std::vector<Item> kept;
         for (std::size_t i = 0; i < model.size(); ++i)
             if (!gone[i]) kept.push_back(model[i]);
         model = kept;
     }},
};

TEST_F(IndexMap, AMappedIndexEditedReadsBackAndIsWrittenByteForByteAndTheFileSeesNothingBefore)
{
    const std::vector<Item> start = ManyItems();
    const QByteArray original = Image(start);
    for (const bool direct : {false, true}) {
        for (const Edit& edit : kEdits) {
            const std::string label = std::string(edit.name) + (direct ? " direct" : " memory");
            Load(start, direct);
            ASSERT_EQ(index->MappedBlocks(), (start.size() + kPerBlock - 1) / kPerBlock) << label;
            std::vector<Item> model = start;
            edit.apply(*index, model);
            if (HasFatalFailure()) return;
            ASSERT_EQ(Items(*index), model) << label;
            // Searches find every key where the model has it.
            for (std::size_t i = 0; i < model.size(); i += 97)
                ASSERT_EQ(index->Find(model[i]),
                          std::lower_bound(model.begin(), model.end(), model[i],
                                           [](const Item& a, const Item& b) { return a.key < b.key; }) -
                              model.begin())
                    << label << ' ' << i;
            if (direct) {
                // File and journal hold the change (a change in place was
                // written whole by its write).
                EXPECT_EQ(ReadByReader(), model) << label;
                ASSERT_TRUE(index->FoldJournal()) << label;
            } else {
                // Nothing reaches the file, not even a change in place, until
                // the flush.
                EXPECT_EQ(ReadFileBytes(path), original) << label;
                EXPECT_EQ(ReadByReader(), start) << label;
                ASSERT_TRUE(index->Flush()) << label;
            }
            EXPECT_EQ(ReadFileBytes(path), Image(model)) << label;
            EXPECT_EQ(ReadByReader(), model) << label;
        }
    }
}

// ---- the file behind an open index

TEST_F(IndexMap, AFileReplacedBehindAnOpenMappedIndexLeavesTheIndexAsRead)
{
    const std::vector<Item> start = ManyItems();
    std::vector<Item> other = ManyItems(kPerBlock + 5);
    for (Item& item : other)
        item.tag = ~item.tag;
    // Another writer of the same index: one entry more and one changed.
    std::vector<Item> written = start;
    written.insert(written.begin() + 1, Item{1, 0x4141u});
    written[kPerBlock + 9].tag = 0x4242u;
    const struct
    {
        const char* name;
        QByteArray bytes;
        std::function<void()> replace;
    } ways[] = {
        {"renamed over", Image(other), [&] { RenameOver(Image(other)); }},
        {"removed and made again", Image(other),
         [&] {
             QFile::remove(path);
             WriteFileBytes(path, Image(other));
         }},
        {"rewritten by another writer", Image(written),
         [&] {
             auto writer = Make(false);
             ASSERT_TRUE(writer->Init(path, "Andere schrijver"));
             ASSERT_TRUE(writer->Read());
             ASSERT_EQ(writer->AddOwn(Item{1, 0x4141u}), 1);
             writer->operator[](kPerBlock + 9).tag = 0x4242u;
             ASSERT_TRUE(writer->Flush());
         }},
    };
    for (const auto& way : ways) {
        Load(start, false);
        ASSERT_GT(index->MappedBlocks(), 0u) << way.name;
        const std::uint64_t inode = InodeOf(path);
        way.replace();
        if (HasFatalFailure()) return;
        ASSERT_NE(InodeOf(path), inode) << way.name;
        ASSERT_EQ(ReadFileBytes(path), way.bytes) << way.name;
        // The index holds what it read, and changes of it go on over that.
        EXPECT_EQ(Items(*index), start) << way.name;
        std::vector<Item> model = start;
        index->operator[](3).tag = 0x5151u;
        model[3].tag = 0x5151u;
        ASSERT_EQ(index->AddOwn(Item{7, 0x6262u}), 4) << way.name;
        model.insert(model.begin() + 4, Item{7, 0x6262u});
        EXPECT_EQ(Items(*index), model) << way.name;
        // The file under the name changed: the flush writes the index whole.
        ASSERT_TRUE(index->Flush()) << way.name;
        EXPECT_EQ(ReadFileBytes(path), Image(model)) << way.name;
    }
}

// A fold on the worker renames its file over the one the index mapped, and
// then gives the replaced file's blocks back by cutting it, when nothing holds
// it. The index's own map holds it: cut, its pages not yet copied by a change
// would fault at the next read. It stays whole while mapped.
TEST_F(IndexMap, AFoldOverTheMappedFileLeavesItWholeAndTheIndexReadable)
{
    const std::vector<Item> start = ManyItems();
    const QByteArray original = Image(start);
    std::mutex m;
    std::condition_variable signal;
    bool released = false;
    IndexFile<Item>::TestFaults faults;
    faults.foldRecords = 2;
    faults.step = [&](const char* step) {
        if (std::string_view(step) != "fold-replaced-released") return;
        {
            std::lock_guard lock(m);
            released = true;
        }
        signal.notify_all();
    };
    Load(start, true, faults);
    ASSERT_GT(index->MappedBlocks(), 0u);
    const int look = ::open(QFile::encodeName(path).constData(), O_PATH | O_CLOEXEC);
    ASSERT_GE(look, 0);

    std::vector<Item> model = start;
    const Item item{2 * 50 + 1, 0x5A5Au};
    ASSERT_EQ(index->AddOwn(item), 51);
    model.insert(model.begin() + 51, item);
    ASSERT_TRUE(index->Delete(2 * kPerBlock, true)); // the second record: the fold starts
    model.erase(model.begin() + 2 * kPerBlock);
    {
        std::unique_lock lock(m);
        ASSERT_TRUE(signal.wait_for(lock, std::chrono::seconds(20), [&] { return released; }));
    }
    EXPECT_FALSE(index->FoldPending());
    EXPECT_NE(InodeOf(path), 0u);
    EXPECT_EQ(ReadFileBytes(path), Image(model));

    // The replaced file has no name left but keeps every byte while mapped.
    struct stat st{};
    ASSERT_EQ(::fstat(look, &st), 0);
    EXPECT_EQ(st.st_nlink, 0u);
    EXPECT_EQ(st.st_size, original.size());
    ::close(look);
    // Every entry, also those of blocks no change copied, reads as before.
    EXPECT_GT(index->MappedBlocks(), 0u);
    EXPECT_EQ(Items(*index), model);
    const Item later{2 * 3000 + 1, 0x6B6Bu};
    const auto at = std::lower_bound(model.begin(), model.end(), later,
                                     [](const Item& a, const Item& b) { return a.key < b.key; });
    ASSERT_EQ(index->AddOwn(later), at - model.begin());
    model.insert(at, later);
    EXPECT_EQ(Items(*index), model);
    EXPECT_EQ(ReadByReader(), model);
}

// A change in place of a mapped entry is never seen by another opener, also
// not after the index is dropped without a flush.
TEST_F(IndexMap, AChangeInPlaceNeverReachesTheFileWithoutAWrite)
{
    const std::vector<Item> start = ManyItems();
    Load(start, false);
    ASSERT_GT(index->MappedBlocks(), 0u);
    for (std::uint32_t i = 0; i < index->Count(); i += 5)
        index->operator[](i).tag = 0xDEADu;
    EXPECT_EQ(ReadByReader(), start);
    index.reset();
    EXPECT_EQ(ReadFileBytes(path), Image(start));
}

// ---- the CRC that a journal names

// The steps the index reports, from both threads, in order.
struct Steps
{
    std::mutex mutex;
    std::vector<std::string> seen;
    void Add(const char* step)
    {
        std::lock_guard lock(mutex);
        seen.emplace_back(step);
    }
    bool Has(const std::string& step)
    {
        std::lock_guard lock(mutex);
        return std::find(seen.begin(), seen.end(), step) != seen.end();
    }
    std::ptrdiff_t At(const std::string& step)
    {
        std::lock_guard lock(mutex);
        return std::find(seen.begin(), seen.end(), step) - seen.begin();
    }
};

TEST_F(IndexMap, AJournalStartedBeforeTheCrcIsTakenWaitsForItAndNamesTheFile)
{
    const std::vector<Item> start = ManyItems();
    Steps steps;
    // The thread that takes the CRC is held until the journal waits for it.
    std::promise<void> waiting;
    std::shared_future<void> released = waiting.get_future().share();
    IndexFile<Item>::TestFaults faults;
    faults.step = [&steps, &waiting, released](const char* step) {
        steps.Add(step);
        if (std::string(step) == "crc-wait") waiting.set_value();
        if (std::string(step) == "crc-taking") released.wait();
    };
    Load(start, true, faults);
    ASSERT_GT(index->MappedBlocks(), 0u);
    ASSERT_FALSE(steps.Has("crc-taken"));
    ASSERT_EQ(index->AddOwn(Item{5, 0xC0FFEEu}), 3);

    ASSERT_TRUE(steps.Has("crc-wait"));
    EXPECT_LT(steps.At("crc-wait"), steps.At("crc-taken"));
    EXPECT_LT(steps.At("crc-taken"), steps.At("journal-create"));
    const QByteArray file = Image(start);
    EXPECT_EQ(ReadFileBytes(path + "jnl").left(32), JournalHeaderFor(file));
    // Another opener replays the journal: it names the file.
    std::vector<Item> model = start;
    model.insert(model.begin() + 3, Item{5, 0xC0FFEEu});
    index.reset(); // folds
    EXPECT_EQ(ReadFileBytes(path), Image(model));
}

TEST_F(IndexMap, AJournalStartedAfterTheCrcIsTakenNamesTheFileWithoutWaiting)
{
    const std::vector<Item> start = ManyItems();
    Steps steps;
    std::promise<void> taken;
    std::future<void> done = taken.get_future();
    IndexFile<Item>::TestFaults faults;
    faults.step = [&steps, &taken](const char* step) {
        steps.Add(step);
        if (std::string(step) == "crc-taken") taken.set_value();
    };
    Load(start, true, faults);
    done.wait();
    ASSERT_EQ(index->AddOwn(Item{5, 0xC0FFEEu}), 3);
    EXPECT_FALSE(steps.Has("crc-wait"));
    const QByteArray file = Image(start);
    const QByteArray journal = ReadFileBytes(path + "jnl");
    EXPECT_EQ(journal.left(32), JournalHeaderFor(file));

    // A process stopped here: the next opening replays it over the file.
    const QByteArray kept = journal;
    index.reset(); // folds, and removes the journal
    QFile::remove(path);
    WriteFileBytes(path, file);
    WriteFileBytes(path + "jnl", kept);
    std::vector<Item> model = start;
    model.insert(model.begin() + 3, Item{5, 0xC0FFEEu});
    EXPECT_EQ(ReadByReader(), model);
}

// The first use of a freshly mapped index waits for the thread's verdict on
// the order, not for the CRC that only a journal needs: the searches answer
// (led by the last entries of the blocks the order's pass gathered) while the
// CRC is held back, and a journal started afterwards still waits for the CRC
// and names the file by it.
TEST_F(IndexMap, TheFirstSearchWaitsForTheOrderButNotForTheCrc)
{
    const std::vector<Item> start = ManyItems();
    Steps steps;
    std::promise<void> hold;
    std::shared_future<void> held = hold.get_future().share();
    IndexFile<Item>::TestFaults faults;
    faults.step = [&steps, held](const char* step) {
        steps.Add(step);
        // Long past any search; only a search that waits for the CRC sees it end.
        if (std::string(step) == "crc-taking") held.wait_for(std::chrono::seconds(30));
    };
    Load(start, true, faults);
    EXPECT_GT(index->MappedBlocks(), 0u);
    struct Case
    {
        std::uint32_t key;
        std::int32_t position;
    };
    const auto n = static_cast<std::uint32_t>(start.size());
    const Case cases[] = {{0, 0}, {2 * kPerBlock, std::int32_t(kPerBlock)}, {2 * (n - 1), std::int32_t(n - 1)},
                          {2 * 7 + 1, -1}, {2 * n, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(index->Find(Item{c.key, 0}), c.position) << c.key;
    EXPECT_TRUE(steps.Has("order-taken"));
    EXPECT_FALSE(steps.Has("crc-taken"));
    EXPECT_FALSE(steps.Has("crc-wait"));
    EXPECT_EQ(index->MappedBlocks(), (start.size() + kPerBlock - 1) / kPerBlock);

    // A change now waits for the CRC, which is let go once it waits.
    faults.step = [&steps, &hold](const char* step) {
        steps.Add(step);
        if (std::string(step) == "crc-wait") hold.set_value();
    };
    index->ZetTestFaults({}, faults);
    EXPECT_EQ(index->AddOwn(Item{5, 0xC0FFEEu}), 3);
    EXPECT_TRUE(steps.Has("crc-wait"));
    EXPECT_LT(steps.At("crc-taken"), steps.At("journal-create"));
    EXPECT_EQ(ReadFileBytes(path + "jnl").left(32), JournalHeaderFor(Image(start)));
    index.reset(); // folds, while the steps it reports are still there
}

// In memory mode an index read and not changed needs no rewrite at the flush,
// also while its CRC is still being taken; a mapped file that was never
// changed stays the same file.
TEST_F(IndexMap, AnUnchangedMappedIndexIsNotRewrittenByTheFlush)
{
    const std::vector<Item> start = ManyItems();
    std::promise<void> waiting;
    std::shared_future<void> released = waiting.get_future().share();
    IndexFile<Item>::TestFaults faults;
    faults.step = [released](const char* step) {
        if (std::string(step) == "crc-taking") released.wait();
    };
    Load(start, false, faults);
    const std::uint64_t inode = InodeOf(path);
    ASSERT_TRUE(index->Flush());
    waiting.set_value();
    EXPECT_EQ(InodeOf(path), inode);
    EXPECT_EQ(ReadFileBytes(path), Image(start));
    // A change makes it write.
    index->operator[](0).tag = 1;
    index->Write(false);
    ASSERT_TRUE(index->Flush());
    EXPECT_NE(InodeOf(path), inode);
}

// A removal by flags in memory mode leaves every mapped block in the map (one
// that loses entries as the blocks of its kept runs); the flush then writes a long
// index whole, byte for byte, and knows the CRC of what it wrote: the journal
// of the next edit names the file exactly, and a reader replays it. A write
// that comes up short leaves the file as it was, and the index as it is.
TEST_F(IndexMap, ARemovalByFlagsKeepsTheBlocksInTheMapAndTheFlushNamesTheFileItWrote)
{
    // More than the bytes from which a rewrite takes its CRC beside the writing.
    const std::vector<Item> start = ManyItems(1'200'000);
    const struct
    {
        const char* what;
        std::int64_t (*budget)(std::int64_t fileBytes); // bytes the first flush may write; -1: no limit
    } cases[] = {
        {"written", [](std::int64_t) -> std::int64_t { return -1; }},
        {"write short halfway", [](std::int64_t bytes) { return bytes / 2; }},
        {"write short at the last bytes", [](std::int64_t bytes) { return bytes - 5; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Load(start, false);
        const std::size_t mapped = index->MappedBlocks();
        ASSERT_EQ(mapped, (start.size() + kPerBlock - 1) / kPerBlock);
        // Scattered through two blocks of every three, and across one edge
        // into a block of the third kind.
        std::vector<bool> gone(start.size());
        std::vector<Item> kept;
        for (std::size_t i = 0; i < start.size(); ++i) {
            gone[i] = ((i / kPerBlock) % 3 != 2 && i % 997 == 3) || (i >= 3 * kPerBlock - 2 && i < 3 * kPerBlock + 2);
            if (!gone[i]) kept.push_back(start[i]);
        }
        std::size_t untouched = 0;
        for (std::size_t b = 0; b < mapped; ++b)
            untouched += std::none_of(gone.begin() + static_cast<std::ptrdiff_t>(b * kPerBlock),
                                      gone.begin() + static_cast<std::ptrdiff_t>(std::min(start.size(), (b + 1) * kPerBlock)),
                                      [](bool g) { return g; })
                             ? 1
                             : 0;
        ASSERT_GT(untouched, 0u);
        ASSERT_EQ(index->DeleteMarked(gone), static_cast<std::int64_t>(start.size() - kept.size()));
        // Each run of kept entries inside a block of the file is a block.
        std::size_t keptRuns = 0;
        for (std::size_t i = 0; i < start.size(); ++i)
            keptRuns += !gone[i] && (i % kPerBlock == 0 || gone[i - 1]) ? 1 : 0;
        EXPECT_GT(keptRuns, mapped);
        EXPECT_EQ(index->MappedBlocks(), keptRuns);
        ASSERT_EQ(Items(*index), kept);
        EXPECT_TRUE(index->IsDirty());
        if (const std::int64_t budget = c.budget(Image(kept).size()); budget >= 0) {
            index->ZetTestFaults(MemberFaults::Writes(budget));
            EXPECT_FALSE(index->Flush());
            EXPECT_EQ(ReadFileBytes(path), Image(start));
            EXPECT_EQ(Items(*index), kept);
            index->ZetTestFaults(MemberFaults());
        }
        ASSERT_TRUE(index->Flush());
        const QByteArray written = ReadFileBytes(path);
        ASSERT_EQ(written, Image(kept));
        ASSERT_TRUE(index->SetDirect(true));
        const Item added{3, 0x5151u};
        ASSERT_EQ(index->AddOwn(added), 2);
        kept.insert(kept.begin() + 2, added);
        EXPECT_EQ(ReadFileBytes(path + "jnl").left(32), JournalHeaderFor(written));
        EXPECT_EQ(ReadByReader(), kept);
    }
    // Flags that do not match the entries: refused, nothing changed.
    Load(start, false);
    EXPECT_EQ(index->DeleteMarked(std::vector<bool>(start.size() - 1, true)), -1);
    EXPECT_EQ(Items(*index), start);
}

// A removal by flags in direct mode writes the kept entries once; a mapped
// index then stands in the map of the file it wrote, whole blocks again, and an
// index read into memory keeps its own blocks. A short write leaves the file as
// it was and every entry back at its place.
TEST_F(IndexMap, ARemovalByFlagsInDirectModeWritesTheKeptEntriesAndAMappedIndexMapsTheFileItWrote)
{
    const struct
    {
        const char* what;
        std::uint32_t items;
        bool shortWrite;
    } cases[] = {
        {"mapped, written", 1'200'000, false},
        {"mapped, write short", 1'200'000, true},
        {"in memory, written", 900, false},
        {"in memory, write short", 900, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Item> start = ManyItems(c.items);
        Load(start, true);
        const bool mapped = index->MappedBlocks() > 0;
        ASSERT_EQ(mapped, c.items > kPerBlock * 2);
        // The first, scattered ones, both sides of a block edge and the last.
        std::vector<bool> gone(start.size());
        std::vector<Item> kept;
        for (std::size_t i = 0; i < start.size(); ++i) {
            gone[i] = i == 0 || i % 97 == 5 || i + 1 == start.size() || (i + 1 == kPerBlock || i == kPerBlock);
            if (!gone[i]) kept.push_back(start[i]);
        }
        const auto taken = static_cast<std::int64_t>(start.size() - kept.size());
        if (c.shortWrite) {
            index->ZetTestFaults(MemberFaults::Writes(Image(kept).size() / 2));
            EXPECT_EQ(index->DeleteMarked(gone), -1);
            EXPECT_EQ(ReadFileBytes(path), Image(start));
            EXPECT_EQ(Items(*index), start);
            index->ZetTestFaults(MemberFaults());
            EXPECT_EQ(ReadByReader(), start);
            continue;
        }
        ASSERT_EQ(index->DeleteMarked(gone), taken);
        const QByteArray written = ReadFileBytes(path);
        ASSERT_EQ(written, Image(kept));
        ASSERT_EQ(Items(*index), kept);
        EXPECT_EQ(index->MappedBlocks(), mapped ? (kept.size() + kPerBlock - 1) / kPerBlock : 0u);
        // Searches and the next change go on from there; its journal names the
        // file written.
        for (const std::size_t at : {std::size_t{0}, kept.size() / 2, kept.size() - 1})
            EXPECT_EQ(index->Find(kept[at]), static_cast<std::int32_t>(at));
        const Item added{3, 0x5151u}; // between the keys 2 and 4
        ASSERT_EQ(index->AddOwn(added), 1);
        kept.insert(kept.begin() + 1, added);
        EXPECT_EQ(ReadFileBytes(path + "jnl").left(32), JournalHeaderFor(written));
        EXPECT_EQ(Items(*index), kept);
        EXPECT_EQ(ReadByReader(), kept);
    }
}

// Entries gathered in index order are taken over as they stand and written
// once, byte for byte; searches, edits and a reader see them as any index's.
// In memory mode the file waits for the flush; a short write leaves the file
// as it was, memory ahead of it.
TEST_F(IndexMap, AnOrderedArrayTakenOverIsWrittenOnceAndServesAsTheEntries)
{
    const struct
    {
        const char* what;
        std::uint32_t items;
        bool direct;
        bool shortWrite;
    } cases[] = {
        {"none", 0, true, false},
        {"a few", 7, true, false},
        {"several blocks", 3 * kPerBlock + 1234, true, false},
        {"several blocks, memory mode", 3 * kPerBlock + 1234, false, false},
        {"several blocks, write short", 3 * kPerBlock + 1234, true, true},
    };
    const std::vector<Item> before = {{1, 1}, {3, 3}, {5, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Load(before, c.direct);
        std::vector<Item> items = ManyItems(c.items);
        for (Item& e : items)
            e.key += 10; // none of before's keys
        auto held = std::make_shared<std::vector<Item>>(items);
        char* const bytes = reinterpret_cast<char*>(held->data());
        std::weak_ptr<std::vector<Item>> watch = held;
        if (c.shortWrite) index->ZetTestFaults(MemberFaults::Writes(Image(items).size() / 2));
        const bool ok = index->TakeOrderedAndWrite(std::move(held), bytes, c.items);
        index->ZetTestFaults(MemberFaults());
        EXPECT_EQ(Items(*index), items);
        if (c.shortWrite) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(ReadFileBytes(path), Image(before));
            continue;
        }
        ASSERT_TRUE(ok);
        if (!c.direct) {
            EXPECT_EQ(ReadFileBytes(path), Image(before));
            EXPECT_TRUE(index->IsDirty());
            ASSERT_TRUE(index->Flush());
        }
        ASSERT_EQ(ReadFileBytes(path), Image(items));
        // The entries stand in the array handed over, which the index holds.
        EXPECT_EQ(watch.expired(), c.items == 0);
        for (std::size_t at = 0; at < items.size(); at += 997)
            EXPECT_EQ(index->Find(items[at]), static_cast<std::int32_t>(at));
        const Item low{0, 0xAAAAu};
        ASSERT_EQ(index->AddOwn(low), 0);
        items.insert(items.begin(), low);
        if (items.size() > 3) {
            ASSERT_TRUE(index->Delete(2, 3, true));
            items.erase(items.begin() + 2);
        }
        EXPECT_EQ(Items(*index), items);
        if (!c.direct) {
            ASSERT_TRUE(index->Flush());
        }
        EXPECT_EQ(ReadByReader(), items);
        // Emptied, the index lets the array go.
        ASSERT_TRUE(index->SetCount(0));
        EXPECT_TRUE(watch.expired());
    }
}

// ---- the blocks over adopted memory

// Random edits of blocks that stand in adopted memory match a plain array, and
// no write leaves the adopted bytes (the bytes around them stay as they were);
// the memory is held until the blocks let it go.
TEST(IndexBlocksAdopted, RandomEditsMatchAnArrayAndStayInsideTheAdoptedBytes)
{
    for (const std::uint32_t n : {1u, kPerBlock, 3 * kPerBlock + 77}) {
        std::mt19937 random(n);
        constexpr std::size_t kGuard = 4096;
        std::vector<Item> model;
        for (std::uint32_t i = 0; i < n; ++i)
            model.push_back({4 * i, i});
        auto memory = std::make_shared<std::vector<char>>(2 * kGuard + n * sizeof(Item), '\x5A');
        std::memcpy(memory->data() + kGuard, model.data(), n * sizeof(Item));
        bool released = false;
        {
            IndexBlocks blocks(sizeof(Item));
            std::shared_ptr<void> keeper(memory.get(), [memory, &released](void*) { released = true; });
            ASSERT_TRUE(blocks.Adopt(std::move(keeper), memory->data() + kGuard, n));
            ASSERT_EQ(blocks.AdoptedBlocks(), (n + kPerBlock - 1) / kPerBlock);
            std::uint32_t tag = 1u << 30;
            for (int step = 0; step < 400; ++step) {
                const int what = static_cast<int>(random() % 4);
                if (what == 0 || model.empty()) {
                    const std::uint32_t key = random() % (4 * n + 4);
                    const auto at = static_cast<std::uint32_t>(
                        std::lower_bound(model.begin(), model.end(), key,
                                         [](const Item& e, std::uint32_t k) { return e.key < k; }) -
                        model.begin());
                    const std::uint32_t count = random() % 3 == 0 ? 1 + random() % 300 : 1;
                    std::vector<Item> run(count, Item{key, tag++});
                    ASSERT_TRUE(blocks.Insert(at, reinterpret_cast<const char*>(run.data()), count));
                    model.insert(model.begin() + at, run.begin(), run.end());
                } else if (what == 1) {
                    const std::uint32_t first = random() % model.size();
                    const std::uint32_t count =
                        1 + random() % std::min<std::uint32_t>(static_cast<std::uint32_t>(model.size()) - first,
                                                               random() % 2 ? 3 : kPerBlock + 9);
                    blocks.Remove(first, first + count);
                    model.erase(model.begin() + first, model.begin() + first + count);
                } else if (what == 2) {
                    const std::uint32_t at = random() % model.size();
                    reinterpret_cast<Item*>(blocks.At(at))->tag = tag;
                    model[at].tag = tag++;
                } else {
                    const Item key{static_cast<std::uint32_t>(random() % (4 * n + 4)), 0};
                    std::uint32_t position = 0;
                    const bool found = blocks.Search(
                        &key, position,
                        [](void*, const void* a, const void* b) -> std::int16_t {
                            const auto x = static_cast<const Item*>(a)->key, y = static_cast<const Item*>(b)->key;
                            return x < y ? -1 : (x > y ? 1 : 0);
                        },
                        nullptr);
                    const auto it = std::lower_bound(model.begin(), model.end(), key.key,
                                                     [](const Item& e, std::uint32_t k) { return e.key < k; });
                    ASSERT_EQ(position, static_cast<std::uint32_t>(it - model.begin())) << n << ' ' << step;
                    ASSERT_EQ(found, it != model.end() && it->key == key.key) << n << ' ' << step;
                }
                std::vector<Item> content(blocks.Count());
                blocks.CopyOut(0, blocks.Count(), reinterpret_cast<char*>(content.data()));
                ASSERT_EQ(content, model) << n << ' ' << step;
                for (std::size_t g = 0; g < kGuard; ++g) {
                    ASSERT_EQ((*memory)[g], '\x5A') << n << ' ' << step;
                    ASSERT_EQ((*memory)[kGuard + n * sizeof(Item) + g], '\x5A') << n << ' ' << step;
                }
            }
            EXPECT_FALSE(released);
            blocks.Clear();
            EXPECT_TRUE(released);
        }
    }
}

// ---- searches inside adopted blocks

std::int16_t CompareItemKey(void*, const void* key, const void* entry)
{
    const auto a = static_cast<const Item*>(key)->key, b = static_cast<const Item*>(entry)->key;
    return a < b ? -1 : (a > b ? 1 : 0);
}

// Every key of the model, the keys just before and after each, and keys before
// the first and after the last: each search answers what a binary search over
// the plain array answers (the first equal entry, or where the key goes).
void ExpectSearchesMatch(const IndexBlocks& blocks, const std::vector<Item>& model, const char* label)
{
    std::vector<std::uint32_t> keys{0, 0xFFFFFFF0u};
    for (const Item& e : model)
        for (const std::uint32_t k : {e.key - 1, e.key, e.key + 1})
            keys.push_back(k);
    for (const std::uint32_t k : keys) {
        const auto expected = static_cast<std::uint32_t>(
            std::lower_bound(model.begin(), model.end(), k,
                             [](const Item& e, std::uint32_t key) { return e.key < key; }) -
            model.begin());
        const bool present = expected < model.size() && model[expected].key == k;
        const Item key{k, 0};
        std::uint32_t position = 0;
        const bool found = blocks.Search(&key, position, &CompareItemKey, nullptr);
        ASSERT_EQ(found, present) << label << " key " << k;
        ASSERT_EQ(position, expected) << label << " key " << k;
    }
}

// Entries laid out as a map of the file lays them out: behind a 20-byte header
// at the start of a page, so that entries straddle pages. Runs of equal keys
// cross a page and a block boundary.
std::vector<Item> GuidedItems()
{
    std::vector<Item> items;
    const std::uint32_t n = 3 * kPerBlock + 777;
    for (std::uint32_t i = 0; i < n; ++i) {
        std::uint32_t key = 4 * i;
        if (i >= 500 && i <= 530) key = 2000;
        if (i + 5 >= kPerBlock && i <= kPerBlock + 5) key = 4 * (kPerBlock - 5);
        items.push_back({key, i});
    }
    return items;
}

struct BlockEdit
{
    const char* name;
    std::function<void(IndexBlocks&, std::vector<Item>&)> apply;
    bool guideStale; // the edit leaves a guide made before it behind
};

const std::vector<BlockEdit> kBlockEdits = {
    {"none", [](IndexBlocks&, std::vector<Item>&) {}, false},
    {"keys changed in place",
     [](IndexBlocks& blocks, std::vector<Item>& model) {
         // Each key of the second block one up: the order holds.
         for (std::uint32_t i = kPerBlock; i < 2 * kPerBlock; ++i) {
             reinterpret_cast<Item*>(blocks.At(i))->key += 1;
             model[i].key += 1;
         }
     },
     true},
    {"taken out at the front of a block",
     [](IndexBlocks& blocks, std::vector<Item>& model) {
         blocks.Remove(kPerBlock + 6, kPerBlock + 306);
         model.erase(model.begin() + kPerBlock + 6, model.begin() + kPerBlock + 306);
     },
     true},
    {"put into a block",
     [](IndexBlocks& blocks, std::vector<Item>& model) {
         const std::uint32_t at = 2 * kPerBlock + 100;
         const std::vector<Item> run(700, Item{model[at].key - 1, 0xF00Du});
         ASSERT_TRUE(blocks.Insert(at, reinterpret_cast<const char*>(run.data()), 700));
         model.insert(model.begin() + at, run.begin(), run.end());
     },
     false},
    {"two blocks joined",
     [](IndexBlocks& blocks, std::vector<Item>& model) {
         // What is left of the second and third block fits in half a block:
         // the third joins the second in its adopted memory.
         const std::size_t before = blocks.AdoptedBlocks();
         blocks.Remove(kPerBlock + 1000, 3 * kPerBlock - 1000);
         model.erase(model.begin() + kPerBlock + 1000, model.begin() + 3 * kPerBlock - 1000);
         ASSERT_EQ(blocks.AdoptedBlocks(), before - 1);
     },
     true},
};

TEST(IndexBlocksAdopted, SearchesAfterEditsAnswerAsOverAPlainArray)
{
    for (const BlockEdit& edit : kBlockEdits) {
        SCOPED_TRACE(edit.name);
        std::vector<Item> model = GuidedItems();
        const std::size_t bytes = model.size() * sizeof(Item);
        auto memory = std::make_shared<std::vector<char>>(bytes + 3 * 4096);
        const auto start = reinterpret_cast<std::uintptr_t>(memory->data());
        char* at = memory->data() + ((start + 4095) / 4096 * 4096 - start) + 20;
        std::memcpy(at, model.data(), bytes);
        IndexBlocks blocks(sizeof(Item));
        ASSERT_TRUE(blocks.Adopt(memory, at, static_cast<std::uint32_t>(model.size())));
        // Every block searched once: each has its guide before the edit.
        ExpectSearchesMatch(blocks, model, "before");
        const std::uint64_t remade = blocks.GuidesRemade();
        edit.apply(blocks, model);
        ASSERT_EQ(blocks.Count(), model.size());
        ExpectSearchesMatch(blocks, model, "after");
        // A guide left behind by the edit was found out and made again.
        if (edit.guideStale)
            EXPECT_GT(blocks.GuidesRemade(), remade);
        else
            EXPECT_EQ(blocks.GuidesRemade(), remade);
        // Made again, it leads the searches once more.
        const std::uint64_t again = blocks.GuidesRemade();
        ExpectSearchesMatch(blocks, model, "again");
        EXPECT_EQ(blocks.GuidesRemade(), again);
    }
}

// The last entries handed over from the bytes the blocks were adopted from
// lead the searches only as far as the blocks confirm them: right ones leave
// nothing to remake, wrong ones (a stale or damaged copy) are found out and
// made again from the blocks, and a copy that does not hold one entry per
// block is not taken; every search answers as over a plain array.
TEST(IndexBlocksAdopted, LastEntriesHandedOverAreOnlyAGuide)
{
    struct Case
    {
        const char* name;
        std::function<std::vector<char>(const std::vector<Item>&, std::size_t blocks)> lasts;
        bool remade;
    };
    const auto lastOf = [](const std::vector<Item>& model, std::size_t b) {
        return model[std::min<std::size_t>((b + 1) * kPerBlock, model.size()) - 1];
    };
    const auto bytesOf = [](const std::vector<Item>& items) {
        std::vector<char> bytes(items.size() * sizeof(Item));
        std::memcpy(bytes.data(), items.data(), bytes.size());
        return bytes;
    };
    const std::vector<Case> cases = {
        {"the blocks' own",
         [&](const std::vector<Item>& model, std::size_t blocks) {
             std::vector<Item> lasts;
             for (std::size_t b = 0; b < blocks; ++b)
                 lasts.push_back(lastOf(model, b));
             return bytesOf(lasts);
         },
         false},
        {"all zero", [](const std::vector<Item>&, std::size_t blocks) {
             return std::vector<char>(blocks * sizeof(Item), '\0');
         },
         true},
        {"one block off",
         [&](const std::vector<Item>& model, std::size_t blocks) {
             std::vector<Item> lasts;
             for (std::size_t b = 0; b < blocks; ++b)
                 lasts.push_back(lastOf(model, std::min(b + 1, blocks - 1)));
             return bytesOf(lasts);
         },
         true},
        {"one entry short", [](const std::vector<Item>&, std::size_t blocks) {
             return std::vector<char>((blocks - 1) * sizeof(Item), '\0');
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Item> model = GuidedItems();
        const std::size_t bytes = model.size() * sizeof(Item);
        auto memory = std::make_shared<std::vector<char>>(bytes + 3 * 4096);
        const auto start = reinterpret_cast<std::uintptr_t>(memory->data());
        char* at = memory->data() + ((start + 4095) / 4096 * 4096 - start) + 20;
        std::memcpy(at, model.data(), bytes);
        IndexBlocks blocks(sizeof(Item));
        ASSERT_TRUE(blocks.Adopt(memory, at, static_cast<std::uint32_t>(model.size())));
        const std::size_t n = (model.size() + kPerBlock - 1) / kPerBlock;
        ASSERT_GT(n, 2u);
        blocks.TakeLasts(c.lasts(model, n));
        ExpectSearchesMatch(blocks, model, "handed over");
        EXPECT_EQ(blocks.LastsRemade() > 0, c.remade);
    }
}

// ---- the order of a mapped file

// Entries of several blocks and more than one of the parts the CRC's thread
// reads (1 MiB), in order.
std::vector<Item> OrderedItems()
{
    std::vector<Item> items;
    for (std::uint32_t i = 0; i < 140000; ++i)
        items.push_back({2 * i, i});
    return items;
}

// Two neighbours exchanged: the order is checked on the thread as it reads the
// file, and the first use of the index, whatever it is, finds the index sorted
// and the repair logged; the file is not written by that.
TEST_F(IndexMap, ADisorderedMappedFileIsSortedBeforeItsFirstUse)
{
    // Where the pair stands: entry 131069 starts in the first 1 MiB of the
    // file and ends in the second.
    struct Place
    {
        const char* name;
        std::uint32_t at;
    };
    const std::vector<Place> places = {
        {"first two", 0},
        {"inside a block", kPerBlock / 2},
        {"across blocks", kPerBlock - 1},
        {"across the parts read", 131068},
        {"straddling the parts read", 131069},
        {"last two", 140000 - 2},
    };
    struct FirstUse
    {
        const char* name;
        std::function<void(IndexFile<Item>&, std::vector<Item>&)> use;
    };
    const std::vector<FirstUse> uses = {
        {"search",
         [this](IndexFile<Item>& index, std::vector<Item>& sorted) {
             for (const std::uint32_t i : {0u, kPerBlock / 2, kPerBlock, 131069u, 139999u})
                 EXPECT_EQ(index.GetPosition(sorted[i], BindKeyCompare<&Owner::CompareKey>(&owner)),
                           static_cast<std::int32_t>(i));
         }},
        {"read",
         [](IndexFile<Item>& index, std::vector<Item>& sorted) { EXPECT_EQ(index[131069], sorted[131069]); }},
        {"change",
         [](IndexFile<Item>& index, std::vector<Item>& sorted) {
             const Item item{2 * 131069 + 1, 0xF00Du};
             EXPECT_EQ(index.AddOwn(item), 131070);
             sorted.insert(sorted.begin() + 131070, item);
         }},
    };
    const auto run = [&](const Place& place, const FirstUse& first) {
        const std::string label = std::string(place.name) + ", " + first.name;
        std::vector<Item> sorted = OrderedItems();
        std::vector<Item> stored = sorted;
        std::swap(stored[place.at], stored[place.at + 1]);
        LogCapture log;
        Load(stored, true);
        ASSERT_GT(index->MappedBlocks(), 0u) << label;
        first.use(*index, sorted);
        EXPECT_TRUE(log.Contains("Relatie index: volgorde van de index was onjuist en is hersteld")) << label;
        EXPECT_EQ(Items(*index), sorted) << label;
        if (std::string(first.name) != "change") {
            EXPECT_EQ(ReadFileBytes(path), Image(stored)) << label;
        }
        // The change wrote the file whole, in order.
        if (std::string(first.name) == "change") {
            EXPECT_EQ(ReadFileBytes(path), Image(sorted)) << label;
        }
    };
    for (const Place& place : places)
        run(place, uses[0]);
    for (const FirstUse& use : uses)
        run(places[4], use);
}

// A mapped file in order is trusted without a word and stays in the map.
TEST_F(IndexMap, AnOrderedMappedFileIsTrustedAndStaysMapped)
{
    const std::vector<Item> items = OrderedItems();
    LogCapture log;
    Load(items, true);
    const std::size_t mapped = index->MappedBlocks();
    ASSERT_EQ(mapped, (items.size() + kPerBlock - 1) / kPerBlock);
    EXPECT_EQ(index->GetPosition(items[131069], BindKeyCompare<&Owner::CompareKey>(&owner)), 131069);
    EXPECT_EQ(Items(*index), items);
    EXPECT_EQ(index->MappedBlocks(), mapped);
    EXPECT_TRUE(log.Lines().isEmpty());
}

} // namespace

namespace {

// The mapped pages of files the process holds resident, in KiB (RssFile of
// /proc/self/status); -1 where the system does not tell.
long ResidentFileKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("RssFile:")) return line.mid(8).trimmed().split(' ').value(0).toLong();
    return -1;
}

} // namespace

// The first searches of a large mapped index read the few blocks they pass,
// not a page of every block: a page read maps its neighbours too, so a page of
// every block would hold the whole file in memory (the relation index of a
// large tree is hundreds of megabytes). The file was just written, so all its
// pages stand in the system's cache and any page touched counts at once.
TEST_F(IndexMap, TheFirstSearchesOfALargeMappedIndexLeaveMostOfTheFileUnread)
{
    constexpr std::uint32_t kBlocks = 1024;
    const std::uint32_t n = kBlocks * kPerBlock;
    QByteArray image(20 + qsizetype(n) * qsizetype(sizeof(Item)), '\0');
    for (std::uint32_t i = 0; i < n; ++i) {
        qToLittleEndian(2 * i, image.data() + 20 + std::size_t{i} * 8);
        qToLittleEndian(i, image.data() + 24 + std::size_t{i} * 8);
    }
    path = PutFile("t_kp.qdt", image);
    index = Make(true);
    ASSERT_TRUE(index->Init(path, "Relatie index"));
    ASSERT_TRUE(index->Read());
    ASSERT_EQ(index->MappedBlocks(), kBlocks);
    const long before = ResidentFileKb();
    if (before < 0) GTEST_SKIP() << "the system does not tell the resident pages of files";
    // Keys in the first, a middle and the last block, one that is missing and
    // one behind every entry.
    struct Case
    {
        std::uint32_t key;
        std::int32_t position;
    };
    const Case cases[] = {{0, 0}, {2 * (n / 2) + 0, std::int32_t(n / 2)}, {2 * (n - 1), std::int32_t(n - 1)},
                          {2 * 1000 + 1, -1}, {2 * n + 6, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(index->Find(Item{c.key, 0}), c.position) << c.key;
    }
    const long grown = ResidentFileKb() - before;
    const long fileKb = long(image.size() / 1024);
    EXPECT_LT(grown, fileKb / 4) << "resident file pages grew by " << grown << " KiB of a " << fileKb
                                 << " KiB index";
    // The entries found through the copies taken on the way are those of the file.
    EXPECT_EQ((*index)[n / 2].tag, n / 2);
    EXPECT_EQ(index->Find(Item{2 * (kPerBlock * 3 + 5), 0}), std::int32_t(kPerBlock * 3 + 5));
}
