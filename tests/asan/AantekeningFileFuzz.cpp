// Thousands of damaged notes-tree files read under the address and
// undefined-behaviour sanitizers: whatever the bytes, the reader stays inside
// them, ends, and either refuses the file (false, never an exception) or gives
// a tree that writes and reads back as itself.

#include "FuzzTools.h"
#include "store/AantekeningBoom.h"
#include "store/AantekeningFile.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <random>

namespace {

AantekeningBoom RandomTree(std::mt19937& rng)
{
    AantekeningBoom boom;
    const int nodes = std::uniform_int_distribution<int>(0, 40)(rng);
    for (int i = 0; i < nodes; ++i) {
        const std::int32_t parent =
            boom.Aantal() == 0 || rng() % 3 == 0 ? -1 : static_cast<std::int32_t>(rng() % boom.Aantal());
        QString title;
        const int chars = std::uniform_int_distribution<int>(0, 8)(rng);
        for (int c = 0; c < chars; ++c)
            title += QChar(static_cast<char16_t>(rng() % 4 == 0 ? 0xD800 + rng() % 0x800 : 'a' + rng() % 26));
        boom.VoegToe(parent, title, rng() % 2 ? static_cast<std::int32_t>(rng()) : 0, rng() % 2 == 0);
    }
    return boom;
}

TEST(AantekeningFileFuzz, IntactTreesReadBackEqual)
{
    std::mt19937 rng(11);
    for (int round = 0; round < 2000; ++round) {
        const AantekeningBoom boom = RandomTree(rng);
        AantekeningBoom back;
        std::set<std::uint32_t> set;
        ASSERT_TRUE(AantekeningFile::Lees(AantekeningFile::Bytes(boom), &set, &back)) << round;
        ASSERT_EQ(back, boom) << round;
        std::set<std::uint32_t> expected;
        for (std::int32_t i = 0; i < boom.Aantal(); ++i)
            if (boom[i].TekstNr != 0) expected.insert(static_cast<std::uint32_t>(boom[i].TekstNr));
        ASSERT_EQ(set, expected) << round;
    }
}

TEST(AantekeningFileFuzz, DamagedFilesAreRefusedOrReadConsistently)
{
    std::mt19937 rng(12);
    int refused = 0;
    for (int round = 0; round < 20000; ++round) {
        QByteArray bytes = AantekeningFile::Bytes(RandomTree(rng));
        FuzzDamage(bytes, rng);
        AantekeningBoom back;
        std::set<std::uint32_t> set;
        if (!AantekeningFile::Lees(bytes, &set, &back)) {
            ++refused;
            continue;
        }
        AantekeningBoom again;
        std::set<std::uint32_t> setAgain;
        ASSERT_TRUE(AantekeningFile::Lees(AantekeningFile::Bytes(back), &setAgain, &again)) << round;
        ASSERT_EQ(again, back) << round;
        ASSERT_EQ(setAgain, set) << round;
    }
    // The damage must reach the checks at all.
    EXPECT_GT(refused, 1000);
}

} // namespace
