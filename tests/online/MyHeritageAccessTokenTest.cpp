#include "online/MyHeritageAccessToken.h"

#include <gtest/gtest.h>

namespace {

objDateTime Op(int dag, int uur, int minuut)
{
    return objDateTime(objDate(std::uint8_t(dag), 6, 2026),
                       objTime((std::uint32_t(uur) << 22) | (std::uint32_t(minuut) << 16)));
}

TEST(MyHeritageAccessToken, ValidOnlyWhenHalfAnHourBeforeExpiryFallsOnALaterDay)
{
    struct Geval
    {
        objDateTime nu, verloopt;
        bool geldig;
        const char* wat;
    };
    const Geval gevallen[] = {
        {Op(10, 8, 0), Op(10, 9, 0), false, "a 60-minute token expiring today"},
        {Op(10, 0, 1), Op(10, 23, 59), false, "expiry tonight, a whole day left"},
        {Op(10, 23, 0), Op(11, 0, 20), false, "expiry past midnight, less 30 minutes still today"},
        {Op(10, 23, 0), Op(11, 0, 30), true, "expiry less 30 minutes exactly at midnight"},
        {Op(10, 23, 0), Op(11, 0, 40), true, "expiry past midnight, less 30 minutes tomorrow"},
        {Op(10, 0, 0), Op(11, 0, 40), true, "tomorrow's token early in the morning"},
        {Op(11, 8, 0), Op(11, 0, 40), false, "the same token the next morning"},
        {Op(10, 8, 0), Op(12, 9, 0), true, "two days left"},
        {Op(11, 8, 0), Op(10, 9, 0), false, "expired yesterday"},
    };
    for (const Geval& g : gevallen) {
        MyHeritageAccessToken t([&] { return g.nu; });
        EXPECT_EQ(t.SetExpires(g.verloopt), g.geldig) << g.wat;
        EXPECT_EQ(t.valid, g.geldig) << g.wat;
    }
}

TEST(MyHeritageAccessToken, ValidityFollowsTheClockAcrossMidnight)
{
    objDateTime nu = Op(10, 22, 0);
    MyHeritageAccessToken t([&] { return nu; });
    EXPECT_TRUE(t.SetExpires(Op(11, 12, 0)));
    nu = Op(11, 0, 5);
    EXPECT_FALSE(t.IsValid());
    EXPECT_FALSE(t.valid);
}

TEST(MyHeritageAccessToken, NewTokenIsEmptyAndNotValid)
{
    MyHeritageAccessToken t([] { return Op(10, 8, 0); });
    EXPECT_TRUE(t.token.isEmpty());
    EXPECT_EQ(t.attempts, 0);
    EXPECT_FALSE(t.IsValid());
}

} // namespace
