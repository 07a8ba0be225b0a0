/*
 * Turns clock readings and typed text into packed times, and packed times back into text,
 * comparisons and elapsed times. Typed text is split, checked field by field and only then packed,
 * because packing masks each field and would hide a value that is too large. The combined date and
 * time reuses these pieces for comparing and text, but moves a moment by way of a single
 * millisecond count, so that carries reach the date. A packed value of 0 means "no time"
 * throughout, which is why typed midnight is stored as 1.
 */
#include "dates/objTime.h"

#include "dates/LocalMoment.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace {

constexpr int64_t MsPerDay = 86'400'000;

// One number of a typed time: digits only, blanks before them allowed. A sign is
// refused: a negative field would wrap into the neighbouring bits.
bool FieldValue(QStringView field, uint32_t& value)
{
    // Only leading blanks are skipped; a blank after a digit fails the digit test below, so " 30"
    // is read and "30 " is refused.
    qsizetype i = 0;
    while (i < field.size() && field[i] == u' ')
        ++i;
    if (i == field.size()) {
        // Only blanks: not a number. An empty field is read as 0 by the caller.
        return false;
    }
    uint64_t v = 0;
    for (; i < field.size(); ++i) {
        const char16_t c = field[i].unicode();
        if (c < u'0' || c > u'9') return false;
        v = v * 10 + (c - u'0');
        // Testing after each digit keeps v far below the 64-bit limit, however long the typed
        // number is.
        if (v > 0x7FFFFFFFu) return false;
    }
    value = static_cast<uint32_t>(v);
    return true;
}

// Two decimal digits; a field beyond 99 (never written) keeps all its digits.
void AppendTwoDigits(QString& out, uint32_t n)
{
    if (n > 99) {
        out.append(QString::number(n));
        return;
    }
    out.append(QChar(char16_t(u'0' + n / 10)));
    out.append(QChar(char16_t(u'0' + n % 10)));
}

} // namespace

objTime::objTime() : m_value(Now()) {}

uint32_t objTime::Now()
{
    const QTime now = QTime::currentTime();
    // Milliseconds are cut to hundredths, not rounded: 987 gives 98, so the field cannot reach
    // 100.
    return Pack(static_cast<uint32_t>(now.hour()), static_cast<uint32_t>(now.minute()),
                static_cast<uint32_t>(now.second()), static_cast<uint32_t>(now.msec() / 10));
}

uint32_t objTime::Parse(const QString& text)
{
    // The first non-digit decides, so "12.30" splits at the dot. Text of digits alone keeps the
    // colon and forms one field: "1230" is read as 1230 hours and refused by the limits below.
    QChar separator = u':';
    for (const QChar c : text) {
        if (c < u'0' || c > u'9') {
            separator = c;
            break;
        }
    }
    const QList<QStringView> fields = QStringView(text).split(separator);
    if (fields.isEmpty() || fields.size() > 4) return 0;

    uint32_t values[4] = {0, 0, 0, 0};
    bool anyText = false;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        // An empty field keeps its 0, so "12::5" means 12:00:05.
        if (fields[i].isEmpty()) continue;
        anyText = true;
        if (!FieldValue(fields[i], values[i])) return 0;
    }
    if (!anyText) return 0;

    // "24:00" and "0:00" both add up to 0 and return 1, midnight as one hundredth past. "24:01"
    // adds up to 1 and is then refused by the hour limit. The sum has 64 bits because large fields
    // could wrap to 0 in 32.
    uint64_t sum = values[0] == 24 ? 0 : values[0];
    for (qsizetype i = 1; i < fields.size(); ++i)
        sum += values[i];
    if (sum == 0) return 1;

    // Pack would mask 75 minutes down to 11, so each field has to be checked before it.
    static constexpr uint32_t limits[4] = {24, 60, 60, 100};
    for (qsizetype i = 0; i < fields.size(); ++i)
        if (values[i] >= limits[i]) return 0;
    return Pack(values[0], values[1], values[2], values[3]);
}

// Each precision leaves at its own return. 09:05:07 and 3 hundredths gives "09:05:07:03" at
// precision 3, the 11 characters reserved, and "0905" at precision 4.
QString objTime::Text(int32_t precision) const
{
    if (m_value == 0 || precision < 0 || precision > 4) return QString();
    QString out;
    out.reserve(11);
    AppendTwoDigits(out, Hours());
    if (precision == 0) return out;
    if (precision != 4) out.append(u':');
    AppendTwoDigits(out, Minutes());
    if (precision == 1 || precision == 4) return out;
    out.append(u':');
    AppendTwoDigits(out, Seconds());
    if (precision == 2) return out;
    out.append(u':');
    AppendTwoDigits(out, Hundredths());
    return out;
}

