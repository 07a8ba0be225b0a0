#pragma once
// The genealogical date: one unsigned 32-bit value that is stored unchanged in
// every dated record, so its bit layout is part of the tree files.
//
//   bit  0      before Christ
//   bits 1-15   year (16381 unknown "?", 16382 not given)
//   bits 16-19  month (13 unknown, 14 not given, 0 none)
//   bits 20-25  day (32 unknown, 33 not given, 0 none)
//   bits 26-27  qualifier (0 exact, 1 before, 2 about, 3 after)
//   bits 28-29  mark (only ever read, by the display texts)
//   bits 30-31  reserved, written 0
//
// The value 0 is "no date". The same layout carries periods and offsets: counts
// of years, months and days in the year, month and day fields.

#include "base/DateSeparator.h"

#include <QString>
#include <cstdint>
#include <type_traits>

class QLocale;

// The forms of a date text. The value 2 is not used.
enum class DateTextType : int32_t
{
    Numeric = 0, // "05-03-1850": numbers joined by the locale's date separator
    Words = 1,   // "op 5 maart 1850": month name, qualifier and exactness as words
    Compact = 3, // "18500305": year, month, day without separators
};

class objDate
{
public:
    static constexpr uint32_t YearUnknown = 16381;
    static constexpr uint32_t YearAbsent = 16382;
    static constexpr uint32_t MaxYear = 16380;
    static constexpr uint32_t MonthUnknown = 13;
    static constexpr uint32_t MonthAbsent = 14;
    static constexpr uint32_t DayUnknown = 32;
    static constexpr uint32_t DayAbsent = 33;

    // Stored qualifier codes.
    static constexpr uint32_t Exact = 0;
    static constexpr uint32_t Before = 1;
    static constexpr uint32_t About = 2;
    static constexpr uint32_t After = 3;

    // Today's local date (not the empty date).
    objDate();
    constexpr explicit objDate(uint32_t packed) : m_value(packed) {}
    // An exact AD date from its parts, each cut to the width of its field.
    constexpr objDate(uint8_t day, uint8_t month, uint16_t year)
        : m_value(Pack(year, month, day, Exact, false))
    {
    }

    static uint32_t Today();
    void SetToday() { m_value = Today(); }

    constexpr uint32_t Value() const { return m_value; }
    constexpr void Assign(uint32_t packed) { m_value = packed; }
    constexpr void SetValue(uint32_t packed) { Assign(packed); }

    // A date from day, month and a signed year: a negative year is that many
    // years before Christ. Exact, mark bits clear.
    void SetDayMonthYear(int32_t day, int32_t month, int32_t year);

    // The raw fields, special codes included.
    constexpr uint32_t YearField() const { return (m_value >> 1) & 0x7FFFu; }
    constexpr uint32_t MonthField() const { return (m_value >> 16) & 0xFu; }
    constexpr uint32_t DayField() const { return (m_value >> 20) & 0x3Fu; }
    constexpr uint32_t Qualifier() const { return (m_value >> 26) & 0x3u; }
    constexpr uint32_t Mark() const { return (m_value >> 28) & 0x3u; }
    constexpr bool IsEmpty() const { return m_value == 0; }

    // The parts as numbers: 0 when unknown, not given or out of range.
    constexpr uint32_t Year() const { return YearField() <= MaxYear ? YearField() : 0; }
    constexpr uint32_t Month() const { return MonthField() <= 12 ? MonthField() : 0; }
    constexpr uint32_t Day() const { return DayField() <= 31 ? DayField() : 0; }
    constexpr bool IsBC() const { return (m_value & 1u) != 0; }

    // The year for age arithmetic: negative before Christ, 0 when there is no
    // usable year (unknown, not given, or only an "after" bound).
    int32_t SignedYear() const;
    // The qualifier as report templates number it: exact 0, after 1, before 2, about 3.
    int32_t QualifierCode() const;

    // Adds a period held in the date layout; the result is an exact AD date.
    void Add(const objDate& offset);
    uint32_t AddDays(uint32_t days);
    void PreviousYear();
    // A "before" bound becomes the last day (month, year) before it, an "after"
    // bound the first one after it; the qualifier becomes exact.
    void ResolveQualifier();

    // 1 Sunday .. 7 Saturday; 0 for an incomplete date, -1 before Christ.
    int32_t DayOfWeek() const;
    // As DayOfWeek, but by the Gregorian rule for every year.
    int32_t DayOfWeekGregorian() const;
    // ISO week number; 0 for an incomplete date, -1 before Christ.
    int32_t WeekNumber() const;

    // Chronological order for the data checks: -1, 0 or +1. *certain is cleared
    // when the answer rests on an unknown or missing year. Not a sort order:
    // sorts use CompareDateValues.
    static int16_t Compare(const objDate& p, const objDate& q, bool* certain = nullptr);
    static bool IsLater(const objDate& a, const objDate& b) { return Compare(a, b) > 0; }
    static bool IsEarlier(const objDate& a, const objDate& b) { return Compare(a, b) < 0; }
    // Replaces this date by the period between it and the other date.
    void Difference(const objDate& other);

    // A date as the user types it, Dutch or English, in day-month-year order;
    // 0 when nothing usable was typed. Never fails.
    static uint32_t Parse(const QString& text);

    // The date as shown to the user; with day names a complete exact date also
    // gets its holiday and weekday. The empty text for no date.
    QString Text(DateTextType type = DateTextType::Numeric, bool withDayNames = false) const;
    // As Text, but only the month names are translated: report templates
    // translate the rest themselves.
    QString TextByType(DateTextType type, bool withDayNames) const;
    // The numeric text with its angle brackets escaped for HTML.
    QString HtmlText() const;
    // The qualifier as a sign: "<", "±", ">" or empty for an exact date.
    QString QualifierText() const;

    // The separator of numeric date texts, read once from the user's locale; the
    // log's dates use the same (base/DateSeparator.h).
    static QString DateSeparator();
    // Replaces the separator read from the locale; an empty text reads the
    // locale again. For tests and for a user's own choice.
    static void ZetDateSeparator(const QString& separator);

    friend constexpr bool operator==(const objDate& a, const objDate& b) { return a.m_value == b.m_value; }

    static constexpr uint32_t Pack(uint32_t year, uint32_t month, uint32_t day, uint32_t qualifier, bool bc)
    {
        return (bc ? 1u : 0u) | ((year & 0x7FFFu) << 1) | ((month & 0xFu) << 16) | ((day & 0x3Fu) << 20) |
               ((qualifier & 0x3u) << 26);
    }

private:
    // A complete date as the weekday and week rules need it.
    constexpr bool IsComplete() const
    {
        return YearField() != 0 && YearField() <= MaxYear && MonthField() != 0 && MonthField() <= 12 &&
               DayField() != 0 && DayField() <= 31;
    }
    void NextYear();

    uint32_t m_value;
};

// Month number of a typed month name, Dutch or English, of which any prefix
// will do ("j" is January, "ju" June); 13 for a word starting with "?", the
// number itself for a word starting with a digit, -1 when nothing matches.
int32_t ParseMonthName(const QString& word);
// Translated weekday name, 1 Sunday .. 7 Saturday; empty for other numbers.
QString WeekdayName(int32_t weekday);
// Translated month name for 1-12, "?" for 13, "0" for anything else.
QString MonthName(int32_t month);

static_assert(sizeof(objDate) == 4);
static_assert(std::is_trivially_copyable_v<objDate>);
static_assert(std::is_standard_layout_v<objDate>);
