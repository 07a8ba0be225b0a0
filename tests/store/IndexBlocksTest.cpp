// The entries of an index in memory held in blocks: inserts, removals and
// searches against a plain sorted array over random edits, with blocks that
// split, empty and join; and an index file whose blocks are a few entries
// each, edited through its journal and folds, against one that rewrites
// whole, entry for entry and byte for byte.

#include "IndexTestItem.h"
#include "StoreTestSupport.h"

#include "store/IndexBlocks.h"
#include "store/IndexFile.h"

#include <QFile>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <thread>
#include <vector>

namespace {

using indextest::Image;
using indextest::Item;

std::int16_t CompareItems(void*, const void* key, const void* entry)
{
    const auto a = static_cast<const Item*>(key)->key, b = static_cast<const Item*>(entry)->key;
    return a < b ? -1 : (a > b ? 1 : 0);
}

const char* Bytes(const Item& item)
{
    return reinterpret_cast<const char*>(&item);
}

// ---- the blocks alone

std::vector<Item> Content(const IndexBlocks& blocks)
{
    std::vector<Item> out(blocks.Count());
    blocks.CopyOut(0, blocks.Count(), reinterpret_cast<char*>(out.data()));
    return out;
}

// Every way of reading gives the model: position by position, run by run
// (each run one block, none empty or over the bound), and the copy.
void ExpectModel(const IndexBlocks& blocks, const std::vector<Item>& model, int step)
{
    ASSERT_EQ(blocks.Count(), model.size()) << step;
    ASSERT_EQ(Content(blocks), model) << step;
    for (std::uint32_t i = 0; i < model.size(); i += 7)
        ASSERT_EQ(*reinterpret_cast<const Item*>(blocks.At(i)), model[i]) << step << ' ' << i;
    std::uint32_t seen = 0;
    blocks.ForEachRun(0, blocks.Count(), [&](const char* bytes, std::uint32_t n) {
        EXPECT_GT(n, 0u);
        EXPECT_LE(n, blocks.BlockEntries());
        EXPECT_EQ(std::memcmp(bytes, &model[seen], n * sizeof(Item)), 0) << step << ' ' << seen;
        seen += n;
    });
    EXPECT_EQ(seen, model.size());
}

// The position BinarySearch over the model gives: first equal, else where it goes.
std::uint32_t ModelPosition(const std::vector<Item>& model, std::uint32_t key, bool& found)
{
    const auto it = std::lower_bound(model.begin(), model.end(), key,
                                     [](const Item& e, std::uint32_t k) { return e.key < k; });
    found = it != model.end() && it->key == key;
    return static_cast<std::uint32_t>(it - model.begin());
}

TEST(IndexBlocks, RandomEditsMatchASortedArrayAsBlocksSplitEmptyAndJoin)
{
    for (const std::uint32_t blockEntries : {1u, 2u, 5u, 64u}) {
        std::mt19937 random(blockEntries);
        IndexBlocks blocks(sizeof(Item));
        ASSERT_TRUE(blocks.ZetBlockEntries(blockEntries));
        std::vector<Item> model;
        std::uint32_t tag = 0;
        for (int step = 0; step < 1500; ++step) {
            const int what = static_cast<int>(random() % 10);
            if (what < 5 || model.empty()) {
                // A run of one to (sometimes) several blocks' worth at its place.
                const std::uint32_t n = random() % 4 == 0 ? 1 + random() % (3 * blockEntries + 2) : 1;
                const std::uint32_t key = random() % 200;
                bool found = false;
                const std::uint32_t position = ModelPosition(model, key, found);
                std::vector<Item> run;
                for (std::uint32_t i = 0; i < n; ++i)
                    run.push_back({key, tag++});
                ASSERT_TRUE(blocks.Insert(position, Bytes(run[0]), n));
                model.insert(model.begin() + position, run.begin(), run.end());
            } else if (what < 9) {
                // One entry, or a range that may span blocks.
                const std::uint32_t first = random() % model.size();
                const std::uint32_t most = static_cast<std::uint32_t>(model.size()) - first;
                const std::uint32_t n = what == 8 ? 1 + random() % std::min(most, 4 * blockEntries + 3) : 1;
                blocks.Remove(first, first + n);
                model.erase(model.begin() + first, model.begin() + first + n);
            } else {
                for (int k = 0; k < 20; ++k) {
                    const Item key{static_cast<std::uint32_t>(random() % 210), 0};
                    bool modelFound = false;
                    const std::uint32_t expected = ModelPosition(model, key.key, modelFound);
                    std::uint32_t position = 99999;
                    EXPECT_EQ(blocks.Search(&key, position, &CompareItems, nullptr), modelFound)
                        << step << ' ' << key.key;
                    EXPECT_EQ(position, expected) << step << ' ' << key.key;
                }
            }
            if (step % 25 == 0 || step > 1480) ExpectModel(blocks, model, step);
            if (HasFatalFailure()) return;
        }
        // Every edit kept the copy of the blocks' last entries as the blocks
        // are: no search had to make it again.
        EXPECT_EQ(blocks.LastsRemade(), 0u) << blockEntries;
        // Blocks that emptied went and small neighbours joined: two
        // neighbours always hold more than half a block.
        std::vector<std::uint32_t> runs;
        blocks.ForEachRun(0, blocks.Count(), [&](const char*, std::uint32_t n) { runs.push_back(n); });
        for (std::size_t i = 1; i < runs.size(); ++i)
            EXPECT_GT(2 * (runs[i - 1] + runs[i]), blockEntries) << blockEntries << ' ' << i;
    }
}

TEST(IndexBlocks, SearchFindsTheFirstOfARunOfEqualKeysThatSpansBlocks)
{
    IndexBlocks blocks(sizeof(Item));
    ASSERT_TRUE(blocks.ZetBlockEntries(4));
    std::vector<Item> model;
    for (std::uint32_t i = 0; i < 3; ++i)
        model.push_back({10, i});
    for (std::uint32_t i = 0; i < 11; ++i) // over three blocks, not at a block's start
        model.push_back({20, 100 + i});
    for (std::uint32_t i = 0; i < 2; ++i)
        model.push_back({30, 200 + i});
    ASSERT_TRUE(blocks.Assign(Bytes(model[0]), static_cast<std::uint32_t>(model.size())));
    const struct
    {
        std::uint32_t key;
        bool found;
        std::uint32_t position;
    } cases[] = {{5, false, 0}, {10, true, 0}, {15, false, 3}, {20, true, 3}, {25, false, 14}, {30, true, 14},
                 {31, false, 16}};
    for (const auto& c : cases) {
        const Item key{c.key, 0};
        std::uint32_t position = 0;
        EXPECT_EQ(blocks.Search(&key, position, &CompareItems, nullptr), c.found) << c.key;
        EXPECT_EQ(position, c.position) << c.key;
    }
    // An empty index: not found, at 0.
    IndexBlocks empty(sizeof(Item));
    std::uint32_t position = 7;
    const Item key{1, 0};
    EXPECT_FALSE(empty.Search(&key, position, &CompareItems, nullptr));
    EXPECT_EQ(position, 0u);
}

// A bulk removal by flags keeps the other entries in their order, in the
// fewest blocks that hold them, and searches find them where they now stand; flags that do not
// match the entries change nothing.
TEST(IndexBlocks, RemovalByFlagsKeepsTheRestInOrderInTheFewestBlocks)
{
    const struct
    {
        const char* what;
        std::uint32_t entries;
        bool (*gone)(std::uint32_t i);
    } cases[] = {
        {"none", 23, [](std::uint32_t) { return false; }},
        {"all", 23, [](std::uint32_t) { return true; }},
        {"the first", 23, [](std::uint32_t i) { return i == 0; }},
        {"the last", 23, [](std::uint32_t i) { return i == 22; }},
        {"every other", 23, [](std::uint32_t i) { return i % 2 == 1; }},
        {"whole blocks of five in the middle", 23, [](std::uint32_t i) { return i >= 5 && i < 15; }},
        {"across a block's edge", 23, [](std::uint32_t i) { return i >= 3 && i < 7; }},
        {"all but one", 23, [](std::uint32_t i) { return i != 11; }},
        {"one entry, taken", 1, [](std::uint32_t) { return true; }},
    };
    // Blocks of their own memory, or standing in memory they adopted (a
    // mapped file), which the removal must copy from and then let go.
    for (const bool adopted : {false, true})
    for (const std::uint32_t blockEntries : {1u, 5u, 64u})
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << ", blocks of " << blockEntries
                                            << (adopted ? ", adopted" : ""));
            IndexBlocks blocks(sizeof(Item));
            ASSERT_TRUE(blocks.ZetBlockEntries(blockEntries));
            std::vector<Item> model;
            // Keys rising in steps of ten, with equal neighbours.
            for (std::uint32_t i = 0; i < c.entries; ++i)
                model.push_back({10 * (i / 2), i});
            std::weak_ptr<std::vector<Item>> source;
            if (adopted) {
                auto memory = std::make_shared<std::vector<Item>>(model);
                source = memory;
                char* bytes = reinterpret_cast<char*>(memory->data());
                ASSERT_TRUE(blocks.Adopt(std::move(memory), bytes, c.entries));
                ASSERT_GT(blocks.AdoptedBlocks(), 0u);
            } else {
                ASSERT_TRUE(blocks.Assign(Bytes(model[0]), c.entries));
            }
            // Edits first, so that the blocks are not the ones Assign made.
            if (c.entries > 3) {
                blocks.Remove(2, 3);
                ASSERT_TRUE(blocks.Insert(2, Bytes(model[2]), 1));
            }
            std::vector<bool> gone(c.entries);
            std::vector<Item> kept;
            for (std::uint32_t i = 0; i < c.entries; ++i) {
                gone[i] = c.gone(i);
                if (!gone[i]) kept.push_back(model[i]);
            }
            ASSERT_TRUE(blocks.RemoveMarked(gone));
            ExpectModel(blocks, kept, 0);
            // The kept entries were copied: the adopted memory is let go.
            EXPECT_EQ(blocks.AdoptedBlocks(), 0u);
            EXPECT_TRUE(source.expired());
            std::vector<std::uint32_t> runs;
            blocks.ForEachRun(0, blocks.Count(), [&](const char*, std::uint32_t n) { runs.push_back(n); });
            // As few blocks as hold them, of about equal size.
            const std::size_t fewest = (kept.size() + blockEntries - 1) / blockEntries;
            EXPECT_EQ(runs.size(), fewest);
            for (std::size_t i = 0; i < runs.size(); ++i)
                EXPECT_GE(runs[i], kept.size() / fewest) << "block " << i;
            // (The blocks are searched only when they hold an entry, as the index does.)
            for (std::uint32_t key = 0; !kept.empty() && key <= 10 * c.entries; key += 5) {
                bool modelFound = false;
                const std::uint32_t expected = ModelPosition(kept, key, modelFound);
                const Item probe{key, 0};
                std::uint32_t position = 99999;
                EXPECT_EQ(blocks.Search(&probe, position, &CompareItems, nullptr), modelFound) << key;
                EXPECT_EQ(position, expected) << key;
            }
            // Entries added after it go where they belong.
            const Item later{7, 999};
            std::uint32_t at = 0;
            if (!kept.empty()) blocks.Search(&later, at, &CompareItems, nullptr);
            ASSERT_TRUE(blocks.Insert(at, Bytes(later), 1));
            kept.insert(kept.begin() + at, later);
            ExpectModel(blocks, kept, 1);
        }

    // One flag too few or too many: refused, nothing changed.
    IndexBlocks blocks(sizeof(Item));
    ASSERT_TRUE(blocks.ZetBlockEntries(4));
    const std::vector<Item> model = {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}};
    ASSERT_TRUE(blocks.Assign(Bytes(model[0]), 5));
    EXPECT_FALSE(blocks.RemoveMarked({true, true, true, true}));
    EXPECT_FALSE(blocks.RemoveMarked({true, true, true, true, true, true}));
    ExpectModel(blocks, model, 2);
}

