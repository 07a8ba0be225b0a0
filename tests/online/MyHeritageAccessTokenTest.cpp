/*
 * Checks the half-hour margin of an access token against a clock that each test supplies as a
 * lambda. SetExpires gets an expiry, and its answer is compared with the valid field; IsValid is
 * asked again after the clock has moved. A token fresh from its constructor completes the checks.
 */
#include "online/MyHeritageAccessToken.h"

#include <gtest/gtest.h>

namespace {

objDateTime Op(int dag, int uur, int minuut)
{
    // The hour starts at bit 22 and the minute at bit 16, so 8:30 is (8 << 22) | (30 << 16);
    // everything below bit 16 stays zero.
    return objDateTime(objDate(std::uint8_t(dag), 6, 2026),
                       objTime((std::uint32_t(uur) << 22) | (std::uint32_t(minuut) << 16)));
}

// Valid while now lies before the expiry less 30 minutes, by date and time of
// day: a token that lives an hour is valid at once and for its first half hour.
TEST(MyHeritageAccessToken, ValidWhileNowIsBeforeHalfAnHourBeforeExpiry)
{
    struct Geval
    {
        objDateTime nu, verloopt;
        bool geldig;
        const char* wat;
    };
    // The comparison is strict: 9:00 less 30 minutes is 8:30, and at 8:30 the token is already
    // invalid. Across midnight, 0:20 on the 11th gives 23:50 on the 10th.
    const Geval gevallen[] = {
        {Op(10, 8, 0), Op(10, 9, 0), true, "a 60-minute token, just received"},
        {Op(10, 8, 29), Op(10, 9, 0), true, "a 60-minute token after 29 minutes"},
        {Op(10, 8, 30), Op(10, 9, 0), false, "a 60-minute token after 30 minutes"},
        {Op(10, 8, 45), Op(10, 9, 0), false, "a 60-minute token after 45 minutes"},
        {Op(10, 8, 0), Op(10, 8, 20), false, "a token of 20 minutes"},
        {Op(10, 23, 55), Op(11, 0, 20), false, "expiry past midnight, less 30 minutes before now"},
        {Op(10, 23, 0), Op(11, 0, 20), true, "expiry past midnight, less 30 minutes still ahead"},
        {Op(10, 23, 50), Op(11, 0, 40), true, "expiry less 30 minutes just past midnight"},
        {Op(11, 0, 10), Op(11, 0, 40), false, "the same token ten minutes past midnight"},
        {Op(10, 8, 0), Op(12, 9, 0), true, "two days left"},
        {Op(11, 8, 0), Op(10, 9, 0), false, "expired yesterday"},
        {Op(10, 8, 0), objDateTime(objDate(0), objTime(0)), false, "no expiry"},
    };
    for (const Geval& g : gevallen) {
        MyHeritageAccessToken t([&] { return g.nu; });
        EXPECT_EQ(t.SetExpires(g.verloopt), g.geldig) << g.wat;
        EXPECT_EQ(t.valid, g.geldig) << g.wat;
    }
}

TEST(MyHeritageAccessToken, ValidityFollowsTheClock)
{
    objDateTime nu = Op(10, 8, 0);
    MyHeritageAccessToken t([&] { return nu; });
    EXPECT_TRUE(t.SetExpires(Op(10, 9, 0)));
    nu = Op(10, 8, 31);
    // No new expiry is set: IsValid reads the clock again and also updates the valid field.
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
