/*
 * Does the calendar arithmetic on the packed date value: reading today's date, adding periods,
 * stepping years, turning bounds into exact dates and finding weekdays and week numbers. The
 * changing methods unpack the fields, work on plain numbers and pack the result into m_value
 * again. Additions share one day carry and give exact AD dates, while year steps and bounds go
 * through two helpers that know there is no year between 1 BC and 1 AD.
 */
#include "dates/objDate.h"

#include "dates/Calendar.h"

#include <QDate>

#include <chrono>

namespace {

// One year back or forward in time. A year field of 0 stands for 1 BC, so that
// stepping back from 1 AD lands there and stepping forward from it reaches 1 AD.
void StepYearBack(uint32_t& year, bool& bc)
{
    // The unknown and absent codes are not years; counting on them would turn one code into
    // another or into a real year.
    if (year >= objDate::YearUnknown) return;
    if (bc) {
        year = year == 0 ? 1 : year + 1;
    } else if (year > 0) {
        --year;
    } else {
        year = 1;
        bc = true;
    }
}

void StepYearForward(uint32_t& year, bool& bc)
{
    if (year >= objDate::YearUnknown) return;
    if (!bc) {
        ++year;
    } else if (year > 1) {
        --year;
    } else {
        year = 1;
        bc = false;
    }
}

// The carry of days into following months shared by Add and AddDays. Months
// outside 1-12 have no days, so the carry passes over them.
uint32_t CarryDays(int64_t year, int64_t month, int64_t day)
{
    // Each round takes off the length of the current month, so 30 January 2023 plus 5 days starts
    // as day 35 and ends as 4 February. The length is asked again each time because the month, and
    // with it perhaps the year, has moved on.
    for (;;) {
        const int64_t length = DaysInMonth(static_cast<int32_t>(month), static_cast<int32_t>(year), false);
        if (day <= length) break;
        day -= length;
        if (++month > 12) {
            month = 1;
            ++year;
        }
    }
    return objDate::Pack(static_cast<uint32_t>(year), static_cast<uint32_t>(month),
                         static_cast<uint32_t>(day), objDate::Exact, false);
}

} // namespace

objDate::objDate() : m_value(Today()) {}

uint32_t objDate::Today()
{
    // The local date looks the time zone up on disk at every call; labels and
    // checks of a million persons ask it once each. It is read again after a
    // second, per thread.
    thread_local std::chrono::steady_clock::time_point gelezen;
    // 0 marks a thread that has not read the date yet; a packed real date is never 0.
    thread_local uint32_t waarde = 0;
    const auto nu = std::chrono::steady_clock::now();
    // The steady clock keeps the age right when the system time is changed. Around midnight the
    // old date can be returned for up to a second.
    if (waarde != 0 && nu - gelezen < std::chrono::seconds(1)) return waarde;
    const QDate today = QDate::currentDate();
    waarde = Pack(static_cast<uint32_t>(today.year()), static_cast<uint32_t>(today.month()),
                  static_cast<uint32_t>(today.day()), Exact, false);
    gelezen = nu;
    return waarde;
}

void objDate::SetDayMonthYear(int32_t day, int32_t month, int32_t year)
{
    const bool bc = year < 0;
    // Negating after the conversion to unsigned is defined for the lowest int32_t too, where -year
    // would overflow.
    const uint32_t magnitude = bc ? 0u - static_cast<uint32_t>(year) : static_cast<uint32_t>(year);
    m_value = Pack(magnitude, static_cast<uint32_t>(month), static_cast<uint32_t>(day), Exact, bc);
}

int32_t objDate::SignedYear() const
{
    if (YearField() >= YearUnknown || Qualifier() == After) return 0;
    const auto year = static_cast<int32_t>(YearField());
    return IsBC() ? -year : year;
}

int32_t objDate::QualifierCode() const
{
    // Indexed by the stored order exact, before, about, after, so a stored after (3) gives 1.
    static constexpr int32_t codes[4] = {0, 2, 3, 1};
    return codes[Qualifier()];
}

