#pragma once
// What a typed text is as a date, for the fields that answer bad input in
// words. objDate::Parse itself stays forgiving: it quietly moves a day beyond
// the month's end back to its last day and gives no date for a text without
// any date part, as imports and stored texts need.

#include <QString>

enum class DateInput
{
    Empty,      // nothing typed
    Date,       // read as a date, partial and uncertain forms included
    Impossible, // a day the month does not have ("31 februari 2020")
    Unreadable, // no date part at all ("abc")
};

DateInput ExamineDate(const QString& text);
