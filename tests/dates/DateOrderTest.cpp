/*
 * Checks two separate orderings of packed 32-bit dates, and the period between two dates.
 * objDate::Compare says whether one date is earlier or later and lets a missing part match, while
 * CompareDateValues ranks values for sorting, where a missing part has a place of its own. Tables
 * of fixed cases pin both, along with NormalizeForCompare, OrderDates and DateDifference. Property
 * tests then feed random values to CompareDateValues and DateDifference to check symmetry and
 * transitivity beyond the listed cases. Their generators have fixed seeds, so a failing run can be
 * repeated.
 */
#include "dates/DateOrder.h"
#include "dates/objDate.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

constexpr uint32_t E = objDate::Exact, B = objDate::Before, A = objDate::About, F = objDate::After;

// Takes day, month and year in the order of the case labels and hands them to Pack, which wants
// the year first. All three are uint32_t, so a mixed-up order still compiles and only shows as a
// wrong date.
uint32_t D(uint32_t day, uint32_t month, uint32_t year, uint32_t qualifier = E, bool bc = false)
{
    return objDate::Pack(year, month, day, qualifier, bc);
}
// Day and month get their absent codes, not 0. The same codes return in expected periods: 1850 to
// 1900 gives D(33, 14, 50), fifty years with no count of months or days.
uint32_t Year(uint32_t year, uint32_t qualifier = E, bool bc = false)
{
    return D(objDate::DayAbsent, objDate::MonthAbsent, year, qualifier, bc);
}
uint32_t BC(uint32_t day, uint32_t month, uint32_t year, uint32_t qualifier = E)
{
    return D(day, month, year, qualifier, true);
}

// ---- objDate::Compare ----

