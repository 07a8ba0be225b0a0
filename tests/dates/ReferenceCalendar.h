#pragma once
// Calendar arithmetic written independently of src/dates (Julian day numbers
// and the published Easter tables' algorithms), so that tests can check the
// program's own month-walking and congruence rules against it.

#include <cstdint>

namespace ref {

struct Ymd
{
    int32_t year;
    int32_t month;
    int32_t day;
};

inline int64_t JulianJdn(int32_t y, int32_t m, int32_t d)
{
    const int64_t a = (14 - m) / 12;
    const int64_t yy = int64_t(y) + 4800 - a;
    const int64_t mm = m + 12 * a - 3;
    return d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - 32083;
}

inline int64_t GregorianJdn(int32_t y, int32_t m, int32_t d)
{
    const int64_t a = (14 - m) / 12;
    const int64_t yy = int64_t(y) + 4800 - a;
    const int64_t mm = m + 12 * a - 3;
    return d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
}

// Julian up to 4 October 1582, Gregorian from 15 October 1582 (year 0 is 1 BC).
inline int64_t MixedJdn(int32_t y, int32_t m, int32_t d)
{
    const bool julian = y < 1582 || (y == 1582 && (m < 10 || (m == 10 && d < 15)));
    return julian ? JulianJdn(y, m, d) : GregorianJdn(y, m, d);
}

constexpr int64_t FirstGregorianJdn = 2299161; // 15 October 1582

inline Ymd MixedFromJdn(int64_t jdn)
{
    int64_t b = 0;
    int64_t c = 0;
    if (jdn >= FirstGregorianJdn) {
        const int64_t a = jdn + 32044;
        b = (4 * a + 3) / 146097;
        c = a - 146097 * b / 4;
    } else {
        c = jdn + 32082;
    }
    const int64_t d = (4 * c + 3) / 1461;
    const int64_t e = c - 1461 * d / 4;
    const int64_t m = (5 * e + 2) / 153;
    const auto day = int32_t(e - (153 * m + 2) / 5 + 1);
    const auto month = int32_t(m + 3 - 12 * (m / 10));
    const auto year = int32_t(100 * b + d - 4800 + m / 10);
    return {year, month, day};
}

// 1 Sunday .. 7 Saturday.
inline int32_t Weekday(int32_t y, int32_t m, int32_t d)
{
    return int32_t((MixedJdn(y, m, d) + 1) % 7) + 1;
}

// ISO week: the week belongs to the year that holds its Thursday.
inline int32_t IsoWeek(int32_t y, int32_t m, int32_t d)
{
    const int64_t jdn = MixedJdn(y, m, d);
    const int64_t isoWeekday = jdn % 7 + 1; // Monday 1
    const int64_t thursday = jdn - isoWeekday + 4;
    const Ymd t = MixedFromJdn(thursday);
    return int32_t((thursday - MixedJdn(t.year, 1, 1)) / 7 + 1);
}

// Easter Sunday in the Julian calendar (Meeus).
inline Ymd JulianEaster(int32_t y)
{
    const int32_t a = y % 4, b = y % 7, c = y % 19;
    const int32_t d = (19 * c + 15) % 30;
    const int32_t e = (2 * a + 4 * b - d + 34) % 7;
    const int32_t f = d + e + 114;
    return {y, f / 31, f % 31 + 1};
}

// Easter Sunday in the Gregorian calendar (anonymous Gregorian algorithm).
inline Ymd GregorianEaster(int32_t y)
{
    const int32_t a = y % 19, b = y / 100, c = y % 100;
    const int32_t d = b / 4, e = b % 4, f = (b + 8) / 25;
    const int32_t g = (b - f + 1) / 3;
    const int32_t h = (19 * a + b - d - g + 15) % 30;
    const int32_t i = c / 4, k = c % 4;
    const int32_t l = (32 + 2 * e + 2 * i - h - k) % 7;
    const int32_t m = (a + 11 * h + 22 * l) / 451;
    const int32_t n = h + l - 7 * m + 114;
    return {y, n / 31, n % 31 + 1};
}

} // namespace ref
