/*
 * Exercises a growable table that keeps its entries sorted by UTF-16 key. Insert answers 1 for a
 * new key and 0 for a refusal, Find gives a position or -1, and At turns a position into an entry.
 * The tests build entries with Entry, read the order back with Keys, and finish by running random
 * operations against a std::map.
 */
#include "base/Symbol.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// The entry holds the key pointer, not a copy of the text, so the string must outlive the entry.
// Only the first data slot carries a value to check.
SymbolEntry Entry(const char16_t* key, std::intptr_t value)
{
    return SymbolEntry{key, {value, 0, 0, 0}};
}

std::vector<std::u16string> Keys(Symbol& table)
{
    std::vector<std::u16string> keys;
    for (std::int32_t k = 0; k < static_cast<std::int32_t>(table.Count()); ++k)
        keys.emplace_back(table.At(k)->key);
    return keys;
}

TEST(Symbol, InsertKeepsKeyOrderAndRefusesDuplicates)
{
    Symbol table(4);
    // The second "a" carries 99, so finding 1 afterwards shows that a refused insert does not
    // overwrite the stored data.
    const SymbolEntry b = Entry(u"b", 2), a = Entry(u"a", 1), c = Entry(u"c", 3), again = Entry(u"a", 99);
    EXPECT_EQ(table.Insert(&b), 1);
    EXPECT_EQ(table.Insert(&a), 1);
    EXPECT_EQ(table.Insert(&c), 1);
    EXPECT_EQ(table.Insert(&again), 0);
    EXPECT_EQ(Keys(table), (std::vector<std::u16string>{u"a", u"b", u"c"}));
    EXPECT_EQ(table.At(table.Find(u"a"))->data[0], 1);
    EXPECT_EQ(table.Find(u"d"), -1);
}

TEST(Symbol, KeyOrderIsByCodeUnitCaseSensitiveWithPrefixFirst)
{
    // Units compare as unsigned numbers: A (0x41) before a (0x61), z (0x7A) before 0xE9, and
    // 0xFFFF last. Seven keys also force a table of two to grow.
    Symbol table(2);
    const char16_t* keys[] = {u"abc", u"Abc", u"ab", u"\u00e9", u"z", u"", u"\uffff"};
    std::vector<SymbolEntry> entries;
    for (const char16_t* k : keys)
        entries.push_back(Entry(k, 0));
    // Addresses are taken only once the vector is complete, because growing it could move the
    // entries.
    for (const auto& e : entries)
        EXPECT_EQ(table.Insert(&e), 1);
    EXPECT_EQ(Keys(table),
              (std::vector<std::u16string>{u"", u"Abc", u"ab", u"abc", u"z", u"\u00e9", u"\uffff"}));
}

TEST(Symbol, AtOutsideTheTableGivesTheSentinel)
{
    Symbol table(2);
    const SymbolEntry a = Entry(u"a", 1);
    table.Insert(&a);
    // With one entry only position 0 exists; 1 is the first position past the end.
    for (std::int32_t position : {-1, 1, 1000}) {
        SymbolEntry* s = table.At(position);
        EXPECT_EQ(std::u16string(s->key), u"error");
        EXPECT_EQ(s->data[0], -1);
        s->data[0] = 5; // a careless caller must not spoil the next answer
    }
    EXPECT_EQ(table.At(-1)->data[0], -1);
}

TEST(Symbol, SeventeenthEntryDoublesTheCapacity)
{
    Symbol table(16);
    std::vector<std::u16string> keys;
    // 7 and 17 share no factor, so the last letters are all different but out of order: a, h, o, e
    // and so on.
    for (int k = 0; k < 17; ++k)
        keys.push_back(u"k" + std::u16string(1, static_cast<char16_t>(u'a' + (k * 7) % 17)));
    std::vector<SymbolEntry> entries;
    for (const auto& k : keys)
        entries.push_back(Entry(k.c_str(), 0));
    for (int k = 0; k < 16; ++k)
        ASSERT_EQ(table.Insert(&entries[static_cast<size_t>(k)]), 1);
    // A table that is exactly full has not grown yet; the next new key makes it grow.
    EXPECT_EQ(table.Capacity(), 16u);
    ASSERT_EQ(table.Insert(&entries[16]), 1);
    EXPECT_EQ(table.Capacity(), 32u);
    EXPECT_EQ(table.Count(), 17u);
    const auto sorted = Keys(table);
    EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end()));
}

TEST(Symbol, ZeroCapacityTableRefusesEveryInsert)
{
    // Doubling zero still gives no room. The result is 0, the same as for a duplicate, so a caller
    // cannot tell the two apart by it.
    Symbol table(0);
    const SymbolEntry a = Entry(u"a", 1);
    EXPECT_EQ(table.Insert(&a), 0);
    EXPECT_EQ(table.Count(), 0u);
    EXPECT_EQ(table.Find(u"a"), -1);
}

