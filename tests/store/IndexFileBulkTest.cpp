// Filling an index in bulk: room reserved once, entries appended unsorted,
// one sort and one write (Reserve, Append, SortAndWrite).

#include "StoreTestSupport.h"

#include "base/nsStirwen.h"
#include "store/IndexFile.h"

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

namespace {

#pragma pack(push, 1)
// Packed to 8 bytes, key before tag, which is the record layout that Image writes by hand; a
// change to the fields has to be made in both places or the byte comparisons stop matching.
struct Item
{
    std::uint32_t key = 0;
    std::uint32_t tag = 0;
};
#pragma pack(pop)

// Looks at the tag too, although ordering uses the key alone, so a comparison of lists also
// catches an entry that ended up with another entry's tag.
bool operator==(const Item& a, const Item& b)
{
    return a.key == b.key && a.tag == b.tag;
}

struct Owner
{
    // Compares instead of subtracting, because a difference of two 32-bit keys does not fit the
    // 16-bit result: 65536 minus 0 would narrow to 0 and read as equal.
    std::int16_t CompareKey(const void* key, const void* entry)
    {
        const auto a = static_cast<const Item*>(key)->key;
        const auto b = static_cast<const Item*>(entry)->key;
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    // Turns two indexes into entry pointers and hands them to CompareKey, so sorting and searching
    // follow the same order.
    std::int16_t CompareEntries(std::int32_t i, std::int32_t j, void* entries)
    {
        return CompareKey(&static_cast<Item*>(entries)[i], &static_cast<Item*>(entries)[j]);
    }
    void Swap(std::int32_t i, std::int32_t j, void* entries)
    {
        std::swap(static_cast<Item*>(entries)[i], static_cast<Item*>(entries)[j]);
    }
};

// Builds the expected file: 20 zero bytes, then 8 bytes per item, so three items give 44 bytes.
// Items are written in the order given; the caller passes them sorted.
QByteArray Image(const std::vector<Item>& items)
{
    QByteArray bytes(20, '\0');
    for (const Item& e : items)
        bytes += Le32(e.key) + Le32(e.tag);
    return bytes;
}

// Distinct keys in no order.
std::vector<Item> Shuffled(std::uint32_t count, std::uint32_t seed)
{
    std::vector<Item> items;
    // Keys run 3, 10, 17 and so on, so none equals the 1, 5, 9, 50 or 2000 that the tests put in
    // beforehand.
    for (std::uint32_t i = 0; i < count; ++i)
        items.push_back({i * 7 + 3, i});
    std::shuffle(items.begin(), items.end(), std::mt19937(seed));
    return items;
}

class IndexBulk : public StoreFixture
{
protected:
    // The returned reference points at the object held by the fixture, so the next Load
    // invalidates it; copy out what is still needed first.
    IndexFile<Item>& Load(const std::vector<Item>& items, bool direct = true)
    {
        // The previous index goes before its file is replaced, so the old object is not alive over
        // the new contents.
        index.reset();
        path = PutFile("t_kp.qdt", Image(items));
        index = std::make_unique<IndexFile<Item>>(BindKeyCompare<&Owner::CompareKey>(&owner),
                                                  BindEntryCompare<&Owner::CompareEntries>(&owner),
                                                  BindEntrySwap<&Owner::Swap>(&owner), direct);
        EXPECT_TRUE(index->Init(path, "Relatie index"));
        EXPECT_TRUE(index->Read());
        return *index;
    }
    std::vector<Item> Items()
    {
        std::vector<Item> out;
        for (std::uint32_t i = 0; i < index->Count(); ++i)
            out.push_back((*index)[i]);
        return out;
    }

