#include "base/objBitset.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(BitsetTest, InsertOrderAndValue)
{
    objBitset bits;
    EXPECT_EQ(bits.ToInt64(), 0);
    bits.Insert(true);
    bits.Insert(true);
    bits.Insert(false); // directly after the first: 1, 0, 1
    ASSERT_EQ(bits.Count(), 3u);
    EXPECT_FALSE(bits.Bit(1));
    EXPECT_EQ(bits.ToInt64(), 5);

    objBitset copy = bits;
    copy.Insert(true); // 1, 1, 0, 1
    EXPECT_EQ(copy.ToInt64(), 13);
    EXPECT_EQ(bits.ToInt64(), 5);
}

TEST(BitsetTest, MoreThanSixtyFourBitsShiftTheEarliestOut)
{
    objBitset bits;
    bits.Insert(true); // the first bit, shifted out at the end
    for (int i = 0; i < 63; ++i)
        bits.Insert(false);
    bits.Insert(true); // second position: bit 63 of 65 bits, the sign bit of the result
    ASSERT_EQ(bits.Count(), 65u);
    EXPECT_EQ(static_cast<std::uint64_t>(bits.ToInt64()), std::uint64_t(1) << 63);
}

} // namespace
