#include "dates/DateOrder.h"

#include "dates/Calendar.h"
#include "dates/objDate.h"

#include <algorithm>
#include <tuple>

namespace {

// Position of a qualifier in the sort order: before < exact = about < after.
uint32_t QualifierRank(uint32_t qualifier)
{
    static constexpr uint32_t ranks[4] = {1, 0, 1, 2};
    return ranks[qualifier & 3u];
}

// The tie value of objDate::Compare for two otherwise equal dates, indexed by
// the stored qualifiers (exact, before, about, after) of the first and second date.
constexpr int16_t QualifierTie[4][4] = {
    {0, +1, 0, -1},
    {-1, 0, -1, -1},
    {0, +1, 0, -1},
    {+1, +1, +1, 0},
};

bool IsYearCode(uint32_t year)
{
    return year == objDate::YearUnknown || year == objDate::YearAbsent;
}

// A value whose year field is 0 is the year 1 BC; there is no year 0.
objDate ReadYearZeroAsOneBC(objDate date)
{
    if (date.YearField() != 0) return date;
    return objDate(objDate::Pack(1, date.MonthField(), date.DayField(), date.Qualifier(), true) |
                   (date.Value() & 0xF0000000u));
}

// Dates that the sort order ranks equal can still differ (after 5 March and
// before 6 March are both "just before 6 March"). The period between them must
// not depend on which one is passed first, so they are put in their written
// chronological order, and identical-looking ones by their packed value.
bool PrecedesForDifference(uint32_t a, uint32_t b)
{
    const uint64_t ka = DateSortKey(a);
    const uint64_t kb = DateSortKey(b);
    if (ka != kb) return ka < kb;
    const auto written = [](uint32_t value) {
        const objDate d(value);
        const uint32_t year = d.IsBC() ? 0x7FFFu - d.YearField() : d.YearField();
        return std::make_tuple(!d.IsBC(), year, d.MonthField(), d.DayField(), QualifierRank(d.Qualifier()),
                               value);
    };
    return written(a) < written(b);
}

} // namespace

int16_t objDate::Compare(const objDate& p, const objDate& q, bool* certain)
{
    if (certain) *certain = true;
    int16_t tie = QualifierTie[p.Qualifier()][q.Qualifier()];

    const objDate pp = p.IsEmpty() ? p : ReadYearZeroAsOneBC(p);
    const objDate qq = q.IsEmpty() ? q : ReadYearZeroAsOneBC(q);
    const bool bc = pp.IsBC();
    // Before Christ the whole order runs backwards, as for negative numbers.
    if (bc) tie = static_cast<int16_t>(-tie);
    const int16_t larger = bc ? -1 : +1;

    if (bc && !qq.IsBC()) return -1;
    if (!bc && qq.IsBC()) return +1;

    const uint32_t py = pp.YearField();
    const uint32_t qy = qq.YearField();
    if (IsYearCode(py) || IsYearCode(qy)) {
        if (certain) *certain = false;
        if (IsYearCode(py) && !IsYearCode(qy)) return -1;
        if (IsYearCode(qy) && !IsYearCode(py)) return +1;
        return 0;
    }
    // Year fields beyond the codes are never written; they rank below every year.
    const int64_t pyRank = py > objDate::YearAbsent ? -1 : int64_t(py);
    const int64_t qyRank = qy > objDate::YearAbsent ? -1 : int64_t(qy);
    if (pyRank != qyRank) return pyRank > qyRank ? larger : static_cast<int16_t>(-larger);

    const auto monthCode = [](uint32_t m) { return m == MonthUnknown || m == MonthAbsent; };
    const uint32_t pm = pp.MonthField();
    const uint32_t qm = qq.MonthField();
    if (monthCode(pm) || monthCode(qm)) return monthCode(pm) && monthCode(qm) ? tie : 0;
    const int64_t pmRank = pm > MonthAbsent ? -1 : int64_t(pm);
    const int64_t qmRank = qm > MonthAbsent ? -1 : int64_t(qm);
    if (pmRank != qmRank) return pmRank > qmRank ? larger : static_cast<int16_t>(-larger);

    const auto dayCode = [](uint32_t d) { return d == DayUnknown || d == DayAbsent; };
    const uint32_t pd = pp.DayField();
    const uint32_t qd = qq.DayField();
    if (dayCode(pd) || dayCode(qd)) return dayCode(pd) && dayCode(qd) ? tie : 0;
    const int64_t pdRank = pd > DayAbsent ? -1 : int64_t(pd);
    const int64_t qdRank = qd > DayAbsent ? -1 : int64_t(qd);
    if (pdRank != qdRank) return pdRank > qdRank ? larger : static_cast<int16_t>(-larger);

    return tie;
}

void objDate::Difference(const objDate& other)
{
    uint32_t a = m_value;
    uint32_t b = other.m_value;
    OrderDates(a, b);
    m_value = DateDifference(a, b);
}

