/*
 * Checks IsoWeekNumber, IsoWeekOneMonday and objDate::WeekNumber against fixed cases and two
 * independent references. QDate covers the Gregorian years from 1584, and the day-number
 * arithmetic in ref covers the Julian years and the change of 1582.
 */
#include "dates/Calendar.h"
#include "dates/objDate.h"

#include "ReferenceCalendar.h"

#include <QDate>
#include <gtest/gtest.h>

namespace {

uint32_t D(uint32_t day, uint32_t month, uint32_t year, bool bc = false)
{
    return objDate::Pack(year, month, day, objDate::Exact, bc);
}

TEST(IsoWeek, KnownDates)
{
    struct Case
    {
        int32_t year, month, day, week;
    };
    // 29-12-2014 is in week 1 because that week's Thursday is 1-1-2015. In 1582 Thursday 4 October
    // is followed by Friday 15 October, so both are in week 40 and Monday the 18th starts week 41.
    // Years below 1 give -1.
    const Case cases[] = {
        {2014, 12, 29, 1}, {2015, 1, 1, 1},   {2015, 12, 31, 53}, {2016, 1, 1, 53},   {2021, 1, 3, 53},
        {2021, 1, 4, 1},   {1582, 10, 4, 40}, {1582, 10, 15, 40}, {1582, 10, 17, 40}, {1582, 10, 18, 41},
        {2024, 12, 30, 1}, {0, 1, 1, -1},     {-5, 1, 1, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsoWeekNumber(c.year, c.month, c.day), c.week) << c.day << "-" << c.month << "-" << c.year;
}

TEST(IsoWeek, MondayOfWeekOne)
{
    const std::pair<int32_t, uint32_t> cases[] = {
        {1582, D(1, 1, 1582)}, {2016, D(4, 1, 2016)},   {2015, D(29, 12, 2014)}, {2021, D(4, 1, 2021)},
        {2010, D(4, 1, 2010)}, {2009, D(29, 12, 2008)}, {0, D(7, 1, 0)}, // no weekday for year 0: the rule
                                                                         // falls back on 7 January
    };
    for (const auto& [year, monday] : cases)
        EXPECT_EQ(IsoWeekOneMonday(year), monday) << year;
}

TEST(IsoWeek, GregorianYearsAgreeWithQDate)
{
    // QDate is Gregorian back in time, so its weeks of 1582 and early 1583 are
    // not ours; those years are checked against day numbers below.
    for (QDate q(1584, 1, 1); q.year() <= 2600; q = q.addDays(1))
        ASSERT_EQ(IsoWeekNumber(q.year(), q.month(), q.day()), q.weekNumber())
            << q.toString(Qt::ISODate).toStdString();
}

TEST(IsoWeek, JulianYearsAndTheChangeAgreeWithDayNumbers)
{
    // From year 2: early January of year 1 would need week 1 of year 0.
    for (int64_t jdn = ref::MixedJdn(2, 1, 1); jdn < ref::MixedJdn(1584, 1, 1); ++jdn) {
        // Stepping by day number skips the ten dates dropped in October 1582, which stepping by
        // calendar day would have to handle itself.
        const ref::Ymd d = ref::MixedFromJdn(jdn);
        ASSERT_EQ(IsoWeekNumber(d.year, d.month, d.day), ref::IsoWeek(d.year, d.month, d.day))
            << d.day << "-" << d.month << "-" << d.year;
    }
}

TEST(IsoWeek, DateWeekNumber)
{
    // An incomplete date gives 0, while a complete BC date gives -1.
    EXPECT_EQ(objDate(D(29, 12, 2014)).WeekNumber(), 1);
    EXPECT_EQ(objDate(D(31, 12, 2015)).WeekNumber(), 53);
    EXPECT_EQ(objDate(D(32, 12, 2015)).WeekNumber(), 0);
    EXPECT_EQ(objDate(D(5, 14, 2015)).WeekNumber(), 0);
    EXPECT_EQ(objDate(D(5, 3, 16382)).WeekNumber(), 0);
    EXPECT_EQ(objDate(D(5, 3, 44, true)).WeekNumber(), -1);
}

} // namespace
