// The import's table of text ids by hash: the first id under a hash holds,
// id 0 is never stored, and every entry is found again across the doublings.

#include "gedcom/GedcomTekstTabel.h"

#include <gtest/gtest.h>

#include <cstdint>

TEST(GedcomTekstTabel, AnEmptyTableFindsNothing)
{
    const GedcomTekstTabel tabel;
    EXPECT_EQ(tabel.Zoek(0), 0u);
    EXPECT_EQ(tabel.Zoek(0x1234), 0u);
    EXPECT_EQ(tabel.Aantal(), 0u);
}

TEST(GedcomTekstTabel, TheFirstIdUnderAHashHolds)
{
    GedcomTekstTabel tabel;
    tabel.Zet(42, 7);
    tabel.Zet(42, 9);
    tabel.Zet(43, 0); // no text has id 0
    EXPECT_EQ(tabel.Zoek(42), 7u);
    EXPECT_EQ(tabel.Zoek(43), 0u);
    EXPECT_EQ(tabel.Aantal(), 1u);
}

TEST(GedcomTekstTabel, EveryEntryIsFoundAgainAfterGrowing)
{
    // Hashes that share their low bits collide in the slots; hash 0 is a hash like any other.
    GedcomTekstTabel tabel;
    constexpr std::uint32_t kAantal = 5000;
    for (std::uint32_t i = 0; i < kAantal; ++i)
        tabel.Zet(std::uint64_t(i) << 40, i + 1);
    EXPECT_EQ(tabel.Aantal(), kAantal);
    for (std::uint32_t i = 0; i < kAantal; ++i)
        ASSERT_EQ(tabel.Zoek(std::uint64_t(i) << 40), i + 1) << i;
    EXPECT_EQ(tabel.Zoek(std::uint64_t(kAantal) << 40), 0u);
    tabel.Leeg();
    EXPECT_EQ(tabel.Zoek(0), 0u);
    EXPECT_EQ(tabel.Aantal(), 0u);
}
