/*
 * Computes month lengths, weekdays, Easter, holidays and day differences for a calendar that goes
 * from Julian to Gregorian in October 1582. The lengths from DaysInMonth, with the leap rule and
 * the short October built in, carry the day index, and that index carries both the day differences
 * and the search for movable feasts around Easter. The weekday formula works without those
 * lengths. No state is kept between calls.
 */
#include "dates/Calendar.h"

#include "dates/objDate.h"

namespace {

// Indexed by month number; the zero entries make months 0, 13 and 14 answer 0 days, and February
// holds its common-year length.
constexpr int32_t MonthLengths[15] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31, 0, 0};

// Checks ranges only, so 31 February passes; HolidayOf compares the day with the month length
// separately.
bool IsComplete(uint32_t month, uint32_t day)
{
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

} // namespace

int32_t IsLeapYear(int32_t year)
{
    // There is no year 0 between 1 BC and AD 1, so -1 and -5 are leap years, not -4.
    if (year < 0) return (-year) % 4 == 1 ? 1 : 0;
    if (year % 4 != 0) return 0;
    if (year < 1582) return 1;
    return (year % 100 == 0 && year % 400 != 0) ? 0 : 1;
}

int32_t DaysInMonth(int32_t month, int32_t year, bool bc)
{
    if (month < 0 || month > 14) return 0;
    // The ten days from 5 to 14 October 1582 were skipped at the change of calendar.
    if (year == 1582 && month == 10 && !bc) return 21;
    if (month == 2) return 28 + IsLeapYear(bc ? -year : year);
    return MonthLengths[month];
}

int32_t ZellerWeekday(int32_t year, int32_t month, int32_t day, bool julian)
{
    if (year < 0 || month < 1 || month > 12 || day < 1 || day > 31) return -1;
    int32_t j = year / 100;
    int32_t k = year % 100;
    // January and February count as months 13 and 14 of the year before, which puts the leap day
    // last; for a year ending in 00 the century steps back too.
    if (month <= 2) {
        month += 12;
        if (k > 0) {
            --k;
        } else {
            k = 99;
            --j;
        }
    }
    int32_t h = day + (26 * (month + 1)) / 10 + k + k / 4;
    h += julian ? 5 - j : j / 4 - 2 * j;
    h %= 7;
    while (h < 0)
        h += 7;
    // Remainder 0 is Saturday. 15 October 1582 gives 15 + 28 + 82 + 20 + 3 - 30 = 118, remainder
    // 6, Friday.
    return h == 0 ? 7 : h;
}

int32_t DayOfWeekForDate(int32_t year, int32_t month, int32_t day)
{
    if (year < 1) return -1;
    const bool julian = year < 1582 || (year == 1582 && (month < 10 || (month == 10 && day < 15)));
    return ZellerWeekday(year, month, day, julian);
}

void EasterSundayByMethod(int32_t year, int32_t& month, int32_t& day, int32_t method)
{
    if (method != 1 && method != 3) return;
    const int32_t g = year % 19;
    const int32_t c = year / 100;
    const int32_t y = year % 100;
    const int32_t d = (y + y / 4) % 7;
    int32_t a = 0;
    int32_t e = 0;
    if (method == 1) {
        a = ((225 - 11 * g) % 30) + 21;
        e = (40 - c) % 7;
    } else {
        int32_t t = (c - 15) / 2 + 202 - 11 * g;
        switch (c) {
        case 21:
        case 24:
        case 25:
        case 27:
        case 28:
        case 29:
        case 30:
        case 31:
        case 32:
        case 34:
        case 35:
        case 38:
            t -= 1;
            break;
        case 33:
        case 36:
        case 37:
        case 39:
        case 40:
            t -= 2;
            break;
        default:
            break;
        }
        // For 2000, g is 5 and t is 149, which becomes 29; the full moon a then drops from 50 to
        // 49, counted in days of March (18 April).
        t %= 30;
        a = t + 21;
        if (t == 29 || (t == 28 && g > 10)) --a;
        e = (40 - c) % 4;
        if (e == 3) e = 4;
        if (e > 1) ++e;
    }
    const int32_t b = (a - 19) % 7;
    // Easter falls one to seven days after the full moon, never on it. For 2000: 49 + 4 + 1 = 54,
    // so 23 April.
    const int32_t dayNumber = a + ((20 - b - e - d) % 7) + 1;
    if (dayNumber > 31) {
        month = 4;
        day = dayNumber - 31;
    } else {
        month = 3;
        day = dayNumber;
    }
}

