/*
 * Compares two life-course lines field by field, where a later field counts only when the earlier
 * ones are equal.
 */
#include "person/Levensloop.h"

#include "dates/DateOrder.h"

bool LevensloopVolgorde(const Levensloop& a, const Levensloop& b)
{
    if (const int r = CompareDateValues(a.Datum, b.Datum)) return r < 0;
    if (a.Tijd != b.Tijd) return a.Tijd < b.Tijd;
    if (a.RelatieCode != b.RelatieCode) return a.RelatieCode < b.RelatieCode;
    return static_cast<std::int16_t>(a.RelatieType) < static_cast<std::int16_t>(b.RelatieType);
}
