// Searching and editing the entries of an index file: first-equal positions,
// insertion in front of a run, deletes by position, range and key, the rebuild
// protocol, bounds-checked access, and what a failed rewrite leaves.

#include "IndexTestItem.h"
#include "StoreTestSupport.h"

#include "base/DeveloperLog.h"
#include "base/nsStirwen.h"
#include "platform/StwError.h"
#include "store/IndexFile.h"

#include <vector>

namespace {

using indextest::Item;
using indextest::Image;

// Orders by key and counts the calls of its callbacks.
struct CountingOwner
{
    // Both kinds of callback count here. Load sets it back to 0 after reading, so a test sees just
    // the calls caused by its own steps.
    int calls = 0;
    std::int16_t CompareKey(const void* key, const void* entry)
    {
        // CompareEntries comes through here too, so a comparison of two positions counts once, not
        // twice.
        ++calls;
        const auto a = static_cast<const Item*>(key)->key;
        const auto b = static_cast<const Item*>(entry)->key;
        // The keys are compared instead of subtracted: a difference narrowed to 16 bits can come
        // out as 0 for unequal keys, such as 65536 and 0. The tag plays no part, so entries with
        // the same key are equal and their tags show a test which of them it got.
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    std::int16_t CompareEntries(std::int32_t i, std::int32_t j, void* entries)
    {
        return CompareKey(&static_cast<Item*>(entries)[i], &static_cast<Item*>(entries)[j]);
    }
    void Swap(std::int32_t i, std::int32_t j, void* entries)
    {
        // Swaps are counted as well, so that a sort with a foreign comparison still shows whether
        // it moved entries through this owner.
        ++calls;
        std::swap(static_cast<Item*>(entries)[i], static_cast<Item*>(entries)[j]);
    }
};

// Holds one index over one file. A test may call Load several times; each call drops the former
// index and starts with a new file, a new index and a call count of 0.
class IndexEdit : public StoreFixture
{
protected:
    // An index in the given mode over a file holding the items (in that order).
    void Load(const std::vector<Item>& items, bool direct = true)
    {
        index.reset(); // closing folds its journal into the file it had
        path = PutFile("t_gri.qdt", Image(items));
        index =
            std::make_unique<IndexFile<Item>>(Key(), BindEntryCompare<&CountingOwner::CompareEntries>(&owner),
                                              BindEntrySwap<&CountingOwner::Swap>(&owner), direct);
        // A failed ASSERT in this helper leaves Load but not the test that called it, so the
        // checks after Load still run.
        ASSERT_TRUE(index->Init(path, "Groep index"));
        ASSERT_TRUE(index->Read());
        owner.calls = 0;
    }
    // The same order the index was built with, for the methods that take a comparison as an
    // argument.
    IndexKeyCompare Key() { return BindKeyCompare<&CountingOwner::CompareKey>(&owner); }
    std::vector<Item> Items()
    {
        std::vector<Item> out;
        for (std::uint32_t i = 0; i < index->Count(); ++i)
            out.push_back((*index)[i]);
        return out;
    }
    std::vector<std::uint32_t> Keys()
    {
        std::vector<std::uint32_t> out;
        for (const Item& e : Items())
            out.push_back(e.key);
        return out;
    }
    // Matches whole log lines. The tests that use these counts turn TestMode on and start their
    // LogCapture before the change they measure.
    int WritesLogged(const LogCapture& log) { return BareLines(log).count("Groep index: write"); }
    int JournalRecordsLogged(const LogCapture& log) { return BareLines(log).count("Groep index: journaal"); }
    // The file once the journal of single changes is folded into it.
    QByteArray Folded()
    {
        EXPECT_TRUE(index->FoldJournal());
        EXPECT_FALSE(index->HasJournal());
        return ReadFileBytes(path);
    }