TEST(DateCompare, OrderAndCertainty)
{
    // The result is the sign of p against q: -1 earlier, +1 later, 0 when neither can be said to
    // come first. In the rows below, certain is false where a year holds the unknown code 16381 or
    // the absent code 16382, even though a sign may still be returned.
    struct Case
    {
        const char* what;
        uint32_t p, q;
        int16_t result;
        bool certain;
    };
    // A qualifier decides only when the dates are otherwise equally precise: before 1850 is
    // earlier than 1850, but against 5-3-1850 it gives 0, since the missing day and month match.
    // Zero lies between 44 BC and 1850 here, whereas sorting puts it ahead of everything. The
    // order within a BC year also differs: 5-3-100 BC against 5-1-100 BC is -1 here and +1 in the
    // sort order.
    const Case cases[] = {
        {"1850 / 1851", Year(1850), Year(1851), -1, true},
        {"1851 / 1850 BC", Year(1851), Year(1850, E, true), +1, true},
        {"100 BC / 50 BC", Year(100, E, true), Year(50, E, true), -1, true},
        {"5-3-1850 / 1850", D(5, 3, 1850), Year(1850), 0, true},
        {"before 1850 / 1850", Year(1850, B), Year(1850), -1, true},
        {"after 1850 / 1850", Year(1850, F), Year(1850), +1, true},
        {"about 1850 / 1850", Year(1850, A), Year(1850), 0, true},
        {"before 1850 / 5-3-1850", Year(1850, B), D(5, 3, 1850), 0, true},
        {"after 5-3-1850 / 5-3-1850", D(5, 3, 1850, F), D(5, 3, 1850), +1, true},
        {"5-3-1850 / before 5-3-1850", D(5, 3, 1850), D(5, 3, 1850, B), +1, true},
        {"after / before, same day", D(5, 3, 1850, F), D(5, 3, 1850, B), +1, true},
        {"March 1850 / 5-3-1850", D(33, 3, 1850), D(5, 3, 1850), 0, true},
        {"unknown month / absent month", D(5, 13, 1850, B), D(5, 14, 1850), -1, true},
        {"6-3-1850 / 5-3-1850", D(6, 3, 1850), D(5, 3, 1850), +1, true},
        {"5-4-1850 / 6-3-1850", D(5, 4, 1850), D(6, 3, 1850), +1, true},
        {"year ? / 1850", D(5, 3, 16381), Year(1850), -1, false},
        {"1850 / year absent", Year(1850), D(5, 3, 16382), +1, false},
        {"year ? / year absent", D(5, 3, 16381), D(1, 1, 16382), 0, false},
        {"5-3-100 BC / 5-1-100 BC", BC(5, 3, 100), BC(5, 1, 100), -1, true},
        {"before 5 BC / 5 BC", Year(5, B, true), Year(5, E, true), +1, true},
        {"year 0 / 1 BC", D(5, 3, 0), BC(5, 3, 1), 0, true},
        {"year 0 / 1 AD", Year(0), Year(1), -1, true},
        {"no date / 1850", 0, Year(1850), -1, true},
        {"no date / 44 BC", 0, Year(44, E, true), +1, true},
        {"year field 16383 / year 1", D(1, 1, 16383), D(1, 1, 1), -1, true},
        {"month 15 / month 1", D(1, 15, 1850), D(1, 1, 1850), -1, true},
        {"day 34 / day 1", D(34, 3, 1850), D(1, 3, 1850), -1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Preset to the opposite of the expected value, so the check below fails if Compare leaves
        // the flag unwritten.
        bool certain = !c.certain;
        EXPECT_EQ(objDate::Compare(objDate(c.p), objDate(c.q), &certain), c.result);
        EXPECT_EQ(certain, c.certain);
        // The flag pointer may be left out, and doing so must not change the result.
        EXPECT_EQ(objDate::Compare(objDate(c.p), objDate(c.q)), c.result);
        // A result of 0 makes both IsLater and IsEarlier false, so one is not the negation of the
        // other.
        EXPECT_EQ(objDate::IsLater(objDate(c.p), objDate(c.q)), c.result > 0);
        EXPECT_EQ(objDate::IsEarlier(objDate(c.p), objDate(c.q)), c.result < 0);
    }
}

// ---- CompareDateValues and its normal form ----

TEST(DateSortOrder, Cases)
{
    struct Case
    {
        const char* what;
        uint32_t a, b;
        int16_t result;
    };
    // Less precise dates sort ahead of the days they contain: 1850 comes before 5-3-1850. A bound
    // sorts at the edge it names, so after 1850 falls between 31-12-1850 and 1-1-1851. After
    // 5-3-1850 and before 6-3-1850 mark the same edge and rank equal, although their bits differ.
    const Case cases[] = {
        {"no date first", 0, D(5, 3, 1850), -1},
        {"no date before BC", 0, Year(5000, E, true), -1},
        {"equal values", D(5, 3, 1850), D(5, 3, 1850), 0},
        {"about 1850 / 1850", Year(1850, A), Year(1850), 0},
        {"before 1850 / 1850", Year(1850, B), Year(1850), -1},
        {"1850 / 5-3-1850", Year(1850), D(5, 3, 1850), -1},
        {"after 1850 / 31-12-1850", Year(1850, F), D(31, 12, 1850), +1},
        {"after 1850 / 1-1-1851", Year(1850, F), D(1, 1, 1851), -1},
        {"after 31-12-1850 / after 1850", D(31, 12, 1850, F), Year(1850, F), -1},
        {"after 5-3-1850 / 6-3-1850", D(5, 3, 1850, F), D(6, 3, 1850), -1},
        {"after 5-3-1850 / 5-3-1850", D(5, 3, 1850, F), D(5, 3, 1850), +1},
        {"after 5-3-1850 / before 6-3-1850", D(5, 3, 1850, F), D(6, 3, 1850, B), 0},
        {"before 5-3-1850 / 5-3-1850", D(5, 3, 1850, B), D(5, 3, 1850), -1},
        {"about 5-3-1850 / 5-3-1850", D(5, 3, 1850, A), D(5, 3, 1850), 0},
        {"year ? / 1 AD", D(5, 3, 16381), Year(1), -1},
        {"year ? / 1 BC", D(5, 3, 16381), Year(1, E, true), +1},
        {"unknown / absent month", D(5, 13, 1850), D(5, 14, 1850), 0},
        {"5-3-100 BC / 5-1-100 BC", BC(5, 3, 100), BC(5, 1, 100), +1},
        {"100 BC / 50 BC", Year(100, E, true), Year(50, E, true), -1},
        {"44 BC / 1 AD", Year(44, E, true), Year(1), -1},
        {"marked / unmarked", D(5, 3, 1850) | 0x10000000u, D(5, 3, 1850), 0},
        {"1850 / 1849", Year(1850), Year(1849), +1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CompareDateValues(c.a, c.b), c.result);
        // Swapping the arguments must flip the sign, so each row also covers the opposite
        // direction and a 0 must stay 0.
        EXPECT_EQ(CompareDateValues(c.b, c.a), -c.result);
    }
}

TEST(DateSortOrder, NormalForm)
{
    struct Case
    {
        const char* what;
        uint32_t value, normal;
    };
    // Unknown, absent and out-of-range fields become 0, which places them ahead of real days and
    // months. After a full date turns into before the next day, so month lengths and leap years
    // count: 28-2-1900 moves to 1-3, 28-2-2000 to 29-2. After 31-12-1850 becomes day 1 of month 13
    // and stays in 1850; after 1850 becomes day 32 of month 13, so it ranks later than that and
    // still ahead of 1-1-1851.
    const Case cases[] = {
        {"after 1850", Year(1850, F), D(32, 13, 1850)},
        {"before 1850", Year(1850, B), D(0, 0, 1850, B)},
        {"about 1850", Year(1850, A), D(0, 0, 1850)},
        {"about March 1850", D(33, 3, 1850, A), D(0, 3, 1850)},
        {"after March 1850", D(32, 3, 1850, F), D(0, 3, 1850, F)},
        {"after 5-3-1850", D(5, 3, 1850, F), D(6, 3, 1850, B)},
        {"after 31-3-1850", D(31, 3, 1850, F), D(1, 4, 1850, B)},
        {"after 31-12-1850", D(31, 12, 1850, F), D(1, 13, 1850, B)},
        {"after 28-2-1900", D(28, 2, 1900, F), D(1, 3, 1900, B)},
        {"after 28-2-2000", D(28, 2, 2000, F), D(29, 2, 2000, B)},
        {"after 28-2-5 BC (leap)", BC(28, 2, 5, F), BC(29, 2, 5, B)},
        {"after 5, month unknown", D(5, 13, 1850, F), D(6, 0, 1850, B)},
        {"about 5-3-1850", D(5, 3, 1850, A), D(5, 3, 1850, A)},
        {"year unknown", D(5, 3, 16381), D(5, 3, 0)},
        {"year absent, BC kept", BC(5, 3, 16382), BC(5, 3, 0)},
        {"fields beyond the codes", D(34, 15, 16383, B), D(0, 0, 0, B)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NormalizeForCompare(c.value), c.normal) << c.what;
}

TEST(DateSortOrder, OrderDatesSwapsOnlyWhenOutOfOrder)
{
    // Each row holds the two inputs, then the values expected in first and second place. In the
    // last row the empty value moves to the front.
    const std::tuple<uint32_t, uint32_t, uint32_t, uint32_t> cases[] = {
        {Year(1851), Year(1850), Year(1850), Year(1851)},
        {Year(1850), Year(1851), Year(1850), Year(1851)},
        {D(6, 3, 1850, B), D(5, 3, 1850, F), D(6, 3, 1850, B), D(5, 3, 1850, F)}, // ranked equal: kept
        {D(5, 3, 1850), 0, 0, D(5, 3, 1850)},
    };
    for (const auto& [a, b, first, second] : cases) {
        // OrderDates swaps its arguments in place, so it needs variables of its own; the table
        // entries are const.
        uint32_t x = a, y = b;
        OrderDates(x, y);
        EXPECT_EQ(x, first);
        EXPECT_EQ(y, second);
    }
}

// ---- Differences ----

TEST(DateDifference, Periods)
{
    // Expected when both dates are bounds on the same side: before 1850 and before 1900 say
    // nothing about the time between them.
    const uint32_t noPeriod = D(0, 0, objDate::YearUnknown);
    struct Case
    {
        const char* what;
        uint32_t a, b, period;
    };
    // A period is packed like a date, with counts in the day, month and year fields. From 5-3-1850
    // to 3-2-1900 the days give 3 - 5 = -2, so January's 31 are borrowed, leaving 29; the months
    // give 2 - 3 - 1 = -2, so a year is borrowed, leaving 10 months and 49 years. The qualifier
    // bounds the length: after 1850 to 1900 is less than 50 years, hence Before. BC years count
    // without a year 0, so 10 BC to 10 AD is 19 years.
    const Case cases[] = {
        {"5-3-1850 to 3-2-1900", D(5, 3, 1850), D(3, 2, 1900), D(29, 10, 49)},
        {"1850 to 1900", Year(1850), Year(1900), D(33, 14, 50)},
        {"before 1850 to after 1900", Year(1850, B), Year(1900, F), D(33, 14, 50, F)},
        {"before 1850 to before 1900", Year(1850, B), Year(1900, B), noPeriod},
        {"after 1850 to after 1900", Year(1850, F), Year(1900, F), noPeriod},
        {"after 1850 to 1900", Year(1850, F), Year(1900), D(33, 14, 50, B)},
        {"about 1850 to 1900", Year(1850, A), Year(1900), D(33, 14, 50, A)},
        {"about 1850 to before 1900", Year(1850, A), Year(1900, B), D(33, 14, 50, B)},
        {"1850 to about 1900", Year(1850), Year(1900, A), D(33, 14, 50, A)},
        {"1-3-10 BC to 1-3-10 AD", BC(1, 3, 10), D(1, 3, 10), D(0, 0, 19)},
        {"1-3-10 BC to 1-1-5 BC", BC(1, 3, 10), BC(1, 1, 5), D(0, 10, 4)},
        {"5-1-100 BC to 5-3-100 BC", BC(5, 1, 100), BC(5, 3, 100), D(0, 2, 0)},
        {"year 0 is 1 BC", D(1, 3, 0), D(1, 3, 1), D(0, 0, 1)},
        {"31-1-1850 to 1-3-1850", D(31, 1, 1850), D(1, 3, 1850), D(1, 1, 0)},
        {"31-12-1850 to 1-1-1851", D(31, 12, 1850), D(1, 1, 1851), D(1, 0, 0)},
        {"same day", D(5, 3, 1850), D(5, 3, 1850), D(0, 0, 0)},
        {"day unknown", D(32, 3, 1850), D(5, 7, 1900), D(33, 4, 50)},
        {"years unknown, months known", D(5, 3, 16381), D(5, 3, 1900), D(0, 0, 16382)},
        {"years unknown, borrow", D(5, 3, 16381), D(1, 2, 1900), D(27, 10, 16381)},
        {"month 0 is no month", D(0, 0, 1850), D(5, 3, 1900), D(33, 14, 50)},
        {"over the gap of October 1582", D(25, 10, 1582), D(3, 11, 1582), D(9, 0, 0)},
        {"from before the gap of October 1582", D(3, 10, 1582), D(2, 11, 1582), D(20, 0, 0)},
        {"bounds ranked equal", D(5, 3, 1850, F), D(6, 3, 1850, B), D(1, 0, 0, B)},
        // The days are those of the month before the second date's month.
        {"15-1-2024 to 14-3-2024, leap February", D(15, 1, 2024), D(14, 3, 2024), D(28, 1, 0)},
        {"15-1-2023 to 14-3-2023, February", D(15, 1, 2023), D(14, 3, 2023), D(27, 1, 0)},
        {"15-1-1900 to 14-3-1900, no leap in 1900", D(15, 1, 1900), D(14, 3, 1900), D(27, 1, 0)},
        {"15-1-2000 to 14-3-2000, leap in 2000", D(15, 1, 2000), D(14, 3, 2000), D(28, 1, 0)},
        {"15-1-1500 to 14-3-1500, Julian leap", D(15, 1, 1500), D(14, 3, 1500), D(28, 1, 0)},
        {"30-1-2023 to 1-3-2023, end of January", D(30, 1, 2023), D(1, 3, 2023), D(1, 1, 0)},
        {"31-1-2024 to 1-3-2024", D(31, 1, 2024), D(1, 3, 2024), D(1, 1, 0)},
        {"29-2-2024 to 28-2-2025", D(29, 2, 2024), D(28, 2, 2025), D(30, 11, 0)},
        {"29-2-2024 to 1-3-2025", D(29, 2, 2024), D(1, 3, 2025), D(1, 0, 1)},
        {"31-3-2023 to 30-4-2023", D(31, 3, 2023), D(30, 4, 2023), D(30, 0, 0)},
        {"31-3-2023 to 1-5-2023", D(31, 3, 2023), D(1, 5, 2023), D(1, 1, 0)},
        {"10-5-1850 to 9-8-1850, July", D(10, 5, 1850), D(9, 8, 1850), D(30, 2, 0)},
        {"20-12-1850 to 10-1-1851, December", D(20, 12, 1850), D(10, 1, 1851), D(21, 0, 0)},
        {"20-11-1850 to 10-1-1851", D(20, 11, 1850), D(10, 1, 1851), D(21, 1, 0)},
        {"31-10-1582 to 1-12-1582", D(31, 10, 1582), D(1, 12, 1582), D(1, 1, 0)},
        {"25-9-1582 to 20-11-1582, October's 21 days", D(25, 9, 1582), D(20, 11, 1582), D(26, 1, 0)},
        // Before Christ: 5 BC is a leap year, 6 BC is not.
        {"15-1-5 BC to 14-3-5 BC", BC(15, 1, 5), BC(14, 3, 5), D(28, 1, 0)},
        {"15-1-6 BC to 14-3-6 BC", BC(15, 1, 6), BC(14, 3, 6), D(27, 1, 0)},
        {"20-12-2 BC to 10-1-1 BC", BC(20, 12, 2), BC(10, 1, 1), D(21, 0, 0)},
        {"20-12-1 BC to 10-1-1 AD", BC(20, 12, 1), D(10, 1, 1), D(21, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DateDifference(c.a, c.b), c.period);
        EXPECT_EQ(DateDifference(c.b, c.a), c.period);
        // Difference overwrites the object with the period, so each direction starts from a fresh
        // one.
        objDate forward(c.a);
        forward.Difference(objDate(c.b));
        EXPECT_EQ(forward.Value(), c.period);
        objDate backward(c.b);
        backward.Difference(objDate(c.a));
        EXPECT_EQ(backward.Value(), c.period);
    }
}

// ---- Properties over many values ----

// Values drawn so that equal and nearly equal dates are common: special codes,
// all qualifiers, both eras, mark bits and some arbitrary 32-bit words.
uint32_t RandomValue(std::mt19937& rng)
{
    // The years cluster around the calendar change of 1582, the special codes from 16381 up, and
    // 32767, the largest value of a 15-bit year. The days do the same around the month ends and
    // the codes above 31.
    static const uint32_t years[] = {0,    1,    2,    5,     44,    1581,  1582,  1583, 1849,
                                     1850, 1851, 2000, 16380, 16381, 16382, 16383, 32767};
    static const uint32_t days[] = {0, 1, 4, 5, 6, 14, 15, 28, 29, 30, 31, 32, 33, 34, 63};
    // One draw in twenty is the empty value and one in twenty an arbitrary word; the rest are
    // packed from the lists.
    const uint32_t kind = rng() % 20;
    if (kind == 0) return 0;
    if (kind == 1) return rng();
    // C++ leaves the order in which these arguments are evaluated open, so one seed may give other
    // values under another compiler. The month takes every value from 0 to 15, valid or not.
    uint32_t value = objDate::Pack(years[rng() % std::size(years)], rng() % 16, days[rng() % std::size(days)],
                                   rng() % 4, rng() % 4 == 0);
    // Bits 28 to 31 lie above the date fields, and the sort order must ignore them.
    if (rng() % 8 == 0) value |= (rng() % 16) << 28;
    return value;
}

TEST(DateProperties, SortOrderIsAStrictWeakOrder)
{
    std::mt19937 rng(20240514);
    for (int round = 0; round < 4; ++round) {
        // Every triple is tried, so the work grows with the cube of the pool: 90 values make
        // 729,000 triples a round.
        std::vector<uint32_t> pool(90);
        for (auto& v : pool)
            v = RandomValue(rng);
        for (uint32_t a : pool) {
            ASSERT_EQ(CompareDateValues(a, a), 0);
            for (uint32_t b : pool) {
                const int16_t ab = CompareDateValues(a, b);
                ASSERT_EQ(ab, -CompareDateValues(b, a)) << std::hex << a << " " << b;
                for (uint32_t c : pool) {
                    const int16_t bc = CompareDateValues(b, c);
                    const int16_t ac = CompareDateValues(a, c);
                    // Both "less" and "equivalent" must carry over.
                    if (ab < 0 && bc < 0) {
                        ASSERT_LT(ac, 0) << std::hex << a << " " << b << " " << c;
                    }
                    if (ab == 0 && bc == 0) {
                        ASSERT_EQ(ac, 0) << std::hex << a << " " << b << " " << c;
                    }
                    // Covers the mixed case as well, such as a before b with b and c equal. A
                    // wrong 0 for a and c there is caught by the equality check when the loops
                    // reach the triple a, c, b.
                    if (ab <= 0 && bc <= 0) {
                        ASSERT_LE(ac, 0) << std::hex << a << " " << b << " " << c;
                    }
                }
            }
        }
    }
}

TEST(DateProperties, SortedListsAreInOrderThroughout)
{
    std::mt19937 rng(7);
    std::vector<uint32_t> values(20000);
    for (auto& v : values)
        v = RandomValue(rng);
    // std::sort requires a strict weak order, which is why the test is < 0: with <= 0, equal
    // values would each count as less than the other and the behaviour would be undefined.
    std::sort(values.begin(), values.end(),
              [](uint32_t a, uint32_t b) { return CompareDateValues(a, b) < 0; });
    // Pairs are picked at any distance, because a comparison that is not transitive can leave
    // neighbours in order and distant values out of order.
    std::uniform_int_distribution<size_t> pick(0, values.size() - 1);
    for (int i = 0; i < 200000; ++i) {
        size_t x = pick(rng), y = pick(rng);
        if (x > y) std::swap(x, y);
        ASSERT_LE(CompareDateValues(values[x], values[y]), 0) << std::hex << values[x] << " " << values[y];
    }
}

TEST(DateProperties, DifferenceIsTheSameWhicheverDateComesFirst)
{
    std::mt19937 rng(1850);
    for (int i = 0; i < 300000; ++i) {
        // Bits 26 and 27 hold the qualifier. On even rounds b is a with those bits drawn again, so
        // about one such pair in four is identical and the others differ only in their bounds.
        const uint32_t a = RandomValue(rng);
        // Half of the pairs are the same date with other bounds, the hard case.
        const uint32_t b = i % 2 ? RandomValue(rng) : (a & ~0x0C000000u) | ((rng() % 4) << 26);
        ASSERT_EQ(DateDifference(a, b), DateDifference(b, a)) << std::hex << a << " " << b;
        objDate ab(a), ba(b);
        ab.Difference(objDate(b));
        ba.Difference(objDate(a));
        ASSERT_EQ(ab.Value(), ba.Value()) << std::hex << a << " " << b;
    }
}

} // namespace
