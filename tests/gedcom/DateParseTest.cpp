// Date phrases of GEDCOM values, and the round trip of the dates the writer
// writes.

#include "GedcomTestSupport.h"

#include "dates/Calendar.h"
#include "dates/objDate.h"

#include <gtest/gtest.h>

namespace {

// Checks date reading in two directions: tables of phrases are compared with the packed dates they
// must give, then random dates are written as text and read again. The tables build their expected
// values through this helper, so one integer comparison covers year, month, day, qualifier and era
// together. Month 13 and day 32 mark a part the text does not give, month 14 a month written as
// zero or EMPTY, and a whole value of 0 means no date. "MAR 1901" is therefore D(1901, 3, 32) and
// "1901" is D(1901, 13, 32).
std::uint32_t D(std::uint32_t year, std::uint32_t month, std::uint32_t day, std::uint32_t q = 0, bool bc = false)
{
    return objDate::Pack(year, month, day, q, bc);
}

// Goes in the year place when a phrase has a day and month but no year: "28 OCT" is D(U, 10, 28),
// which differs from 0, the result for no date.
constexpr std::uint32_t U = objDate::YearUnknown;
// Values for the q argument of D; leaving q at 0 means the date has no qualifier.
constexpr std::uint32_t Bef = objDate::Before, Abt = objDate::About, Aft = objDate::After;

// Covers the overload without the exactness flag. A single date must come back in both outputs,
// while a half-open range leaves the missing side 0: "FROM 1900" fills the first and "TO 1910" the
// second.
TEST(GedcomDateParse, Phrases)
{
    // A day past the end of its month is brought back to the last day, so "31 FEB 1900" gives the
    // 28th and "30 FEB 1904", in a leap year, the 29th. "32 OCT 1582" is not brought back to 31:
    // 32 is already the code for an unknown day. Dashes and slashes separate the parts of a
    // numeric date, but "1.3.1901" with dots gives no date.
    const struct
    {
        const char* text;
        std::uint32_t date1, date2;
    } cases[] = {
        {"ABT 1850", D(1850, 13, 32, Abt), D(1850, 13, 32, Abt)},
        {"EST 1850", D(1850, 13, 32, Abt), D(1850, 13, 32, Abt)},
        {"CAL 1850", D(1850, 13, 32, Abt), D(1850, 13, 32, Abt)},
        {"< 1850", D(1850, 13, 32, Bef), D(1850, 13, 32, Bef)},
        {"VOOR 1850", D(1850, 13, 32, Bef), D(1850, 13, 32, Bef)},
        {"NA 1850", D(1850, 13, 32, Aft), D(1850, 13, 32, Aft)},
        {">1850", D(1850, 13, 32, Aft), D(1850, 13, 32, Aft)},
        {"\u00B11850", D(1850, 13, 32, Abt), D(1850, 13, 32, Abt)},
        {"12 MAR 1901", D(1901, 3, 12), D(1901, 3, 12)},
        {"1-3-1901", D(1901, 3, 1), D(1901, 3, 1)},
        {"1/3/1901", D(1901, 3, 1), D(1901, 3, 1)},
        {"MAR 1901", D(1901, 3, 32), D(1901, 3, 32)},
        {"ABT MAR 1901", D(1901, 3, 32, Abt), D(1901, 3, 32, Abt)},
        {"1901", D(1901, 13, 32), D(1901, 13, 32)},
        {"MAR", 0, 0},
        {"ABT", 0, 0},
        {"44 BC", D(44, 13, 32, 0, true), D(44, 13, 32, 0, true)},
        {"MAR 44 B.C.", D(44, 3, 32, 0, true), D(44, 3, 32, 0, true)},
        {"15 MAR 44 BC", D(44, 3, 15, 0, true), D(44, 3, 15, 0, true)},
        {"1.3.1901", 0, 0},
        {"31 FEB 1900", D(1900, 2, 28), D(1900, 2, 28)},
        {"30 FEB 1904", D(1904, 2, 29), D(1904, 2, 29)},
        {"FROM 1900 TO 1910", D(1900, 13, 32), D(1910, 13, 32)},
        {"FROM 1900", D(1900, 13, 32), 0},
        {"TO 1910", 0, D(1910, 13, 32)},
        {"BET 1900 AND 1910", D(1900, 13, 32), D(1910, 13, 32)},
        {"BETWEEN 1900 AND 1910", D(1900, 13, 32), D(1910, 13, 32)},
        {"INT 1900 (ONLEESBAAR)", D(1900, 13, 32), D(1900, 13, 32)},
        {"0 0 1900", D(1900, 14, 0), D(1900, 14, 0)},
        {"abt 1850", D(1850, 13, 32, Abt), D(1850, 13, 32, Abt)},
        {"12 mrt 1901", D(1901, 3, 12), D(1901, 3, 12)},
        {"5 EMPTY 1850", D(1850, 14, 5), D(1850, 14, 5)},
        {"", 0, 0},
        {"   ", 0, 0},
        {"1 2 3 4 5", 0, 0},
        // Calendar escapes are passed over, also after FROM, TO, BET and AND.
        {"@#DJULIAN@ 12 MAR 1700", D(1700, 3, 12), D(1700, 3, 12)},
        {"ABT @#DJULIAN@ 1700", D(1700, 13, 32, Abt), D(1700, 13, 32, Abt)},
        {"FROM @#DJULIAN@ 1700 TO @#DGREGORIAN@ 1710", D(1700, 13, 32), D(1710, 13, 32)},
        {"BET @#DFRENCH R@ 1800 AND @#DJULIAN@ 1805", D(1800, 13, 32), D(1805, 13, 32)},
        // The keywords count as whole words: these months hold "TO".
        {"12 OKTOBER 1900", D(1900, 10, 12), D(1900, 10, 12)},
        {"FROM 1 OCTOBER 1900 TO 1910", D(1900, 10, 1), D(1910, 13, 32)},
        // October 1582 lacks days 5 to 14, yet runs to the 31st.
        {"25 OCT 1582", D(1582, 10, 25), D(1582, 10, 25)},
        {"32 OCT 1582", D(1582, 10, 32), D(1582, 10, 32)},
    };
    for (const auto& c : cases) {
        // Neither 7 is an expected result, so a row that expects 0 also proves that the parser
        // wrote to both outputs, even for an empty or blank phrase.
        std::uint32_t d1 = 7, d2 = 7;
        // The texts are decoded as UTF-8 because one row starts with the plus-minus sign, which
        // takes two bytes.
        Gedcom::ParseDateRange(QString::fromUtf8(c.text), d1, d2);
        EXPECT_EQ(d1, c.date1) << c.text;
        EXPECT_EQ(d2, c.date2) << c.text;
    }
}

// Phrases other programs write, each with its defined result; every value not
// read exactly says so (the reader lists its line in the skip report).
TEST(GedcomDateParse, PhrasesOfOtherProgramsAndWhetherTheyAreExact)
{
    // A dash has several meanings here: "1-3-1901" is one date, "12-1850" a month and year,
    // "1635-1640" two years, and "1-3 JUL 1035" two days of which the first borrows the month and
    // year of the second. In a dual year the short second part completes to the next year with
    // that ending, so 1699/0 is 1700.
    const struct
    {
        const char* text;
        std::uint32_t date1, date2;
        // False does not mean that no date was found: "12 MARS 1850" still keeps its day and year,
        // with the month unknown, and "probably 1850" gives a plain 1850 without a qualifier.
        bool exact;
    } cases[] = {
        // Read exactly.
        {"ABT 1850", D(1850, 13, 32, Abt), D(1850, 13, 32, Abt), true},
        {"12 MAR 1901", D(1901, 3, 12), D(1901, 3, 12), true},
        {"1-3-1901", D(1901, 3, 1), D(1901, 3, 1), true},
        {"1/3/1901", D(1901, 3, 1), D(1901, 3, 1), true},
        {"12-1850", D(1850, 12, 32), D(1850, 12, 32), true},
        {"FROM 1900 TO 1910", D(1900, 13, 32), D(1910, 13, 32), true},
        {"BET 1 JAN 1800 AND 1805", D(1800, 1, 1), D(1805, 13, 32), true},
        {"44 BC", D(44, 13, 32, 0, true), D(44, 13, 32, 0, true), true},
        {"0 0 1900", D(1900, 14, 0), D(1900, 14, 0), true},
        {"@#DGREGORIAN@ 12 MAR 1700", D(1700, 3, 12), D(1700, 3, 12), true},
        {"INT 1850", D(1850, 13, 32), D(1850, 13, 32), true},
        {"ABT. 1850", D(1850, 13, 32, Abt), D(1850, 13, 32, Abt), true},
        // Day and month without a year: the year unknown.
        {"28 OCT", D(U, 10, 28), D(U, 10, 28), true},
        {"1 JULY", D(U, 7, 1), D(U, 7, 1), true},
        // Alternatives: the first, as an estimate.
        {"918 or 19", D(918, 13, 32, Abt), D(918, 13, 32, Abt), false},
        {"1850 OF 1851", D(1850, 13, 32, Abt), D(1850, 13, 32, Abt), false},
        {"BEF 1850 or 1851", D(1850, 13, 32, Bef), D(1850, 13, 32, Bef), false},
        // A dual year: the later year.
        {"1637/1638", D(1638, 13, 32), D(1638, 13, 32), false},
        {"10 FEB 1637/38", D(1638, 2, 10), D(1638, 2, 10), false},
        {"ABT 1699/0", D(1700, 13, 32, Abt), D(1700, 13, 32, Abt), false},
        // A range with a dash: the two dates of BET … AND ….
        {"1\u20133 July 1035", D(1035, 7, 1), D(1035, 7, 3), false},
        {"1635-1640", D(1635, 13, 32), D(1640, 13, 32), false},
        {"1-3 JUL 1035", D(1035, 7, 1), D(1035, 7, 3), false},
        {"MAY \u2013 JUNE 1850", D(1850, 5, 32), D(1850, 6, 32), false},
        // Words passed over before a qualifier.
        {"soon bef. 4 March 1304", D(1304, 3, 4, Bef), D(1304, 3, 4, Bef), false},
        {"probably 1850", D(1850, 13, 32), D(1850, 13, 32), false},
        // Parts that give nothing, phrases and calendars the date cannot hold.
        {"12 MARS 1850", D(1850, 13, 12), D(1850, 13, 12), false},
        {"INT 1900 (ONLEESBAAR)", D(1900, 13, 32), D(1900, 13, 32), false},
        {"@#DJULIAN@ 12 MAR 1700", D(1700, 3, 12), D(1700, 3, 12), false},
        {"31 FEB 1900", D(1900, 2, 28), D(1900, 2, 28), false},
        {"MAR", 0, 0, false},
        {"(1850)", 0, 0, false},
        {"1 2 3 4 5", 0, 0, false},
        {"onbekend", 0, 0, false},
    };
    for (const auto& c : cases) {
        std::uint32_t d1 = 7, d2 = 7;
        // Starts as the opposite of the expected flag, so a parser that forgets to set it fails
        // the row whichever value is expected.
        bool exact = !c.exact;
        Gedcom::ParseDateRange(QString::fromUtf8(c.text), d1, d2, exact);
        EXPECT_EQ(d1, c.date1) << c.text;
        EXPECT_EQ(d2, c.date2) << c.text;
        EXPECT_EQ(exact, c.exact) << c.text;
    }
}

// GEDCOM's interpreted date: the phrase in brackets after the date is no part
// of it; a phrase in brackets alone is no date.
TEST(GedcomDateParse, InterpretedDateKeepsItsDate)
{
    // One expected date per row is enough, since none of these phrases is a range. "INT 1850 (from
    // the will)" would break that if the FROM inside the brackets were taken for a keyword.
    const struct
    {
        const char* text;
        std::uint32_t date;
    } cases[] = {
        {"INT 1850 (circa)", D(1850, 13, 32)},
        {"INT MAR 1850 (x)", D(1850, 3, 32)},
        {"INT 12 MAR 1850 (x)", D(1850, 3, 12)},
        {"INT 12 MAR 1850(x)", D(1850, 3, 12)},
        {"INT 12 MAR 1850 (volgens de akte van 3 april)", D(1850, 3, 12)},
        {"INT 1850 (circa", D(1850, 13, 32)},          // a bracket left open
        {"INT 1850 (a (b) c)", D(1850, 13, 32)},       // brackets inside the phrase
        {"INT 1850 (from the will)", D(1850, 13, 32)}, // no keyword inside the phrase
        {"ABT 1850 (x)", D(1850, 13, 32, Abt)},
        {"ABT 1850", D(1850, 13, 32, Abt)},
        {"(1850)", 0},
        {"INT (circa)", 0},
        {"(", 0},
        {"INT 1850 x)", 0}, // a closing bracket alone opens no phrase
    };
    for (const auto& c : cases) {
        std::uint32_t d1 = 7, d2 = 7;
        Gedcom::ParseDateRange(QString::fromUtf8(c.text), d1, d2);
        EXPECT_EQ(d1, c.date) << c.text;
        EXPECT_EQ(d2, c.date) << c.text;
        std::uint32_t one = 7;
        // The single-date reader has to agree with the range reader on each row, so a change to
        // how brackets are handled must hold for both.
        Gedcom::ParseDate(QString::fromUtf8(c.text), one);
        EXPECT_EQ(one, c.date) << c.text;
    }
    // Each date of a range may carry its phrase.
    std::uint32_t from = 7, to = 7;
    // Here the bracketed phrase stands in the middle of the text, so cutting everything from the
    // first bracket onwards would lose the TO date.
    Gedcom::ParseDateRange(u"FROM 1900 (x) TO 1910 (y)", from, to);
    EXPECT_EQ(from, D(1900, 13, 32));
    EXPECT_EQ(to, D(1910, 13, 32));
}

// ParseDate treats a blank phrase differently from an unreadable one: blank leaves the caller's
// value alone, while "MAR" overwrites it with 0. ParseDateRange makes no such difference and gives
// 0 for both, as the first table shows.
TEST(GedcomDateParse, EmptyPhraseLeavesTheDate)
{
    std::uint32_t date = 1234;
    Gedcom::ParseDate(u"  ", date);
    EXPECT_EQ(date, 1234u);
    Gedcom::ParseDate(u"MAR", date);
    EXPECT_EQ(date, 0u);
}

// Reads each word as a month, a year and a day in turn, since the same word can stand in any of
// those places. "12" fits all three, "31" is no month and gives 13, and "16380" is a year but no
// day and gives 32.
TEST(GedcomDateParse, Words)
{
    const struct
    {
        const char16_t* word;
        // The rows follow this order, month, year, day, and not the order of the arguments of D. A
        // word that is no year gives 16381, one past the largest year accepted; this includes
        // "99999999999", which does not fit a 32-bit integer.
        int month, year, day;
    } cases[] = {
        {u"JAN", 1, 16381, 32},     {u"januari", 1, 16381, 32}, {u"01", 1, 1, 1},
        {u"MRT", 3, 16381, 32},     {u"MAA", 3, 16381, 32},     {u"MAART", 3, 16381, 32},
        {u"MEI", 5, 16381, 32},     {u"JUNI", 6, 16381, 32},    {u"OKT", 10, 16381, 32},
        {u"AUGUSTUS", 8, 16381, 32}, {u"12", 12, 12, 12},       {u"13", 13, 13, 13},
        {u"0", 14, 0, 0},           {u"00", 14, 0, 0},          {u"EMPTY", 14, 16381, 32},
        {u"31", 13, 31, 31},        {u"32", 13, 32, 32},        {u"16380", 13, 16380, 32},
        {u"16381", 13, 16381, 32},  {u"-16380", 13, -16380, 32}, {u"MARS", 13, 16381, 32},
        {u"", 13, 16381, 32},       {u"1x", 13, 16381, 32},     {u"99999999999", 13, 16381, 32},
    };
    for (const auto& c : cases) {
        const QStringView w(c.word);
        EXPECT_EQ(Gedcom::ParseMonth(w), c.month) << w.toString().toStdString();
        EXPECT_EQ(Gedcom::ParseYear(w), c.year) << w.toString().toStdString();
        EXPECT_EQ(Gedcom::ParseDay(w), c.day) << w.toString().toStdString();
    }
}

// Every date with a known year that standard mode writes is read back as the
// same date: the same year, era and qualifier, the same day and month where
// they are known, and unknown or absent where they are not.
TEST(GedcomDateParse, StandardTextsReadBackEqual)
{
    const std::uint32_t seed = TestSeed();
    // Adds the seed to any failure message, so that a failing run can be repeated with the same
    // dates.
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    int written = 0;
    for (int i = 0; i < 200000; ++i) {
        const bool bc = rng() % 10 == 0;
        // About two thirds of the years fall in 1500 to 2099, and the rest are spread over 0 to
        // 16379.
        const std::uint32_t year = rng() % 3 == 0 ? rng() % 16380 : 1500 + rng() % 600;
        const std::uint32_t monthPick = rng() % 16;
        // Picks 0 to 11 become the months 1 to 12, 12 and 13 become month 13, and 14 and 15 become
        // month 14, so a quarter of the dates have no known month.
        const std::uint32_t month = monthPick < 12 ? monthPick + 1 : (monthPick < 14 ? 13 : 14);
        std::uint32_t day;
        const std::uint32_t dayPick = rng() % 10;
        if (dayPick < 6 && month <= 12) {
            int last = DaysInMonth(static_cast<int>(month), static_cast<int>(year), bc);
            // October 1582 is short of days but still ends on the 31st, so its last day cannot be
            // taken from a day count.
            if (month == 10 && year == 1582 && !bc) last = 31;
            day = 1 + rng() % static_cast<std::uint32_t>(last);
        } else {
            // Reached for a known month in four of ten picks and for an unknown month each time,
            // so a real day is never drawn without a real month. It yields the three day values
            // that name no day: 32, 33 and 0.
            day = dayPick < 8 ? 32 : (dayPick < 9 ? 33 : 0);
        }
        const std::uint32_t date = D(year, month, day, rng() % 4, bc);
        QString text;
        // Dates that standard mode has no text for are skipped, not failed; the count after the
        // loop keeps these skips from emptying the test.
        if (!GedcomWriter::DatumTekst(date, GedcomWriter::DatumModus::Standaard, text)) continue;
        ++written;
        std::uint32_t d1 = 0, d2 = 0;
        bool exact = false;
        Gedcom::ParseDateRange(text, d1, d2, exact);
        // The reader must accept the writer's own text as exact, or an exported file would fill
        // the skip report when read back.
        ASSERT_TRUE(exact) << text.toStdString();
        // Compared field by field, because the packed values may differ where the text cannot tell
        // one kind of unknown from another.
        const objDate a(date), b(d1);
        ASSERT_EQ(d1, d2) << text.toStdString();
        ASSERT_EQ(b.YearField(), a.YearField()) << text.toStdString();
        ASSERT_EQ(b.IsBC(), a.IsBC()) << text.toStdString();
        ASSERT_EQ(b.Qualifier(), a.Qualifier()) << text.toStdString();
        // Months 13 and 14 may change into each other on the way, since neither is a month the
        // text can name.
        if (a.MonthField() <= 12)
            ASSERT_EQ(b.MonthField(), a.MonthField()) << text.toStdString();
        else
            ASSERT_TRUE(b.MonthField() == 13 || b.MonthField() == 14) << text.toStdString();
        // A day of 0, 32 or 33 must come back as 32 or higher. Day 0 is thus not kept here,
        // although the phrase "0 0 1900" does read as day 0.
        if (a.DayField() >= 1 && a.DayField() <= 31)
            ASSERT_EQ(b.DayField(), a.DayField()) << text.toStdString();
        else
            ASSERT_TRUE(b.DayField() >= 32) << text.toStdString();
        QString again;
        // Writing the date that was read must give the same text again. This catches a change that
        // the looser checks on unknown parts would let through.
        ASSERT_TRUE(GedcomWriter::DatumTekst(d1, GedcomWriter::DatumModus::Standaard, again));
        ASSERT_EQ(again, text);
    }
    // More than half of the 200000 draws must have been written; otherwise a writer that refused
    // nearly everything would pass.
    EXPECT_GT(written, 100000);
}

} // namespace
