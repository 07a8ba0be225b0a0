/*
 * Checks how a packed date is written as numeric, worded and compact text, with the Dutch words
 * for weekdays, months and holidays. The tables go through CheckTexts, which asks for the three
 * forms and compares them with and without translation. The separator and the translation table
 * are shared by the whole process, so a test that changes one puts it back before it ends; the
 * DateText fixture does this for the separator. Other tests cover the separator taken from the
 * locale, its use by the log, and calls from several threads.
 */
#include "base/Log.h"
#include "dates/objDate.h"

#include "base/Translate.h"
#include "support/TempDir.h"

#include <QLocale>
#include <QRegularExpression>
#include <QString>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

// One-letter names keep the tables below readable; they stand for the qualifiers of objDate.
constexpr uint32_t E = objDate::Exact, B = objDate::Before, A = objDate::About, F = objDate::After;
// Unknown and absent are separate codes because the texts differ: in words an unknown part becomes
// a question mark, while an absent one is left out.
constexpr uint32_t YU = objDate::YearUnknown, YA = objDate::YearAbsent;
constexpr uint32_t MU = objDate::MonthUnknown, MA = objDate::MonthAbsent;
constexpr uint32_t DU = objDate::DayUnknown, DA = objDate::DayAbsent;
// The lowest of the mark bits, just above the qualifier. It is added to a packed date with a
// bitwise or, since D has no parameter for it.
constexpr uint32_t Marked = 0x10000000u;

// Day first, as the texts are read, while Pack takes the year first.
uint32_t D(uint32_t day, uint32_t month, uint32_t year, uint32_t qualifier = E, bool bc = false)
{
    return objDate::Pack(year, month, day, qualifier, bc);
}

