/*
 * Checks the packed 32-bit date type: its bytes in memory, how it is built and taken apart, how
 * days and offsets are added, and how a qualifier is turned into a concrete date. Nearly all tests
 * are tables of packed values made with D, run through one method and compared with another packed
 * value, so a wrong leftover bit fails as surely as a wrong day. The random test instead checks
 * AddDays against day numbers from the reference calendar. The tests share no state, so they can
 * run in any order.
 */
#include "dates/objDate.h"

#include "ReferenceCalendar.h"

#include <QDate>
#include <array>
#include <cstring>
#include <gtest/gtest.h>
#include <random>

namespace {

// The stored numbers behind these are 0, 1, 2 and 3 in this order, as the last byte in the layout
// table shows. QualifierCode uses another numbering, so the two must not be mixed.
constexpr uint32_t E = objDate::Exact, B = objDate::Before, A = objDate::About, F = objDate::After;

// Takes the parts in the order day, month, year, while Pack wants the year first. All of them are
// plain integers, so swapped arguments would still compile and only show up as wrong dates.
uint32_t D(uint32_t day, uint32_t month, uint32_t year, uint32_t qualifier = E, bool bc = false)
{
    return objDate::Pack(year, month, day, qualifier, bc);
}

// Gives the object as it lies in memory, lowest address first. The copy is as long as the object
// and the array holds four bytes, so this relies on objDate being exactly 32 bits.
std::array<uint8_t, 4> Bytes(const objDate& d)
{
    std::array<uint8_t, 4> bytes{};
    std::memcpy(bytes.data(), &d, sizeof d);
    return bytes;
}

// ---- Stored layout ----

struct LayoutCase
{
    // Printed by SCOPED_TRACE when a row fails, because the packed numbers alone say little.
    const char* what;
    uint32_t value;
    std::array<uint8_t, 4> bytes;
};

// Bit 0 is BC, the year starts at bit 1, the month at 16, the day at 20 and the qualifier at 26,
// with the lowest byte first. For about 5 March 1850 the year 0x073A shifts to 0x0E74, giving 74
// 0E; day 5 and month 3 share 0x53; qualifier 2 becomes 0x08. The day runs over a byte border, so
// day 31 fills F0 01.
TEST(ObjDateLayout, FieldsLandOnTheirBytes)
{
    const LayoutCase cases[] = {
        {"about 5 March 1850", D(5, 3, 1850, A), {0x74, 0x0E, 0x53, 0x08}},
        {"1850 without month and day", D(33, 14, 1850), {0x74, 0x0E, 0x1E, 0x02}},
        {"BC bit", D(0, 0, 0, E, true), {0x01, 0x00, 0x00, 0x00}},
        {"year unknown", D(0, 0, 16381), {0xFA, 0x7F, 0x00, 0x00}},
        {"month unknown", D(0, 13, 0), {0x00, 0x00, 0x0D, 0x00}},
        {"day unknown", D(32, 0, 0), {0x00, 0x00, 0x00, 0x02}},
        {"day 31", D(31, 0, 0), {0x00, 0x00, 0xF0, 0x01}},
        {"after", D(0, 0, 0, F), {0x00, 0x00, 0x00, 0x0C}},
        {"before 44 BC", D(0, 0, 44, B, true), {0x59, 0x00, 0x00, 0x04}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Bytes(objDate(c.value)), c.bytes);
        // The opposite direction: the bytes are laid over an empty date, so reading stored data is
        // tested as well as writing it.
        objDate read(0u);
        std::memcpy(&read, c.bytes.data(), 4);
        EXPECT_EQ(read.Value(), c.value);
    }
}

// Reads raw bytes without using Pack, so a mistake made equally in packing and unpacking cannot
// hide. In the second example 1E 02 holds month 14 in the low four bits and day 0x21, which is 33:
// the codes for absent parts. The field accessors return those codes, while Month and Day turn
// them into 0.
TEST(ObjDateLayout, StoredExamplesReadAsTheirParts)
{
    objDate about(0u);
    const uint8_t aboutBytes[4] = {0x74, 0x0E, 0x53, 0x08};
    std::memcpy(&about, aboutBytes, 4);
    EXPECT_EQ(about.Year(), 1850u);
    EXPECT_EQ(about.Month(), 3u);
    EXPECT_EQ(about.Day(), 5u);
    EXPECT_EQ(about.Qualifier(), objDate::About);
    EXPECT_FALSE(about.IsBC());
    EXPECT_EQ(about.Mark(), 0u);

    objDate yearOnly(0u);
    const uint8_t yearBytes[4] = {0x74, 0x0E, 0x1E, 0x02};
    std::memcpy(&yearOnly, yearBytes, 4);
    EXPECT_EQ(yearOnly.Year(), 1850u);
    EXPECT_EQ(yearOnly.MonthField(), objDate::MonthAbsent);
    EXPECT_EQ(yearOnly.DayField(), objDate::DayAbsent);
    EXPECT_EQ(yearOnly.Month(), 0u);
    EXPECT_EQ(yearOnly.Day(), 0u);
    EXPECT_EQ(yearOnly.Qualifier(), objDate::Exact);
}

// ---- Construction ----

TEST(ObjDateConstruct, DefaultIsTodayAndPackedZeroIsEmpty)
{
    // Declared outside the loop because the loop condition and the checks below both use them.
    QDate before;
    objDate today(0u);
    QDate after;
    // Read the clock on both sides so that a run across midnight still passes.
    do {
        before = QDate::currentDate();
        today = objDate();
        after = QDate::currentDate();
    } while (before != after);
    // The loop ended with equal readings, so the date made between them belongs to this same day.
    EXPECT_EQ(today.Year(), uint32_t(before.year()));
    EXPECT_EQ(today.Month(), uint32_t(before.month()));
    EXPECT_EQ(today.Day(), uint32_t(before.day()));
    EXPECT_EQ(today.Qualifier(), objDate::Exact);
    EXPECT_FALSE(today.IsBC());
    // The top four bits lie above the qualifier and hold the mark, which a fresh date must not
    // carry.
    EXPECT_EQ(today.Value() & 0xF0000000u, 0u);
    EXPECT_FALSE(today.IsEmpty());

    objDate set(0u);
    set.SetToday();
    EXPECT_EQ(set.Value(), objDate::Today());

    EXPECT_TRUE(objDate(0u).IsEmpty());
}

// The last row holds the codes for an absent day, month and year. They must survive the cut, since
// they fit their fields although they are no real calendar values.
TEST(ObjDateConstruct, FromPartsCutsEachPartToItsField)
{
    EXPECT_EQ(objDate(5, 3, 1850).Value(), D(5, 3, 1850));
    // 69 = 64 + 5, 0x13 = 16 + 3, 0x8000 + 1850: the high bits are dropped, not spilled.
    EXPECT_EQ(objDate(69, 0x13, 0x8000 + 1850).Value(), D(5, 3, 1850));
    EXPECT_EQ(objDate(33, 14, 16382).Value(), D(33, 14, 16382));
}

// The sign of the year moves into the BC bit and the field keeps the size: -44 is stored as 44
// with BC set. Three zeros give the packed value 0, the empty date.
TEST(ObjDateConstruct, SetDayMonthYearTakesANegativeYearAsBC)
{
    struct Case
    {
        int32_t day, month, year;
        uint32_t expected;
    };
    const Case cases[] = {
        {5, 3, 1850, D(5, 3, 1850)},
        {15, 3, -44, D(15, 3, 44, E, true)},
        {1, 1, -1, D(1, 1, 1, E, true)},
        {0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // Starts with all bits set, so a qualifier, mark or BC bit that the setter left standing
        // would show in the result.
        objDate d(0xFFFFFFFFu);
        d.SetDayMonthYear(c.day, c.month, c.year);
        EXPECT_EQ(d.Value(), c.expected) << c.day << "-" << c.month << "-" << c.year;
    }
}

// ---- Accessors ----

TEST(ObjDateAccess, PartsSignedYearAndQualifierCode)
{
    // The plain accessors return 0 for a part that is 0, unknown, absent or beyond the codes, so
    // callers cannot tell these apart through them. SignedYear is negative for BC and gives 0 for
    // a date with the qualifier after, even when the year itself is known.
    struct Case
    {
        const char* what;
        uint32_t value;
        uint32_t year, month, day;
        int32_t signedYear, qualifierCode;
    };
    const Case cases[] = {
        {"5 March 1850", D(5, 3, 1850), 1850, 3, 5, 1850, 0},
        {"after 1850", D(33, 14, 1850, F), 1850, 0, 0, 0, 1},
        {"before 44 BC", D(33, 14, 44, B, true), 44, 0, 0, -44, 2},
        {"about 1850", D(33, 14, 1850, A), 1850, 0, 0, 1850, 3},
        {"year unknown, day and month known", D(5, 3, 16381), 0, 3, 5, 0, 0},
        {"year absent", D(5, 3, 16382), 0, 3, 5, 0, 0},
        {"year field beyond the codes", D(5, 3, 16383), 0, 3, 5, 0, 0},
        {"month and day unknown", D(32, 13, 1850), 1850, 0, 0, 1850, 0},
        {"month 15, day 34", D(34, 15, 1850), 1850, 0, 0, 1850, 0},
        {"month and day 0", D(0, 0, 1850), 1850, 0, 0, 1850, 0},
        {"largest year", D(31, 12, 16380), 16380, 12, 31, 16380, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const objDate d(c.value);
        EXPECT_EQ(d.Year(), c.year);
        EXPECT_EQ(d.Month(), c.month);
        EXPECT_EQ(d.Day(), c.day);
        EXPECT_EQ(d.SignedYear(), c.signedYear);
        EXPECT_EQ(d.QualifierCode(), c.qualifierCode);
    }
}

// ---- Adding ----

struct AddDaysCase
{
    const char* what;
    uint32_t start;
    uint32_t days;
    uint32_t expected;
};

// AddDays returns the new packed value and also stores it in the object; both are checked. The
// result is exact and unmarked, even when zero days are added. October 1582 is counted as days 1
// to 21 without a gap, so 1 October plus 20 is 21 October and plus 21 is 1 November. That makes
// the year 365 - 10 = 355 days long.
TEST(ObjDateAdd, AddDaysCarriesThroughMonthsAndYears)
{
    const AddDaysCase cases[] = {
        {"into the new year", D(31, 12, 1999), 1, D(1, 1, 2000)},
        {"1900 has no 29 February", D(28, 2, 1900), 1, D(1, 3, 1900)},
        {"1500 is a Julian leap year", D(28, 2, 1500), 1, D(29, 2, 1500)},
        {"into February", D(30, 1, 2001), 5, D(4, 2, 2001)},
        {"over three months", D(1, 1, 1850), 91, D(2, 4, 1850)},
        {"qualifier is dropped", D(5, 3, 1850, A), 1, D(6, 3, 1850)},
        {"October 1582 counts 21 days", D(1, 10, 1582), 20, D(21, 10, 1582)},
        {"past October 1582", D(1, 10, 1582), 21, D(1, 11, 1582)},
        {"1582 has 355 days", D(1, 1, 1582), 355, D(1, 1, 1583)},
        {"zero days", D(5, 3, 1850), 0, D(5, 3, 1850)},
        {"mark bits are cleared", D(5, 3, 1850) | 0x30000000u, 0, D(5, 3, 1850)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        objDate d(c.start);
        EXPECT_EQ(d.AddDays(c.days), c.expected);
        EXPECT_EQ(d.Value(), c.expected);
    }
}

// The day numbers know the calendar change differently from the 21-day October that AddDays
// counts, so the two can only be compared for spans that do not reach that month.
TEST(ObjDateAdd, AddDaysAgreesWithDayNumbersAwayFromThe1582Change)
{
    // A fixed seed makes a failing run repeatable.
    std::mt19937 rng(14);
    for (int i = 0; i < 20000; ++i) {
        // Julian years before the change and Gregorian years after it.
        const int32_t year = i % 2 ? std::uniform_int_distribution<int32_t>(1600, 2400)(rng)
                                   : std::uniform_int_distribution<int32_t>(1, 1500)(rng);
        const int32_t month = std::uniform_int_distribution<int32_t>(1, 12)(rng);
        // Stops at 28 so that the drawn day exists in every month, February of a common year
        // included.
        const int32_t day = std::uniform_int_distribution<int32_t>(1, 28)(rng);
        const auto days = std::uniform_int_distribution<uint32_t>(0, 30000)(rng);
        objDate d(D(day, month, year));
        const objDate result(d.AddDays(days));
        const int64_t expected = ref::MixedJdn(year, month, day) + days;
        // Up to 30000 days is about 82 years, so a start late in the 1400s or in 1500 can run into
        // October 1582. Such draws are skipped; later starts begin at 1600 and never meet it.
        if (year <= 1500 && expected >= ref::MixedJdn(1582, 10, 1)) continue;
        ASSERT_EQ(ref::MixedJdn(int32_t(result.Year()), int32_t(result.Month()), int32_t(result.Day())),
                  expected)
            << day << "-" << month << "-" << year << " + " << days;
        ASSERT_EQ(result.Qualifier(), objDate::Exact);
    }
}

// Years and months are added first, then the days, and a day that is too high runs on into the
// next month. So 31 January plus one month is 31 February, which becomes 3 March. For 5-3-1850
// plus 49 years, 10 months and 30 days: month 13 of 1899 is January 1900, and day 35 there is 4
// February.
TEST(ObjDateAdd, AddOffsetIgnoresItsQualifierAndBC)
{
    struct Case
    {
        const char* what;
        uint32_t start, offset, expected;
    };
    const Case cases[] = {
        {"one month from 31 January", D(31, 1, 1850), D(0, 1, 0), D(3, 3, 1850)},
        {"months past December", D(15, 11, 1850), D(0, 3, 0), D(15, 2, 1851)},
        {"years, months and days", D(5, 3, 1850), D(30, 10, 49), D(4, 2, 1900)},
        {"offset qualifier and BC ignored", D(5, 3, 1850), D(1, 0, 0, F, true), D(6, 3, 1850)},
        {"own qualifier and BC dropped", D(5, 3, 1850, B, true), D(0, 0, 1), D(5, 3, 1851)},
        {"leap day into a common year", D(29, 2, 1896), D(0, 0, 4), D(1, 3, 1900)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        objDate d(c.start);
        d.Add(objDate(c.offset));
        EXPECT_EQ(d.Value(), c.expected);
    }
}

// ---- Stepping years and resolving bounds ----

TEST(ObjDateStep, PreviousYear)
{
    // A year that is unknown or absent has no previous one, so those dates must come back
    // untouched, with their qualifier.
    const std::pair<uint32_t, uint32_t> cases[] = {
        {D(5, 3, 1850), D(5, 3, 1849)},
        {D(0, 0, 1), D(0, 0, 0)},                   // 1 AD to year 0, read as 1 BC
        {D(0, 0, 0), D(0, 0, 1, E, true)},          // year 0 to 1 BC
        {D(0, 0, 5, E, true), D(0, 0, 6, E, true)}, // further into the past
        {D(0, 0, 0, E, true), D(0, 0, 1, E, true)},
        {D(5, 3, 16381), D(5, 3, 16381)},
        {D(5, 3, 16382, B), D(5, 3, 16382, B)},
        {D(5, 3, 1850, A) | 0x10000000u, D(5, 3, 1849, A) | 0x10000000u}, // qualifier and mark stay
    };
    for (const auto& [start, expected] : cases) {
        objDate d(start);
        d.PreviousYear();
        EXPECT_EQ(d.Value(), expected) << std::hex << start;
    }
}

// Before and after move by the smallest part that is known: a day, else a month, else a year, and
// the result is exact. Codes for missing parts stay, so before January 1850 with day 32 becomes
// day 32 of December 1849. After 1 BC comes the year 1, with no year 0 between. Day 0 is treated
// unevenly: before 0-3-1850 gives 28 February, but after it gives 0-4-1850. About, exact and dates
// without a usable year stay as they are.
TEST(ObjDateStep, ResolveQualifierStepsToTheNearestDate)
{
    struct Case
    {
        const char* what;
        uint32_t start, expected;
    };
    const Case cases[] = {
        {"before 1 March 1900", D(1, 3, 1900, B), D(28, 2, 1900)},
        {"before 1 January 1850", D(1, 1, 1850, B), D(31, 12, 1849)},
        {"before 1 March 1500 (Julian leap year)", D(1, 3, 1500, B), D(29, 2, 1500)},
        {"before 5 March 1850", D(5, 3, 1850, B), D(4, 3, 1850)},
        {"before March 1850", D(33, 3, 1850, B), D(33, 2, 1850)},
        {"before January 1850", D(32, 1, 1850, B), D(32, 12, 1849)},
        {"before 1850", D(33, 14, 1850, B), D(33, 14, 1849)},
        {"before 0-3-1850", D(0, 3, 1850, B), D(28, 2, 1850)},
        {"after 31 December 1850", D(31, 12, 1850, F), D(1, 1, 1851)},
        {"after 28 February 1900", D(28, 2, 1900, F), D(1, 3, 1900)},
        {"after 5 March 1850", D(5, 3, 1850, F), D(6, 3, 1850)},
        {"after March 1850", D(33, 3, 1850, F), D(33, 4, 1850)},
        {"after December 1850", D(32, 12, 1850, F), D(32, 1, 1851)},
        {"after 1850", D(33, 14, 1850, F), D(33, 14, 1851)},
        {"after 1850 built without month", D(0, 0, 1850, F), D(0, 0, 1851)},
        {"after 0-3-1850", D(0, 3, 1850, F), D(0, 4, 1850)},
        {"after 0-12-1850", D(0, 12, 1850, F), D(0, 1, 1851)},
        {"after 5 BC", D(33, 14, 5, F, true), D(33, 14, 4, E, true)},
        {"after 1 BC", D(33, 14, 1, F, true), D(33, 14, 1)},
        {"after 31 December 1 BC", D(31, 12, 1, F, true), D(1, 1, 1)},
        {"about 1850", D(33, 14, 1850, A), D(33, 14, 1850, A)},
        {"exact date", D(5, 3, 1850), D(5, 3, 1850)},
        {"before, year unknown", D(5, 3, 16381, B), D(5, 3, 16381, B)},
        {"after, year absent", D(5, 3, 16382, F), D(5, 3, 16382, F)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        objDate d(c.start);
        d.ResolveQualifier();
        EXPECT_EQ(d.Value(), c.expected);
    }
}

} // namespace