void EasterDate(int32_t year, int32_t& month, int32_t& day)
{
    if (year < 326 || year > 4099) return;
    // 1583 is the first whole Gregorian year: the Julian reckoning would give
    // 31 March, a Thursday in this calendar, ten days before the real Easter.
    EasterSundayByMethod(year, month, day, year < 1583 ? 1 : 3);
}

int32_t HolidayOf(uint32_t packed)
{
    const objDate date(packed);
    if (date.IsEmpty() || date.IsBC()) return Holiday::None;
    const auto year = static_cast<int32_t>(date.YearField());
    if (year < 1583 || year > 4099) return Holiday::None;
    const uint32_t month = date.MonthField();
    const uint32_t day = date.DayField();
    if (month == 1 && day == 1) return Holiday::NewYearsDay;
    if (month == 12 && day == 31) return Holiday::LastDayOfYear;
    if (month == 12 && day == 25) return Holiday::ChristmasDay;
    if (month == 12 && day == 26) return Holiday::SecondChristmasDay;
    // A day of 0 or 31 April would otherwise be counted as a day of the neighbouring month and
    // could match a feast.
    if (!IsComplete(month, day) ||
        static_cast<int32_t>(day) > DaysInMonth(static_cast<int32_t>(month), year, false))
        return Holiday::None;

    int32_t easterMonth = 0;
    int32_t easterDay = 0;
    EasterDate(year, easterMonth, easterDay);
    const int32_t offset = DayOfYearIndex(year, static_cast<int32_t>(month), static_cast<int32_t>(day)) -
                           DayOfYearIndex(year, easterMonth, easterDay);
    switch (offset) {
    case 0:
        return Holiday::EasterSunday;
    case 1:
        return Holiday::EasterMonday;
    case -2:
        return Holiday::GoodFriday;
    case 39:
        return Holiday::AscensionDay;
    case 49:
        return Holiday::WhitSunday;
    case 50:
        return Holiday::WhitMonday;
    default:
        return Holiday::None;
    }
}

int32_t DayOfYearIndex(int32_t year, int32_t month, int32_t day)
{
    int32_t index = 0;
    for (int32_t m = 1; m < month && m <= 12; ++m)
        index += DaysInMonth(m, year, false);
    if (year == 1582 && month == 10) {
        // Closes the gap: 15 October becomes the 5th, directly after the 4th, and 31 October the
        // 21st.
        if (day >= 15)
            day -= 10;
        else if (day > 4)
            day = 4;
    }
    return index + day - 1;
}

namespace {

int32_t DaysInYear(int32_t year)
{
    int32_t days = 0;
    for (int32_t m = 1; m <= 12; ++m)
        days += DaysInMonth(m, year, false);
    return days;
}

} // namespace

// The result is negative when the second date is earlier. From 31 December 1999 to 1 January 2000
// it is 0 - 364 + 365 = 1.
int32_t DaysBetween(int32_t year1, int32_t month1, int32_t day1, int32_t year2, int32_t month2, int32_t day2)
{
    int32_t days = DayOfYearIndex(year2, month2, day2) - DayOfYearIndex(year1, month1, day1);
    for (int32_t y = year1; y < year2; ++y)
        days += DaysInYear(y);
    for (int32_t y = year2; y < year1; ++y)
        days -= DaysInYear(y);
    return days;
}