// The expected texts contain the sign ±, which is more than one byte in UTF-8, so they cannot be
// read as Latin-1.
QString U(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Every test here sees the separator "-" unless it sets another.
class DateText : public ::testing::Test
{
protected:
    // Fixes the separator, because the expected texts would otherwise depend on the locale of the
    // machine.
    void SetUp() override { objDate::ZetDateSeparator(QStringLiteral("-")); }
    // An empty string drops the override, after which the separator of the locale counts again.
    // Tests outside this fixture rely on that.
    void TearDown() override { objDate::ZetDateSeparator(QString()); }
};

struct TextCase
{
    // Names the row in a failure message.
    const char* what;
    uint32_t date;
    // Asks for weekday and holiday names. The flag goes to all three forms of the row.
    bool dayNames;
    const char* numeric;
    const char* words;
    const char* compact; // nullptr: not checked
};

// 5 March 1850 was a Tuesday, 25 December 1850 a Wednesday, and Easter 1850
// fell on 31 March.
const TextCase WorkedExamples[] = {
    {"exact", D(5, 3, 1850), false, "05-03-1850", "op 5 maart 1850", "18500305"},
    {"about", D(5, 3, 1850, A), false, "±05-03-1850", "omstreeks 5 maart 1850", "±18500305"},
    {"about, day unknown", D(DU, 3, 1850, A), false, "±?-03-1850", "omstreeks ? maart 1850", "±185003?"},
    {"about, day absent", D(DA, 3, 1850, A), false, "±?-03-1850", "omstreeks maart 1850", "±185003?"},
    {"exact, day absent", D(DA, 3, 1850), false, "?-03-1850", "in maart 1850", "185003?"},
    {"after, month unknown", D(5, MU, 1850, F), false, ">05-?-1850", "na 5 ? 1850", ">1850?05"},
    {"before, day and month absent", D(DA, MA, 1850, B), false, "<1850", "voor 1850", "<1850"},
    {"exact, year unknown", D(5, 3, YU), false, "05-03-?", "in 5 maart ?", "?0305"},
    {"exact, BC", D(5, 3, 100, E, true), false, "-05-03-100", "op 5 maart 100 VC", "-1000305"},
    {"exact, marked", D(5, 3, 1850) | Marked, false, "? 05-03-1850", "op 5 maart 1850?", "18500305"},
    {"exact, day names", D(5, 3, 1850), true, "dinsdag 05-03-1850", "op dinsdag 5 maart 1850",
     "dinsdag 18500305"},
    {"Christmas, day names", D(25, 12, 1850), true, "Eerste Kerstdag woensdag 25-12-1850",
     "Eerste Kerstdag woensdag 25 december 1850", nullptr},
    {"Easter Sunday, day names", D(31, 3, 1850), true, "paaszondag 31-03-1850", "paaszondag 31 maart 1850",
     nullptr},
    {"no date", 0, false, "", "", ""},
};

// Holidays follow from Easter, 31 March 1850: Good Friday is 2 days earlier, Ascension Day 39 days
// later (9 May), Whit Sunday 49 (19 May) and Whit Monday 50. Names that already contain the
// weekday get no second one. Day names appear only for exact dates. A month and day of 0 are
// written as 00, unlike absent ones, which drop out of the numeric form when both are missing.
// Compact puts year, month and day together, so year 0 gives 0, 01, 01 or 00101.
const TextCase EdgeCases[] = {
    {"only BC, qualifier and mark bits", D(0, 0, 0, F, true) | 0x30000000u, true, "", "", ""},
    {"no month, no day", D(0, 0, 1850), false, "00-00-1850", "in 0 0 1850", "18500000"},
    {"only the year, absent codes", D(DA, MA, 1850), false, "1850", "in 1850", "1850"},
    {"only an unknown year", D(DA, MA, YU), false, "", "in ?", ""},
    {"only an unknown year, about", D(DA, MA, YU, A), false, "±", "omstreeks ?", "±"},
    {"about, no day names", D(5, 3, 1850, A), true, "±05-03-1850", "omstreeks 5 maart 1850", "±18500305"},
    {"before, no day names", D(5, 3, 1850, B), true, "<05-03-1850", "voor 5 maart 1850", "<18500305"},
    {"after, no day names", D(5, 3, 1850, F), true, ">05-03-1850", "na 5 maart 1850", ">18500305"},
    {"last day of the year: weekday only", D(31, 12, 1850), true, "dinsdag 31-12-1850",
     "op dinsdag 31 december 1850", nullptr},
    {"new year replaces op", D(1, 1, 1850), true, "nieuwjaarsdag dinsdag 01-01-1850",
     "nieuwjaarsdag dinsdag 1 januari 1850", nullptr},
    {"second Christmas day", D(26, 12, 1850), true, "Tweede Kerstdag donderdag 26-12-1850", nullptr, nullptr},
    {"Easter Monday", D(1, 4, 1850), true, "paasmaandag 01-04-1850", nullptr, nullptr},
    {"Good Friday", D(29, 3, 1850), true, "Goede vrijdag 29-03-1850", nullptr, nullptr},
    {"Ascension Day", D(9, 5, 1850), true, "Hemelvaart donderdag 09-05-1850", nullptr, nullptr},
    {"Whit Sunday", D(19, 5, 1850), true, "pinksterzondag 19-05-1850", nullptr, nullptr},
    {"Whit Monday", D(20, 5, 1850), true, "pinkstermaandag 20-05-1850", nullptr, nullptr},
    {"holiday replaces the mark", D(25, 12, 1850) | Marked, true, "Eerste Kerstdag woensdag 25-12-1850",
     "Eerste Kerstdag woensdag 25 december 1850?", nullptr},
    {"mark with weekday", D(5, 3, 1850) | Marked, true, "? dinsdag 05-03-1850", "op dinsdag 5 maart 1850?",
     nullptr},
    {"before the year 326: no weekday", D(5, 3, 325), true, "05-03-325", "op 5 maart 325", nullptr},
    {"from the year 326: weekday", D(1, 1, 326), true, "zaterdag 01-01-326", nullptr, nullptr},
    {"outside the holiday years: weekday only", D(25, 12, 1500), true, "vrijdag 25-12-1500", nullptr,
     nullptr},
    // The weekday of the year number after Christ would be wrong for a year
    // before Christ, so such a date gets none, nor a holiday.
    {"BC complete date: no weekday", D(5, 3, 1850, E, true), true, "-05-03-1850", "op 5 maart 1850 VC",
     nullptr},
    {"BC date on Christmas", D(25, 12, 1850, E, true), true, "-25-12-1850", nullptr, nullptr},
    {"unknown day and month", D(DU, MU, 1850), false, "1850", "in ? ? 1850", "1850"},
    {"unknown month, day known", D(5, MU, YA), false, "05-?-?", "in 5 ?", "??05"},
    {"month only", D(DA, 3, YA), false, "?-03-?", "in maart", "?03?"},
    {"codes beyond the known ones read as absent", D(40, 15, 16383), false, "", "in ", ""},
    {"day beyond the codes, month known", D(40, 3, 1850), false, "?-03-1850", "in maart 1850", "185003?"},
    {"year zero", D(1, 1, 0), false, "01-01-0", "op 1 januari 0", "00101"},
    {"highest year", D(31, 12, 16380), false, "31-12-16380", "op 31 december 16380", "163801231"},
};

// Runs one row through the three forms. Both methods must agree here, which holds only as long as
// no translation table is loaded; a test that loads one has to clear it again.
void CheckTexts(const TextCase& c)
{
    SCOPED_TRACE(c.what);
    const objDate date(c.date);
    const struct
    {
        DateTextType type;
        const char* text;
    } forms[] = {{DateTextType::Numeric, c.numeric},
                 {DateTextType::Words, c.words},
                 {DateTextType::Compact, c.compact}};
    for (const auto& form : forms) {
        // A null pointer would turn into an empty QString and be compared as if no text were
        // expected, so unchecked forms are skipped.
        if (!form.text) continue;
        EXPECT_EQ(date.Text(form.type, c.dayNames), U(form.text)) << "type " << int(form.type);
        // With no table loaded the untranslated form is the same text.
        EXPECT_EQ(date.TextByType(form.type, c.dayNames), U(form.text)) << "type " << int(form.type);
    }
}

TEST_F(DateText, WorkedExamples)
{
    for (const TextCase& c : WorkedExamples)
        CheckTexts(c);
}

TEST_F(DateText, EdgeCases)
{
    for (const TextCase& c : EdgeCases)
        CheckTexts(c);
}

// Calls Text without arguments to pin its default values, which the tables always pass explicitly.
TEST_F(DateText, DefaultsAreNumericWithoutDayNames)
{
    EXPECT_EQ(objDate(D(5, 3, 1850)).Text(), QStringLiteral("05-03-1850"));
}

// The separator may be longer than one character and is inserted whole. Words and compact do not
// use it, and a missing day still keeps its place in front of it.
TEST_F(DateText, LongSeparatorOnlyInNumeric)
{
    objDate::ZetDateSeparator(QStringLiteral(" / "));
    const objDate date(D(5, 3, 1850));
    EXPECT_EQ(date.Text(DateTextType::Numeric), QStringLiteral("05 / 03 / 1850"));
    EXPECT_EQ(date.Text(DateTextType::Words), QStringLiteral("op 5 maart 1850"));
    EXPECT_EQ(date.Text(DateTextType::Compact), QStringLiteral("18500305"));
    EXPECT_EQ(objDate(D(DA, 3, 1850)).Text(DateTextType::Numeric), QStringLiteral("? / 03 / 1850"));
}

// Less-than and greater-than signs become entities so that the text can stand in HTML, while ± is
// left as it is. The Christmas row shows that this form carries no holiday name.
TEST_F(DateText, HtmlTextEscapesTheSigns)
{
    const struct
    {
        uint32_t date;
        const char* html;
    } cases[] = {
        {D(5, 3, 1850, B), "&lt;05-03-1850"},
        {D(5, 3, 1850, F), "&gt;05-03-1850"},
        {D(5, 3, 1850, A), "±05-03-1850"},
        {D(25, 12, 1850), "25-12-1850"},
        {0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(objDate(c.date).HtmlText(), U(c.html));
}

// Needs no fixture, as the sign does not depend on the separator. The empty date is stored with
// qualifier 0 and so gives no sign either.
TEST(DateQualifierText, SignPerQualifier)
{
    EXPECT_EQ(objDate(D(5, 3, 1850, E)).QualifierText(), QString());
    EXPECT_EQ(objDate(D(5, 3, 1850, B)).QualifierText(), QStringLiteral("<"));
    EXPECT_EQ(objDate(D(5, 3, 1850, A)).QualifierText(), U("±"));
    EXPECT_EQ(objDate(D(5, 3, 1850, F)).QualifierText(), QStringLiteral(">"));
    EXPECT_EQ(objDate(0u).QualifierText(), QString());
}

TEST(DateNames, WeekdaysAndMonths)
{
    // Numbering starts with Sunday as 1 and ends with Saturday as 7. The empty entries at both
    // ends are the first numbers outside that range.
    const char* weekdays[] = {"",          "zondag",  "maandag",  "dinsdag", "woensdag",
                              "donderdag", "vrijdag", "zaterdag", ""};
    for (int32_t n = 0; n <= 8; ++n)
        EXPECT_EQ(WeekdayName(n), U(weekdays[n])) << n;
    EXPECT_EQ(WeekdayName(-1), QString());

    // Number 13 is the code for an unknown month and gives a question mark. Numbers outside 1 to
    // 13 give 0, including 14, the code for an absent month, so a worded date has to leave that
    // month out by itself: it reads "in 1850", not "in 0 1850".
    const char* months[] = {"0",       "januari",  "februari", "maart",    "april",
                            "mei",     "juni",     "juli",     "augustus", "september",
                            "oktober", "november", "december", "?",        "0"};
    for (int32_t n = 0; n <= 14; ++n)
        EXPECT_EQ(MonthName(n), U(months[n])) << n;
    EXPECT_EQ(MonthName(-1), QStringLiteral("0"));
    EXPECT_EQ(MonthName(99), QStringLiteral("0"));
}

// Uses named locales instead of the one of the system, so the outcome is the same on differently
// configured machines.
TEST(DateSeparatorFromLocale, ShortFormatSeparators)
{
    EXPECT_EQ(DateSeparatorOf(QLocale(QLocale::Dutch, QLocale::Netherlands)), QStringLiteral("-"));
    EXPECT_EQ(DateSeparatorOf(QLocale(QLocale::German, QLocale::Germany)), QStringLiteral("."));
    EXPECT_EQ(DateSeparatorOf(QLocale(QLocale::English, QLocale::UnitedStates)), QStringLiteral("/"));
}

TEST(DateSeparatorFromLocale, ReadOnceAndReplaceable)
{
    // Clears an override first, so that the next call shows the value of the locale.
    objDate::ZetDateSeparator(QString());
    const QString fromLocale = objDate::DateSeparator();
    EXPECT_EQ(fromLocale, DateSeparatorOf(QLocale::system()));
    EXPECT_FALSE(fromLocale.isEmpty());
    EXPECT_LE(fromLocale.size(), 5);

    objDate::ZetDateSeparator(QStringLiteral("."));
    EXPECT_EQ(objDate(D(5, 3, 1850)).Text(DateTextType::Numeric), QStringLiteral("05.03.1850"));
    // Clearing the override must bring back the same separator as before, not an empty one.
    objDate::ZetDateSeparator(QString());
    EXPECT_EQ(objDate::DateSeparator(), fromLocale);
}

TEST(DateSeparatorFromLocale, TheLogWritesDatesWithTheSameSeparator)
{
    // A tilde is none of the separators expected from the locales above, so finding it in the
    // stamp shows that the log took it from objDate and not from the locale.
    objDate::ZetDateSeparator(QStringLiteral("~"));
    const QString date = StwLog::SystemStamp().date;
    // The stamp is already stored, so the separator can be restored before the check.
    objDate::ZetDateSeparator(QString());
    static const QRegularExpression shape(QStringLiteral("^\\d\\d~\\d\\d~\\d+$"));
    EXPECT_TRUE(shape.match(date).hasMatch()) << date.toStdString();
}

// Eight threads make 2000 rounds with two texts each, 32000 in total, to bring out shared buffers
// or unguarded first-time setup. The fixture sets the separator before the threads start, so they
// only read it.
TEST_F(DateText, SameTextFromManyThreads)
{
    const QString expected = QStringLiteral("op dinsdag 5 maart 1850");
    std::vector<std::thread> threads;
    // Threads count mismatches here instead of reporting them one by one. It has to be atomic
    // because they may add at the same time.
    std::atomic<int> wrong{0};
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                if (objDate(D(5, 3, 1850)).Text(DateTextType::Words, true) != expected) ++wrong;
                if (objDate(D(5, 3, 1850)).Text(DateTextType::Numeric) != QStringLiteral("05-03-1850"))
                    ++wrong;
            }
        });
    }
    // All threads must be finished before the counter is read, and before the locals they hold by
    // reference go away. Destroying a thread that was not joined would also end the program.
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
}