// Closing up by flags: the other entries keep their order and are found where
// they now stand; a block without a flagged entry is the block it was (one in
// adopted memory stays there), a changed block of its own closes up where it
// stands, and a changed block in adopted memory becomes the blocks of its kept
// runs where they stand (the adopted bytes are never written or copied);
// blocks left empty go, and neighbours of their own left small are joined into
// the fewest blocks. Flags that do not match the entries change nothing.
TEST(IndexBlocks, ClosingUpByFlagsKeepsTheRestInOrderWhereTheyStand)
{
    const struct
    {
        const char* what;
        std::uint32_t entries;
        bool (*gone)(std::uint32_t i);
        bool regrouped; // blocks of five of their own: neighbours left with half a block or less
    } cases[] = {
        {"none", 23, [](std::uint32_t) { return false; }, false},
        {"all", 23, [](std::uint32_t) { return true; }, false},
        {"the first", 23, [](std::uint32_t i) { return i == 0; }, false},
        {"the last", 23, [](std::uint32_t i) { return i == 22; }, false},
        {"one in each block", 23, [](std::uint32_t i) { return i % 5 == 2; }, false},
        {"whole blocks in the middle", 23, [](std::uint32_t i) { return i >= 5 && i < 15; }, false},
        {"across a block's edge", 23, [](std::uint32_t i) { return i >= 3 && i < 7; }, false},
        {"four of every five", 23, [](std::uint32_t i) { return i % 5 != 0; }, true},
        {"all but one", 23, [](std::uint32_t i) { return i != 11; }, false},
        {"one entry, taken", 1, [](std::uint32_t) { return true; }, false},
    };
    for (const bool adopted : {false, true})
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << (adopted ? ", adopted" : ""));
            constexpr std::uint32_t kBlock = 5;
            IndexBlocks blocks(sizeof(Item));
            ASSERT_TRUE(blocks.ZetBlockEntries(kBlock));
            std::vector<Item> model;
            for (std::uint32_t i = 0; i < c.entries; ++i)
                model.push_back({10 * (i / 2), i});
            std::weak_ptr<std::vector<Item>> source;
            if (adopted) {
                auto memory = std::make_shared<std::vector<Item>>(model);
                source = memory;
                char* bytes = reinterpret_cast<char*>(memory->data());
                ASSERT_TRUE(blocks.Adopt(std::move(memory), bytes, c.entries));
            } else {
                ASSERT_TRUE(blocks.Assign(Bytes(model[0]), c.entries));
            }
            // A search first, so that the copy of the last entries exists and
            // must follow the removal.
            std::uint32_t at = 0;
            const Item first{0, 0};
            blocks.Search(&first, at, &CompareItems, nullptr);
            std::vector<bool> gone(c.entries);
            std::vector<Item> kept;
            std::uint32_t flagged = 0;
            for (std::uint32_t i = 0; i < c.entries; ++i) {
                gone[i] = c.gone(i);
                flagged += gone[i] ? 1 : 0;
                if (!gone[i]) kept.push_back(model[i]);
            }
            // The blocks before, and whether each loses an entry.
            std::vector<const char*> before;
            std::vector<bool> touched;
            std::uint32_t position = 0;
            blocks.ForEachRun(0, blocks.Count(), [&](const char* bytes, std::uint32_t n) {
                before.push_back(bytes);
                bool loses = false;
                for (std::uint32_t i = 0; i < n; ++i)
                    loses = loses || gone[position + i];
                touched.push_back(loses);
                position += n;
            });
            const std::vector<Item> adoptedBefore = adopted ? *source.lock() : std::vector<Item>();
            EXPECT_EQ(blocks.CloseUpMarked(gone), flagged);
            ExpectModel(blocks, kept, 0);
            std::vector<const char*> after;
            std::vector<std::uint32_t> runs;
            blocks.ForEachRun(0, blocks.Count(), [&](const char* bytes, std::uint32_t n) {
                after.push_back(bytes);
                runs.push_back(n);
            });
            if (adopted) {
                // Every block stands in the adopted bytes, in order: one per
                // run of kept entries inside a block of five.
                std::size_t keptRuns = 0;
                for (std::uint32_t i = 0; i < c.entries; ++i)
                    keptRuns += !gone[i] && (i % kBlock == 0 || gone[i - 1]) ? 1 : 0;
                EXPECT_EQ(after.size(), keptRuns);
                EXPECT_EQ(blocks.AdoptedBlocks(), keptRuns);
                const auto memory = source.lock();
                ASSERT_TRUE(memory);
                const char* base = reinterpret_cast<const char*>(memory->data());
                for (std::size_t b = 0; b < after.size(); ++b) {
                    EXPECT_GE(after[b], base);
                    EXPECT_LE(after[b] + runs[b] * sizeof(Item), base + memory->size() * sizeof(Item));
                    if (b > 0) EXPECT_GE(after[b], after[b - 1] + runs[b - 1] * sizeof(Item));
                }
                // An untouched block is the block it was.
                for (std::size_t b = 0; b < before.size(); ++b)
                    if (!touched[b]) EXPECT_NE(std::find(after.begin(), after.end(), before[b]), after.end());
            } else if (c.regrouped) {
                EXPECT_EQ(runs.size(), (kept.size() + kBlock - 1) / kBlock);
                EXPECT_EQ(blocks.AdoptedBlocks(), 0u);
            } else {
                // A block of its own is the block it was, at its own start.
                std::size_t same = 0;
                for (const char* bytes : after)
                    same += std::find(before.begin(), before.end(), bytes) != before.end() ? 1 : 0;
                EXPECT_EQ(same, after.size());
                EXPECT_EQ(blocks.AdoptedBlocks(), 0u);
            }
            // The adopted bytes are as they were adopted, while held.
            if (const auto memory = source.lock()) EXPECT_EQ(*memory, adoptedBefore);
            if (!adopted)
                for (std::size_t i = 0; i + 1 < runs.size(); ++i)
                    EXPECT_GT(2 * (runs[i] + runs[i + 1]), kBlock) << "blocks " << i << " and " << i + 1;
            for (std::uint32_t key = 0; key <= 10 * c.entries; key += 5) {
                bool modelFound = false;
                const std::uint32_t expected = ModelPosition(kept, key, modelFound);
                const Item probe{key, 0};
                std::uint32_t position = 99999;
                EXPECT_EQ(blocks.Search(&probe, position, &CompareItems, nullptr), modelFound) << key;
                EXPECT_EQ(position, expected) << key;
            }
            const Item later{7, 999};
            at = 0;
            if (!kept.empty()) blocks.Search(&later, at, &CompareItems, nullptr);
            ASSERT_TRUE(blocks.Insert(at, Bytes(later), 1));
            kept.insert(kept.begin() + at, later);
            ExpectModel(blocks, kept, 1);
        }

    // One flag too few or too many: nothing taken out, nothing changed.
    IndexBlocks blocks(sizeof(Item));
    ASSERT_TRUE(blocks.ZetBlockEntries(4));
    const std::vector<Item> model = {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}};
    ASSERT_TRUE(blocks.Assign(Bytes(model[0]), 5));
    EXPECT_EQ(blocks.CloseUpMarked({true, true, true, true}), 0u);
    EXPECT_EQ(blocks.CloseUpMarked({true, true, true, true, true, true}), 0u);
    ExpectModel(blocks, model, 2);
}

