#pragma once
// The time of day in one unsigned 32-bit value, stored unchanged in change
// stamps, history entries and online-match records:
//
//   bits  0-9   hundredths of a second (0-99)
//   bits 10-15  seconds
//   bits 16-21  minutes
//   bits 22-26  hours
//   bits 27-31  reserved, written 0
//
// The value 0 is "no time", so midnight itself is kept as one hundredth past
// it. The same fields also carry an elapsed time below 24 hours.

#include "dates/objDate.h"

#include <QString>
#include <cstdint>
#include <type_traits>

class objTime
{
public:
    // The current local time.
    objTime();
    constexpr explicit objTime(uint32_t packed) : m_value(packed) {}

    static uint32_t Now();
    void SetNow() { m_value = Now(); }

    constexpr uint32_t Value() const { return m_value; }
    constexpr uint32_t Hours() const { return (m_value >> 22) & 0x1Fu; }
    constexpr uint32_t Minutes() const { return (m_value >> 16) & 0x3Fu; }
    constexpr uint32_t Seconds() const { return (m_value >> 10) & 0x3Fu; }
    constexpr uint32_t Hundredths() const { return m_value & 0x3FFu; }

    // A typed time: one to four numbers (hours, minutes, seconds, hundredths)
    // joined by the first non-digit of the text. 0 when it is not a valid time.
    static uint32_t Parse(const QString& text);

    // Precision 0 hours, 1 "hh:mm", 2 "hh:mm:ss", 3 "hh:mm:ss:hh", 4 "hhmm";
    // the empty text for no time or any other precision.
    QString Text(int32_t precision) const;

    // -1, 0 or +1 by hours, minutes, seconds, hundredths.
    static int16_t Compare(const objTime& a, const objTime& b);

    // The time that has passed from this value to now, running over midnight
    // at most once.
    objTime Difference() const { return Difference(objTime(Now())); }
    objTime Difference(const objTime& now) const;

    static constexpr uint32_t Pack(uint32_t hours, uint32_t minutes, uint32_t seconds, uint32_t hundredths)
    {
        return (hundredths & 0x3FFu) | ((seconds & 0x3Fu) << 10) | ((minutes & 0x3Fu) << 16) |
               ((hours & 0x1Fu) << 22);
    }

    friend constexpr bool operator==(const objTime& a, const objTime& b) { return a.m_value == b.m_value; }

private:
    uint32_t m_value;
};

static_assert(sizeof(objTime) == 4);
static_assert(std::is_trivially_copyable_v<objTime>);
static_assert(std::is_standard_layout_v<objTime>);

// A date and a time of day as stored together: the date in bytes 0-3, the
// time in bytes 4-7.
class objDateTime
{
public:
    // Today at the current local time.
    objDateTime();
    constexpr objDateTime(const objDate& date, const objTime& time) : m_date(date), m_time(time) {}

    constexpr const objDate& Date() const { return m_date; }
    constexpr objDate& Date() { return m_date; }
    constexpr const objTime& Time() const { return m_time; }
    constexpr objTime& Time() { return m_time; }

    // Moves the moment by the given amounts, each possibly negative, carrying
    // into the date by the Gregorian calendar. Dates before 1900, and dates
    // that do not name one real day, are left as they are.
    void Add(int16_t hours, int16_t minutes, int16_t seconds, int16_t hundredths);
    void AddDays(uint32_t days) { m_date.AddDays(days); }

    // By objDate::Compare of the dates, then by the times.
    static int16_t Compare(const objDateTime& a, const objDateTime& b);

    // The numeric date text, a blank and the time to the hundredth.
    QString Text() const;

    friend constexpr bool operator==(const objDateTime& a, const objDateTime& b)
    {
        return a.m_date == b.m_date && a.m_time == b.m_time;
    }

private:
    objDate m_date;
    objTime m_time;
};

static_assert(sizeof(objDateTime) == 8);
static_assert(std::is_trivially_copyable_v<objDateTime>);
static_assert(std::is_standard_layout_v<objDateTime>);