    // Declared before index and so destroyed after it, since the bound callbacks are given this
    // object's address.
    Owner owner;
    QString path;
    std::unique_ptr<IndexFile<Item>> index;
};

TEST_F(IndexBulk, BulkFillEqualsOneAddPerEntryAndWritesOnce)
{
    const std::vector<Item> start = {{1, 100}, {50, 101}, {2000, 102}};
    const std::vector<Item> items = Shuffled(120, 5);
    // Also with the entries held in blocks of a few, so that the appends
    // fill many blocks one after the other.
    for (const auto& [reserve, blockEntries] : {std::pair{true, 0u}, std::pair{false, 0u}, std::pair{true, 4u}}) {
        IndexFile<Item>& one = Load(start);
        for (const Item& e : items)
            ASSERT_GE(one.AddOwn(e), 0);
        const std::vector<Item> expected = Items();
        ASSERT_TRUE(one.FoldJournal());
        // This reference copy is taken after the fold, and before the next Load destroys the index
        // that produced it.
        const QByteArray bytes = ReadFileBytes(path);

        IndexFile<Item>& bulk = Load(start);
        IndexFile<Item>::TestFaults faults;
        faults.blockEntries = blockEntries;
        bulk.ZetTestFaults({}, faults);
        nsStirwen::TestMode = true;
        LogCapture log;
        if (reserve) {
            ASSERT_TRUE(bulk.Reserve(static_cast<std::uint32_t>(items.size())));
            // Reserving makes room only; the count stays at the three loaded entries.
            EXPECT_EQ(bulk.Count(), 3u);
        }
        for (const Item& e : items)
            ASSERT_TRUE(bulk.Append(e));
        EXPECT_EQ(ReadFileBytes(path), Image(start)); // nothing written while appending
        EXPECT_FALSE(bulk.IsDirty());
        ASSERT_TRUE(bulk.SortAndWrite());
        nsStirwen::TestMode = false;
        EXPECT_EQ(BareLines(log).count("Relatie index: write"), 1);
        EXPECT_EQ(Items(), expected);
        EXPECT_EQ(ReadFileBytes(path), bytes);
        // The flag turns true with SortAndWrite although the file already holds the entries, so
        // here it does not mean that data is still unwritten.
        EXPECT_TRUE(bulk.IsDirty());
        // Key 836 is the largest shuffled one and lands at position 121, after 1, 50 and 119
        // others. The probe's tag 0 differs from the stored 119, which the key comparison ignores.
        EXPECT_EQ(bulk.Find(Item{7 * 119 + 3, 0}), bulk.GetPosition(Item{7 * 119 + 3, 0},
                                                                    BindKeyCompare<&Owner::CompareKey>(&owner)));
        // Rules out that both lookups agree merely because neither found the key.
        EXPECT_GE(bulk.Find(Item{7 * 119 + 3, 0}), 0);
    }
}

TEST_F(IndexBulk, MemoryModeWritesAtTheFlushOnly)
{
    IndexFile<Item>& bulk = Load({{5, 5}}, false);
    for (const Item& e : Shuffled(50, 2))
        ASSERT_TRUE(bulk.Append(e));
    ASSERT_TRUE(bulk.SortAndWrite());
    // With direct off, even a successful SortAndWrite leaves the file at its one entry; the sorted
    // result exists in memory until Flush.
    EXPECT_EQ(ReadFileBytes(path), Image({{5, 5}}));
    const std::vector<Item> sorted = Items();
    EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end(),
                               [](const Item& a, const Item& b) { return a.key < b.key; }));
    ASSERT_TRUE(bulk.Flush());
    EXPECT_EQ(ReadFileBytes(path), Image(Items()));
    EXPECT_EQ(bulk.Count(), 51u);
}

TEST_F(IndexBulk, GuardRefusesEveryStepAndChangesNothing)
{
    IndexFile<Item>& bulk = Load({{5, 5}});
    // Set after Load, so the index is already filled when the guard starts. The checks under it
    // are EXPECT, which carry on after a failure, so the global flag is always reset.
    nsStirwen::ReadOnlyMode = true;
    EXPECT_FALSE(bulk.Reserve(10));
    EXPECT_FALSE(bulk.Append(Item{1, 1}));
    EXPECT_FALSE(bulk.SortAndWrite());
    nsStirwen::ReadOnlyMode = false;
    EXPECT_EQ(Items(), (std::vector<Item>{{5, 5}}));
    EXPECT_EQ(ReadFileBytes(path), Image({{5, 5}}));
    EXPECT_FALSE(bulk.IsDirty());
}

TEST_F(IndexBulk, FailedWriteTakesTheAppendedEntriesBackOut)
{
    // One round fails the opening for writing, the other the writing itself; both must end in the
    // same restored state.
    for (const bool failCreate : {true, false}) {
        IndexFile<Item>& bulk = Load({{5, 5}, {9, 9}});
        for (const Item& e : Shuffled(20, 3))
            ASSERT_TRUE(bulk.Append(e));
        bulk.ZetTestFaults(failCreate
                               ? MemberFaults::Opens([](StwOpenMode m) { return m == StwOpenMode::Write; })
                               : MemberFaults::Writes(30));
        EXPECT_FALSE(bulk.SortAndWrite());
        bulk.ZetTestFaults({});
        // Memory matches the file again: the index as it was before the appends.
        EXPECT_EQ(Items(), (std::vector<Item>{{5, 5}, {9, 9}}));
        EXPECT_EQ(ReadFileBytes(path), Image({{5, 5}, {9, 9}}));
        // A later append and write must work normally, and the three entries in the file show that
        // none of the 20 withdrawn ones lingered.
        EXPECT_TRUE(bulk.Append(Item{1, 1}));
        EXPECT_TRUE(bulk.SortAndWrite());
        EXPECT_EQ(ReadFileBytes(path), Image({{1, 1}, {5, 5}, {9, 9}}));
    }
}

TEST_F(IndexBulk, ReserveRefusesARoomBeyondOneBlock)
{
    IndexFile<Item>& bulk = Load({{5, 5}});
    // At 8 bytes each this would take 17,179,869,176 bytes, more than a 32-bit size can express. A
    // request for zero entries succeeds, and neither call disturbs the loaded entry.
    EXPECT_FALSE(bulk.Reserve(0x7FFFFFFFu));
    EXPECT_TRUE(bulk.Reserve(0));
    EXPECT_EQ(Items(), (std::vector<Item>{{5, 5}}));
}

} // namespace
