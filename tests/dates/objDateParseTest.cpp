#include "dates/DateInput.h"
#include "dates/objDate.h"

#include <QString>
#include <gtest/gtest.h>
#include <random>

namespace {

constexpr uint32_t E = objDate::Exact, B = objDate::Before, A = objDate::About, F = objDate::After;
constexpr uint32_t YU = objDate::YearUnknown, YA = objDate::YearAbsent;
constexpr uint32_t MU = objDate::MonthUnknown, MA = objDate::MonthAbsent;
constexpr uint32_t DU = objDate::DayUnknown, DA = objDate::DayAbsent;

uint32_t D(uint32_t day, uint32_t month, uint32_t year, uint32_t qualifier = E, bool bc = false)
{
    return objDate::Pack(year, month, day, qualifier, bc);
}

struct ParseCase
{
    const char16_t* typed;
    uint32_t expected;
};

void PrintTo(const ParseCase& c, std::ostream* os)
{
    *os << '"' << QString::fromUtf16(c.typed).toStdString() << '"';
}

class TypedDate : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(TypedDate, ReadsAsExpected)
{
    const ParseCase& c = GetParam();
    const objDate got(objDate::Parse(QString::fromUtf16(c.typed)));
    const objDate want(c.expected);
    EXPECT_EQ(got.Value(), want.Value())
        << "got day " << got.DayField() << " month " << got.MonthField() << " year " << got.YearField()
        << " qualifier " << got.Qualifier() << " bc " << got.IsBC();
}

// The typed texts that users rely on, with the reading each must give.
INSTANTIATE_TEST_SUITE_P(
    Grammar, TypedDate,
    ::testing::Values(
        ParseCase{u"1850", D(DA, MA, 1850)}, ParseCase{u"<1850", D(DA, MA, 1850, B)},
        ParseCase{u">1850", D(DA, MA, 1850, F)}, ParseCase{u"±1850", D(DA, MA, 1850, A)},
        ParseCase{u"~1850", D(DA, MA, 1850, A)}, ParseCase{u"voor 1850", D(DA, MA, 1850, B)},
        ParseCase{u"na 1850", D(DA, MA, 1850, F)}, ParseCase{u"ca. 1850", D(DA, MA, 1850, A)},
        ParseCase{u"Abt. 5 MAR 1850", D(5, 3, 1850, A)}, ParseCase{u"-44", D(DA, MA, 44, E, true)},
        ParseCase{u"- 15 maart 44", D(15, 3, 44, E, true)}, ParseCase{u"5 maart 1850", D(5, 3, 1850)},
        ParseCase{u"5-3-1850", D(5, 3, 1850)}, ParseCase{u"05031850", D(5, 3, 1850)},
        ParseCase{u"1850-03-05", D(3, 5, 1850)}, ParseCase{u"25 12 1850", D(25, 12, 1850)},
        ParseCase{u"12 25 1850", D(25, MA, 1850)}, ParseCase{u"18500305", D(18, MU, 305)},
        ParseCase{u"?-3-1850", D(DU, 3, 1850)}, ParseCase{u"5-?-1850", D(5, MU, 1850)},
        ParseCase{u"5-3-?", D(5, 3, YU)}, ParseCase{u"?", 0}, ParseCase{u"? ? ?", 0}, ParseCase{u"voor ?", 0},
        ParseCase{u"? 1850", D(DU, MA, 1850)}, ParseCase{u"maart ?", D(DU, 3, YA)},
        ParseCase{u"5 1850", D(5, MA, 1850)}, ParseCase{u"30 5", D(30, 5, YA)},
        ParseCase{u"12 5 30", D(12, 5, 30)}, ParseCase{u"29 februari", D(29, 2, YA)},
        ParseCase{u"29 februari ?", D(28, 2, YU)}, ParseCase{u"30 februari 1850", D(28, 2, 1850)},
        ParseCase{u"25 oktober 1582", D(21, 10, 1582)}, ParseCase{u"ca 5 maart 1850 12", D(5, 3, 1850, A)},
        ParseCase{u"5 maart 1850 - 10 april 1851", D(10, 3, 1850)}, ParseCase{u"BEF 1850", D(DA, MA, 1850)},
        ParseCase{u"1850 1900", D(DU, MA, 1900)}, ParseCase{u"maart april 1850", D(DU, 4, 1850)},
        ParseCase{u"jun 1850", D(DA, 6, 1850)}, ParseCase{u"ju 1850", D(DA, 6, 1850)},
        ParseCase{u"sept. 1900", D(DA, 9, 1900)}, ParseCase{u" <1850", D(0, MA, 1850)}));

// Inputs whose reading follows from the grammar but that the table above does
// not show: signs, words, code-page handling and the limits of the reader.
INSTANTIATE_TEST_SUITE_P(
    Details, TypedDate,
    ::testing::Values(
        ParseCase{u"", 0}, ParseCase{u"   ", 0}, ParseCase{u"<", 0}, ParseCase{u"-", 0},
        // Qualifier words are whole words in any case; "ca" is not a prefix match.
        ParseCase{u"OMSTREEKS 1850", D(DA, MA, 1850, A)}, ParseCase{u"circa 1850", D(DA, MA, 1850, A)},
        ParseCase{u"rond 1850", D(DA, MA, 1850, A)}, ParseCase{u"ongeveer 1850", D(DA, MA, 1850, A)},
        ParseCase{u"about 1850", D(DA, MA, 1850, A)}, ParseCase{u"Na 5 mei 1850", D(5, 5, 1850, F)},
        ParseCase{u"voor 5 may 1850", D(5, 5, 1850, B)},
        // A later qualifier wins; a sign counts only as the very first character.
        ParseCase{u"voor na 5 1850", D(5, MA, 1850, F)}, ParseCase{u"5 <3 1850", D(5, 3, 1850)},
        ParseCase{u"< - 5 3 100", D(5, 3, 100, B, true)},
        // Accented letters are folded inside words and at the start of the first.
        ParseCase{u"1 fébruari 1850", D(1, 2, 1850)}, ParseCase{u"Ôct 1850", D(DA, 10, 1850)},
        // After the first part an accented letter starting a word is a separator.
        ParseCase{u"1 Ôct 1850", D(1, MA, 1850)},
        // The en dash is a separator in the code page; a character outside it is "?".
        ParseCase{u"5–3–1850", D(5, 3, 1850)}, ParseCase{u"5 ✓ 1850", D(5, MU, 1850)},
        ParseCase{u"5 😀 1850", D(5, MU, 1850)},
        // Compact runs: the year keeps its low 15 bits; nothing after the run is read.
        ParseCase{u"0503185012", D(5, 3, 185012 & 0x7FFF)}, ParseCase{u"05031850 voor", D(5, 3, 1850)},
        ParseCase{u"29021900", D(28, 2, 1900)}, ParseCase{u"29021600", D(29, 2, 1600)},
        ParseCase{u"5 3 05031850", D(5, 3, 1850)},
        // A month name alone or after a qualifier names a month, not a year.
        ParseCase{u"maart", D(DA, 3, YA)}, ParseCase{u"voor maart", D(DA, 3, YA, B)}, ParseCase{u"voor", 0},
        ParseCase{u"xyz", 0},
        // A number after a qualifier is a year even when it could be a day.
        ParseCase{u"voor 12", D(DA, MA, 12, B)},
        // Without a year, 29 February is allowed; with a BC year the BC rule holds.
        ParseCase{u"- 29 2 44", D(28, 2, 44, E, true)}, ParseCase{u"- 29 2 45", D(29, 2, 45, E, true)},
        ParseCase{u"31 4 1850", D(30, 4, 1850)}, ParseCase{u"0 0 1850", D(0, 0, 1850)}));

TEST(MonthNames, PrefixesAndWholeNamesPickTheirMonth)
{
    const struct
    {
        const char16_t* word;
        int32_t month;
    } cases[] = {
        {u"j", 1},     {u"ja", 1},         {u"JANUARY", 1}, {u"januarius", 1}, {u"feb", 2},  {u"february", 2},
        {u"m", 3},     {u"ma", 3},         {u"mrt", 3},     {u"march", 3},     {u"a", 4},    {u"apr", 4},
        {u"me", 5},    {u"May", 5},        {u"ju", 6},      {u"jun", 6},       {u"june", 6}, {u"jul", 7},
        {u"july", 7},  {u"au", 8},         {u"aug", 8},     {u"s", 9},         {u"sept", 9}, {u"o", 10},
        {u"okt", 10},  {u"oct", 10},       {u"n", 11},      {u"d", 12},        {u"dec", 12}, {u"?", 13},
        {u"?xyz", 13}, {u"7", 7},          {u"12abc", 12},  {u"", -1},         {u"bef", -1}, {u"mx", -1},
        {u"juno", -1}, {u"decembers", 12}, {u"x", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.word).toStdString());
        EXPECT_EQ(ParseMonthName(QString::fromUtf16(c.word)), c.month);
    }
}