    // Declared before index, so it is destroyed after it: the callbacks bound in Load point to
    // this object, and closing the index must not outlive it.
    CountingOwner owner;
    std::unique_ptr<IndexFile<Item>> index;
    QString path;
};

// Each tag equals the entry's position here, and the run of key 3 fills positions 1 to 3. After a
// change, the tags tell which entry of the run moved or went.
const std::vector<Item> kRun = {{1, 0}, {3, 1}, {3, 2}, {3, 3}, {5, 4}};

// ---- searching

TEST_F(IndexEdit, SearchesAnswerTheFirstOfARun)
{
    Load(kRun);
    struct Case
    {
        std::uint32_t key;
        std::int32_t position, insertAt;
    };
    // For a key that is there, both answers are the first entry of its run: key 3 gives 1 and 1.
    // For a missing key the position is -1 and insertAt is the number of smaller entries: key 4
    // has 1, 3, 3, 3 before it, so 4.
    const Case cases[] = {{0, -1, 0}, {1, 0, 0}, {2, -1, 1}, {3, 1, 1}, {4, -1, 4}, {5, 4, 4}, {6, -1, 5}};
    for (const Case& c : cases) {
        EXPECT_EQ(index->GetPosition(Item{c.key, 0}, Key()), c.position) << c.key;
        EXPECT_EQ(index->Find(Item{c.key, 0}), c.position) << c.key;
        EXPECT_EQ(index->Contains(Item{c.key, 0}), c.position >= 0) << c.key;
        EXPECT_EQ(index->GetInsertPosition(Item{c.key, 0}, Key()), c.insertAt) << c.key;
    }
    // No entry has tag 99, so getting {3, 1} back shows that Lookup answers the stored entry and
    // not the key it was given. A missing key gives a default Item.
    EXPECT_EQ(index->Lookup(Item{3, 99}), (Item{3, 1}));
    EXPECT_EQ(index->Lookup(Item{4, 99}), Item());
}

TEST_F(IndexEdit, EmptyIndexAnswersWithoutCallingTheOwner)
{
    Load({});
    EXPECT_EQ(index->GetPosition(Item{3, 0}, Key()), -1);
    EXPECT_EQ(index->GetInsertPosition(Item{3, 0}, Key()), 0);
    EXPECT_FALSE(index->DeleteKey(Item{3, 0}, true));
    index->Sort();
    EXPECT_EQ(owner.calls, 0);
}

TEST_F(IndexEdit, ThrowingComparisonAnswersNotFound)
{
    Load(kRun);
    struct Thrower
    {
        std::int16_t Compare(const void*, const void*) { throw StwError(QStringLiteral("kapot")); }
    } thrower;
    QStringList labels;
    // The writer holds a reference to labels, so the previous one is put back before labels goes
    // out of scope.
    auto previous = ZetDeveloperLogWriter([&](const QString& label, const QString&) { labels << label; });
    EXPECT_EQ(index->GetPosition(Item{3, 0}, BindKeyCompare<&Thrower::Compare>(&thrower)), -1);
    // 0 is also the ordinary answer for a key below every entry, so the label in the log is what
    // shows that the comparison failed.
    EXPECT_EQ(index->GetInsertPosition(Item{3, 0}, BindKeyCompare<&Thrower::Compare>(&thrower)), 0);
    ZetDeveloperLogWriter(previous);
    EXPECT_EQ(labels, (QStringList{"objIndexFile::GetPosition", "objIndexFile::GetInsertPosition"}));
}

// ---- inserting

TEST_F(IndexEdit, AddGoesInFrontOfItsRunAndWrites)
{
    Load(kRun);
    // The run of key 3 starts at position 1, so the new entry takes that place and the three older
    // ones move up by one.
    EXPECT_EQ(index->AddOwn(Item{3, 9}), 1);
    EXPECT_EQ(Items(), (std::vector<Item>{{1, 0}, {3, 9}, {3, 1}, {3, 2}, {3, 3}, {5, 4}}));
    EXPECT_TRUE(index->HasJournal());
    EXPECT_EQ(Folded(), Image(Items()));
    // The index holds six entries by now and key 6 is above them all, so it goes behind the last,
    // at position 6.
    EXPECT_EQ(index->Add(Item{6, 6}, Key()), 6);
    EXPECT_EQ(index->Add(Item{0, 0}, Key()), 0);
    EXPECT_EQ(Keys(), (std::vector<std::uint32_t>{0, 1, 3, 3, 3, 3, 5, 6}));
}

TEST_F(IndexEdit, AddToAnEmptyIndexMakesTheArray)
{
    Load({});
    EXPECT_EQ(index->AddOwn(Item{4, 4}), 0);
    EXPECT_EQ(index->Count(), 1u);
    EXPECT_EQ(Folded(), Image({{4, 4}}));
}

TEST_F(IndexEdit, AddAllSortsOnceAndWritesOnce)
{
    Load({{1, 1}, {3, 3}, {5, 5}});
    nsStirwen::TestMode = true;
    LogCapture log;
    EXPECT_TRUE(index->AddAll({Item{4, 4}, Item{2, 2}}));
    EXPECT_EQ(Items(), (std::vector<Item>{{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}));
    // Read without folding first: a batch goes into the file by a whole rewrite, where AddOwn
    // leaves its change in the journal.
    EXPECT_EQ(ReadFileBytes(path), Image(Items()));
    EXPECT_EQ(WritesLogged(log), 1);

    Load({});
    EXPECT_FALSE(index->AddAll({}));
    EXPECT_EQ(index->Count(), 0u);
}

// A batch is ordered among the entries already there, whatever their places:
// the file holds the same order as memory, an entry of the batch equal to one
// already there follows it, and an index read out of order is ordered whole.
TEST_F(IndexEdit, AddAllOrdersABatchAmongTheEntries)
{
    struct Case
    {
        const char* name;
        std::vector<Item> before;
        std::vector<Item> batch;
        std::vector<Item> after;
    };
    // Tag 0 marks an entry that was in the file and tag 1 one of the batch, which makes the order
    // within equal keys visible: {3, 0} stays before {3, 1}, the reverse of what AddOwn does. The
    // cases with the first or last two swapped have their single disorder at the very edge of the
    // batch, where a check for "already in order" that stops one pair short would miss it.
    const std::vector<Case> cases = {
        {"interleaved", {{2, 0}, {4, 0}, {6, 0}}, {{5, 1}, {1, 1}, {7, 1}, {3, 1}},
         {{1, 1}, {2, 0}, {3, 1}, {4, 0}, {5, 1}, {6, 0}, {7, 1}}},
        {"all after", {{1, 0}, {2, 0}}, {{4, 1}, {3, 1}}, {{1, 0}, {2, 0}, {3, 1}, {4, 1}}},
        {"all before", {{8, 0}, {9, 0}}, {{2, 1}, {1, 1}}, {{1, 1}, {2, 1}, {8, 0}, {9, 0}}},
        {"equal keys", {{3, 0}, {5, 0}}, {{5, 1}, {3, 1}}, {{3, 0}, {3, 1}, {5, 0}, {5, 1}}},
        {"file out of order", {{9, 0}, {1, 0}, {5, 0}}, {{4, 1}}, {{1, 0}, {4, 1}, {5, 0}, {9, 0}}},
        {"in order, none before", {}, {{1, 1}, {2, 1}, {3, 1}}, {{1, 1}, {2, 1}, {3, 1}}},
        {"first two swapped", {}, {{2, 1}, {1, 1}, {3, 1}, {4, 1}}, {{1, 1}, {2, 1}, {3, 1}, {4, 1}}},
        {"last two swapped", {}, {{1, 1}, {2, 1}, {4, 1}, {3, 1}}, {{1, 1}, {2, 1}, {3, 1}, {4, 1}}},
        {"in order, after", {{1, 0}, {2, 0}}, {{3, 1}, {4, 1}}, {{1, 0}, {2, 0}, {3, 1}, {4, 1}}},
        {"in order, among", {{1, 0}, {5, 0}}, {{2, 1}, {6, 1}}, {{1, 0}, {2, 1}, {5, 0}, {6, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load(c.before);
        ASSERT_TRUE(index->AddAll(c.batch));
        const std::vector<Item> items = Items();
        EXPECT_EQ(items, c.after);
        EXPECT_EQ(ReadFileBytes(path), Image(items));
    }
}

TEST_F(IndexEdit, MemoryModeChangesOnlyTheArray)
{
    Load({{1, 1}}, false);
    EXPECT_EQ(index->AddOwn(Item{2, 2}), 1);
    // The write flag is set, yet the file stays as it was: in memory mode the flag does not reach
    // the disk.
    EXPECT_TRUE(index->Delete(0, true));
    EXPECT_EQ(Items(), (std::vector<Item>{{2, 2}}));
    EXPECT_EQ(ReadFileBytes(path), Image({{1, 1}}));
    EXPECT_TRUE(index->IsDirty()) << "counted as changed until the flush";
    EXPECT_TRUE(index->IsDirtyFlag());
}

// ---- deleting

TEST_F(IndexEdit, DeleteByPosition)
{
    struct Case
    {
        const char* name;
        std::int32_t position;
        bool result;
        std::vector<std::uint32_t> left;
    };
    // Positions 0 to 4 exist. -1 has its own case because it is what GetPosition answers for a
    // missing key: passed on unchecked, it must delete nothing.
    const Case cases[] = {
        {"MinusOne", -1, false, {1, 3, 3, 3, 5}},  {"Below", -2, false, {1, 3, 3, 3, 5}},
        {"First", 0, true, {3, 3, 3, 5}},          {"Last", 4, true, {1, 3, 3, 3}},
        {"PastTheEnd", 5, false, {1, 3, 3, 3, 5}},
    };
    for (const Case& c : cases) {
        Load(kRun);
        nsStirwen::TestMode = true;
        // Started after Load, so anything logged while the former index closes and folds its
        // journal is not counted for this case.
        LogCapture log;
        EXPECT_EQ(index->Delete(c.position, true), c.result) << c.name;
        EXPECT_EQ(Keys(), c.left) << c.name;
        // A single change goes to the journal, not into a rewrite.
        EXPECT_EQ(JournalRecordsLogged(log), c.result ? 1 : 0) << c.name;
        EXPECT_EQ(WritesLogged(log), 0) << c.name;
        nsStirwen::TestMode = false;
    }
}

TEST_F(IndexEdit, DeleteARange)
{
    struct Case
    {
        const char* name;
        std::int32_t first, end;
        bool result;
        std::vector<std::uint32_t> left;
    };
    // The end is exclusive: 1 to 4 takes positions 1, 2 and 3. An empty range succeeds at an
    // existing position (2, 2) but is refused at 5, 5, because first must itself be the position
    // of an entry.
    const Case cases[] = {
        {"EmptyRangeInside", 2, 2, true, {1, 3, 3, 3, 5}},
        {"EmptyRangeAtTheEnd", 5, 5, false, {1, 3, 3, 3, 5}},
        {"Middle", 1, 4, true, {1, 5}},
        {"Tail", 3, 5, true, {1, 3, 3}},
        {"EndBeforeFirst", 3, 2, false, {1, 3, 3, 3, 5}},
        {"EndPastTheEntries", 3, 6, false, {1, 3, 3, 3, 5}},
        {"NegativeFirst", -1, 2, false, {1, 3, 3, 3, 5}},
    };
    for (const Case& c : cases) {
        Load(kRun);
        EXPECT_EQ(index->Delete(c.first, c.end, false), c.result) << c.name;
        EXPECT_EQ(Keys(), c.left) << c.name;
        EXPECT_EQ(ReadFileBytes(path), Image(kRun)) << c.name; // no write without the flag
    }
}

TEST_F(IndexEdit, DeletingEverythingReleasesAndWrites)
{
    Load(kRun);
    EXPECT_TRUE(index->Delete(0, 5, true));
    EXPECT_EQ(index->Count(), 0u);
    // An index file without entries is still its 20 header bytes, all zero.
    EXPECT_EQ(Folded(), QByteArray(20, '\0'));
    EXPECT_EQ(index->GetPosition(Item{3, 0}, Key()), -1);

    Load({{7, 7}});
    EXPECT_TRUE(index->DeleteKey(Item{7, 0}, true));
    EXPECT_EQ(index->Count(), 0u);
    EXPECT_EQ(index->Find(Item{7, 0}), -1);
    EXPECT_EQ(index->AddOwn(Item{8, 8}), 0); // the released array is made again
}

TEST_F(IndexEdit, DeleteKeyTakesTheFirstOfItsRun)
{
    Load(kRun);
    // The tag 0 of the key matches no entry of the run and does not matter; {3, 1} goes because it
    // comes first.
    EXPECT_TRUE(index->DeleteKey(Item{3, 0}, true));
    EXPECT_EQ(Items(), (std::vector<Item>{{1, 0}, {3, 2}, {3, 3}, {5, 4}}));
    EXPECT_FALSE(index->DeleteKey(Item{4, 0}, true));
}

// A change whose rewrite fails is taken back, so that memory still agrees with
// the file and the caller hears of the failure.
TEST_F(IndexEdit, FailedRewriteTakesTheChangeBack)
{
    struct Case
    {
        const char* name;
        // Answers whether the change was stored. The same function runs twice on one index: first
        // with the faults in place, then without them.
        std::function<bool(IndexFile<Item>&)> change;
    };
    const Case cases[] = {
        {"Add",
         [](IndexFile<Item>& i) {
             return i.AddOwn(Item{2, 2}) != -1;
         }},
        {"AddAll",
         [](IndexFile<Item>& i) {
             return i.AddAll({Item{4, 4}, Item{0, 0}});
         }},
        {"Delete", [](IndexFile<Item>& i) { return i.Delete(1, true); }},
        {"DeleteRange", [](IndexFile<Item>& i) { return i.Delete(1, 4, true); }},
        {"DeleteAll", [](IndexFile<Item>& i) { return i.Delete(0, 5, true); }},
    };
    // The journal cannot be made, or its record is cut short; then the
    // rewrite fails too.
    for (const Case& c : cases) {
        // The rewrite fails in two ways, at opening the file for writing or after 10 bytes, which
        // is still inside the 20-byte header. Each is combined with both journal faults, so every
        // change meets four failures.
        for (const bool failCreate : {true, false}) {
            for (const bool journalCut : {false, true}) {
                Load(kRun);
                IndexFile<Item>::TestFaults journal;
                journal.failJournal = !journalCut;
                journal.journalBudget = journalCut ? 40 : -1; // the header and part of a record
                index->ZetTestFaults(
                    failCreate ? MemberFaults::Opens([](StwOpenMode m) { return m == StwOpenMode::Write; })
                               : MemberFaults::Writes(10),
                    journal);
                EXPECT_FALSE(c.change(*index)) << c.name;
                EXPECT_EQ(Items(), kRun) << c.name;
                EXPECT_EQ(ReadFileBytes(path), Image(kRun)) << c.name;
                index->ZetTestFaults({});
                // The same change must now succeed on the same object, which shows that the failed
                // attempt left no state behind that blocks later writes.
                EXPECT_TRUE(c.change(*index)) << c.name;
                EXPECT_EQ(Folded(), Image(Items())) << c.name;
                // Nothing of the failed change comes back on the next opening.
                const std::vector<Item> now = Items();
                // Load puts a file with the same entries in place but removes no journal itself,
                // so one left on the disk would be met by this opening.
                Load(now);
                EXPECT_EQ(Items(), now) << c.name;
            }
        }
    }
}

// ---- access

TEST_F(IndexEdit, AccessOutsideTheEntriesThrowsWithTheAlias)
{
    Load(kRun);
    QStringList logged;
    auto previous = ZetDeveloperLogWriter([&](const QString&, const QString& text) { logged << text; });
    // 5 is the first position past the end. -1 becomes 4294967295 as an unsigned position, so a
    // "not found" answer used as an index fails the same bounds check.
    for (const std::uint32_t position : {5u, static_cast<std::uint32_t>(-1)}) {
        try {
            (*index)[position];
            ADD_FAILURE() << position;
        } catch (const StwError& e) {
            EXPECT_EQ(e.Message(), "Onjuiste indexpositie in []:Groep index");
        }
    }
    ZetDeveloperLogWriter(previous);
    EXPECT_EQ(logged, (QStringList{"Onjuiste indexpositie in []:Groep index",
                                   "Onjuiste indexpositie in []:Groep index"}));
    EXPECT_EQ((*index)[4], (Item{5, 4}));
    // The stored entry itself: a change through it stays.
    (*index)[4].tag = 44;
    EXPECT_EQ(index->Lookup(Item{5, 0}).tag, 44u);
}

// ---- the rebuild protocol

TEST_F(IndexEdit, RebuildStoresByPositionThenSortsAndWritesOnce)
{
    Load({{9, 9}, {9, 9}});
    nsStirwen::TestMode = true;
    LogCapture log;
    // The places must exist before AddAt fills them, as it stores within the count and does not
    // grow the array.
    ASSERT_TRUE(index->SetCount(4));
    const std::vector<Item> records = {{40, 0}, {10, 1}, {30, 2}, {20, 3}};
    for (std::int32_t k = 0; k < 4; ++k)
        index->AddAt(records[k], k);
    EXPECT_EQ(Items(), records); // stored as given, not yet in order
    EXPECT_EQ(WritesLogged(log), 0);
    // Neither SetCount nor AddAt marks the index as changed.
    EXPECT_FALSE(index->IsDirty());

    // This drops the entry stored last, {20, 3}, and so has to come before Sort. After sorting,
    // the array would be 10, 20, 30, 40 and the cut would take 40 instead.
    ASSERT_TRUE(index->SetCount(3)); // one record had nothing to index
    index->Sort();
    ASSERT_TRUE(index->Write(false));
    EXPECT_EQ(Items(), (std::vector<Item>{{10, 1}, {30, 2}, {40, 0}}));
    EXPECT_EQ(ReadFileBytes(path), Image(Items()));
    EXPECT_EQ(WritesLogged(log), 1);
}

TEST_F(IndexEdit, SetCountEdges)
{
    Load(kRun);
    EXPECT_TRUE(index->SetCount(5));
    EXPECT_EQ(Items(), kRun);
    EXPECT_TRUE(index->SetCount(7));
    EXPECT_EQ((*index)[6], Item()); // grown entries are zero
    EXPECT_TRUE(index->SetCount(0));
    EXPECT_EQ(index->Count(), 0u);
    EXPECT_EQ(index->Find(Item{1, 0}), -1);
}

TEST_F(IndexEdit, AddAtOutsideTheEntriesThrowsAndStoresNothing)
{
    Load(kRun);
    QStringList logged;
    auto previous = ZetDeveloperLogWriter([&](const QString&, const QString& text) { logged << text; });
    try {
        // Position 5 equals the count: AddAt overwrites an existing place and does not append.
        index->AddAt(Item{7, 7}, 5);
        ADD_FAILURE();
    } catch (const StwError& e) {
        EXPECT_EQ(e.Message(), "Onjuiste indexpositie in Add: Groep index");
    }
    ZetDeveloperLogWriter(previous);
    EXPECT_EQ(logged, QStringList{"Onjuiste indexpositie in Add: Groep index"});
    EXPECT_EQ(Items(), kRun);
}

TEST_F(IndexEdit, SortByAnotherOrderUsesTheOwnSwap)
{
    // The tags run 3, 1, 2 against the keys, so order by tag and order by key differ and each sort
    // has entries to move.
    Load({{1, 3}, {2, 1}, {3, 2}});
    struct ByTag
    {
        std::int16_t Compare(std::int32_t i, std::int32_t j, void* entries)
        {
            const auto a = static_cast<Item*>(entries)[i].tag, b = static_cast<Item*>(entries)[j].tag;
            return a < b ? -1 : (a > b ? 1 : 0);
        }
    } byTag;
    index->Sort(BindEntryCompare<&ByTag::Compare>(&byTag));
    EXPECT_EQ(Items(), (std::vector<Item>{{2, 1}, {3, 2}, {1, 3}}));
    // ByTag does not touch the counter, so a count above 0 can only come from the swap callback
    // given to the constructor.
    EXPECT_GT(owner.calls, 0); // the swaps went through the owner
    index->Sort();
    EXPECT_EQ(Keys(), (std::vector<std::uint32_t>{1, 2, 3}));

    // A single entry has no pair to compare, so Sort leaves the owner alone, as it does for an
    // empty index.
    Load({{1, 1}});
    index->Sort();
    EXPECT_EQ(owner.calls, 0);
}

} // namespace