// Reads only the four fields, so two values that differ in the reserved bits compare as 0 here
// although operator== tells them apart.
int16_t objTime::Compare(const objTime& a, const objTime& b)
{
    const uint32_t pa[4] = {a.Hours(), a.Minutes(), a.Seconds(), a.Hundredths()};
    const uint32_t pb[4] = {b.Hours(), b.Minutes(), b.Seconds(), b.Hundredths()};
    for (int i = 0; i < 4; ++i) {
        if (pa[i] != pb[i]) return pa[i] < pb[i] ? -1 : 1;
    }
    return 0;
}

// Subtracts field by field and borrows from the next larger one, so the order must run from
// hundredths up to hours. From 23:50:30:80 to 00:10:20:10 the raw differences -70, -10, -40 and
// -23 become 30, 49, 19 and 0: 00:19:49:30.
objTime objTime::Difference(const objTime& now) const
{
    int32_t hundredths = int32_t(now.Hundredths()) - int32_t(Hundredths());
    int32_t seconds = int32_t(now.Seconds()) - int32_t(Seconds());
    int32_t minutes = int32_t(now.Minutes()) - int32_t(Minutes());
    int32_t hours = int32_t(now.Hours()) - int32_t(Hours());
    if (hundredths < 0) {
        hundredths += 100;
        --seconds;
    }
    if (seconds < 0) {
        seconds += 60;
        --minutes;
    }
    if (minutes < 0) {
        minutes += 60;
        --hours;
    }
    if (hours < 0) hours += 24;
    return objTime(Pack(uint32_t(hours), uint32_t(minutes), uint32_t(seconds), uint32_t(hundredths)));
}

objDateTime::objDateTime()
{
    // Date and time come from one clock reading; two readings could fall on either side of
    // midnight and give a moment a day off.
    const QDateTime now = QDateTime::currentDateTime();
    *this = ObjDateTimeFromLocal(now.date(), now.time());
}

objDateTime ObjDateTimeFromLocal(const QDate& date, const QTime& time)
{
    return objDateTime(objDate(objDate::Pack(static_cast<uint32_t>(date.year()), static_cast<uint32_t>(date.month()),
                                             static_cast<uint32_t>(date.day()), objDate::Exact, false)),
                       objTime(objTime::Pack(static_cast<uint32_t>(time.hour()), static_cast<uint32_t>(time.minute()),
                                             static_cast<uint32_t>(time.second()),
                                             static_cast<uint32_t>(time.msec() / 10))));
}

// Date and time become milliseconds counted from the Julian day number, the amounts are added, and
// the sum is split again. 31 December 1999 23:59:30 plus 45 seconds gives 1 January 2000 00:00:15.
void objDateTime::Add(int16_t hours, int16_t minutes, int16_t seconds, int16_t hundredths)
{
    if (m_date.Year() < 1900) return;
    const QDate day(static_cast<int>(m_date.Year()), static_cast<int>(m_date.MonthField()),
                    static_cast<int>(m_date.DayField()));
    if (!day.isValid()) return;

    int64_t ms = day.toJulianDay() * MsPerDay + int64_t(m_time.Hours()) * 3'600'000 +
                 int64_t(m_time.Minutes()) * 60'000 + int64_t(m_time.Seconds()) * 1'000 +
                 int64_t(m_time.Hundredths()) * 10;
    ms += int64_t(hours) * 3'600'000 + int64_t(minutes) * 60'000 + int64_t(seconds) * 1'000 +
          int64_t(hundredths) * 10;

    // The sum stays positive: from 1900 on the day number exceeds two million, while 16-bit
    // amounts move it by less than 1,400 days. Plain division and remainder therefore give the
    // right day for negative amounts too.
    const int64_t julianDay = ms / MsPerDay;
    const int64_t msOfDay = ms % MsPerDay;
    const QDate result = QDate::fromJulianDay(julianDay);
    // This test comes before either member is assigned, so a result past the last year leaves both
    // unchanged.
    if (result.year() > int(objDate::MaxYear)) return;

    const uint32_t keep = m_date.Value() & (0xFC000000u | 1u); // qualifier, mark, reserved and BC
    m_date.Assign(keep |
                  objDate::Pack(static_cast<uint32_t>(result.year()), static_cast<uint32_t>(result.month()),
                                static_cast<uint32_t>(result.day()), objDate::Exact, false));
    m_time = objTime(objTime::Pack(
        static_cast<uint32_t>(msOfDay / 3'600'000), static_cast<uint32_t>(msOfDay / 60'000 % 60),
        static_cast<uint32_t>(msOfDay / 1'000 % 60), static_cast<uint32_t>(msOfDay % 1'000 / 10)));
}

// The times count only when the dates compare as equal.
int16_t objDateTime::Compare(const objDateTime& a, const objDateTime& b)
{
    const int16_t byDate = objDate::Compare(a.m_date, b.m_date);
    return byDate != 0 ? byDate : objTime::Compare(a.m_time, b.m_time);
}

QString objDateTime::Text() const
{
    return m_date.Text(DateTextType::Numeric, false) + u' ' + m_time.Text(3);
}
