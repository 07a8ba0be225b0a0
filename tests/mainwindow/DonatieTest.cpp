/*
 * Runs Donatie::BijStart over a table of stored dates and start dates, checking the date to store
 * next and whether to highlight. Dates are built with objDate and passed as packed values.
 */
#include "mainwindow/Donatie.h"

#include "dates/objDate.h"

#include <gtest/gtest.h>

namespace {

std::uint32_t Datum(int dag, int maand, int jaar)
{
    return objDate(static_cast<std::uint8_t>(dag), static_cast<std::uint8_t>(maand), static_cast<std::uint16_t>(jaar))
        .Value();
}

TEST(Donatie, HighlightedAtMostOnceEverySevenDays)
{
    // Highlighting needs more than seven days since the stored date, and only then does that date
    // move to today. From 28 February to 8 March 2027 is 8 days, so it highlights; from 28
    // December to 4 January is 7, so it doesn't. A stored 0 just takes today's date.
    const std::uint32_t eerste = Datum(1, 3, 2027);
    const struct
    {
        const char* wat;
        std::uint32_t dk, vandaag;
        std::uint32_t nieuw;
        bool markeren;
    } gevallen[] = {
        {"first run", 0, Datum(5, 3, 2027), Datum(5, 3, 2027), false},
        {"same day", eerste, eerste, eerste, false},
        {"7 days later", eerste, Datum(8, 3, 2027), eerste, false},
        {"8 days later", eerste, Datum(9, 3, 2027), Datum(9, 3, 2027), true},
        {"over the month end", Datum(28, 2, 2027), Datum(8, 3, 2027), Datum(8, 3, 2027), true},
        {"over the year end", Datum(28, 12, 2026), Datum(4, 1, 2027), Datum(28, 12, 2026), false},
        {"a year later", Datum(28, 12, 2026), Datum(28, 12, 2027), Datum(28, 12, 2027), true},
    };
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.wat);
        const Donatie::Start s = Donatie::BijStart(g.dk, g.vandaag);
        EXPECT_EQ(s.dk, g.nieuw);
        EXPECT_EQ(s.markeren, g.markeren);
    }
}

} // namespace
