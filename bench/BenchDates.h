#pragma once
// Packed dates in the mix a real tree holds: mostly full dates, some years
// alone, bounds and estimates, unknown parts, and emptyPercent out of a hundred
// without any date. The same seed gives the same dates in every benchmark.

#include "dates/objDate.h"

#include <cstdint>
#include <random>
#include <vector>

inline std::vector<uint32_t> MakeBenchDates(size_t count, uint32_t emptyPercent)
{
    std::mt19937 rng(1850);
    std::uniform_int_distribution<uint32_t> year(1550, 2024), month(1, 12), day(1, 28), pick(0, 99);
    std::vector<uint32_t> dates(count);
    for (auto& d : dates) {
        const uint32_t kind = pick(rng);
        if (kind < emptyPercent) {
            d = 0;
        } else if (kind < 70 + emptyPercent) {
            d = objDate::Pack(year(rng), month(rng), day(rng), objDate::Exact, false);
        } else if (kind < 80 + emptyPercent) {
            d = objDate::Pack(year(rng), objDate::MonthAbsent, objDate::DayAbsent, pick(rng) % 4, false);
        } else if (kind < 95) {
            d = objDate::Pack(year(rng), month(rng), day(rng), pick(rng) % 4, false);
        } else {
            d = objDate::Pack(year(rng), objDate::MonthUnknown, objDate::DayUnknown, objDate::Exact, false);
        }
    }
    return dates;
}
