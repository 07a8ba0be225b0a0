// The sequence of pointers in blocks: every position, insert, removal, search
// and sort agrees with one flat vector that does the same, across the blocks'
// edges, their splits and the removal of emptied blocks.

#include "store/BlockedSequence.h"
#include "store/GenericList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace {

std::vector<int*> Contents(const BlockedSequence<int*>& sequence)
{
    std::vector<int*> all;
    for (std::size_t i = 0; i < sequence.size(); ++i)
        all.push_back(sequence.At(i));
    return all;
}

bool ByValue(const int* a, const int* b)
{
    return *a < *b;
}

// Random edits on small blocks, so that a run crosses many edges, splits blocks
// and empties them; the flat vector is the model. Kept sorted by value for the
// searches in every other round.
TEST(BlockedSequence, AgreesWithAFlatVectorThroughEveryEdit)
{
    std::vector<std::unique_ptr<int>> values;
    for (int v = 0; v < 400; ++v)
        values.push_back(std::make_unique<int>(v % 50));
    for (const std::size_t blockSize : {1u, 2u, 3u, 8u, 2048u}) {
        for (const bool sorted : {false, true}) {
            std::mt19937 random(static_cast<unsigned>(blockSize * 2 + sorted));
            BlockedSequence<int*> sequence(blockSize);
            std::vector<int*> model;
            for (int step = 0; step < 3000; ++step) {
                const bool grow = model.size() < 20 || random() % 5 < 3;
                if (grow) {
                    int* p = values[random() % values.size()].get();
                    std::size_t at = random() % (model.size() + 1);
                    if (sorted) // after its equals, as an ordered insert puts it
                        at = static_cast<std::size_t>(std::upper_bound(model.begin(), model.end(), p, ByValue) -
                                                      model.begin());
                    if (random() % 4 == 0 && !sorted) {
                        at = model.size();
                        sequence.push_back(p);
                    } else {
                        sequence.insert(at, p);
                    }
                    model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), p);
                } else {
                    const std::size_t at = random() % model.size();
                    sequence.erase(at);
                    model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
                }
                ASSERT_EQ(sequence.size(), model.size()) << blockSize << " " << step;
                if (step % 37 != 0) continue;
                ASSERT_EQ(Contents(sequence), model) << blockSize << " " << step;
                int* probe = values[random() % values.size()].get();
                const auto found = std::find(model.begin(), model.end(), probe);
                EXPECT_EQ(sequence.find(probe), static_cast<std::size_t>(found - model.begin()));
                const auto same = std::find_if(model.begin(), model.end(), [&](int* e) { return *e == *probe; });
                EXPECT_EQ(sequence.find_if([&](int* e) { return *e == *probe; }),
                          static_cast<std::size_t>(same - model.begin()));
                if (sorted) {
                    for (int key = -1; key <= 50; ++key) {
                        const auto lower =
                            std::partition_point(model.begin(), model.end(), [key](int* e) { return *e < key; });
                        ASSERT_EQ(sequence.PartitionPoint([key](int* e) { return *e < key; }),
                                  static_cast<std::size_t>(lower - model.begin()))
                            << blockSize << " " << step << " " << key;
                    }
                }
            }
            ASSERT_EQ(sequence.Flat(), model);
            std::vector<int*> appended{nullptr};
            sequence.AppendTo(appended);
            appended.erase(appended.begin());
            ASSERT_EQ(appended, model);
            // Sorted whole, as a flat vector sorts (equal values in any order).
            sequence.Sort(ByValue);
            std::vector<int*> after = Contents(sequence);
            ASSERT_TRUE(std::is_sorted(after.begin(), after.end(), ByValue));
            std::sort(after.begin(), after.end());
            std::sort(model.begin(), model.end());
            EXPECT_EQ(after, model);
            sequence.clear();
            EXPECT_TRUE(sequence.empty());
            EXPECT_EQ(sequence.find(values[0].get()), 0u);
            EXPECT_EQ(sequence.PartitionPoint([](int*) { return true; }), 0u);
        }
    }
}

// A list whose sequence lies in blocks of three: the order an Insert gives is
// the order an ordered insert into one vector gives, and positions and
// removals agree with it.
struct Item
{
    std::uint32_t nummer = 0;
    int sortKey = 0;
};

bool ItemLess(const Item* a, const Item* b)
{
    return a->sortKey < b->sortKey;
}

TEST(BlockedSequence, AListInSmallBlocksKeepsTheOrderOfOneVector)
{
    std::vector<std::unique_ptr<Item>> items;
    GenericList<Item> list(3);
    std::vector<Item*> model;
    std::mt19937 random(71);
    for (std::uint32_t n = 1; n <= 600; ++n) {
        items.push_back(std::make_unique<Item>(Item{n, static_cast<int>(random() % 40)}));
        Item* item = items.back().get();
        list.Insert(item, ItemLess);
        model.insert(std::upper_bound(model.begin(), model.end(), item, ItemLess), item);
        if (n % 3 == 0) {
            // The oldest of a random sort key goes again.
            Item* weg = model[random() % model.size()];
            list.remove(*weg, ItemLess, false);
            model.erase(std::find(model.begin(), model.end(), weg));
        }
    }
    ASSERT_EQ(list.Count(), model.size());
    for (std::uint32_t i = 0; i < list.Count(); ++i)
        ASSERT_EQ(list[i], model[i]) << i;
    std::vector<Item*> all;
    list.AppendTo(all);
    EXPECT_EQ(all, model);
    for (int key = 0; key < 41; ++key) {
        const Item probe{0, key};
        const auto lower = std::lower_bound(model.begin(), model.end(), &probe, ItemLess);
        const auto expected = lower == model.end() ? model.size() - 1 : static_cast<std::size_t>(lower - model.begin());
        EXPECT_EQ(list.pos(probe, ItemLess), static_cast<std::int32_t>(expected)) << key;
    }
    list.Clear(false);
}

} // namespace