// A key changed in place through At (a rebuild, or an order that a repair
// sorts later) leaves the copy of a block's last entry behind: searches still
// answer as over the blocks, and the copy is made again once.
TEST(IndexBlocks, SearchesAnswerFromTheBlocksWhenALastEntryWasChangedInPlace)
{
    const struct
    {
        const char* what;
        std::uint32_t newKey; // of the first block's last entry (40 before)
        std::uint32_t key;    // searched
        bool found;
        std::uint32_t position;
    } cases[] = {
        {"raised above the copy, key between", 45, 45, true, 3},
        {"raised above the copy, key missing", 48, 47, false, 3},
        {"lowered below the copy, key above it", 35, 38, false, 4},
        {"lowered below the copy, key equal to the copy", 35, 40, false, 4},
        {"lowered below the copy, key found", 35, 35, true, 3},
    };
    for (const auto& c : cases) {
        IndexBlocks blocks(sizeof(Item));
        ASSERT_TRUE(blocks.ZetBlockEntries(4));
        std::vector<Item> model;
        for (std::uint32_t i = 1; i <= 8; ++i)
            model.push_back({10 * i, i});
        ASSERT_TRUE(blocks.Assign(Bytes(model[0]), static_cast<std::uint32_t>(model.size())));
        const Item probe{15, 0};
        std::uint32_t position = 0;
        blocks.Search(&probe, position, &CompareItems, nullptr); // the copy made
        reinterpret_cast<Item*>(blocks.At(3))->key = c.newKey;
        const Item key{c.key, 0};
        EXPECT_EQ(blocks.Search(&key, position, &CompareItems, nullptr), c.found) << c.what;
        EXPECT_EQ(position, c.position) << c.what;
        // Made again from the blocks: the next searches agree with it.
        const std::uint64_t remade = blocks.LastsRemade();
        for (const std::uint32_t k : {5u, c.newKey, 55u, 90u}) {
            const Item again{k, 0};
            blocks.Search(&again, position, &CompareItems, nullptr);
        }
        EXPECT_LE(remade, 1u) << c.what;
        EXPECT_EQ(blocks.LastsRemade(), remade) << c.what;
    }
}

