// The texts of a date as the user sees them: numeric, in words or compact,
// with the holiday and weekday on request.

#include "base/DateSeparator.h"
#include "base/HtmlEncoding.h"
#include "base/Translate.h"
#include "dates/Calendar.h"
#include "dates/objDate.h"

#include <QLocale>
#include <mutex>
#include <string>
#include <utility>

namespace {

// ---- Building the text ----

constexpr uint32_t MaskMark = 0x30000000u;

// One part of the date text: digits or "?" kept in place, or a month name.
class PartText
{
public:
    // Digits are peeled off lowest first into a scratch array and then copied back reversed. The
    // do-while runs at least once, so 0 gives "0" and, with twoDigits, "00"; 7 gives "7" or "07".
    // Ten characters hold the largest 32-bit value.
    void ZetNumber(uint32_t n, bool twoDigits)
    {
        char16_t digits[10];
        int count = 0;
        do {
            digits[count++] = char16_t(u'0' + n % 10);
            n /= 10;
        } while (n != 0);
        if (twoDigits && count < 2) digits[count++] = u'0';
        m_length = 0;
        while (count > 0)
            m_buffer[m_length++] = digits[--count];
    }
    void ZetUnknown()
    {
        m_buffer[0] = u'?';
        m_length = 1;
    }
    // Once a text is set, View keeps returning it: ZetNumber and ZetUnknown do not clear m_isText.
    void SetText(QString text)
    {
        m_text = std::move(text);
        m_isText = true;
    }
    // The view borrows from this object, so the part must outlive it. A part that was never set
    // gives an empty view, which BuildText takes as "leave this part out".
    QStringView View() const { return m_isText ? QStringView(m_text) : QStringView(m_buffer, m_length); }

private:
    char16_t m_buffer[10];
    qsizetype m_length = 0;
    QString m_text;
    bool m_isText = false;
};

// The words live in static storage, so the text borrows them without a copy.
QString Dutch(const char16_t* word)
{
    return QString::fromRawData(reinterpret_cast<const QChar*>(word),
                                qsizetype(std::char_traits<char16_t>::length(word)));
}

// With translate false the Dutch word from the tables comes back as it stands.
QString Word(const char16_t* dutch, bool translate)
{
    return translate ? Vertaal(Dutch(dutch)) : Dutch(dutch);
}

// A null name means the code has no text of its own. withWeekday is false where the name already
// fixes the weekday, so "paaszondag" is not followed by "zondag".
struct HolidayName
{
    const char16_t* name;
    bool withWeekday;
};

// By Holiday::Code.
constexpr HolidayName HolidayNames[] = {
    {nullptr, true},
    {nullptr, true},
    {u"nieuwjaarsdag", true},
    {u"Eerste Kerstdag", true},
    {u"Tweede Kerstdag", true},
    {u"paaszondag", false},
    {u"paasmaandag", false},
    {u"Goede vrijdag", false},
    {u"Hemelvaart", true},
    {u"pinksterzondag", false},
    {u"pinkstermaandag", false},
};

// Index 0 is Sunday, while the weekday numbers used here run from 1 to 7; callers check that range
// and subtract 1.
constexpr const char16_t* WeekdayNames[7] = {u"zondag",    u"maandag", u"dinsdag", u"woensdag",
                                             u"donderdag", u"vrijdag", u"zaterdag"};
constexpr const char16_t* MonthNames[12] = {u"januari",   u"februari", u"maart",    u"april",
                                            u"mei",       u"juni",     u"juli",     u"augustus",
                                            u"september", u"oktober",  u"november", u"december"};

// Writes the prefixes first (mark, qualifier, minus or preposition), then the holiday and weekday,
// then the three parts, and last the suffixes of the worded form. An exact 5 March 1890 gives "op
// 5 maart 1890" in Dutch words, "18900305" compact, and 05, 03 and 1890 joined by the current
// separator in the numeric form.
QString BuildText(const objDate date, DateTextType type, bool withDayNames, bool translate)
{
    const uint32_t yearField = date.YearField();
    const uint32_t monthField = date.MonthField();
    const uint32_t dayField = date.DayField();
    // Three zero fields count as no date at all, even when a qualifier or mark bit is set.
    if (yearField == 0 && monthField == 0 && dayField == 0) return QString();

    const bool words = type == DateTextType::Words;
    const bool compact = type == DateTextType::Compact;
    const bool marked = (date.Value() & MaskMark) != 0;
    const uint32_t qualifier = date.Qualifier();
    // True only for an exact date with a real month and day number. It chooses "op" over "in" and
    // is required for the holiday and weekday, which need one definite day.
    const bool complete = yearField <= objDate::MaxYear && monthField >= 1 && monthField <= 12 &&
                          dayField >= 1 && dayField <= 31 && qualifier == objDate::Exact;
    const QString separator = words ? QStringLiteral(" ") : compact ? QString() : objDate::DateSeparator();

    QString out;
    out.reserve(40);
    if (marked && type == DateTextType::Numeric) out.append(u"? ");
    if (qualifier != objDate::Exact) {
        if (words) {
            static constexpr const char16_t* qualifierWords[4] = {nullptr, u"voor", u"omstreeks", u"na"};
            out.append(Word(qualifierWords[qualifier], translate));
            out.append(u' ');
        } else {
            out.append(date.QualifierText());
        }
    }
    // The minus precedes the whole date, not just the year; the worded form gets " VC" at the end
    // instead.
    if (date.IsBC() && !words) out.append(u'-');
    if (words && qualifier == objDate::Exact) {
        out.append(Word(complete ? u"op" : u"in", translate));
        out.append(u' ');
    }

    if (withDayNames && complete) {
        const int32_t holiday = HolidayOf(date.Value());
        bool weekday = true;
        if (holiday > 0 && holiday < int32_t(std::size(HolidayNames)) && HolidayNames[holiday].name) {
            // This assigns instead of appending, so the text built so far gives way to the
            // holiday: "op 25 december 1900" becomes "Eerste Kerstdag dinsdag 25 december 1900".
            out = Word(HolidayNames[holiday].name, translate);
            out.append(u' ');
            weekday = HolidayNames[holiday].withWeekday;
        }
        // A year before Christ has no weekday here: the weekday of the same
        // year number after Christ would be a wrong one.
        if (weekday && yearField >= 326 && !date.IsBC()) {
            const int32_t day = DayOfWeekForDate(int32_t(yearField), int32_t(monthField), int32_t(dayField));
            // A result outside 1 to 7 would index past the table, so the weekday is then left out.
            if (day >= 1 && day <= 7) {
                out.append(Word(WeekdayNames[day - 1], translate));
                out.append(u' ');
            }
        }
    }

    // The three parts; the numeric forms show "?" for a missing part only next
    // to a part that is shown, the worded form only for an unknown part.
    PartText dayPart, monthPart, yearPart;
    if (words) {
        // A zero field passes these range checks and is shown as "0"; MonthName does the same for
        // month 0.
        if (dayField <= 31) {
            dayPart.ZetNumber(dayField, false);
        } else if (dayField == objDate::DayUnknown) {
            dayPart.ZetUnknown();
        }
        if (monthField <= 12) {
            monthPart.SetText(MonthName(int32_t(monthField)));
        } else if (monthField == objDate::MonthUnknown) {
            monthPart.ZetUnknown();
        }
        if (yearField <= objDate::MaxYear) {
            yearPart.ZetNumber(yearField, false);
        } else if (yearField == objDate::YearUnknown) {
            yearPart.ZetUnknown();
        }
    } else {
        // For March 1890 with an unknown day this gives "?", "03", "1890". With only the year
        // known, day and month both stay empty and the text is just "1890".
        if (dayField <= 31) {
            dayPart.ZetNumber(dayField, true);
        } else if (monthField <= 12) {
            dayPart.ZetUnknown();
        }
        if (monthField <= 12) {
            monthPart.ZetNumber(monthField, true);
        } else if (dayField <= 31) {
            monthPart.ZetUnknown();
        }
        if (yearField <= objDate::MaxYear) {
            yearPart.ZetNumber(yearField, false);
        } else if (dayField <= 31 || monthField <= 12) {
            yearPart.ZetUnknown();
        }
    }

    // Only the outer parts trade places: compact runs year, month, day so that the texts sort by
    // date, the other forms day, month, year. The views point into the parts declared above, which
    // live until the return.
    const QStringView first = (compact ? yearPart : dayPart).View();
    const QStringView month = monthPart.View();
    const QStringView third = (compact ? dayPart : yearPart).View();
    out.append(first);
    if (!month.isEmpty()) {
        // A separator goes only between parts that are shown, so a missing day leaves no loose
        // separator in front of the month.
        if (!first.isEmpty()) out.append(separator);
        out.append(month);
    }
    if (!third.isEmpty()) {
        if (!first.isEmpty() || !month.isEmpty()) out.append(separator);
        out.append(third);
    }

    if (words && date.IsBC()) out.append(u" VC");
    // The mark trails the worded form and leads the numeric one; the compact form does not show
    // it.
    if (words && marked) out.append(u'?');
    return out;
}

} // namespace

