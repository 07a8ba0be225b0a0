/*
 * Numbers the ISO week of an AD date by counting days from the Monday that opens week 1. Days
 * around New Year can belong to a neighbouring ISO year, so IsoWeekNumber tests candidate Mondays
 * from IsoWeekOneMonday before counting.
 */
#include "dates/Calendar.h"
#include "dates/objDate.h"

uint32_t IsoWeekOneMonday(int32_t year)
{
    // The ISO weekday (Monday 1 .. Sunday 7) of 4 January, which always lies in week 1.
    int32_t w = DayOfWeekForDate(year, 1, 4) - 1;
    if (w == 0) w = 7;
    // Monday lies w - 1 days before 4 January: Thursday (4) gives 1 January, Friday (5) gives 31
    // December of the year before.
    if (w < 5)
        return objDate::Pack(static_cast<uint32_t>(year), 1, static_cast<uint32_t>(5 - w), objDate::Exact,
                             false);
    return objDate::Pack(static_cast<uint32_t>(year - 1), 12, static_cast<uint32_t>(36 - w), objDate::Exact,
                         false);
}

int32_t IsoWeekNumber(int32_t year, int32_t month, int32_t day)
{
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > 31) return -1;
    const objDate t(objDate::Pack(static_cast<uint32_t>(year), static_cast<uint32_t>(month),
                                  static_cast<uint32_t>(day), objDate::Exact, false));
    // The next year's week 1 can start on 29 December at the earliest.
    const objDate lastWeekStart(29, 12, static_cast<uint16_t>(year));

    // The date belongs to the ISO year of the latest week-1 Monday not after it.
    objDate monday(0u);
    if (objDate::Compare(t, lastWeekStart) >= 0) {
        monday.Assign(IsoWeekOneMonday(year + 1));
        if (objDate::Compare(t, monday) < 0) monday.Assign(IsoWeekOneMonday(year));
    } else {
        monday.Assign(IsoWeekOneMonday(year));
        if (objDate::Compare(t, monday) < 0) monday.Assign(IsoWeekOneMonday(year - 1));
    }
    // 1 January 2021 lies 368 days after Monday 30 December 2019, which gives week 53.
    const int32_t days =
        DaysBetween(static_cast<int32_t>(monday.YearField()), static_cast<int32_t>(monday.MonthField()),
                    static_cast<int32_t>(monday.DayField()), year, month, day);
    return days / 7 + 1;
}
