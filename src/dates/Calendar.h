#pragma once
// The one calendar of the program: Julian up to 4 October 1582, Gregorian from
// 15 October 1582. Years are plain numbers; where a year may lie before Christ
// it is passed negative (1 BC is -1) or with a separate BC flag.

#include <cstdint>

// 1 for a leap year, else 0. BC years n with n mod 4 = 1 are leap years.
int32_t IsLeapYear(int32_t year);
// Days in a month; 21 for October 1582, 0 for a month outside 1-12.
int32_t DaysInMonth(int32_t month, int32_t year, bool bc);

// Weekday 1 Sunday .. 7 Saturday, or -1 when it cannot be given.
int32_t DayOfWeekForDate(int32_t year, int32_t month, int32_t day);
int32_t ZellerWeekday(int32_t year, int32_t month, int32_t day, bool julian);

// Easter Sunday for the years 326 to 4099: Julian reckoning up to 1582,
// Gregorian from 1583. Outside that range month and day are left as they are.
void EasterDate(int32_t year, int32_t& month, int32_t& day);
// Method 1 is the Julian computation, method 3 the Gregorian one; any other
// method leaves month and day as they are.
void EasterSundayByMethod(int32_t year, int32_t& month, int32_t& day, int32_t method);

namespace Holiday {
enum Code : int32_t
{
    None = 0,
    LastDayOfYear = 1,
    NewYearsDay = 2,
    ChristmasDay = 3,
    SecondChristmasDay = 4,
    EasterSunday = 5,
    EasterMonday = 6,
    GoodFriday = 7,
    AscensionDay = 8,
    WhitSunday = 9,
    WhitMonday = 10,
};
} // namespace Holiday
// The holiday of a packed date (a Holiday::Code); only the years 1583 to 4099.
int32_t HolidayOf(uint32_t packed);

// Days from 1 January of the year to the date (1 January is 0), with October
// 1582 counting 21 days: its days 5 to 14 count as the 4th.
int32_t DayOfYearIndex(int32_t year, int32_t month, int32_t day);
// Days from the first date to the second, both AD (year 0 allowed), by the
// month lengths of DaysInMonth.
int32_t DaysBetween(int32_t year1, int32_t month1, int32_t day1, int32_t year2, int32_t month2, int32_t day2);

// ISO 8601 week number in the mixed calendar, -1 for a year below 1.
int32_t IsoWeekNumber(int32_t year, int32_t month, int32_t day);
// The packed date of the Monday of week 1 of a year (0 or more).
uint32_t IsoWeekOneMonday(int32_t year);