uint32_t NormalizeForCompare(uint32_t packed)
{
    const objDate date(packed);
    uint32_t year = date.YearField() >= objDate::YearUnknown ? 0 : date.YearField();
    uint32_t month = date.MonthField() >= objDate::MonthUnknown ? 0 : date.MonthField();
    uint32_t day = date.DayField() >= objDate::DayUnknown ? 0 : date.DayField();
    uint32_t qualifier = date.Qualifier();
    const bool bc = date.IsBC();

    if (month == 0 && day == 0) {
        if (qualifier == objDate::After) {
            // Behind every date of the year, December 31 included.
            month = objDate::MonthUnknown;
            day = objDate::DayUnknown;
            qualifier = objDate::Exact;
        } else if (qualifier == objDate::About) {
            qualifier = objDate::Exact;
        }
    } else if (day == 0) {
        if (qualifier == objDate::About) qualifier = objDate::Exact;
    } else if (qualifier == objDate::After) {
        // Just before the next day.
        ++day;
        qualifier = objDate::Before;
        if (month != 0 && static_cast<int32_t>(day) >
                              DaysInMonth(static_cast<int32_t>(month), static_cast<int32_t>(year), bc)) {
            ++month;
            day = 1;
        }
    }
    return objDate::Pack(year, month, day, qualifier, bc) | (packed & 0xF0000000u);
}

uint64_t DateSortKey(uint32_t packed)
{
    if (packed == 0) return 0;
    const objDate n(NormalizeForCompare(packed));
    const uint64_t ad = n.IsBC() ? 0 : 1;
    // Before Christ a larger year number lies earlier.
    const uint64_t year = ad ? n.YearField() : 0x7FFFu - n.YearField();
    return (uint64_t(1) << 40) | (ad << 39) | (year << 24) | (uint64_t(n.MonthField()) << 16) |
           (uint64_t(n.DayField()) << 8) | QualifierRank(n.Qualifier());
}

int16_t CompareDateValues(uint32_t a, uint32_t b)
{
    if (a == b) return 0;
    const uint64_t ka = DateSortKey(a);
    const uint64_t kb = DateSortKey(b);
    return ka < kb ? -1 : ka > kb ? 1 : 0;
}

void OrderDates(uint32_t& a, uint32_t& b)
{
    if (CompareDateValues(a, b) > 0) std::swap(a, b);
}

uint32_t DateDifference(uint32_t a, uint32_t b)
{
    objDate first = ReadYearZeroAsOneBC(objDate(a));
    objDate second = ReadYearZeroAsOneBC(objDate(b));
    if (PrecedesForDifference(second.Value(), first.Value())) std::swap(first, second);

    const uint32_t noPeriod = objDate::Pack(objDate::YearUnknown, 0, 0, objDate::Exact, false);
    uint32_t qualifier = objDate::Exact;
    switch (first.Qualifier()) {
    case objDate::Exact:
        qualifier = second.Qualifier();
        break;
    case objDate::Before:
        if (second.Qualifier() == objDate::Before) return noPeriod;
        qualifier = objDate::After;
        break;
    case objDate::About:
        qualifier = second.Qualifier() == objDate::Exact ? objDate::About : second.Qualifier();
        break;
    default:
        if (second.Qualifier() == objDate::After) return noPeriod;
        qualifier = objDate::Before;
        break;
    }

    int32_t years = objDate::YearAbsent;
    int32_t months = objDate::MonthAbsent;
    int32_t days = objDate::DayAbsent;
    const auto y1 = static_cast<int32_t>(first.YearField());
    const auto y2 = static_cast<int32_t>(second.YearField());
    if (y1 <= int32_t(objDate::MaxYear) && y2 <= int32_t(objDate::MaxYear)) {
        if (first.IsBC() == second.IsBC())
            years = first.IsBC() ? y1 - y2 : y2 - y1;
        else
            years = y1 + y2 - 1; // there is no year 0
    }
    // A month or day of 0 was not given, like the unknown and absent codes.
    const auto m1 = static_cast<int32_t>(first.MonthField());
    const auto m2 = static_cast<int32_t>(second.MonthField());
    const bool monthsKnown = m1 >= 1 && m1 <= 12 && m2 >= 1 && m2 <= 12;
    if (monthsKnown) {
        months = m2 - m1;
        if (months < 0) {
            --years;
            months = 12 - m1 + m2;
        }
    }
    const auto d1 = static_cast<int32_t>(first.DayField());
    const auto d2 = static_cast<int32_t>(second.DayField());
    if (monthsKnown && d1 >= 1 && d1 <= 31 && d2 >= 1 && d2 <= 31) {
        days = d2 - d1;
        if (days < 0) {
            if (--months < 0) {
                --years;
                months = 11;
            }
            // As the calendar counts: the whole months are added to the first
            // date, which lands in the month before the second date's month (on
            // its last day when that month is shorter), and the days are counted
            // from there. So 15 January to 14 March 2024 is 1 month and 28 days
            // (February's 29), not the 30 that January's length would give. The
            // 21 counted days of October 1582 run from 1 to 4 and 15 to 31.
            const int32_t before = m2 == 1 ? 12 : m2 - 1;
            const int32_t length = DaysInMonth(before, y2, second.IsBC());
            int32_t dayInMonth = d1;
            if (!second.IsBC() && y2 == 1582 && before == 10) dayInMonth = d1 >= 15 ? d1 - 10 : std::min(d1, 4);
            days = d2 + std::max(length - dayInMonth, 0);
        }
    }
    const uint32_t magnitude = static_cast<uint32_t>(years < 0 ? -years : years);
    return objDate::Pack(magnitude, static_cast<uint32_t>(months), static_cast<uint32_t>(days), qualifier,
                         false);
}