// Whatever is typed, the reader stays inside its text and its part store and
// never writes the mark or reserved bits, and never gives a value whose three
// parts are all missing.
TEST(ParseRobustness, RandomTextNeverCrashesNorSetsHighBits)
{
    std::mt19937 rng(20240613);
    const char16_t alphabet[] = u"0123456789 ?<>~-±.,/abcdefghijklmnopqrstuvwxyzMAJéÉß–😀✓\t";
    const size_t alphabetSize = std::size(alphabet) - 1;
    std::uniform_int_distribution<size_t> pick(0, alphabetSize - 1);
    std::uniform_int_distribution<int> shortLength(0, 24), longLength(25, 400);
    for (int round = 0; round < 20000; ++round) {
        const int length = round % 10 == 0 ? longLength(rng) : shortLength(rng);
        QString text;
        for (int i = 0; i < length; ++i)
            text.append(QChar(alphabet[pick(rng)]));
        const objDate d(objDate::Parse(text));
        ASSERT_EQ(d.Value() & 0xF0000000u, 0u) << text.toStdString();
        if (!d.IsEmpty()) {
            const bool allMissing = d.YearField() >= YU && d.MonthField() >= MU && d.DayField() >= DU;
            ASSERT_FALSE(allMissing) << text.toStdString();
        }
    }
}