TEST(Symbol, RemoveAbsentChangesNothingAndRemoveLastOnlyCounts)
{
    Symbol table(4);
    const SymbolEntry a = Entry(u"a", 1), b = Entry(u"b", 2), c = Entry(u"c", 3);
    table.Insert(&a);
    table.Insert(&b);
    table.Insert(&c);
    table.Remove(u"x");
    EXPECT_EQ(Keys(table), (std::vector<std::u16string>{u"a", u"b", u"c"}));
    table.Remove(u"c");
    EXPECT_EQ(Keys(table), (std::vector<std::u16string>{u"a", u"b"}));
    // Removing the first entry has to move the rest down, so "b" must now answer at position 0
    // with its own data.
    table.Remove(u"a");
    EXPECT_EQ(Keys(table), (std::vector<std::u16string>{u"b"}));
    EXPECT_EQ(table.At(0)->data[0], 2);
}

TEST(Symbol, OpenSlotBeyondCountIsRefused)
{
    Symbol table(4);
    // A slot may open at 0 up to and including Count. Success raises the count at once, before the
    // slot has been given an entry.
    EXPECT_FALSE(table.OpenSlot(1));
    EXPECT_FALSE(table.OpenSlot(-1));
    EXPECT_TRUE(table.OpenSlot(0));
    EXPECT_EQ(table.Count(), 1u);
}

// Case-blind order for a table the user wants searched that way.
std::int16_t CompareIgnoringAsciiCase(void*, const void* key, const void* element)
{
    // The two arguments differ in type: the first is the bare key text, the second a whole entry.
    // They cannot be swapped.
    const auto* a = static_cast<const char16_t*>(key);
    const char16_t* b = static_cast<const SymbolEntry*>(element)->key;
    auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
    // Testing only the key for its end is enough: if the element ends first, its zero differs from
    // the key's letter and stops the loop. A prefix comes first, as zero is below any letter.
    while (*a && lower(*a) == lower(*b)) {
        ++a;
        ++b;
    }
    return static_cast<std::int16_t>(lower(*a) < lower(*b) ? -1 : (lower(*a) > lower(*b) ? 1 : 0));
}

TEST(Symbol, CallerGivenComparisonDecidesOrderAndEquality)
{
    Symbol table(4);
    const SymbolEntry upper = Entry(u"ABC", 1), lower = Entry(u"abc", 2), b = Entry(u"b", 3);
    EXPECT_EQ(table.InsertWith(&b, CompareIgnoringAsciiCase, nullptr), 1);
    EXPECT_EQ(table.InsertWith(&upper, CompareIgnoringAsciiCase, nullptr), 1);
    EXPECT_EQ(table.InsertWith(&lower, CompareIgnoringAsciiCase, nullptr), 0);
    // The search must use the comparison the table was filled with. The built-in order is
    // case-sensitive and does not find this spelling.
    EXPECT_EQ(table.FindWith(u"aBc", CompareIgnoringAsciiCase, nullptr), 0);
    EXPECT_EQ(table.Find(u"aBc"), -1);
}

TEST(Symbol, RandomInsertsAndRemovesMatchAnOrderedMap)
{
    // The fixed seed repeats the same sequence on each run.
    std::mt19937 rng(3);
    std::vector<std::u16string> pool;
    for (int k = 0; k < 200; ++k) {
        std::u16string s;
        for (unsigned len = 1 + rng() % 4; len > 0; --len)
            s.push_back(static_cast<char16_t>(u'A' + rng() % 40));
        pool.push_back(s);
    }
    // Starting at one makes the table double several times along the way.
    Symbol table(1);
    std::map<std::u16string, std::intptr_t> model;
    for (int step = 0; step < 4000; ++step) {
        const std::u16string& key = pool[rng() % pool.size()];
        if (rng() % 3 == 0) {
            table.Remove(key.c_str());
            model.erase(key);
        } else {
            const SymbolEntry e = Entry(key.c_str(), step);
            // emplace keeps the old value when the key exists, just as Insert does, so the data
            // can be compared at the end.
            const bool fresh = model.emplace(key, step).second;
            ASSERT_EQ(table.Insert(&e), fresh ? 1 : 0);
        }
    }
    ASSERT_EQ(table.Count(), model.size());
    std::int32_t position = 0;
    // The map walks its keys by unsigned code unit, the same order as the table, so the running
    // index is the expected position.
    for (const auto& [key, value] : model) {
        EXPECT_EQ(table.Find(key.c_str()), position);
        EXPECT_EQ(table.At(position)->data[0], value);
        ++position;
    }
}

} // namespace