TEST(IndexBlocks, FillingByBlocksZerosAndAssignKeepTheOrderGiven)
{
    IndexBlocks blocks(sizeof(Item));
    ASSERT_TRUE(blocks.ZetBlockEntries(3));
    // As a read fills it: block after block behind the last.
    std::vector<Item> model;
    for (std::uint32_t b = 0; b < 3; ++b) {
        const std::uint32_t n = b == 2 ? 2 : 3;
        char* at = blocks.AppendBlock(n);
        ASSERT_NE(at, nullptr);
        for (std::uint32_t i = 0; i < n; ++i) {
            const Item item{b * 10 + i, b};
            std::memcpy(at + i * sizeof(Item), &item, sizeof(Item));
            model.push_back(item);
        }
    }
    EXPECT_EQ(blocks.AppendBlock(4), nullptr); // more than a block
    ExpectModel(blocks, model, 0);
    ASSERT_TRUE(blocks.AppendZero(5));
    model.resize(model.size() + 5);
    ExpectModel(blocks, model, 1);
    blocks.Remove(2, 12);
    model.erase(model.begin() + 2, model.begin() + 12);
    ExpectModel(blocks, model, 2);
    ASSERT_TRUE(blocks.ZetBlockEntries(0)); // the default again, the entries kept
    ExpectModel(blocks, model, 3);
    blocks.Clear();
    EXPECT_EQ(blocks.Count(), 0u);
    EXPECT_TRUE(Content(blocks).empty());
}

