/*
 * Checks the calendar arithmetic: leap years, month lengths, weekdays, Easter, holidays and day
 * counts. Short tables pin the edge cases, and long sweeps compare the results with an independent
 * reckoning, either ref:: or QDate. The rules change from Julian to Gregorian in October 1582,
 * where the 4th is followed by the 15th, and many cases sit around that gap. Weekdays run from 1
 * for Sunday to 7 for Saturday. Some functions take year, month and day; objDate and HolidayOf
 * take a packed value, which the tests build with D.
 */
#include "dates/Calendar.h"
#include "dates/objDate.h"

#include "ReferenceCalendar.h"

#include <QDate>
#include <gtest/gtest.h>

namespace {

// Takes the day first, as the dates are written in the tests, and swaps the order for Pack, which
// wants the year first.
uint32_t D(uint32_t day, uint32_t month, uint32_t year, uint32_t qualifier = objDate::Exact, bool bc = false)
{
    return objDate::Pack(year, month, day, qualifier, bc);
}

// ---- Leap years and month lengths ----

TEST(CalendarRules, LeapYears)
{
    // Century years show the change of rule: 1500 is a leap year under the Julian rule, 1700 is
    // not under the Gregorian one. Negative years count without a year zero, so -1 and -5 are leap
    // years and -4 is not; zero gives the same answer as -1.
    const std::pair<int32_t, int32_t> cases[] = {
        {1500, 1}, {1582, 0}, {1584, 1}, {1600, 1}, {1700, 0}, {1800, 0}, {1900, 0}, {2000, 1}, {2023, 0},
        {2024, 1}, {0, 1},    {4, 1},    {-1, 1},   {-4, 0},   {-5, 1},   {-2, 0},   {1000, 1}, {1581, 0},
    };
    for (const auto& [year, leap] : cases)
        EXPECT_EQ(IsLeapYear(year), leap) << year;
}

TEST(CalendarRules, DaysInMonth)
{
    struct Case
    {
        int32_t month, year;
        bool bc;
        int32_t days;
    };
    // October 1582 has 21 days because ten of its 31 were dropped. A month outside 1 to 12 gives 0
    // days, so a loop over its days simply does not run.
    const Case cases[] = {
        {2, 1500, false, 29},  {2, 1700, false, 28}, {2, 2000, false, 29},  {10, 1582, false, 21},
        {10, 1583, false, 31}, {9, 1582, false, 30}, {13, 1850, false, 0},  {14, 1850, false, 0},
        {0, 1850, false, 0},   {-1, 1850, false, 0}, {15, 1850, false, 0},  {2, 1, true, 29},
        {2, 4, true, 28},      {2, 4, false, 29},    {12, 1850, false, 31}, {4, 1850, false, 30},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DaysInMonth(c.month, c.year, c.bc), c.days)
            << c.month << "/" << c.year << (c.bc ? " BC" : "");
}

// ---- Weekdays ----

TEST(CalendarWeekday, KnownDates)
{
    struct Case
    {
        int32_t year, month, day, weekday;
    };
    // Friday 15 October 1582 follows directly on Thursday 4 October. Years below 1 and impossible
    // months or days give -1, not a weekday.
    const Case cases[] = {
        {1582, 10, 4, 5}, {1582, 10, 15, 6}, {2024, 1, 4, 5},  {1, 1, 1, 7},     {0, 1, 1, -1},
        {-44, 3, 15, -1}, {1850, 13, 1, -1}, {1850, 0, 1, -1}, {1850, 3, 0, -1}, {1850, 3, 32, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DayOfWeekForDate(c.year, c.month, c.day), c.weekday)
            << c.day << "-" << c.month << "-" << c.year;
}

TEST(CalendarWeekday, EveryDayAgreesWithDayNumbers)
{
    for (int32_t year = 1; year <= 4100; ++year)
        for (int32_t month = 1; month <= 12; ++month)
            for (int32_t day = 1; day <= DaysInMonth(month, year, false); ++day) {
                // October 1582 counts 21 days but numbers them 1-4 and 15-31.
                const int32_t shown = (year == 1582 && month == 10 && day > 4) ? day + 10 : day;
                // Uses ASSERT because the sweep covers about one and a half million days; one
                // wrong rule would otherwise flood the output.
                ASSERT_EQ(DayOfWeekForDate(year, month, shown), ref::Weekday(year, month, shown))
                    << shown << "-" << month << "-" << year;
            }
}

// Both calendar rules have to refuse the same bad parts. Year 0 is where this function differs
// from DayOfWeekForDate, which answers -1 for it.
TEST(CalendarWeekday, ZellerRejectsOutOfRangeParts)
{
    const int32_t rejected[][3] = {{-1, 1, 1}, {2000, 0, 1}, {2000, 13, 1}, {2000, 1, 0}, {2000, 1, 32}};
    for (const auto& r : rejected) {
        EXPECT_EQ(ZellerWeekday(r[0], r[1], r[2], false), -1);
        EXPECT_EQ(ZellerWeekday(r[0], r[1], r[2], true), -1);
    }
    // Year 0 is accepted by the congruence itself; 1 January of year 0 (1 BC) was a Thursday, Julian.
    EXPECT_EQ(ZellerWeekday(0, 1, 1, true), 5);
}

TEST(CalendarWeekday, DateDayOfWeekAndGregorianRule)
{
    struct Case
    {
        const char* what;
        uint32_t value;
        // Expected results of DayOfWeek, which changes rule in 1582, and of DayOfWeekGregorian,
        // which applies the Gregorian rule to earlier years too. They differ only before the
        // change: 4 October 1582 is a Thursday (5) by the first and a Monday (2) by the second.
        int32_t julianSwitch, gregorian;
    };
    // An unusable day, month or year gives 0, while a BC date gives -1, so callers have to treat
    // both as no weekday. The About qualifier has no influence.
    const Case cases[] = {
        {"4 October 1582", D(4, 10, 1582), 5, 2},
        {"15 October 1582", D(15, 10, 1582), 6, 6},
        {"4 January 2024", D(4, 1, 2024, objDate::About), 5, 5},
        {"1 January 1000", D(1, 1, 1000), 2, 4},
        {"day unknown", D(32, 3, 1850), 0, 0},
        {"day 0", D(0, 3, 1850), 0, 0},
        {"month absent", D(5, 14, 1850), 0, 0},
        {"year unknown", D(5, 3, 16381), 0, 0},
        {"year 0", D(5, 3, 0), 0, 0},
        {"5 March 44 BC", D(5, 3, 44, objDate::Exact, true), -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(objDate(c.value).DayOfWeek(), c.julianSwitch);
        EXPECT_EQ(objDate(c.value).DayOfWeekGregorian(), c.gregorian);
    }
}

// Month lengths come from QDate and not from DaysInMonth, which has 29 February 1500 and a short
// October 1582. Steps of 7 years still reach every position in the 400-year Gregorian cycle, since
// 7 and 400 share no factor and 586 years are visited.
TEST(CalendarWeekday, GregorianRuleAgreesWithQDateInEveryYear)
{
    // QDate reckons by the Gregorian rule in every year.
    for (int32_t year = 1; year <= 4100; year += 7)
        for (int32_t month = 1; month <= 12; ++month)
            for (int32_t day = 1; day <= QDate(year, month, 1).daysInMonth(); ++day) {
                // QDate counts from Monday 1 to Sunday 7; the remainder turns Sunday into 0, so
                // adding one gives Sunday 1, Monday 2 and Saturday 7.
                const int32_t expected = QDate(year, month, day).dayOfWeek() % 7 + 1;
                ASSERT_EQ(objDate(D(day, month, year)).DayOfWeekGregorian(), expected)
                    << day << "-" << month << "-" << year;
            }
}

// ---- Easter and holidays ----

TEST(CalendarEaster, KnownYears)
{
    struct Case
    {
        int32_t year, month, day;
    };
    const Case cases[] = {{2019, 4, 21}, {2000, 4, 23}, {1584, 4, 1},
                          {1583, 4, 10}, {1582, 4, 15}, {326, 4, 3}};
    for (const auto& c : cases) {
        int32_t month = 0, day = 0;
        EasterDate(c.year, month, day);
        EXPECT_EQ(month, c.month) << c.year;
        EXPECT_EQ(day, c.day) << c.year;
    }
    // The Julian computation itself still gives its own date for 1583.
    int32_t month = 0, day = 0;
    // Method 1 is the Julian one. Its 31 March is ten days behind the 10 April that EasterDate
    // gives for 1583, so both name the same day in different calendars.
    EasterSundayByMethod(1583, month, day, 1);
    EXPECT_EQ(month, 3);
    EXPECT_EQ(day, 31);
}

TEST(CalendarEaster, OutsideTheRangeLeavesTheOutputsAlone)
{
    for (int32_t year : {325, 4100, 0, -10}) {
        // Values no Easter can have, so any write by the call shows up. The accepted years run
        // from 326 to 4099.
        int32_t month = 77, day = 88;
        EasterDate(year, month, day);
        EXPECT_EQ(month, 77) << year;
        EXPECT_EQ(day, 88) << year;
    }
    int32_t month = 77, day = 88;
    EasterSundayByMethod(2000, month, day, 2);
    EXPECT_EQ(month, 77);
    EXPECT_EQ(day, 88);
}

// The reference changes at 1583, not 1582, because Easter of 1582 fell in April, before the
// October change. The weekday check also ties EasterDate to the rule that DayOfWeekForDate uses
// for that year.
TEST(CalendarEaster, EveryYearAgreesWithTheReferenceAndIsASunday)
{
    for (int32_t year = 326; year <= 4099; ++year) {
        int32_t month = 0, day = 0;
        EasterDate(year, month, day);
        const ref::Ymd expected = year < 1583 ? ref::JulianEaster(year) : ref::GregorianEaster(year);
        ASSERT_EQ(month, expected.month) << year;
        ASSERT_EQ(day, expected.day) << year;
        ASSERT_EQ(DayOfWeekForDate(year, month, day), 1) << year;
    }
}

TEST(CalendarHoliday, Codes)
{
    struct Case
    {
        const char* what;
        uint32_t value;
        int32_t code;
    };
    // Holidays exist from 1583 to 4099, with both ends tested from either side. An incomplete,
    // impossible or BC date is never a holiday, but a qualifier such as About does not matter.
    const Case cases[] = {
        {"1 January 1582 (before 1583)", D(1, 1, 1582), Holiday::None},
        {"1 January 1583", D(1, 1, 1583), Holiday::NewYearsDay},
        {"31 December 4099", D(31, 12, 4099), Holiday::LastDayOfYear},
        {"1 January 4100", D(1, 1, 4100), Holiday::None},
        {"25 December 1900", D(25, 12, 1900), Holiday::ChristmasDay},
        {"26 December 1900", D(26, 12, 1900), Holiday::SecondChristmasDay},
        {"about 26 December 1900", D(26, 12, 1900, objDate::About), Holiday::SecondChristmasDay},
        {"Good Friday 2019", D(19, 4, 2019), Holiday::GoodFriday},
        {"Easter Sunday 2019", D(21, 4, 2019), Holiday::EasterSunday},
        {"Easter Monday 2019", D(22, 4, 2019), Holiday::EasterMonday},
        {"Ascension Day 2019", D(30, 5, 2019), Holiday::AscensionDay},
        {"Whit Sunday 2019", D(9, 6, 2019), Holiday::WhitSunday},
        {"Whit Monday 2019", D(10, 6, 2019), Holiday::WhitMonday},
        {"Easter Saturday 2019", D(20, 4, 2019), Holiday::None},
        {"Easter Sunday 1583 by the Gregorian reckoning", D(10, 4, 1583), Holiday::EasterSunday},
        {"31 April is no date", D(31, 4, 2019), Holiday::None},
        {"day unknown", D(32, 12, 1900), Holiday::None},
        {"month absent", D(25, 14, 1900), Holiday::None},
        {"BC", D(25, 12, 1900, objDate::Exact, true), Holiday::None},
        {"no date", 0, Holiday::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HolidayOf(c.value), c.code) << c.what;
}

TEST(CalendarHoliday, MovableFeastsInEveryYear)
{
    // Days counted from Easter Sunday. For 21 April 2019, 39 days on is 30 May and 49 days on is 9
    // June. The last two entries check that the Saturday before and the Sunday after stay ordinary
    // days.
    const std::pair<int32_t, int32_t> offsets[] = {{0, Holiday::EasterSunday}, {1, Holiday::EasterMonday},
                                                   {-2, Holiday::GoodFriday},  {39, Holiday::AscensionDay},
                                                   {49, Holiday::WhitSunday},  {50, Holiday::WhitMonday},
                                                   {-1, Holiday::None},        {7, Holiday::None}};
    for (int32_t year = 1583; year <= 4099; ++year) {
        const ref::Ymd easter = ref::GregorianEaster(year);
        const QDate sunday(year, easter.month, easter.day);
        for (const auto& [offset, code] : offsets) {
            // Lets QDate carry the offset over month ends. The Gregorian dates here are valid
            // because the loop starts in 1583.
            const QDate q = sunday.addDays(offset);
            ASSERT_EQ(HolidayOf(D(q.day(), q.month(), q.year())), code)
                << q.toString(Qt::ISODate).toStdString();
        }
    }
}

// ---- Day counting ----

TEST(CalendarDays, DaysBetweenFollowsTheMonthLengths)
{
    struct Case
    {
        int32_t y1, m1, d1, y2, m2, d2, days;
    };
    // The dropped days do not count: 4 to 15 October 1582 is 1 day, and the year 1582 has 355. A
    // day inside the gap counts as the 4th, so 10 to 4 October gives 0. Going back in time gives a
    // negative number, and year 0 directly precedes year 1.
    const Case cases[] = {
        {1582, 10, 4, 1582, 10, 15, 1}, {1582, 10, 1, 1582, 11, 1, 21}, {1582, 1, 1, 1583, 1, 1, 355},
        {2000, 1, 1, 2001, 1, 1, 366},  {1900, 1, 1, 1901, 1, 1, 365},  {2001, 1, 1, 2000, 1, 1, -366},
        {1582, 10, 10, 1582, 10, 4, 0}, {0, 12, 31, 1, 1, 1, 1},        {1850, 3, 5, 1850, 3, 5, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DaysBetween(c.y1, c.m1, c.d1, c.y2, c.m2, c.d2), c.days)
            << c.d1 << "-" << c.m1 << "-" << c.y1 << " .. " << c.d2 << "-" << c.m2 << "-" << c.y2;
}

} // namespace
