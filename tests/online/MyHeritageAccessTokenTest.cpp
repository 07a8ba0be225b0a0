#include "online/MyHeritageAccessToken.h"

#include <gtest/gtest.h>

namespace {

objDateTime Op(int dag, int uur, int minuut)
{
    return objDateTime(objDate(std::uint8_t(dag), 6, 2026),
                       objTime((std::uint32_t(uur) << 22) | (std::uint32_t(minuut) << 16)));
}

TEST(MyHeritageAccessToken, ValidUntilHalfAnHourBeforeExpiry)
{
    struct Geval
    {
        objDateTime nu, verloopt;
        bool geldig;
        const char* wat;
    };
    const Geval gevallen[] = {
        {Op(10, 8, 0), Op(10, 9, 0), true, "a 60-minute token at its start"},
        {Op(10, 8, 29), Op(10, 9, 0), true, "31 minutes left"},
        {Op(10, 8, 30), Op(10, 9, 0), false, "30 minutes left"},
        {Op(10, 8, 0), Op(10, 23, 59), true, "expiry tonight, morning"},
        {Op(10, 23, 40), Op(10, 23, 59), false, "expiry tonight, 19 minutes left"},
        {Op(10, 23, 55), Op(11, 0, 20), false, "expiry past midnight, 25 minutes left"},
        {Op(10, 23, 0), Op(11, 0, 40), true, "expiry past midnight, 100 minutes left"},
        {Op(11, 8, 0), Op(10, 9, 0), false, "expired yesterday"},
    };
    for (const Geval& g : gevallen) {
        MyHeritageAccessToken t([&] { return g.nu; });
        EXPECT_EQ(t.SetExpires(g.verloopt), g.geldig) << g.wat;
        EXPECT_EQ(t.valid, g.geldig) << g.wat;
    }
}

TEST(MyHeritageAccessToken, NewTokenIsEmptyAndNotValid)
{
    MyHeritageAccessToken t([] { return Op(10, 8, 0); });
    EXPECT_TRUE(t.token.isEmpty());
    EXPECT_EQ(t.attempts, 0);
    EXPECT_FALSE(t.IsValid());
}

} // namespace
