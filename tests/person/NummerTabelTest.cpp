#include "person/NummerTabel.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

// Puts in, looks up and takes out numbers in step with a std::map, with numbers
// drawn from a small range (many collisions and runs, so taking out moves
// entries back) and the extremes 0 and 2^32-1.
TEST(NummerTabel, FollowsAMapThroughInsertsLookupsAndRemovals)
{
    std::mt19937 random(3);
    NummerTabel<std::uint32_t> tabel;
    std::map<std::uint32_t, std::uint32_t> model;
    const auto trek = [&]() -> std::uint32_t {
        switch (random() % 8) {
        case 0: return 0;
        case 1: return 0xFFFFFFFFu;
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
            if (at) ASSERT_EQ(*at, m->second) << n;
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

TEST(NummerTabel, GrowingKeepsEveryEntryAndClearEmpties)
{
    NummerTabel<std::uint32_t> tabel;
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
