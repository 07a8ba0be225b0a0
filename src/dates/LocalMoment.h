#pragma once
// The stored moment of a local date and time of day.

#include "dates/objTime.h"

class QDate;
class QTime;

// The local date and time given as an objDateTime, the time to the hundredth
// (cut, not rounded). objDateTime() packs one reading of the clock with it, so a
// moment read at midnight never pairs the old date with the new time.
objDateTime ObjDateTimeFromLocal(const QDate& date, const QTime& time);