TEST(IndexBlocks, EntriesAppendedBehindTheLastFillEachBlockBeforeTheNext)
{
    // Appends in bulk, one at a time and now and then a few, behind entries
    // that an earlier fill left in blocks of about equal size.
    for (const std::uint32_t blockEntries : {1u, 3u, 64u}) {
        std::mt19937 random(blockEntries);
        IndexBlocks blocks(sizeof(Item));
        ASSERT_TRUE(blocks.ZetBlockEntries(blockEntries));
        std::vector<Item> model;
        for (std::uint32_t i = 0; i < 2 * blockEntries + 1; ++i)
            model.push_back({i, i});
        ASSERT_TRUE(blocks.Assign(Bytes(model[0]), static_cast<std::uint32_t>(model.size())));
        std::vector<std::uint32_t> before;
        blocks.ForEachRun(0, blocks.Count(), [&](const char*, std::uint32_t n) { before.push_back(n); });
        for (std::uint32_t step = 0; step < 20 * blockEntries + 7; ++step) {
            const std::uint32_t n = random() % 5 == 0 ? 1 + random() % blockEntries : 1;
            std::vector<Item> run;
            for (std::uint32_t i = 0; i < n; ++i)
                run.push_back({random() % 1000, static_cast<std::uint32_t>(model.size() + i)});
            ASSERT_TRUE(blocks.Insert(blocks.Count(), Bytes(run[0]), n));
            model.insert(model.end(), run.begin(), run.end());
        }
        ExpectModel(blocks, model, static_cast<int>(blockEntries));
        // The blocks of the earlier fill as they were, then full blocks up to
        // the last: the appended entries take no more room than their count.
        std::vector<std::uint32_t> runs;
        blocks.ForEachRun(0, blocks.Count(), [&](const char*, std::uint32_t n) { runs.push_back(n); });
        ASSERT_GT(runs.size(), before.size());
        for (std::size_t i = 0; i < runs.size(); ++i) {
            if (i + 1 < before.size())
                EXPECT_EQ(runs[i], before[i]) << blockEntries << ' ' << i;
            else if (i + 1 < runs.size())
                EXPECT_EQ(runs[i], blockEntries) << blockEntries << ' ' << i;
        }
        // Searches over the appended blocks, once the entries are in order.
        std::vector<Item> sorted = model;
        std::stable_sort(sorted.begin(), sorted.end(), [](const Item& a, const Item& b) { return a.key < b.key; });
        blocks.Clear();
        for (const Item& item : sorted)
            ASSERT_TRUE(blocks.Insert(blocks.Count(), Bytes(item), 1));
        for (std::uint32_t key = 0; key < 1001; key += 13) {
            bool modelFound = false;
            const std::uint32_t expected = ModelPosition(sorted, key, modelFound);
            const Item probe{key, 0};
            std::uint32_t position = 99999;
            EXPECT_EQ(blocks.Search(&probe, position, &CompareItems, nullptr), modelFound) << key;
            EXPECT_EQ(position, expected) << key;
        }
        EXPECT_EQ(blocks.LastsRemade(), 0u) << blockEntries;
    }
}

// ---- reading through a thread's cursor

// Blocks of four entries holding keys 10, 20, ..., 10 * count.
void FillTens(IndexBlocks& blocks, std::uint32_t count, std::vector<Item>& model)
{
    model.clear();
    for (std::uint32_t i = 1; i <= count; ++i)
        model.push_back({10 * i, i});
    ASSERT_TRUE(blocks.ZetBlockEntries(4));
    ASSERT_TRUE(blocks.Assign(Bytes(model[0]), count));
}

// The cursor serves the positions of the block the thread last found, each
// as At gives it, and none outside that block.
TEST(IndexBlocks, TheCursorServesTheBlockLastFoundAndNoOther)
{
    IndexBlocks blocks(sizeof(Item));
    std::vector<Item> model;
    FillTens(blocks, 12, model);
    EXPECT_EQ(blocks.AtByCursor(5), nullptr); // nothing found yet
    ASSERT_EQ(*reinterpret_cast<const Item*>(blocks.AtWithCursor(5)), model[5]);
    for (std::uint32_t i = 0; i < 12; ++i) {
        const char* entry = blocks.AtByCursor(i);
        if (i >= 4 && i < 8) {
            ASSERT_NE(entry, nullptr) << i;
            EXPECT_EQ(entry, blocks.At(i)) << i;
            EXPECT_EQ(*reinterpret_cast<const Item*>(entry), model[i]) << i;
        } else {
            EXPECT_EQ(entry, nullptr) << i;
        }
    }
    // Every entry read in order through the cursor and, where it does not
    // serve, through AtWithCursor.
    std::vector<Item> read;
    for (std::uint32_t i = 0; i < 12; ++i) {
        const char* entry = blocks.AtByCursor(i);
        read.push_back(*reinterpret_cast<const Item*>(entry ? entry : blocks.AtWithCursor(i)));
    }
    EXPECT_EQ(read, model);
    // Another thread has a cursor of its own: this thread's does not serve it.
    const char* elsewhere = reinterpret_cast<const char*>(&model);
    std::thread([&] { elsewhere = blocks.AtByCursor(9); }).join();
    EXPECT_EQ(elsewhere, nullptr);
    EXPECT_NE(blocks.AtByCursor(9), nullptr);
}

