#pragma once
// The sort order of packed dates and the period between two dates.

#include <cstdint>

// The value as CompareDateValues ranks it: unknown parts become 0, and bounds
// and estimates become positions ("after 1850" behind all of 1850, "after
// 5 March" just before 6 March).
uint32_t NormalizeForCompare(uint32_t packed);
// A number whose plain order is the order of CompareDateValues.
uint64_t DateSortKey(uint32_t packed);
// The sort order of the lists and grids: -1, 0 or +1; no date first. A strict
// weak order, so it is safe for std::sort.
int16_t CompareDateValues(uint32_t a, uint32_t b);
// Swaps a and b when CompareDateValues puts a after b.
void OrderDates(uint32_t& a, uint32_t& b);
// The period from the earlier to the later date in the date layout: years,
// months and days, with the qualifier before when the true period may be
// shorter and after when it may be longer. Year field 16381: no period can be
// given; 16382, month 14, day 33: that part is unknown. The same whichever
// date is passed first.
uint32_t DateDifference(uint32_t a, uint32_t b);
