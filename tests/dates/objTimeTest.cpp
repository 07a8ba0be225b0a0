/*
 * Checks the packed time of day and the pair of date and time built on it: layout, parsing of
 * typed times, text, order, elapsed time and adding with a carry into the date. A packed time of 0
 * means that no time is given, which is why typed midnight is stored as 1. Most tests are tables
 * of values packed with T and D. Those that read the real clock take readings around it and skip
 * or allow for a run across midnight. Date separators set here are reset, as they are shared with
 * other tests.
 */
#include "dates/objTime.h"
#include "dates/LocalMoment.h"

#include <QDateTime>
#include <QString>
#include <QTime>
#include <array>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// Seconds and hundredths may be left out. T(0, 0) is 0, the same value as no time at all.
uint32_t T(uint32_t h, uint32_t m, uint32_t s = 0, uint32_t cs = 0)
{
    return objTime::Pack(h, m, s, cs);
}

// Has no parameter for BC; the one row that needs it sets bit 0 by hand.
uint32_t D(uint32_t day, uint32_t month, uint32_t year, uint32_t qualifier = objDate::Exact)
{
    return objDate::Pack(year, month, day, qualifier, false);
}

// ---- Stored layout ----

TEST(ObjTimeLayout, FieldsLandOnTheirBytes)
{
    // Hundredths start at bit 0, seconds at 10, minutes at 16 and hours at 22, lowest byte first.
    // For 14:05:09:07 that is 0x03800000 + 0x50000 + 0x2400 + 7 = 0x03852407, so the bytes are 07
    // 24 85 03.
    const struct
    {
        uint32_t h, m, s, cs;
        std::array<uint8_t, 4> bytes;
    } cases[] = {
        {14, 5, 9, 7, {0x07, 0x24, 0x85, 0x03}},
        {0, 0, 0, 1, {0x01, 0x00, 0x00, 0x00}},
        {23, 59, 59, 99, {0x63, 0xEC, 0xFB, 0x05}},
    };
    for (const auto& c : cases) {
        const objTime t(T(c.h, c.m, c.s, c.cs));
        std::array<uint8_t, 4> bytes{};
        std::memcpy(bytes.data(), &t, 4);
        EXPECT_EQ(bytes, c.bytes);
        EXPECT_EQ(t.Hours(), c.h);
        EXPECT_EQ(t.Minutes(), c.m);
        EXPECT_EQ(t.Seconds(), c.s);
        EXPECT_EQ(t.Hundredths(), c.cs);
    }
}

TEST(ObjTimeLayout, DateTimeIsDateThenTime)
{
    // The pair is stored as the four bytes of the date followed directly by the four of the time,
    // without padding.
    const objDateTime dt(objDate(D(5, 3, 1850, objDate::About)), objTime(T(14, 5, 9, 7)));
    const std::array<uint8_t, 8> expected = {0x74, 0x0E, 0x53, 0x08, 0x07, 0x24, 0x85, 0x03};
    std::array<uint8_t, 8> bytes{};
    std::memcpy(bytes.data(), &dt, 8);
    EXPECT_EQ(bytes, expected);
}

// ---- Parsing ----

struct TimeCase
{
    // UTF-16 text, as QString uses it, so the typed characters need no conversion.
    const char16_t* typed;
    uint32_t expected;
};

// Returns 0 for input that is refused. Midnight, typed as 24:00, 00:00, 0 or 24, becomes 1 so that
// it differs from that. An empty field counts as zero: 12::15 is 12:00:15. Without any digit the
// result is 0. Without a separator the whole input is the hour, so 1405 is out of range. The hour
// 24 is accepted only without further minutes.
TEST(ObjTimeParse, TypedTimes)
{
    const TimeCase cases[] = {
        {u"14:05", T(14, 5)},
        {u"14.05.09", T(14, 5, 9)},
        {u"1405", 0},
        {u"24:00", 1},
        {u"00:00", 1},
        {u"0", 1},
        {u"24", 1},
        {u"24:30", 0},
        {u"23:60", 0},
        {u"12:30:15:99", T(12, 30, 15, 99)},
        {u"12:30:15:100", 0},
        {u"12:30:60", 0},
        {u"12::15", T(12, 0, 15)},
        {u"1:2:3:4:5", 0},
        {u"", 0},
        {u":", 0},
        {u":::", 0},
        {u":30", T(0, 30)},
        {u"9", T(9, 0)},
        {u"23:59:59:99", T(23, 59, 59, 99)},
        {u"12:3x", 0},
        {u"12h30", T(12, 30)},
        // A sign is refused: the field would otherwise wrap into its neighbours.
        {u"12:-5", 0},
        {u"12:+5", 0},
        {u"-1", T(0, 1)}, // the minus is the separator
        {u"12: 05", T(12, 5)},
        {u"99999999999:00", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.typed).toStdString());
        EXPECT_EQ(objTime::Parse(QString::fromUtf16(c.typed)), c.expected);
    }
}

