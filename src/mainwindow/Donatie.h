#pragma once
// The donation item of the main menu: highlighted for a minute after start-up
// at most once every 7 days.

#include <cstdint>

namespace Donatie {

struct Start
{
    std::uint32_t dk = 0;  // the new value of program setting System Dk
    bool markeren = false; // the item is highlighted for a minute
};

// dk: the packed date of the first run or the last highlight (0 before the
// first run); vandaag: today's packed date. Highlighted only when today is
// later than dk + 7 days; the first run only stores today.
Start BijStart(std::uint32_t dk, std::uint32_t vandaag);

} // namespace Donatie
