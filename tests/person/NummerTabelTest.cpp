#include "person/NummerTabel.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace {

// Puts in, looks up and takes out numbers in step with a std::map, with numbers
// drawn from a small range (many collisions and runs, so taking out moves
// entries back), small numbers (the direct part of NummerIndex, which grows
// over numbers held elsewhere before) and the extremes 0 and 2^32-1.
template <class Tabel> void VolgtEenMap()
{
    std::mt19937 random(3);
    Tabel tabel;
    std::map<std::uint32_t, std::uint32_t> model;
    const auto trek = [&]() -> std::uint32_t {
        switch (random() % 8) {
        case 0: return 0;
        case 1: return 0xFFFFFFFFu;
        case 2:
        case 3: return static_cast<std::uint32_t>(random() % 4000);
        default: return static_cast<std::uint32_t>(random() % 600) * 1024; // the same low bits
        }
    };
    for (int stap = 0; stap < 20000; ++stap) {
        const std::uint32_t n = trek();
        switch (random() % 3) {
        case 0: {
            const std::uint32_t w = static_cast<std::uint32_t>(stap);
            const auto [at, nieuw] = tabel.Zet(n, w);
            const bool modelNieuw = model.try_emplace(n, w).second;
            ASSERT_EQ(nieuw, modelNieuw) << n;
            ASSERT_EQ(*at, model.at(n)) << n;
            break;
        }
        case 1: ASSERT_EQ(tabel.Wis(n), model.erase(n) == 1) << n; break;
        default: {
            const std::uint32_t* at = tabel.Zoek(n);
            const auto m = model.find(n);
            ASSERT_EQ(at != nullptr, m != model.end()) << n;
            if (at) {
                ASSERT_EQ(*at, m->second) << n;
            }
        }
        }
        ASSERT_EQ(tabel.size(), model.size());
    }
    // Every entry is still found, and nothing else is held.
    std::map<std::uint32_t, std::uint32_t> gezien;
    tabel.VoorAlle([&](std::uint32_t n, std::uint32_t w) { gezien[n] = w; });
    EXPECT_EQ(gezien, model);
    for (const auto& [n, w] : model) {
        ASSERT_NE(tabel.Zoek(n), nullptr) << n;
        EXPECT_EQ(*tabel.Zoek(n), w);
    }
}

template <class Tabel> void GroeitEnWordtLeeg()
{
    Tabel tabel;
    EXPECT_EQ(tabel.Zoek(5), nullptr) << "an empty table finds nothing";
    EXPECT_FALSE(tabel.Wis(5));
    tabel.reserve(10);
    for (std::uint32_t n = 1; n <= 5000; ++n)
        ASSERT_TRUE(tabel.Zet(n * 7, n).second);
    for (std::uint32_t n = 1; n <= 5000; ++n) {
        ASSERT_NE(tabel.Zoek(n * 7), nullptr);
        EXPECT_EQ(*tabel.Zoek(n * 7), n);
        EXPECT_EQ(tabel.Zoek(n * 7 + 1), nullptr);
    }
    tabel.clear();
    EXPECT_TRUE(tabel.empty());
    EXPECT_EQ(tabel.Zoek(7), nullptr);
    EXPECT_TRUE(tabel.Zet(7, 1).second);
}

using Index = NummerIndex<std::uint32_t, 0xFFFFFFFFu>;

} // namespace

TEST(NummerTabel, FollowsAMapThroughInsertsLookupsAndRemovals)
{
    VolgtEenMap<NummerTabel<std::uint32_t>>();
}

TEST(NummerTabel, GrowingKeepsEveryEntryAndClearEmpties)
{
    GroeitEnWordtLeeg<NummerTabel<std::uint32_t>>();
}

TEST(NummerIndex, FollowsAMapThroughInsertsLookupsAndRemovals)
{
    VolgtEenMap<Index>();
}

TEST(NummerIndex, GrowingKeepsEveryEntryAndClearEmpties)
{
    GroeitEnWordtLeeg<Index>();
}

TEST(NummerIndex, APlannedCountTakesLargeNumbersDirectAndLaterOnesMoveIn)
{
    Index index;
    index.reserve(1000);
    for (std::uint32_t n : {1999u, 5000u, 3u}) // 5000 lies beyond the planned bound
        ASSERT_TRUE(index.Zet(n, n).second);
    for (std::uint32_t n = 2000; n < 4000; ++n) // the bound passes 5000: it moves over
        ASSERT_TRUE(index.Zet(n, n).second) << n;
    EXPECT_FALSE(index.Zet(5000, 1).second);
    for (std::uint32_t n : {1999u, 5000u, 3u, 3999u}) {
        ASSERT_NE(index.Zoek(n), nullptr) << n;
        EXPECT_EQ(*index.Zoek(n), n);
    }
    EXPECT_TRUE(index.Wis(5000));
    EXPECT_EQ(index.Zoek(5000), nullptr);
    EXPECT_EQ(index.size(), 2u + 2000u);
}