// Every change of where entries stand leaves the cursor unused: the next read
// finds the entry as the blocks now hold it.
TEST(IndexBlocks, EveryChangeOfTheBlocksEndsTheCursor)
{
    const struct
    {
        const char* what;
        std::function<void(IndexBlocks&, std::vector<Item>&)> change;
    } cases[] = {
        {"insert in front of the block",
         [](IndexBlocks& b, std::vector<Item>& m) {
             const Item item{15, 99};
             ASSERT_TRUE(b.Insert(1, Bytes(item), 1));
             m.insert(m.begin() + 1, item);
         }},
        {"insert into the block",
         [](IndexBlocks& b, std::vector<Item>& m) {
             const Item item{55, 99};
             ASSERT_TRUE(b.Insert(5, Bytes(item), 1));
             m.insert(m.begin() + 5, item);
         }},
        {"removal in front of the block",
         [](IndexBlocks& b, std::vector<Item>& m) {
             b.Remove(0, 2);
             m.erase(m.begin(), m.begin() + 2);
         }},
        {"removal by flags",
         [](IndexBlocks& b, std::vector<Item>& m) {
             std::vector<bool> gone(m.size(), false);
             gone[2] = gone[6] = true;
             ASSERT_TRUE(b.RemoveMarked(gone));
             m.erase(m.begin() + 6);
             m.erase(m.begin() + 2);
         }},
        {"closing up by flags",
         [](IndexBlocks& b, std::vector<Item>& m) {
             std::vector<bool> gone(m.size(), false);
             gone[4] = gone[5] = true;
             ASSERT_EQ(b.CloseUpMarked(gone), 2u);
             m.erase(m.begin() + 4, m.begin() + 6);
         }},
        {"cleared and filled again",
         [](IndexBlocks& b, std::vector<Item>& m) {
             b.Clear();
             for (Item& item : m)
                 item.tag += 100;
             for (const Item& item : m)
                 ASSERT_TRUE(b.Insert(b.Count(), Bytes(item), 1));
         }},
        {"assigned anew",
         [](IndexBlocks& b, std::vector<Item>& m) {
             for (Item& item : m)
                 item.tag += 200;
             ASSERT_TRUE(b.Assign(Bytes(m[0]), static_cast<std::uint32_t>(m.size())));
         }},
        {"zeros appended",
         [](IndexBlocks& b, std::vector<Item>& m) {
             ASSERT_TRUE(b.AppendZero(3));
             m.resize(m.size() + 3, Item{0, 0});
         }},
        {"a block appended",
         [](IndexBlocks& b, std::vector<Item>& m) {
             char* room = b.AppendBlock(2);
             ASSERT_NE(room, nullptr);
             const Item items[] = {{500, 1}, {510, 2}};
             std::memcpy(room, items, sizeof items);
             m.insert(m.end(), std::begin(items), std::end(items));
         }},
        {"blocks of another size",
         [](IndexBlocks& b, std::vector<Item>&) { ASSERT_TRUE(b.ZetBlockEntries(3)); }},
        {"adopted memory",
         [](IndexBlocks& b, std::vector<Item>& m) {
             for (Item& item : m)
                 item.tag += 300;
             auto memory = std::make_shared<std::vector<Item>>(m);
             ASSERT_TRUE(b.Adopt(memory, reinterpret_cast<char*>(memory->data()),
                                 static_cast<std::uint32_t>(memory->size())));
         }},
    };
    for (const auto& c : cases) {
        IndexBlocks blocks(sizeof(Item));
        std::vector<Item> model;
        FillTens(blocks, 12, model);
        if (HasFatalFailure()) return;
        blocks.AtWithCursor(5);
        ASSERT_NE(blocks.AtByCursor(6), nullptr) << c.what;
        c.change(blocks, model);
        if (HasFatalFailure()) return;
        for (std::uint32_t i = 4; i < 8 && i < model.size(); ++i)
            EXPECT_EQ(blocks.AtByCursor(i), nullptr) << c.what << ' ' << i;
        std::vector<Item> read;
        for (std::uint32_t i = 0; i < blocks.Count(); ++i) {
            const char* entry = blocks.AtByCursor(i);
            read.push_back(*reinterpret_cast<const Item*>(entry ? entry : blocks.AtWithCursor(i)));
        }
        EXPECT_EQ(read, model) << c.what;
    }
}