QString objDate::DateSeparator()
{
    return CurrentDateSeparator();
}

void objDate::ZetDateSeparator(const QString& separator)
{
    ZetCurrentDateSeparator(separator);
}

QString objDate::Text(DateTextType type, bool withDayNames) const
{
    return BuildText(*this, type, withDayNames, true);
}

QString objDate::TextByType(DateTextType type, bool withDayNames) const
{
    return BuildText(*this, type, withDayNames, false);
}

// The qualifier signs "<" and ">" can open the numeric text and would be read as markup in a page,
// hence the escaping.
QString objDate::HtmlText() const
{
    return EscapeAngleBrackets(Text(DateTextType::Numeric, false));
}

QString objDate::QualifierText() const
{
    switch (Qualifier()) {
    case Before:
        return QStringLiteral("<");
    case About:
        return QStringLiteral("±");
    case After:
        return QStringLiteral(">");
    default:
        return QString();
    }
}

// Counts from 1 for Sunday to 7 for Saturday; any other number gives the empty text.
QString WeekdayName(int32_t weekday)
{
    if (weekday < 1 || weekday > 7) return QString();
    return Vertaal(Dutch(WeekdayNames[weekday - 1]));
}

// Month 13 stands for an unknown month and gives "?". Everything else outside 1 to 12, negative
// numbers included, gives "0".
QString MonthName(int32_t month)
{
    if (month >= 1 && month <= 12) return Vertaal(Dutch(MonthNames[month - 1]));
    if (month == 13) return Vertaal(QStringLiteral("?"));
    return QStringLiteral("0");
}