// With a table loaded the words are translated, except that the untranslated
// form keeps all but the month names in Dutch.
TEST_F(DateText, TranslatedWords)
{
    TempDir dir;
    const QString path =
        dir.Write("test.qtr", QByteArray("_LANG(2)\r\n\"maart\" \"March\"\r\n\"op\" \"on\"\r\n"
                                         "\"dinsdag\" \"Tuesday\"\r\n"));
    // Stops the test here on failure, since the comparisons below mean nothing without the table.
    ASSERT_TRUE(Translate::Instance().LoadTable(path, QString()));
    const objDate date(D(5, 3, 1850));
    const QString translated = date.Text(DateTextType::Words, true);
    const QString byType = date.TextByType(DateTextType::Words, true);
    const QString month = MonthName(3);
    const QString weekday = WeekdayName(3);
    // The texts were collected first so that the table can be cleared before the checks. If it
    // stayed loaded, other tests would find English words in their Dutch texts.
    Translate::Instance().Clear();

    EXPECT_EQ(month, QStringLiteral("March"));
    EXPECT_EQ(weekday, QStringLiteral("Tuesday"));
    EXPECT_EQ(translated, QStringLiteral("on Tuesday 5 March 1850"));
    EXPECT_EQ(byType, QStringLiteral("op dinsdag 5 March 1850"));
    // Asked again after clearing, to show that the Dutch name returns and the translated one was
    // not kept.
    EXPECT_EQ(MonthName(3), QStringLiteral("maart"));
}

} // namespace