// A check of the order set after the cursor was made runs before the cursor
// serves again: the cursor does not pass it by.
TEST(IndexBlocks, AnOrderCheckSetLaterRunsBeforeTheCursorServes)
{
    IndexBlocks blocks(sizeof(Item));
    std::vector<Item> model;
    FillTens(blocks, 12, model);
    blocks.AtWithCursor(1);
    int checks = 0;
    blocks.ZetOrderCheck([&] { ++checks; });
    EXPECT_EQ(blocks.AtByCursor(1), nullptr);
    EXPECT_EQ(checks, 0);
    EXPECT_EQ(*reinterpret_cast<const Item*>(blocks.AtWithCursor(1)), model[1]);
    EXPECT_EQ(checks, 1);
    EXPECT_NE(blocks.AtByCursor(2), nullptr);
    EXPECT_EQ(checks, 1);
}

// Blocks made where others stood before (the same address) never take over
// a cursor of the ones before.
TEST(IndexBlocks, BlocksMadeWhereOthersStoodDoNotUseTheirCursor)
{
    std::optional<IndexBlocks> blocks;
    blocks.emplace(sizeof(Item));
    std::vector<Item> model;
    FillTens(*blocks, 12, model);
    blocks->AtWithCursor(5);
    const IndexBlocks* before = &*blocks;
    blocks.reset();
    blocks.emplace(sizeof(Item));
    ASSERT_EQ(&*blocks, before);
    // Filled by the same steps as the ones before, so that generations counted
    // per blocks would be the same again.
    FillTens(*blocks, 12, model);
    for (std::uint32_t i = 0; i < 12; ++i)
        EXPECT_EQ(blocks->AtByCursor(i), nullptr) << i;
}

// ---- an index file in small blocks

struct Owner
{
    std::int16_t CompareKey(const void* key, const void* entry) { return CompareItems(nullptr, key, entry); }
    std::int16_t CompareEntries(std::int32_t i, std::int32_t j, void* entries)
    {
        return CompareKey(&static_cast<Item*>(entries)[i], &static_cast<Item*>(entries)[j]);
    }
    void Swap(std::int32_t i, std::int32_t j, void* entries)
    {
        std::swap(static_cast<Item*>(entries)[i], static_cast<Item*>(entries)[j]);
    }
};

class IndexInBlocks : public StoreFixture
{
protected:
    void TearDown() override
    {
        index.reset();
        reference.reset();
        StoreFixture::TearDown();
    }
    std::unique_ptr<IndexFile<Item>> Make(bool direct)
    {
        return std::make_unique<IndexFile<Item>>(BindKeyCompare<&Owner::CompareKey>(&owner),
                                                 BindEntryCompare<&Owner::CompareEntries>(&owner),
                                                 BindEntrySwap<&Owner::Swap>(&owner), direct);
    }
    // The writer in blocks of blockEntries over a file of the items, folding
    // every few records; the reference in memory mode, one array's worth.
    void Start(const std::vector<Item>& items, std::uint32_t blockEntries)
    {
        path = PutFile("t_kp.qdt", Image(items));
        refPath = PutFile("ref_kp.qdt", Image(items));
        QFile::remove(path + "jnl");
        QFile::remove(path + "jnx");
        index = Make(true);
        index->ZetRepairsCompanions(true);
        ASSERT_TRUE(index->Init(path, "Relatie index"));
        IndexFile<Item>::TestFaults faults;
        faults.blockEntries = blockEntries;
        faults.foldRecords = 9;
        index->ZetTestFaults({}, faults);
        ASSERT_TRUE(index->Read());
        reference = Make(false);
        ASSERT_TRUE(reference->Init(refPath, "Referentie"));
        ASSERT_TRUE(reference->Read());
    }
    static std::vector<Item> Items(IndexFile<Item>& file)
    {
        std::vector<Item> out;
        for (std::uint32_t i = 0; i < file.Count(); ++i)
            out.push_back(file[i]);
        return out;
    }
    // What another opener reads from file and journal(s), in its own small blocks.
    std::vector<Item> ReadByReader(std::uint32_t blockEntries)
    {
        auto reader = Make(true);
        EXPECT_TRUE(reader->Init(path, "Relatie index"));
        IndexFile<Item>::TestFaults faults;
        faults.blockEntries = blockEntries;
        reader->ZetTestFaults({}, faults);
        EXPECT_TRUE(reader->Read());
        return Items(*reader);
    }

    Owner owner;
    QString path, refPath;
    std::unique_ptr<IndexFile<Item>> index, reference;
};