TEST(ParseRobustness, LongRunsOfDigitsAndLettersAreRead)
{
    // Word and digit runs far beyond the word buffer of the reader.
    const QString longWord = QStringLiteral("december") + QString(200, u'x') + QStringLiteral(" 1850");
    EXPECT_EQ(objDate::Parse(longWord), D(DA, 12, 1850));
    const QString longDigits = QStringLiteral("0503") + QString(300, u'9');
    const objDate compact(objDate::Parse(longDigits));
    EXPECT_EQ(compact.DayField(), 5u);
    EXPECT_EQ(compact.MonthField(), 3u);
    EXPECT_EQ(compact.Value() & 0xF0000000u, 0u);
    // Arbitrary raw UTF-16 units, lone surrogates included.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> unit(0, 0xFFFF);
    for (int round = 0; round < 2000; ++round) {
        QString text;
        for (int i = 0; i < 40; ++i)
            text.append(QChar(char16_t(unit(rng))));
        ASSERT_EQ(objDate::Parse(text) & 0xF0000000u, 0u);
    }
}

// What a typed text is for the fields that refuse bad input in words: only a
// day beyond its month's end and a text without any date part are refused; the
// partial and uncertain forms still pass.
struct ExamineCase
{
    const char16_t* typed;
    DateInput expected;
};

void PrintTo(const ExamineCase& c, std::ostream* os)
{
    *os << '"' << QString::fromUtf16(c.typed).toStdString() << '"';
}

class ExaminedDate : public ::testing::TestWithParam<ExamineCase>
{
};

TEST_P(ExaminedDate, SaysWhatTheTextIs)
{
    EXPECT_EQ(ExamineDate(QString::fromUtf16(GetParam().typed)), GetParam().expected);
}

using In = DateInput;
INSTANTIATE_TEST_SUITE_P(
    Forms, ExaminedDate,
    ::testing::Values(ExamineCase{u"", In::Empty}, ExamineCase{u"   ", In::Empty},
                      ExamineCase{u"31 februari 2020", In::Impossible},
                      ExamineCase{u"30-02-2020", In::Impossible}, ExamineCase{u"29-02-1900", In::Impossible},
                      ExamineCase{u"31 april", In::Impossible}, ExamineCase{u"31-06-1850", In::Impossible},
                      ExamineCase{u"abc", In::Unreadable}, ExamineCase{u"x-y-z", In::Unreadable},
                      ExamineCase{u"29 februari 2020", In::Date}, ExamineCase{u"29-02-1600", In::Date},
                      ExamineCase{u"31-12-1850", In::Date}, ExamineCase{u"maart 1850", In::Date},
                      ExamineCase{u"1850", In::Date}, ExamineCase{u"?-03-1850", In::Date},
                      ExamineCase{u"?", In::Date}, ExamineCase{u"voor 1850", In::Date},
                      ExamineCase{u"ca. 5 mei 1850", In::Date}, ExamineCase{u"<12-03-1850", In::Date},
                      ExamineCase{u"op 5 maart 1850", In::Date}, ExamineCase{u"05031850", In::Date}));

TEST(ExaminedDate, AnImpossibleDateStillParsesAsBefore)
{
    // Imports and stored texts keep the quiet cut to the month's last day.
    EXPECT_EQ(objDate::Parse(QStringLiteral("31 februari 2020")), D(29, 2, 2020));
    EXPECT_EQ(objDate::Parse(QStringLiteral("abc")), 0u);
}

} // namespace