void objDate::Add(const objDate& offset)
{
    // Years and months are added before the days, so the days are carried through the months of
    // the year reached. 20 November 1850 plus 3 months and 15 days becomes 35 February 1851, which
    // the carry turns into 7 March 1851.
    int64_t year = int64_t(YearField()) + offset.YearField();
    int64_t month = int64_t(MonthField()) + offset.MonthField();
    // Two month fields can add up to 30, so one subtraction may not be enough.
    while (month > 12) {
        month -= 12;
        ++year;
    }
    m_value = CarryDays(year, month, int64_t(DayField()) + offset.DayField());
}

uint32_t objDate::AddDays(uint32_t days)
{
    m_value = CarryDays(YearField(), MonthField(), int64_t(DayField()) + days);
    return m_value;
}

void objDate::PreviousYear()
{
    uint32_t year = YearField();
    bool bc = IsBC();
    StepYearBack(year, bc);
    // Pack leaves the top four bits 0, so the mark and reserved bits are copied back from the old
    // value.
    m_value = Pack(year, MonthField(), DayField(), Qualifier(), bc) | (m_value & 0xF0000000u);
}

void objDate::NextYear()
{
    uint32_t year = YearField();
    bool bc = IsBC();
    StepYearForward(year, bc);
    m_value = Pack(year, MonthField(), DayField(), Qualifier(), bc) | (m_value & 0xF0000000u);
}

void objDate::ResolveQualifier()
{
    const uint32_t qualifier = Qualifier();
    // An about date keeps its qualifier, since it has no side to move to, and without a usable
    // year there is nothing to step from.
    if (qualifier == Exact || qualifier == About || YearField() >= YearUnknown) return;

    uint32_t year = YearField();
    bool bc = IsBC();
    uint32_t month = MonthField();
    uint32_t day = DayField();

    if (qualifier == Before) {
        // The smallest known part decides the step: without a month the year moves, without a day
        // the month, otherwise the day.
        if (month >= MonthUnknown) {
            StepYearBack(year, bc);
        } else if (day >= DayUnknown) {
            if (month > 1) {
                --month;
            } else {
                month = 12;
                StepYearBack(year, bc);
            }
        } else if (day > 1) {
            --day;
        } else {
            // A day of 0 also comes here, so before 0-0-1850 becomes 31 December 1849.
            if (month > 1) {
                --month;
            } else {
                month = 12;
                StepYearBack(year, bc);
            }
            // The length is taken after month and year have moved: before 1 March 1852 gives 29
            // February 1852.
            day = static_cast<uint32_t>(
                DaysInMonth(static_cast<int32_t>(month), static_cast<int32_t>(year), false));
        }
    } else {
        // A month or day of 0 is one that was not given: "after 0-0-1850" must
        // land in 1851, not on 1 January 1850 inside the bound.
        if (month >= MonthUnknown || month == 0) {
            StepYearForward(year, bc);
        } else if (day >= DayUnknown || day == 0) {
            if (++month > 12) {
                month = 1;
                StepYearForward(year, bc);
            }
        } else if (++day > static_cast<uint32_t>(
                               DaysInMonth(static_cast<int32_t>(month), static_cast<int32_t>(year), false))) {
            day = 1;
            if (++month > 12) {
                month = 1;
                StepYearForward(year, bc);
            }
        }
    }
    m_value = Pack(year, month, day, Exact, bc) | (m_value & 0xF0000000u);
}

int32_t objDate::DayOfWeek() const
{
    if (!IsComplete()) return 0;
    const auto year = static_cast<int32_t>(YearField());
    return DayOfWeekForDate(IsBC() ? -year : year, static_cast<int32_t>(MonthField()),
                            static_cast<int32_t>(DayField()));
}

int32_t objDate::DayOfWeekGregorian() const
{
    if (!IsComplete()) return 0;
    // The year field holds no sign, so a BC year has to be turned away here before it is used as
    // an AD one.
    if (IsBC()) return -1;
    return ZellerWeekday(static_cast<int32_t>(YearField()), static_cast<int32_t>(MonthField()),
                         static_cast<int32_t>(DayField()), false);
}

int32_t objDate::WeekNumber() const
{
    if (!IsComplete()) return 0;
    const auto year = static_cast<int32_t>(YearField());
    // The negated BC year falls below 1, for which IsoWeekNumber returns -1.
    return IsoWeekNumber(IsBC() ? -year : year, static_cast<int32_t>(MonthField()),
                         static_cast<int32_t>(DayField()));
}