TEST_F(IndexInBlocks, JournaledEditsAndFoldsEqualTheWholeRewriteEntryForEntryAndByteForByte)
{
    for (const std::uint32_t blockEntries : {1u, 3u, 16u}) {
        std::mt19937 random(blockEntries + 40);
        std::vector<Item> start;
        for (std::uint32_t i = 0; i < 150; ++i)
            start.push_back({static_cast<std::uint32_t>(random() % 60), i});
        std::stable_sort(start.begin(), start.end(), [](const Item& a, const Item& b) { return a.key < b.key; });
        Start(start, blockEntries);
        if (HasFatalFailure()) return;
        const IndexKeyCompare key = BindKeyCompare<&Owner::CompareKey>(&owner);
        std::uint32_t tag = 1000;
        for (int step = 0; step < 160; ++step) {
            const std::uint32_t count = index->Count();
            const int what = static_cast<int>(random() % 6);
            const Item item{static_cast<std::uint32_t>(random() % 60), tag++};
            if (what <= 1 || count == 0) {
                ASSERT_EQ(index->AddOwn(item), reference->AddOwn(item)) << blockEntries << ' ' << step;
            } else if (what == 2) {
                const auto at = static_cast<std::int32_t>(random() % count);
                ASSERT_EQ(index->Delete(at, true), reference->Delete(at, true)) << step;
            } else if (what == 3) {
                // A range over several blocks.
                const auto first = static_cast<std::int32_t>(random() % count);
                const auto end = first + static_cast<std::int32_t>(
                                             random() % (std::min<std::uint32_t>(count - first, 3 * blockEntries + 2) + 1));
                ASSERT_EQ(index->Delete(first, end, true), reference->Delete(first, end, true)) << step;
            } else {
                // A change of several entries: some out by key, some in.
                std::vector<Item> out, in;
                for (std::uint32_t k = random() % 5; k > 0; --k)
                    out.push_back({static_cast<std::uint32_t>(random() % 60), 0});
                for (std::uint32_t k = random() % 5; k > 0; --k)
                    in.push_back({static_cast<std::uint32_t>(random() % 60), tag++});
                ASSERT_TRUE(index->Change(out, in, key)) << step;
                ASSERT_TRUE(reference->Change(out, in, key)) << step;
            }
            ASSERT_EQ(Items(*index), Items(*reference)) << blockEntries << ' ' << step;
            for (int k = 0; k < 3; ++k) {
                const Item probe{static_cast<std::uint32_t>(random() % 62), 0};
                ASSERT_EQ(index->Find(probe), reference->Find(probe)) << step;
                ASSERT_EQ(index->GetInsertPosition(probe, key), reference->GetInsertPosition(probe, key));
            }
            if (step % 23 == 0) {
                index->SettleFold(true);
                EXPECT_EQ(ReadByReader(blockEntries == 1 ? 2 : 1), Items(*reference)) << step;
            }
        }
        ASSERT_TRUE(reference->Flush());
        ASSERT_TRUE(index->FoldJournal());
        EXPECT_EQ(ReadFileBytes(path), ReadFileBytes(refPath)) << blockEntries;
        index.reset();
        reference.reset();
    }
}

TEST_F(IndexInBlocks, ManyInsertsAndRemovalsInOneChangeGoThroughOnePassAlike)
{
    // More than a thousand entries in and out at once take the one-pass way;
    // the result is that of the steps one by one.
    std::mt19937 random(77);
    std::vector<Item> start;
    for (std::uint32_t i = 0; i < 3000; ++i)
        start.push_back({static_cast<std::uint32_t>(random() % 700), i});
    std::stable_sort(start.begin(), start.end(), [](const Item& a, const Item& b) { return a.key < b.key; });
    Start(start, 50);
    if (HasFatalFailure()) return;
    const IndexKeyCompare key = BindKeyCompare<&Owner::CompareKey>(&owner);
    std::vector<Item> out, in;
    for (int k = 0; k < 1500; ++k)
        out.push_back({static_cast<std::uint32_t>(random() % 700), 0});
    for (std::uint32_t k = 0; k < 1200; ++k)
        in.push_back({static_cast<std::uint32_t>(random() % 700), 50000 + k});
    ASSERT_TRUE(index->Change(out, in, key));
    for (const Item& e : out)
        reference->DeleteKey(e, false, key);
    for (const Item& e : in)
        ASSERT_GE(reference->Add(e, key), 0);
    ASSERT_EQ(Items(*index), Items(*reference));
    // The journal's group replays to the same index.
    EXPECT_EQ(ReadByReader(7), Items(*reference));
    ASSERT_TRUE(reference->Flush());
    ASSERT_TRUE(index->FoldJournal());
    EXPECT_EQ(ReadFileBytes(path), ReadFileBytes(refPath));
}

// Entries read one by one while a thread holds the index's lock (changing an
// entry in place) wait for the lock, also where the reader's cursor would
// serve: the reader sees the entry as the holder left it.
struct HeldIndex : IndexFile<Item>
{
    using IndexFile<Item>::IndexFile;
    using IndexFile<Item>::Mutex;
};

TEST_F(IndexInBlocks, AReadWaitsWhileAnotherThreadHoldsTheLock)
{
    std::vector<Item> start;
    for (std::uint32_t i = 0; i < 40; ++i)
        start.push_back({10 * i, i});
    path = PutFile("t_kp.qdt", Image(start));
    auto held = std::make_unique<HeldIndex>(BindKeyCompare<&Owner::CompareKey>(&owner),
                                            BindEntryCompare<&Owner::CompareEntries>(&owner),
                                            BindEntrySwap<&Owner::Swap>(&owner), true);
    ASSERT_TRUE(held->Init(path, "Relatie index"));
    IndexFile<Item>::TestFaults faults;
    faults.blockEntries = 8;
    held->ZetTestFaults({}, faults);
    ASSERT_TRUE(held->Read());
    HeldIndex* index = held.get();
    std::mutex steps;
    std::condition_variable stepped;
    bool primed = false, go = false;
    bool released = false;
    Item seen{};
    bool sawReleased = false;
    std::thread reader([&] {
        (void)(*index)[17]; // the cursor on the block of 16..23
        {
            std::unique_lock lock(steps);
            primed = true;
            stepped.notify_all();
            stepped.wait(lock, [&] { return go; });
        }
        seen = (*index)[18];
        sawReleased = released;
    });
    {
        std::unique_lock lock(steps);
        stepped.wait(lock, [&] { return primed; });
    }
    {
        std::lock_guard hold(index->Mutex());
        {
            std::lock_guard lock(steps);
            go = true;
            stepped.notify_all();
        }
        // The reader gets time to come as far as it can while the lock is held.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        (*index)[18].tag = 999;
        released = true;
    }
    reader.join();
    EXPECT_TRUE(sawReleased);
    EXPECT_EQ(seen, (Item{180, 999}));
}

} // namespace