// ---- Text ----

TEST(ObjTimeText, Precisions)
{
    // Precision 0 to 3 adds minutes, seconds and hundredths in turn, with two digits per part.
    // Precision 4 gives hours and minutes without a separator, and other numbers give an empty
    // text.
    const objTime t(T(14, 5, 9, 7));
    const struct
    {
        int32_t precision;
        const char* text;
    } cases[] = {{0, "14"},   {1, "14:05"}, {2, "14:05:09"}, {3, "14:05:09:07"},
                 {4, "1405"}, {5, ""},      {-1, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.precision);
        EXPECT_EQ(t.Text(c.precision), QString::fromLatin1(c.text));
    }
}

TEST(ObjTimeText, NoTimeIsEmptyAndMidnightShows)
{
    // Value 0 stays empty in all precisions, so that a missing time is not shown as midnight.
    // Value 1, as parsed from a typed midnight, does show, with its single hundredth visible at
    // precision 3.
    for (int32_t precision = 0; precision <= 4; ++precision)
        EXPECT_TRUE(objTime(0u).Text(precision).isEmpty());
    EXPECT_EQ(objTime(1u).Text(3), QStringLiteral("00:00:00:01"));
}

// ---- Order and elapsed time ----

TEST(ObjTimeCompare, FieldByField)
{
    // The rows are chosen so that a higher field decides against lower ones that point the other
    // way: 9:59:59:99 comes before 10:00.
    const struct
    {
        uint32_t a, b;
        int16_t order;
    } cases[] = {
        {T(10, 0), T(10, 0), 0},
        {T(9, 59, 59, 99), T(10, 0), -1},
        {T(10, 1), T(10, 0, 59, 99), 1},
        {T(10, 0, 1), T(10, 0, 0, 99), 1},
        {T(10, 0, 0, 1), T(10, 0, 0, 2), -1},
        // Reserved bits take no part.
        {T(10, 0) | 0x80000000u, T(10, 0), 0},
        {T(9, 0) | 0x80000000u, T(10, 0), -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(objTime::Compare(objTime(c.a), objTime(c.b)), c.order);
        // Swapping the arguments must flip the sign, and equal times must stay 0.
        EXPECT_EQ(objTime::Compare(objTime(c.b), objTime(c.a)), -c.order);
    }
}

TEST(ObjTimeDifference, BorrowsAcrossFieldsAndMidnight)
{
    // A field that falls below zero borrows from the next higher one, and the hours borrow a day.
    // From 10:15:30:50 to 12:10:20:40: hundredths 40 - 50 borrow to 90, seconds 19 - 30 to 49,
    // minutes 9 - 15 to 54, and hours 11 - 10 leave 1. From 22:30 to 1:15 the hours are 0 - 22 +
    // 24 = 2.
    const struct
    {
        uint32_t start, now, elapsed;
    } cases[] = {
        {T(23, 59, 59, 99), T(0, 0, 0, 1), T(0, 0, 0, 2)},
        {T(10, 0, 0, 0), T(10, 0, 0, 0), 0},
        {T(10, 15, 30, 50), T(12, 10, 20, 40), T(1, 54, 49, 90)},
        {T(22, 30), T(1, 15), T(2, 45)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(objTime(c.start).Difference(objTime(c.now)).Value(), c.elapsed);
}

TEST(ObjTimeDifference, FromNowIsSmall)
{
    // A run over midnight between the two clock reads would show a full day.
    const objTime start;
    // Without an argument the time is compared with the clock at this moment.
    const objTime elapsed = start.Difference();
    if (elapsed.Hours() != 23) {
        EXPECT_LE(elapsed.Hours() * 60 + elapsed.Minutes(), 1u);
    }
}

TEST(ObjTimeNow, MatchesTheClock)
{
    const QTime before = QTime::currentTime();
    const objTime now;
    const QTime after = QTime::currentTime();
    // When the second reading is the smaller one, a new day began between them and the bounds
    // below no longer hold.
    if (after < before) GTEST_SKIP() << "midnight passed";
    const QTime read(int(now.Hours()), int(now.Minutes()), int(now.Seconds()), int(now.Hundredths()) * 10);
    // The stored time has no milliseconds, so the lower bound is cut to the hundredth too.
    // Otherwise a time taken at 47 ms and stored as 40 would seem to lie before its own start.
    EXPECT_GE(read, QTime(before.hour(), before.minute(), before.second(), before.msec() / 10 * 10));
    EXPECT_LE(read, after);
    // Hours end at bit 26, so the bits above must be clear.
    EXPECT_EQ(now.Value() >> 27, 0u);
}

// ---- Date and time together ----

TEST(ObjDateTimeAdd, CarriesIntoTheDate)
{
    // Amounts are signed and may exceed their unit. 32767 hours are 1365 days and 7 hours; 1096 of
    // those days reach 1 January 2003 and the other 269 lead to 27 September. A sum that lands on
    // midnight is stored as 0, not as the 1 that parsing gives. Unlike AddDays on a date alone,
    // the qualifier, BC and mark bits stay. Dates before 1900, incomplete dates and impossible
    // ones such as 31 February leave both date and time unchanged.
    const struct
    {
        const char* what;
        uint32_t date, time;
        int16_t h, m, s, cs;
        uint32_t date2, time2;
    } cases[] = {
        {"90 minutes over new year", D(31, 12, 1999), T(23, 0), 0, 90, 0, 0, D(1, 1, 2000), T(0, 30)},
        {"an hour back over February 1900", D(1, 3, 1900), T(0, 30), -1, 0, 0, 0, D(28, 2, 1900), T(23, 30)},
        {"a leap day", D(28, 2, 2000), T(23, 0), 1, 0, 0, 0, D(29, 2, 2000), T(0, 0)},
        {"hundredths kept", D(5, 3, 1950), T(10, 0, 0, 50), 0, 0, 0, 0, D(5, 3, 1950), T(10, 0, 0, 50)},
        {"hundredths carry", D(5, 3, 1950), T(10, 0, 59, 95), 0, 0, 0, 7, D(5, 3, 1950), T(10, 1, 0, 2)},
        {"negative seconds", D(1, 1, 1950), T(0, 0, 0, 0), 0, 0, -1, 0, D(31, 12, 1949), T(23, 59, 59)},
        {"many hours", D(1, 1, 2000), T(0, 0), 32767, 0, 0, 0, D(27, 9, 2003), T(7, 0)},
        {"qualifier and BC bit stay", D(5, 3, 1950, objDate::About) | 1u, T(23, 0), 2, 0, 0, 0,
         D(6, 3, 1950, objDate::About) | 1u, T(1, 0)},
        {"mark bits stay", D(5, 3, 1950) | 0x10000000u, T(12, 0), 1, 0, 0, 0, D(5, 3, 1950) | 0x10000000u,
         T(13, 0)},
        {"before 1900 unchanged", D(31, 12, 1899), T(23, 0), 2, 0, 0, 0, D(31, 12, 1899), T(23, 0)},
        {"unknown year unchanged", D(31, 12, objDate::YearUnknown), T(23, 0), 2, 0, 0, 0,
         D(31, 12, objDate::YearUnknown), T(23, 0)},
        {"absent day unchanged", D(objDate::DayAbsent, 12, 1950), T(23, 0), 2, 0, 0, 0,
         D(objDate::DayAbsent, 12, 1950), T(23, 0)},
        {"impossible day unchanged", D(31, 2, 1950), T(23, 0), 2, 0, 0, 0, D(31, 2, 1950), T(23, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        objDateTime dt(objDate(c.date), objTime(c.time));
        dt.Add(c.h, c.m, c.s, c.cs);
        EXPECT_EQ(dt.Date().Value(), c.date2);
        EXPECT_EQ(dt.Time().Value(), c.time2);
    }
}

// Here too the days run on into the next month: 30 January plus 5 is 4 February.
TEST(ObjDateTimeAddDays, MovesOnlyTheDate)
{
    objDateTime dt(objDate(D(30, 1, 2001)), objTime(T(8, 15)));
    dt.AddDays(5);
    EXPECT_EQ(dt.Date().Value(), D(4, 2, 2001));
    EXPECT_EQ(dt.Time().Value(), T(8, 15));
}

// The time only counts when the dates give no order. A date with only a year cannot be placed
// before or after a day in that same year, so in the last row 9:00 against 10:00 decides.
TEST(ObjDateTimeCompare, DatesFirstThenTimes)
{
    const struct
    {
        uint32_t d1, t1, d2, t2;
        int16_t order;
    } cases[] = {
        {D(5, 3, 1850), T(23, 0), D(6, 3, 1850), T(1, 0), -1},
        {D(5, 3, 1850), T(10, 0), D(5, 3, 1850), T(9, 0), 1},
        {D(5, 3, 1850), T(10, 0), D(5, 3, 1850), T(10, 0), 0},
        // Dates that cannot be ordered fall back on the times.
        {D(objDate::DayAbsent, objDate::MonthAbsent, 1850), T(9, 0), D(5, 3, 1850), T(10, 0), -1},
    };
    for (const auto& c : cases) {
        const objDateTime a(objDate(c.d1), objTime(c.t1)), b(objDate(c.d2), objTime(c.t2));
        EXPECT_EQ(objDateTime::Compare(a, b), c.order);
        EXPECT_EQ(objDateTime::Compare(b, a), -c.order);
    }
}

TEST(ObjDateTimeText, NumericDateBlankAndTimeToTheHundredth)
{
    // The text contains the separator, which would otherwise follow the locale of the machine.
    objDate::ZetDateSeparator(QStringLiteral("-"));
    const objDateTime dt(objDate(D(5, 3, 1850, objDate::About)), objTime(T(14, 5, 9, 7)));
    EXPECT_EQ(dt.Text(), QStringLiteral("±05-03-1850 14:05:09:07"));
    // Gives the separator back to the locale for tests that run later in this process.
    objDate::ZetDateSeparator(QString());
}

TEST(ObjDateTimeNow, DefaultIsTodayAndNow)
{
    // Read before and after the object is made; if the two differ, the date in between could be
    // either day.
    const uint32_t today = objDate::Today();
    const objDateTime now;
    if (objDate::Today() != today) GTEST_SKIP() << "midnight passed";
    EXPECT_EQ(now.Date().Value(), today);
    // The hours start at bit 22. Midnight from the clock must not be written as hour 24.
    EXPECT_NE(now.Time().Value() >> 22, 24u);
}

// A local date and time become one stored moment: the time cut to the hundredth,
// the date exact.
TEST(ObjDateTimeNow, LocalDateAndTimeMakeOneMoment)
{
    struct Geval
    {
        QDate date;
        QTime time;
        uint32_t d, t;
    };
    // In the first row 999 ms has to become 99 hundredths. Rounding up would give 100, which no
    // longer counts as a hundredth and would push the moment into the next year. In the last row
    // 40 ms is 4 hundredths.
    const Geval gevallen[] = {
        {QDate(2026, 12, 31), QTime(23, 59, 59, 999), D(31, 12, 2026), T(23, 59, 59, 99)},
        {QDate(2027, 1, 1), QTime(0, 0), D(1, 1, 2027), T(0, 0)},
        {QDate(1900, 2, 28), QTime(12, 30, 5, 40), D(28, 2, 1900), T(12, 30, 5, 4)},
    };
    for (const Geval& g : gevallen) {
        const objDateTime moment = ObjDateTimeFromLocal(g.date, g.time);
        EXPECT_EQ(moment.Date().Value(), g.d) << g.date.toString().toStdString();
        EXPECT_EQ(moment.Time().Value(), g.t) << g.time.toString().toStdString();
    }
}

// The moment of the clock lies between two readings of it taken around it.
TEST(ObjDateTimeNow, DefaultLiesBetweenTwoReadingsOfTheClock)
{
    const QDateTime voor = QDateTime::currentDateTime();
    const objDateTime nu;
    const QDateTime na = QDateTime::currentDateTime();
    // Both readings are cut to the hundredth in the same way as the moment itself, so readings
    // within one hundredth compare as equal, which the bounds allow. Dates are compared first, so
    // no skip is needed around midnight.
    const objDateTime a = ObjDateTimeFromLocal(voor.date(), voor.time());
    const objDateTime b = ObjDateTimeFromLocal(na.date(), na.time());
    EXPECT_LE(objDateTime::Compare(a, nu), 0);
    EXPECT_LE(objDateTime::Compare(nu, b), 0);
}

} // namespace
